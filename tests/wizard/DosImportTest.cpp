// A DOS export chosen in the wizard: converted by the converter stand-in with
// the preparation bar moving, then imported; stopped by "Przerwij"; refused
// when it cannot be converted.
#include <QComboBox>
#include <QDirIterator>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "ImportWizard.h"
#include "Main.h"
#include "WizardSupport.h"
#include "core/Data.h"
#include "fixtures/DosExportWriter.h"
#include "platform/IniFile.h"

namespace {

// Takes a DOS export through the whole wizard and compares the preparation bar, the report, the
// message boxes and the database rows with what is expected. The fixture opens an ImportWizard,
// which supplies the window, a folder for files and the database; WriteExport stores a back-dated
// export and ToOptions leads to the options page, from where ClickNext starts the run. That click
// returns when the run is over, so whatever must happen during it, such as pressing the abort
// button, is done by a timer set up beforehand.
const QString kSuccess = QStringLiteral("Konwersja zakończyła się pomyślnie");
const QString kStopped = QStringLiteral("Konwersja została przerwana");


// Three sales to company 1's known contractor at 22, 23 and 8 %.
std::vector<DosDocument> Documents() {
  std::vector<DosDocument> docs(3);
  for (int i = 0; i < 3; ++i) {
    DosDocument& d = docs[i];
    d.lp = i + 1;
    d.number = QStringLiteral("IMP/D%1").arg(i + 1);
    // Issue and sale dates are 10, 11 and 12 January 2024.
    d.issued = d.sold = QDate(2024, 1, 10 + i);
    d.contractor = QStringLiteral("Piekarnia Źródełko");
    d.nip = QStringLiteral("727-123-45-67");
    d.address = QStringLiteral("90-001 Łódź, ul. Piotrkowska 12");
    d.description = QStringLiteral("Sprzedaż pieczywa");
  }
  // The same index in net and vat belongs to one rate, and export column numbers are one higher:
  // index 0 is column 1, index 6 column 7, index 7 column 8. Each document fills one column with
  // amounts of its own, so a misplaced column shows in the rows.
  docs[0].net[0] = 100.00;
  docs[0].vat[0] = 22.00;
  docs[1].net[6] = 200.00;
  docs[1].vat[6] = 46.00;
  docs[2].net[7] = 50.00;
  docs[2].vat[7] = 4.00;
  return docs;
}

class DosImportTest : public ::testing::Test {
protected:
  void SetUp() override {
    w = std::make_unique<ImportWizard>(QStringLiteral("wizard_dos"));
    // Asserted before the window is taken from it: the pointer is used on the next lines.
    ASSERT_TRUE(w->Open());
    m = w->wizard;
    QObject::connect(m->DBFProgress, &QProgressBar::valueChanged, [this](int v) { prepared.push_back(v); });
  }
  QString WriteExport(const QString& name, const QByteArray& table) {
    const QString path = w->files.filePath(name);
    // The name may include a folder, such as "Eksport DOS/", that does not exist yet.
    QDir().mkpath(QFileInfo(path).absolutePath());
    EXPECT_TRUE(WriteFileBytes(path, table));
    // Exported a while ago: a converted file counts only when it is newer at
    // two-second resolution.
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadWrite) &&
                f.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
    return path;
  }
  // Picks the file in the open-file dialog of the folder button, under the DOS filter.
  void ChooseFile(const QString& path) {
    // Registered before the click on the folder button, because that click opens a modal dialog
    // and does not return until it is closed.
    WhenModal([&](QWidget* modal) {
      auto* dialog = qobject_cast<QFileDialog*>(modal);
      ASSERT_NE(dialog, nullptr);
      dialog->setDirectory(QFileInfo(path).absolutePath());
      auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
      auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      auto* list = dialog->findChild<QListView*>(QStringLiteral("listView"));
      ASSERT_TRUE(types && name && list);
      const int dos = types->findText(QStringLiteral("Zapisy z ZQ-STOVA dla DOS (*.dbf)"));
      ASSERT_GE(dos, 0);
      types->setCurrentIndex(dos);
      // setCurrentIndex from code does not emit activated, the signal by which the dialog applies
      // a filter, so it is sent by hand.
      emit types->activated(dos);
      // The file list fills in the background. Waiting for exactly one row needs a folder with one
      // .dbf file and no subfolders.
      WaitFor([list] { return list->model()->rowCount(list->rootIndex()) == 1; });
      QTest::keyClicks(name, QFileInfo(path).fileName());
      SaveScreenshot(dialog, QStringLiteral("open-dialog-dos-export"));
      QTest::keyClick(name, Qt::Key_Return);
    });
    QTest::mouseClick(m->BOpenKX, Qt::LeftButton);
    EXPECT_EQ(m->EKX->text(), path);
  }
  // Reaches the options page with the file typed, or picked in the dialog when choose is true. An
  // ASSERT in here ends this helper and not the test.
  void ToOptions(const QString& path, bool choose = false) {
    if (choose)
      ChooseFile(path);
    else
      w->TypeFile(path);
    ASSERT_TRUE(w->ClickCompany(QStringLiteral("Łódzka Hurtownia")));
    w->ClickNext();
    ASSERT_EQ(m->PageControl->currentIndex(), 4);
    EXPECT_TRUE(m->StawkiGrid->isVisible());
  }

