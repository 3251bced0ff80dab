/*
 * Shows the advanced conversion flags as check boxes and takes the ticks back only when the user
 * confirms. One table pairs flags with boxes; FormShow copies it one way and BOkClick the other.
 * Ticks left by a cancelled showing vanish at the next one, which loads the flags again. The
 * dialog ends with 1 for OK and 2 for cancel.
 */
#include "Advanced.h"

#include <QCheckBox>
#include <QShowEvent>

#include "Guard.h"
#include "Placement.h"
#include "components/ZQShortcutLabel.h"
#include "ui_Advanced.h"

TFAdvanced* FAdvanced = nullptr;

namespace {
// Every flag with its check box, in declaration order.
std::vector<std::pair<bool TAdvancedFlags::*, QCheckBox*>> flagBoxes(Ui::TFAdvanced* ui) {
  // Both copying loops run over this list, so a flag missing here would be neither shown nor
  // saved.
  return {
      {&TAdvancedFlags::FUsunIDodaj, ui->UsunIDodaj},
      {&TAdvancedFlags::FPomin, ui->Pomin},
      {&TAdvancedFlags::FDodaj, ui->Dodaj},
      {&TAdvancedFlags::FDodajFirme, ui->DodajFirme},
      {&TAdvancedFlags::FDodajKontrahenta, ui->DodajKontrahenta},
      {&TAdvancedFlags::FKontynuujPlik, ui->KontynuujPlik},
      {&TAdvancedFlags::FKontynuujKonwersja, ui->KontynuujKonwersja},
      {&TAdvancedFlags::FKT, ui->KT},
      {&TAdvancedFlags::FKX, ui->KX},
      {&TAdvancedFlags::FVC, ui->VC},
      {&TAdvancedFlags::FDP, ui->DP},
      {&TAdvancedFlags::FPK, ui->PK},
      {&TAdvancedFlags::FKS, ui->KS},
      {&TAdvancedFlags::FRV, ui->RV},
      {&TAdvancedFlags::FST, ui->ST},
      {&TAdvancedFlags::FSJ, ui->SJ},
      {&TAdvancedFlags::FSR, ui->SR},
      {&TAdvancedFlags::FSS, ui->SS},
      {&TAdvancedFlags::FSN, ui->SN},
      {&TAdvancedFlags::FKU, ui->KU},
      {&TAdvancedFlags::FNP, ui->NP},
  };
}
}  // namespace

TFAdvanced::TFAdvanced(QWidget* parent) : QDialog(parent), ui(new Ui::TFAdvanced) {
  ui->setupUi(this);
  ui->LF10->SetShortCut(shortcut::F10);
  ui->LF10->SetFocusControl(ui->BOk);
  ui->LEsc->SetShortCut(shortcut::Esc);
  ui->LEsc->SetFocusControl(ui->BCancel);
  InstallShortcutLabels(this);
  connect(ui->BOk, &QPushButton::clicked, this, [this] { Guarded([&] { BOkClick(); }); });
  connect(ui->BCancel, &QPushButton::clicked, this, [this] { Guarded([&] { done(2); }); });
  FAdvanced = this;
}

TFAdvanced::~TFAdvanced() {
  // Another instance may have taken the pointer since; it must not be cleared then.
  if (FAdvanced == this) FAdvanced = nullptr;
  delete ui;
}

void TFAdvanced::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  Guarded([&] {
    // Spontaneous show events come from the window system, for example on restoring a minimised
    // window; reloading then would discard unsaved ticks.
    if (!event->spontaneous()) FormShow();
  });
}

void TFAdvanced::FormShow() {
  CentreDialog(this, nullptr);
  ui->KT->setFocus();
  for (auto [flag, box] : flagBoxes(ui)) box->setChecked(this->*flag);
}

void TFAdvanced::BOkClick() {
  for (auto [flag, box] : flagBoxes(ui)) this->*flag = box->isChecked();
  done(1);
}

void TFAdvanced::reject() {
  // QDialog's own reject would end with 0 instead of the cancel button's 2.
  Guarded([&] { done(2); });
}
