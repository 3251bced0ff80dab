#include "Kontrahentb.h"

#include <QCloseEvent>
#include <QStyle>

#include "Guard.h"
#include "components/ZQDialogFrame.h"
#include "components/ZQShortcutLabel.h"

TFKontrahentB* FKontrahentB = nullptr;

namespace {
constexpr int kCaptionWidth = 480;
}  // namespace

TFKontrahentB::TFKontrahentB(QWidget* parent) : QDialog(parent) {
  setupUi(this);
  SetDialogBorderWithoutIcons(this);
  setFixedSize(600, 395);
  FKontrahentB = this;

  Image1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
  for (QPushButton* b : {BAdd, BAddAll, BLink}) {
    b->setAutoDefault(false);
    b->setDefault(false);
  }
  ZQShortcutLabel1->SetFocusControl(BAdd);
  ZQShortcutLabel3->SetFocusControl(BAddAll);
  ZQShortcutLabel2->SetFocusControl(BLink);
  InstallShortcutLabels(this);

  ZQADODataSet.SqlSource = QStringLiteral(
      "select id_kontrahenta, nazwa, nazwa_pelna, miejscowosc, ulica_lokal, nip, nipl from kontrahent with (nolock)");
  ZQADODataSet.SqlOrder = QStringLiteral("nazwa");
  ZQADODataSet.Direction = true;
  DBGrid->SetDataSet(&ZQADODataSet);
  DBGrid->SetLocator(ELocate);
  const struct {
    const char* title;
    int field, width, sortField;
  } columns[] = {{"Nazwa skrócona", 1, 150, -1}, {"Nazwa", 2, 200, -1}, {"Miasto", 3, 0, -1},
                 {"Adres", 4, 200, -1},          {"NIP", 5, 0, 6}};
  for (int i = 0; i < 5; ++i) {
    TZQColumn& c = DBGrid->Column(i);
    c.Title = QString::fromUtf8(columns[i].title);
    c.FieldIndex = columns[i].field;
    c.Width = columns[i].width;
    c.SortFieldIndex = columns[i].sortField;
  }
  setFocusProxy(DBGrid);

  connect(DBGrid, &TZQDBGrid::HaveRows, this, [this] { Guarded([this] { DBGridHaveRows(); }); });
  connect(DBGrid, &TZQDBGrid::DontHaveRows, this, [this] { Guarded([this] { DBGridDontHaveRows(); }); });
  connect(DBGrid, &TZQDBGrid::DblClick, this, [this] { Guarded([this] { DBGridDblClick(); }); });
  connect(BLink, &QPushButton::clicked, this, [this] { Guarded([this] { BLinkClick(); }); });
  connect(BAdd, &QPushButton::clicked, this, [this] { Guarded([this] { BAddClick(); }); });
  connect(BAddAll, &QPushButton::clicked, this, [this] { Guarded([this] { BAddAllClick(); }); });
  connect(BNazwa, &QToolButton::clicked, this, [this] { Guarded([this] { BNazwaClick(); }); });
  connect(BNip, &QToolButton::clicked, this, [this] { Guarded([this] { BNipClick(); }); });
  connect(ELocate, &QLineEdit::textChanged, this,
          [this](const QString& text) { Guarded([&] { ELocateChange(text); }); });
  connect(ELocate, &TZQEdit::Exited, this, [this] { Guarded([this] { ELocateExit(); }); });
}

TFKontrahentB::~TFKontrahentB() {
  if (FKontrahentB == this) FKontrahentB = nullptr;
}

int TFKontrahentB::Ask(int companyId, const QString& name, const QString& address, const QString& nip) {
  searchedName_ = name;
  searchedNip_ = nip;
  SetFlatCaption(BNazwa, name, kCaptionWidth);
  LAdres->setText(address);
  SetFlatCaption(BNip, nip, kCaptionWidth);
  ZQADODataSet.SetSqlMainFilter(QStringLiteral("ID_FIRMY  = ") + QString::number(companyId));
  DBGrid->setFocus();
  if (AlwaysAddNew) return -1;
  return exec() == QDialog::Accepted ? SelectedContractorId : -1;
}

void TFKontrahentB::FormShow() {
  DBGrid->Init();
  DBGrid->setFocus();
}

void TFKontrahentB::DBGridHaveRows() { BLink->setEnabled(true); }

void TFKontrahentB::DBGridDontHaveRows() { BLink->setEnabled(false); }

void TFKontrahentB::BLinkClick() {
  DBGrid->SynchronizeDataSet();
  SelectedContractorId = ZQADODataSet.GetFields()[0].AsInteger();
  done(QDialog::Accepted);
}

void TFKontrahentB::DBGridDblClick() {
  if (BLink->isEnabled()) BLinkClick();
}

void TFKontrahentB::BAddClick() { done(2); }

void TFKontrahentB::BAddAllClick() {
  AlwaysAddNew = true;
  done(2);
}

void TFKontrahentB::BNazwaClick() {
  DBGrid->MakeSorting(1);
  ELocate->setText(searchedName_);
}

void TFKontrahentB::BNipClick() {
  DBGrid->MakeSorting(4);
  QString digits = searchedNip_;
  ELocate->setText(digits.remove(QLatin1Char('-')));
}

void TFKontrahentB::ELocateChange(const QString& text) { DBGrid->Locate(text); }

void TFKontrahentB::ELocateExit() { ELocate->clear(); }

void TFKontrahentB::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  Guarded([this] {
    CenterOnMainForm(this);
    FormShow();
  });
}

void TFKontrahentB::closeEvent(QCloseEvent* event) {
  // Only the three buttons end the question; a close request of the window
  // system is refused like Esc.
  if (event->spontaneous())
    event->ignore();
  else
    QDialog::closeEvent(event);
}