  std::unique_ptr<ImportWizard> w;
  // Belongs to w and must be fetched again whenever w builds a new window.
  TFMain* m = nullptr;
  std::vector<int> prepared;  // positions of the preparation bar
};

TEST_F(DosImportTest, ConvertedWithTheBarMovingThenImported) {
  const QString path = WriteExport(QStringLiteral("Eksport DOS/sprzedaz styczen.dbf"), BuildDosExport(Documents()));
  const QString converted = w->files.filePath(QStringLiteral("Eksport DOS/sprzedaz styczen.rvd"));
  ToOptions(path, true);

  // Slows the converter so that the watch below, looking every 20 ms, finds the bar between its
  // ends.
  ScopedEnv slow("TKONWER_DELAY_MS", "400");
  bool shotDuring = false;
  QString closeDuring;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    const int v = m->DBFProgress->value();
    // Acts once, on the first look with the bar strictly between 0 and 100 and the converter
    // alive; the buttons are checked in that state.
    if (shotDuring || v <= 0 || v >= 100 || !ConverterRunsOn(path)) return;
    shotDuring = true;
    closeDuring = m->BClose->text();
    EXPECT_FALSE(m->BNext->isEnabled());
    EXPECT_FALSE(m->BPrev->isEnabled());
    SaveScreenshot(m, QStringLiteral("page5-dos-converting"));
  });
  watch.start(20);
  w->onBox = [&](const ImportWizard::Box& b) {
    if (b.caption == QStringLiteral("Informacja")) SaveScreenshot(m, QStringLiteral("page5-dos-success"));
  };
  w->ClickNext();
  watch.stop();

  EXPECT_TRUE(shotDuring);
  EXPECT_EQ(closeDuring, QStringLiteral("Przerwij"));
  // Stepped by the converter's progress while it ran, then full.
  ASSERT_GE(prepared.size(), 2u);
  EXPECT_TRUE(std::any_of(prepared.begin(), prepared.end(), [](int v) { return v > 0 && v < 100; }));
  // The first recorded position is left out of the order; the size assertion above makes begin() +
  // 1 valid.
  EXPECT_TRUE(std::is_sorted(prepared.begin() + 1, prepared.end()));
  EXPECT_EQ(m->DBFProgress->value(), 100);
  EXPECT_TRUE(QFile::exists(converted));

  // The first line names the export, the third the converted file that was really imported. List
  // equality also rules out extra lines.
  EXPECT_EQ(m->ReportLines(), (QStringList{QStringLiteral("Przygotowanie pliku ") + path, QStringLiteral("Konwersja zapisu"),
                                           QStringLiteral("   Plik ") + converted + QStringLiteral(" - ok"), kSuccess}));
  ASSERT_EQ(w->BoxTexts(), QStringList{kSuccess});
  EXPECT_EQ(m->BClose->text(), QStringLiteral("&Zamknij"));

  // The casts fix the types, so values arrive as strings and doubles and compare with the lists
  // below; coalesce turns an empty column into 0, and the order by document number makes the row
  // indexes reliable.
  const QList<QVariantList> rows = w->db.Rows(QStringLiteral(
      "select z.nr_dokumentu::text, z.kod_stawki::text, z.kwota_zapisu::float8, coalesce(z.n22, 0)::float8, "
      "coalesce(z.v22, 0)::float8, coalesce(z.n23, 0)::float8, coalesce(z.v23, 0)::float8, "
      "coalesce(z.n8, 0)::float8, coalesce(z.v8, 0)::float8, k.nip::text, z.opis_zdarzenia::text "
      "from rv_zapis z join kontrahent k on k.id_kontrahenta = z.id_kontrahenta "
      "where z.id_firmy = 1 and z.nr_dokumentu like 'IMP/D%' order by 1"));
  ASSERT_EQ(rows.size(), 3);
  // The entry amount is net plus VAT: 100 + 22 = 122, then 200 + 46 = 246 and 50 + 4 = 54.
  EXPECT_EQ(rows[0], (QVariantList{QStringLiteral("IMP/D1"), QStringLiteral("22"), 122.0, 100.0, 22.0, 0.0, 0.0, 0.0, 0.0,
                                   QStringLiteral("727-123-45-67"), QStringLiteral("Sprzedaż pieczywa")}));
  EXPECT_EQ(rows[1], (QVariantList{QStringLiteral("IMP/D2"), QStringLiteral("23"), 246.0, 0.0, 0.0, 200.0, 46.0, 0.0, 0.0,
                                   QStringLiteral("727-123-45-67"), QStringLiteral("Sprzedaż pieczywa")}));
  EXPECT_EQ(rows[2], (QVariantList{QStringLiteral("IMP/D3"), QStringLiteral("8"), 54.0, 0.0, 0.0, 0.0, 0.0, 50.0, 4.0,
                                   QStringLiteral("727-123-45-67"), QStringLiteral("Sprzedaż pieczywa")}));
  // The entries' classification is named after the export the user chose.
  EXPECT_EQ(w->db.Scalar(QStringLiteral("select count(*) from rv_klasyfikacja where nazwa = 'sprzedaz styczen.dbf'")).toInt(), 1);
  EXPECT_FALSE(DataM->ADOConnection.InTransaction());
}

