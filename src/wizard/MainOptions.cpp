// The import options page: ledger or register mode, the register picker, and
// which of the rate order and the lump-sum list the file and company call for;
// and the setting up of the options and report pages.
#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <algorithm>

#include "Guard.h"
#include "Main.h"
#include "Rejestrb.h"
#include "components/ZQDBGrid.h"
#include "components/ZQDataSet.h"
#include "ui_RejestrPage.h"
#include "ui_ReportPage.h"

namespace {

// The extension of the file name, from its last point on, lower-cased; a
// typed Windows path counts its backslashes as separators.
QString FileExtension(const QString& path) {
  // lastIndexOf gives -1 when there is no separator, so mid(0) keeps the whole text. Cutting the
  // folders off first matters for "C:\dane.v1\plik": the name is "plik", which has no point, and
  // the result is empty instead of ".v1\plik".
  const qsizetype slash = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
  const QString name = path.mid(slash + 1);
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  return dot < 0 ? QString() : name.mid(dot).toLower();
}

}  // namespace

// The two Ui_ structures are locals, but the widgets they create belong to the pages, so the
// pointers copied into the members stay valid after the return.
void TFMain::SetupImportPages() {
  Ui_RejestrPage options;
  options.setupUi(TabRejestr);
  CDoKsiegi = options.CDoKsiegi;
  CBNoKX = options.CBNoKX;
  CDoRejestru = options.CDoRejestru;
  ERejestr = options.ERejestr;
  BRejestr = options.BRejestr;
  PRyczalt = options.PRyczalt;
  CStawkaRyczaltowa = options.CStawkaRyczaltowa;
  StawkiGrid = options.StawkiGrid;
  Button1 = options.Button1;

  Ui_ReportPage report;
  report.setupUi(TSReport);
  LabelP = report.LabelP;
  LStatusP = report.LStatusP;
  DBFProgress = report.DBFProgress;
  LabelK = report.LabelK;
  LStatus = report.LStatus;
  RVDProgress = report.RVDProgress;
  Report = report.Report;

  // Works on StawkiGrid and Button1, so it has to follow the assignments above.
  SetupRateGrid();
  connect(CDoKsiegi, &QRadioButton::clicked, this, [this] { Guarded([this] { CDoKsiegiClick(); }); });
  connect(CDoRejestru, &QRadioButton::clicked, this, [this] { Guarded([this] { CDoRejestruClick(); }); });
  connect(BRejestr, &QToolButton::clicked, this, [this] { Guarded([this] { BRejestrClick(); }); });
  // Runs on each switch to the page, because the file and the company may have changed since it
  // was last shown.
  connect(PageControl, &QStackedWidget::currentChanged, this, [this](int index) {
    if (index == PageControl->indexOf(TabRejestr)) Guarded([this] { TabRejestrShow(); });
  });
}

void TFMain::ResetOptionsToLedgerMode() {
  CDoKsiegi->setChecked(true);
  FSelectedRegisterId = 0;
  ERejestr->setText(QStringLiteral("[Wybierz]"));
  // setChecked does not emit clicked, so the handler is called directly to bring the buttons into
  // line with the mode.
  CDoKsiegiClick();
}

bool TFMain::LedgerMode() const { return CDoKsiegi->isChecked(); }

bool TFMain::NoSalesToLedger() const { return CBNoKX->isChecked(); }

int TFMain::CurrentCompanyField(int index) {
  DBGrid->SynchronizeDataSet();
  const TZQADODataSet* rows = DBGrid->pGetDataSet();
  // With no company row the result is 0, which callers receive as an ordinary value.
  if (rows->Eof()) return 0;
  return rows->GetFields()[index].AsInteger();
}

void TFMain::TabRejestrShow() {
  const QString ext = FileExtension(EKX->text());
  // Both extensions count because RunImport converts a .dbf file into an .rvd file before reading
  // it.
  const bool dos = ext == QLatin1String(".dbf") || ext == QLatin1String(".rvd");
  StawkiGrid->setVisible(dos);
  Button1->setVisible(dos);
  PRyczalt->setVisible(CurrentCompanyField(4) == 3);
}

void TFMain::CDoKsiegiClick() {
  CBNoKX->setEnabled(true);
  ERejestr->setEnabled(false);
  BRejestr->setEnabled(false);
  BNext->setEnabled(true);
}

void TFMain::CDoRejestruClick() {
  CBNoKX->setEnabled(false);
  ERejestr->setEnabled(true);
  BRejestr->setEnabled(true);
  // 0 means no register is chosen. An id picked earlier survives a change of mode, and then "next"
  // is left as it was.
  if (FSelectedRegisterId == 0) BNext->setEnabled(false);
}

void TFMain::BRejestrClick() {
  FRejestrB->Setup(CurrentCompanyField(0), FSelectedRegisterId);
  // 1 is QDialog::Accepted, the result of BSelectClick; any other result leaves the id and the
  // name as they were.
  if (FRejestrB->exec() == 1) {
    FSelectedRegisterId = FRejestrB->SelectedId;
    ERejestr->setText(FRejestrB->SelectedName);
    BNext->setEnabled(true);
  } else {
    BNext->setEnabled(false);
  }
}
