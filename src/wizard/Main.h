#pragma once
// The import wizard: six pages (information, server, database, entry file and
// company, import options, report) behind "< &Wstecz", "&Dalej >" and
// "&Zamknij". It is also the import engine's host. Its implementation is split
// by concern: Main.cpp (pages and navigation), MainSettings.cpp (data
// directory, ini files, command line), MainSessions.cpp (ending other copies'
// sessions), MainHost.cpp (the host interface), and the files of the import
// run, the report pane and the DOS pre-conversion.
#include <QDialog>
#include <QFileDialog>
#include <QPixmap>
#include <QStringList>

#include "components/ZQDataSet.h"
#include "import/ImportHost.h"
#include "ui_Main.h"

class QCheckBox;
class QFrame;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTableWidget;
class TZQComboBox;
class TZQFolderBtn;

// The data directory as the administration library reports it, without a
// trailing separator; empty when the library is missing.
extern QString DataPath;

// The name of a file of the data directory; empty when there is no data
// directory, in which case reads give their defaults and nothing is written.
QString DataFileName(const QString& name);
QString ReadDataIniString(const QString& file, const QString& section, const QString& key, const QString& def);
int ReadDataIniInteger(const QString& file, const QString& section, const QString& key, int def);

class TFMain : public QDialog, public TImportHost, public Ui_TFMain {
  Q_OBJECT
public:
  explicit TFMain(QWidget* parent = nullptr);
  ~TFMain() override;

  // The wizard's own fields, in declaration order.
  char DataPathBuffer[260] = {};
  QString FLastErrorDetail;
  bool FImportMode = false;
  bool GridHasRows = false;
  bool FAbortRequested = false;
  QString DefaultDatabase;
  QString FProgramName;
  int FSelectedRegisterId = 0;
  int CompanyIdParam = 0;

  // BClose's tag: 666 while an import runs, 0 while idle.
  int BCloseTag = 0;
  // The program's arguments, its own path not counted, as the user gave them.
  QStringList CommandLine;

  QFileDialog* OpenDialog = nullptr;
  // The company grid's dataset, on the data module's BrowseConnection.
  TZQADODataSet BrowseDataSet;

  // Handlers of the pages and the navigation (Main.cpp).
  void BNextClick();
  void BPrevClick();
  void TSShow(QWidget* page);
  void BCloseClick();
  void EKXChange();
  void BOpenKXClick();
  void BAdvancedClick();
  void DBGridHaveRows();
  void DBGridDontHaveRows();

  // Settings (MainSettings.cpp).
  void FormCreate();
  void FormShow();
  void FormDestroy();

  // Sessions of other running copies on the chosen database (MainSessions.cpp).
  void KillOtherSessions();

  // The import run (MainImport.cpp).
  void RunImport();
  void SetBusy(bool busy);

  // Pages 4 and 5, the report pane and the rate order (MainReport.cpp,
  // MainOptions.cpp).
  void SetupImportPages();          // fills TabRejestr and TSReport, once, in the constructor
  void ResetOptionsToLedgerMode();  // the step from page 3 to page 4
  void LoadRateSettings(bool reset);
  void SaveRateSettings();

  // DOS pre-conversion (MainDos.cpp).
  bool RunDosConverter(const QString& base, bool showProgress, double scale);
  bool ConvertedFileIsCurrent(const QString& source, const QString& converted);
  QString ResolvePath(const QString& name, const QString& base);

  // ---- Controls of pages 4 and 5 ----
  // Options page (RejestrPage.ui, MainOptions.cpp).
  QRadioButton* CDoKsiegi = nullptr;
  QCheckBox* CBNoKX = nullptr;
  QRadioButton* CDoRejestru = nullptr;
  QLabel* ERejestr = nullptr;
  TZQFolderBtn* BRejestr = nullptr;
  QFrame* PRyczalt = nullptr;
  TZQComboBox* CStawkaRyczaltowa = nullptr;
  QTableWidget* StawkiGrid = nullptr;
  QPushButton* Button1 = nullptr;
  // Report page (ReportPage.ui, MainReport.cpp).
  QLabel* LabelP = nullptr;
  QLabel* LStatusP = nullptr;
  QProgressBar* DBFProgress = nullptr;
  QLabel* LabelK = nullptr;
  QLabel* LStatus = nullptr;
  QProgressBar* RVDProgress = nullptr;
  QPlainTextEdit* Report = nullptr;

  void TabRejestrShow();
  void CDoKsiegiClick();
  void CDoRejestruClick();
  void BRejestrClick();
  void Button1Click();
  // The size of the file in bytes, at most INT_MAX; 0 when there is none.
  static int FileSizeOf(const QString& name);
  // The report pane's lines, as the engine wrote them.
  QStringList ReportLines() const;
  // The rate order as eight letters, row by row.
  QString RateOrder() const;
  // An import run is on the stack (it may be inside a nested event loop).
  bool RunActive() const { return FRunActive; }
  void RecordProgressEnded(bool committed) override;

private:
  void SetupRateGrid();
  void RateRowMoved(int logical, int oldVisual, int newVisual);
  void ClearReport();
  // Field index of the company grid's current row, as an integer.
  int CurrentCompanyField(int index);
  bool FRunActive = false;
  bool FReportHasLine = false;

public:
  // ---- end of the controls of pages 4 and 5 ----

  // TCoreHost (MainHost.cpp, MainReport.cpp).
  QString ProgramName() const override;
  void SetServerText(const QString& server) override;
  bool ExecuteLogin(QString& server, QString& user, QString& password) override;
  QString LastErrorDetail() const override;
  void SetLastErrorDetail(const QString& detail) override;
  void AppendToLastReportLine(const QString& text) override;

  // TImportHost (MainHost.cpp, MainReport.cpp).
  void AddReportLine(const QString& text) override;
  void StepRecordProgress(int bytes) override;
  void SetStatusText(const QString& text) override;
  void ProcessMessages() override;
  int RateSlotOfRow(int row) override;
  int AskContinue(const QString& message) override;
  int AskContractor(int companyId, const QString& name, const QString& address, const QString& nip) override;
  bool ImportMode() const override;
  bool AbortRequested() const override;
  QString EntryFilePath() const override;
  bool LedgerMode() const override;
  bool NoSalesToLedger() const override;
  int SelectedRegisterId() const override;
  int SelectedVatVariant() const override;
  int SelectedDocumentKind() const override;
  const TAdvancedFlags& Advanced() const override;

protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

public slots:
  // Esc and every other way of cancelling the dialog go to the close button.
  void reject() override;

private:
  void LoadDataDirectory();
  void SetupCompanyGrid();
  void OpenCompanyGrid();
  void RememberDatabase(const QString& server, const QString& database);
  void turnTo(int page);
  void pageShown(int index);
  bool shownOnce_ = false;
};

extern TFMain* FMain;

// The wizard's banner and the main window's background, drawn by the program.
QPixmap BannerPicture(int width, int height);
QPixmap BackgroundPicture(int width, int height);