TEST_F(DosImportTest, PrzerwijTerminatesTheConverter) {
  const QString path = WriteExport(QStringLiteral("przerwany.dbf"), BuildDosExport(Documents()));
  ToOptions(path);
  ScopedEnv hang("TKONWER_HANG", "1");
  bool running = false;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    // Waits for a full bar with the process still alive, so the abort comes at the last moment
    // before the import would begin.
    if (m->DBFProgress->value() < 100 || !ConverterRunsOn(path)) return;
    watch.stop();
    running = true;
    QTest::mouseClick(m->BClose, Qt::LeftButton);
  });
  watch.start(20);
  w->ClickNext();

  EXPECT_TRUE(running);
  EXPECT_FALSE(ConverterRunsOn(path));
  // The report stops after the preparation line: no "Konwersja zapisu", so the import step was not
  // reached. The abort is told here and not in a message box.
  EXPECT_EQ(m->ReportLines(), (QStringList{QStringLiteral("Przygotowanie pliku ") + path, kStopped}));
  EXPECT_TRUE(w->boxes.empty());
  EXPECT_EQ(w->Count(), 0);
  EXPECT_EQ(m->BClose->text(), QStringLiteral("&Zamknij"));
  // The request is cleared with the run, otherwise it could stop the next one.
  EXPECT_FALSE(m->AbortRequested());
  SaveScreenshot(m, QStringLiteral("page5-dos-aborted"));
}

