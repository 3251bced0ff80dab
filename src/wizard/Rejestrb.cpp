/*
 * Lets the user pick one VAT register of a company from a grid. Setup sets the company filter and
 * loads the grid, so it comes before exec(). The grid's row signals switch BSelect, and
 * BSelectClick copies the current row into the Selected members and ends with Accepted. Callers
 * read those members afterwards; closing gives 2 and leaves them unchanged.
 */
#include "Rejestrb.h"

#include "Guard.h"
#include "components/ZQDialogFrame.h"
#include "components/ZQShortcutLabel.h"

TFRejestrB* FRejestrB = nullptr;

TFRejestrB::TFRejestrB(QWidget* parent) : QDialog(parent) {
  setupUi(this);
  SetDialogBorderWithoutIcons(this);
  setFixedSize(488, 364);
  FRejestrB = this;

  // Push buttons in a dialog are auto-default, so Enter could otherwise press one of them while
  // the grid is in use.
  for (QPushButton* b : {BSelect, BClose}) {
    b->setAutoDefault(false);
    b->setDefault(false);
  }
  ZQShortcutSel->SetFocusControl(BSelect);
  ZQShortcutEsc->SetFocusControl(BClose);
  InstallShortcutLabels(this);

  // The order of the columns matters: BSelectClick reads id and nazwa by position 0 and 1, and the
  // grid shows fields 1 to 4. The last two are fetched by name and not shown.
  BrowseDataSet.SqlSource = QStringLiteral(
      "select id, nazwa, Rodzaj_Dokumentu_Tekst, Przeniesienie_Zapisu_Tekst, "
      "Wariant_VAT7_Tekst,Wariant_VAT7,Rodzaj_Dokumentu from rv_rejestr_vat");
  BrowseDataSet.SqlOrder = QStringLiteral("nazwa");
  BrowseDataSet.Direction = true;
  DBGrid->SetDataSet(&BrowseDataSet);
  const char* titles[] = {"Nazwa rejestru", "Dokumenty", "Przenies z RViR", "Wariant VAT-7"};
  for (int i = 0; i < 4; ++i) {
    TZQColumn& c = DBGrid->Column(i);
    c.Title = QString::fromUtf8(titles[i]);
    // Skips the id in field 0, so the first grid column shows nazwa.
    c.FieldIndex = i + 1;
    c.Width = 150;
  }
  setFocusProxy(DBGrid);

  connect(DBGrid, &TZQDBGrid::HaveRows, this, [this] { Guarded([this] { DBGridHaveRows(); }); });
  connect(DBGrid, &TZQDBGrid::DontHaveRows, this, [this] { Guarded([this] { DBGridDontHaveRows(); }); });
  connect(DBGrid, &TZQDBGrid::DblClick, this, [this] { Guarded([this] { DBGridDblClick(); }); });
  connect(BSelect, &QPushButton::clicked, this, [this] { Guarded([this] { BSelectClick(); }); });
  connect(BClose, &QPushButton::clicked, this, [this] { Guarded([this] { BCloseClick(); }); });
}

TFRejestrB::~TFRejestrB() {
  if (FRejestrB == this) FRejestrB = nullptr;
}

void TFRejestrB::Setup(int companyId, int currentId) {
  BrowseDataSet.SetSqlMainFilter(QStringLiteral("ID_FIRMY  = ") + QString::number(companyId));
  DBGrid->Init(QString::number(currentId));
}

void TFRejestrB::DBGridHaveRows() { BSelect->setEnabled(true); }

void TFRejestrB::DBGridDontHaveRows() { BSelect->setEnabled(false); }

void TFRejestrB::BSelectClick() {
  DBGrid->SynchronizeDataSet();
  const TZQFields fields = BrowseDataSet.GetFields();
  // All four values are read before a member changes, so an exception while reading leaves the
  // previous choice whole.
  const int id = fields[0].AsInteger();
  const QString name = fields[1].AsString();
  const int variant = fields[QStringLiteral("Wariant_VAT7")].AsInteger();
  const int kind = fields[QStringLiteral("Rodzaj_Dokumentu")].AsInteger();
  SelectedId = id;
  SelectedName = name;
  SelectedVatVariant = variant;
  SelectedDocumentKind = kind;
  done(QDialog::Accepted);
}

void TFRejestrB::DBGridDblClick() {
  // BSelect is disabled while the list is empty, so a double click there selects nothing.
  if (BSelect->isEnabled()) BSelectClick();
}

void TFRejestrB::BCloseClick() { done(2); }

void TFRejestrB::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  Guarded([this] {
    CenterOnScreen(this);
    DBGrid->setFocus();
  });
}

// Esc reaches "Zamknij" through its shortcut label; a close request of the
// window system ends the dialog the same way, with Cancel.
void TFRejestrB::reject() { done(2); }
