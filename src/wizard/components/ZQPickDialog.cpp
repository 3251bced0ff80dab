#include "components/ZQPickDialog.h"

#include <QCloseEvent>
#include <QShowEvent>

#include "Guard.h"
#include "components/ZQDialogFrame.h"
#include "components/ZQShortcutLabel.h"

TZQPickDialog::TZQPickDialog(QWidget* parent, Placement placement) : QDialog(parent), placement_(placement) {}

void TZQPickDialog::SetUpPicker(const Controls& controls) {
  c_ = controls;
  SetDialogBorderWithoutIcons(this);
  // A push button in a dialog is auto-default, so Enter could otherwise press one of these
  // answers.
  for (QPushButton* b : {c_.add, c_.addAll, c_.link}) {
    b->setAutoDefault(false);
    b->setDefault(false);
  }
  c_.addLabel->SetFocusControl(c_.add);
  c_.addAllLabel->SetFocusControl(c_.addAll);
  c_.linkLabel->SetFocusControl(c_.link);
  InstallShortcutLabels(this);
  c_.grid->SetDataSet(&ZQADODataSet);
  setFocusProxy(c_.grid);

  connect(c_.grid, &TZQDBGrid::HaveRows, this, [this] { Guarded([this] { DBGridHaveRows(); }); });
  connect(c_.grid, &TZQDBGrid::DontHaveRows, this, [this] { Guarded([this] { DBGridDontHaveRows(); }); });
  connect(c_.grid, &TZQDBGrid::DblClick, this, [this] { Guarded([this] { DBGridDblClick(); }); });
  connect(c_.link, &QPushButton::clicked, this, [this] { Guarded([this] { BLinkClick(); }); });
  connect(c_.add, &QPushButton::clicked, this, [this] { Guarded([this] { BAddClick(); }); });
  connect(c_.addAll, &QPushButton::clicked, this, [this] { Guarded([this] { BAddAllClick(); }); });
  connect(c_.name, &QToolButton::clicked, this, [this] { Guarded([this] { BNazwaClick(); }); });
  connect(c_.nip, &QToolButton::clicked, this, [this] { Guarded([this] { BNipClick(); }); });
  connect(c_.locate, &QLineEdit::textChanged, this,
          [this](const QString& text) { Guarded([&] { ELocateChange(text); }); });
  connect(c_.locate, &TZQEdit::Exited, this, [this] { Guarded([this] { ELocateExit(); }); });
}

void TZQPickDialog::FormShow() {
  // The last question may have ended with the focus in the search edit,
  // which another window's focus does not empty.
  c_.locate->clear();
  c_.grid->Init();
  c_.grid->setFocus();
}

void TZQPickDialog::DBGridHaveRows() { c_.link->setEnabled(true); }

void TZQPickDialog::DBGridDontHaveRows() { c_.link->setEnabled(false); }

// An empty grid has the link button disabled, and then a double click does nothing.
void TZQPickDialog::DBGridDblClick() {
  if (c_.link->isEnabled()) BLinkClick();
}

// Ends exec with 2, which differs from QDialog's Accepted (1) and Rejected (0).
void TZQPickDialog::BAddClick() { done(2); }

void TZQPickDialog::BAddAllClick() {
  AlwaysAddNew = true;
  done(2);
}

void TZQPickDialog::ELocateChange(const QString& text) { c_.grid->Locate(text); }

// Clearing sends an empty text to ELocateChange; Locate ignores it, so the row found stays
// current.
void TZQPickDialog::ELocateExit() { c_.locate->clear(); }

void TZQPickDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A window restored from minimised is shown again by the window system: it
  // is the same question, so the grid keeps the rows and the row chosen.
  if (event->spontaneous()) return;
  Guarded([this] {
    if (placement_ == Placement::OverMainForm)
      CenterOnMainForm(this);
    else
      CenterOnScreen(this);
    FormShow();
  });
}

void TZQPickDialog::closeEvent(QCloseEvent* event) {
  // Only the three answers end the question; a close request of the window
  // system is refused like Esc.
  if (event->spontaneous())
    event->ignore();
  else
    QDialog::closeEvent(event);
}