TEST_F(DosImportTest, AnExportThatCannotBeConverted) {
  QByteArray table = BuildDosExport(Documents());
  // Cuts the end off the table, so the converter fails and no current converted file comes out.
  table.chop(300);
  const QString path = WriteExport(QStringLiteral("obciety eksport.dbf"), table);
  ToOptions(path);
  w->ClickNext();
  ASSERT_EQ(w->boxes.size(), 1u);
  EXPECT_EQ(w->boxes[0].text, QStringLiteral("Błąd przygotowania pliku ") + path);
  EXPECT_EQ(w->boxes[0].caption, QStringLiteral("Uwaga"));
  EXPECT_EQ(w->boxes[0].flags, 0x30);
  // Unlike an abort, the failure adds no line to the report; the user learns of it from the box.
  EXPECT_EQ(m->ReportLines(), QStringList{QStringLiteral("Przygotowanie pliku ") + path});
  EXPECT_EQ(w->Count(), 0);
  // No transaction was begun: not even the classification named after the file.
  EXPECT_EQ(w->db.Scalar(QStringLiteral("select count(*) from rv_klasyfikacja where nazwa = 'obciety eksport.dbf'")).toInt(), 0);
  EXPECT_FALSE(DataM->ADOConnection.InTransaction());
  EXPECT_EQ(m->BClose->text(), QStringLiteral("&Zamknij"));
}


// The converter writes the export's rate columns in its own order; the rate
// order of the options page places them, all eight of them.
TEST_F(DosImportTest, RateOrderPlacesTheExportsColumns) {
  // The setting is written while the wizard is closed, so that the reopened one starts with it.
  w->Close();
  // Each letter gives the rate for the column at its place, A being the first rate. Reversed,
  // column k goes to rate 9 - k.
  TIniFile(w->DataFile(QStringLiteral("rovel.ini")))
      .WriteString(QStringLiteral("Konwerter"), QStringLiteral("SekwencjaVAT"), QStringLiteral("HGFEDCBA"));
  w->Reopen();
  ASSERT_TRUE(w->Open());
  // The earlier window is gone, so the pointer from SetUp must be replaced before its next use.
  m = w->wizard;
  const QString path = WriteExport(QStringLiteral("odwrotna kolejnosc.dbf"), BuildDosExport(Documents()));
  ToOptions(path);
  // Asserted first, because item() gives null for a row that does not exist.
  ASSERT_EQ(m->StawkiGrid->rowCount(), 8);
  EXPECT_EQ(m->StawkiGrid->item(0, 0)->text(), QStringLiteral("8 %"));
  EXPECT_EQ(m->StawkiGrid->item(7, 0)->text(), QStringLiteral("22 %"));
  SaveScreenshot(m, QStringLiteral("page4-dos-rate-order"));
  w->ClickNext();
  ASSERT_EQ(w->BoxTexts(), QStringList{kSuccess});

  // Column 1 (22 %) on the eighth rate, column 7 (23 %) on the second, column 8 (8 %) on the first.
  const QList<QVariantList> rows = w->db.Rows(QStringLiteral(
      "select nr_dokumentu::text, kod_stawki::text, coalesce(n8, 0)::float8, coalesce(v8, 0)::float8, "
      "coalesce(n7, 0)::float8, coalesce(v7, 0)::float8, coalesce(n22, 0)::float8, coalesce(v22, 0)::float8 "
      "from rv_zapis where id_firmy = 1 and nr_dokumentu like 'IMP/D%' order by 1"));
  ASSERT_EQ(rows.size(), 3);
  // Amounts move unchanged and are not recalculated: the 100.00 and 22.00 exported under 22 % are
  // booked as they are under the 8 % rate, and the rate code follows the new place.
  EXPECT_EQ(rows[0], (QVariantList{QStringLiteral("IMP/D1"), QStringLiteral("8"), 100.0, 22.0, 0.0, 0.0, 0.0, 0.0}));
  EXPECT_EQ(rows[1], (QVariantList{QStringLiteral("IMP/D2"), QStringLiteral("7"), 0.0, 0.0, 200.0, 46.0, 0.0, 0.0}));
  EXPECT_EQ(rows[2], (QVariantList{QStringLiteral("IMP/D3"), QStringLiteral("22"), 0.0, 0.0, 0.0, 0.0, 50.0, 4.0}));
}

}  // namespace
