#include "Kontrahentb.h"

#include <QStyle>

#include "components/ZQDialogFrame.h"

TFKontrahentB* FKontrahentB = nullptr;

namespace {
constexpr int kCaptionWidth = 480;
}  // namespace

TFKontrahentB::TFKontrahentB(QWidget* parent) : TZQPickDialog(parent, Placement::OverMainForm) {
  setupUi(this);
  setFixedSize(600, 395);
  FKontrahentB = this;

  Image1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
  ZQADODataSet.SqlSource = QStringLiteral(
      "select id_kontrahenta, nazwa, nazwa_pelna, miejscowosc, ulica_lokal, nip, nipl from kontrahent with (nolock)");
  ZQADODataSet.SqlOrder = QStringLiteral("nazwa");
  ZQADODataSet.Direction = true;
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
  SetUpPicker({DBGrid, ELocate, BAdd, BAddAll, BLink, BNazwa, BNip, ZQShortcutLabel1, ZQShortcutLabel3,
               ZQShortcutLabel2});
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

void TFKontrahentB::BLinkClick() {
  DBGrid->SynchronizeDataSet();
  SelectedContractorId = ZQADODataSet.GetFields()[0].AsInteger();
  done(QDialog::Accepted);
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
