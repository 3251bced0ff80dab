// The import from the wizard as a person does it: a file typed, a company
// clicked, the options set, "&Importuj >" pressed; then the entries in the
// ledger, the report pane, the bars and the buttons.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QWindow>
#include <chrono>
#include <functional>
#include <thread>
#include <gtest/gtest.h>

#include "ImportWizard.h"
#include "Main.h"
#include "Message.h"
#include "Rejestrb.h"
#include "WizardSupport.h"
#include "core/Data.h"
#include "import/Convert.h"
#include "platform/IniFile.h"
#include "platform/MessageBox.h"
#include "ui_Message.h"

namespace {

const QString kSuccess = QStringLiteral("Konwersja zakończyła się pomyślnie");
const QString kStopped = QStringLiteral("Konwersja została przerwana");

// On the button's circle: a radio button that its layout stretches takes no
// click beside its text.
void ClickOption(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, b->height() / 2)); }

class ImportRunTest : public ::testing::Test {
protected:
  void SetUp() override {
    w = std::make_unique<ImportWizard>(QStringLiteral("wizard_import"));
    ASSERT_TRUE(w->Open());
    m = w->wizard;
  }
  // File typed, company clicked, on to the options page.
  void ToOptions(const QString& path, const QString& company = QStringLiteral("Łódzka Hurtownia")) {
    w->TypeFile(path);
    ASSERT_TRUE(w->ClickCompany(company)) << company.toStdString();
    w->ClickNext();
    ASSERT_EQ(m->PageControl->currentIndex(), 4);
  }
  QStringList Report() const { return m->ReportLines(); }

  std::unique_ptr<ImportWizard> w;
  TFMain* m = nullptr;
};

TEST_F(ImportRunTest, LedgerModeImportsTheFileAndReportsIt) {
  const QString path = w->WriteEntryFile(QStringLiteral("sprzedaz.rvm"),
                                         {SaleRecord(11, 1, 100), SaleRecord(11, 2, 200), SaleRecord(11, 3, 300)});
  ToOptions(path);
  EXPECT_TRUE(m->CDoKsiegi->isChecked());
  EXPECT_TRUE(m->CBNoKX->isEnabled());
  EXPECT_FALSE(m->ERejestr->isEnabled());
  EXPECT_FALSE(m->BRejestr->isEnabled());
  EXPECT_EQ(m->ERejestr->text(), QStringLiteral("[Wybierz]"));
  EXPECT_FALSE(m->StawkiGrid->isVisible());
  EXPECT_FALSE(m->PRyczalt->isVisible());
  EXPECT_TRUE(m->BNext->isEnabled());
  EXPECT_EQ(m->BNext->text(), QStringLiteral("&Importuj >"));
  SaveScreenshot(m, QStringLiteral("page4-rvm"));

  // What the window shows while the success box is up.
  int barAtBox = -1, barMaxAtBox = -1;
  QString closeAtBox;
  w->onBox = [&](const ImportWizard::Box& b) {
    if (b.caption != QStringLiteral("Informacja")) return;
    barAtBox = m->RVDProgress->value();
    barMaxAtBox = m->RVDProgress->maximum();
    closeAtBox = m->BClose->text();
    SaveScreenshot(m, QStringLiteral("page5-success"));
  };
  // Left by an earlier run that no question showed: this run does not carry it.
  m->SetLastErrorDetail(QStringLiteral("Błąd z poprzedniego importu"));
  w->ClickNext();
  EXPECT_EQ(m->LastErrorDetail(), QString());

  EXPECT_EQ(w->Count(QStringLiteral("id_firmy = 1")), 3);
  EXPECT_EQ(w->db.Column(QStringLiteral("select nr_dokumentu::text from rv_zapis where id_firmy = 1 and nr_dokumentu like 'IMP/%' order by 1")),
            (QVariantList{QStringLiteral("IMP/1"), QStringLiteral("IMP/2"), QStringLiteral("IMP/3")}));
  EXPECT_EQ(Report(), (QStringList{QStringLiteral("Przygotowanie pliku ") + path, QStringLiteral("Konwersja zapisu"),
                                   QStringLiteral("   Plik ") + path + QStringLiteral(" - ok"), kSuccess}));
  ASSERT_EQ(w->boxes.size(), 1u);
  EXPECT_EQ(w->boxes[0].text, kSuccess);
  EXPECT_EQ(w->boxes[0].flags, 0x40);
  EXPECT_EQ(barMaxAtBox, QFileInfo(path).size());
  EXPECT_EQ(barAtBox, barMaxAtBox);
  EXPECT_EQ(closeAtBox, QStringLiteral("Przerwij"));
  EXPECT_EQ(m->PageControl->currentIndex(), 5);
  EXPECT_EQ(m->DBFProgress->maximum(), 100);
  EXPECT_EQ(m->DBFProgress->value(), 100);
  EXPECT_EQ(m->LStatusP->text(), path);
  EXPECT_EQ(m->LStatus->text(), path);
  EXPECT_EQ(m->BClose->text(), QStringLiteral("&Zamknij"));
  EXPECT_EQ(m->BCloseTag, 0);
  EXPECT_TRUE(m->BPrev->isEnabled());
  EXPECT_FALSE(m->AbortRequested());
  EXPECT_FALSE(DataM->ADOConnection.InTransaction());
}

// Keeping sales out of the ledger: the entry gets no ledger number or column.
TEST_F(ImportRunTest, NoSalesToLedger) {
  const QString path = w->WriteEntryFile(QStringLiteral("sprzedaz.rvm"), {SaleRecord(11, 1, 100)});
  ToOptions(path);
  ClickOption(m->CBNoKX);
  ASSERT_TRUE(m->CBNoKX->isChecked());
  w->ClickNext();
  EXPECT_EQ(w->db.Rows(QStringLiteral("select nr_zapisu_ksiegi, kolumna from rv_zapis where nr_dokumentu like 'IMP/%'")),
            (QList<QVariantList>{{0, 0}}));

  // The tick stays through a switch to register mode and back.
  w->ClickPrev();
  ASSERT_EQ(m->PageControl->currentIndex(), 4);
  ClickOption(m->CDoRejestru);
  EXPECT_FALSE(m->CBNoKX->isEnabled());
  ClickOption(m->CDoKsiegi);
  EXPECT_TRUE(m->CBNoKX->isEnabled());
  EXPECT_TRUE(m->CBNoKX->isChecked());
}

TEST_F(ImportRunTest, MissingFileStaysOnTheOptionsPage) {
  const QString path = w->files.filePath(QStringLiteral("brak.rvm"));
  ToOptions(path);
  w->ClickNext();
  EXPECT_EQ(w->BoxTexts(), QStringList{QStringLiteral("Plik ") + path + QStringLiteral(" nie istnieje.")});
  EXPECT_EQ(w->boxes[0].caption, QStringLiteral("Uwaga"));
  EXPECT_EQ(w->boxes[0].flags, 0x30);
  EXPECT_EQ(m->PageControl->currentIndex(), 4);
  EXPECT_EQ(m->BClose->text(), QStringLiteral("&Zamknij"));
  EXPECT_TRUE(m->BNext->isEnabled());
}

// A company without a ledger kind is refused and rolled back; the next run on
// another company goes through in a transaction of its own.
TEST_F(ImportRunTest, CompanyWithoutLedgerKindThenAnother) {
  const QString path = w->WriteEntryFile(QStringLiteral("sprzedaz.rvm"), {SaleRecord(11, 1, 100)});
  ToOptions(path, QStringLiteral("Nowa Firma"));
  EXPECT_FALSE(m->PRyczalt->isVisible());
  w->ClickNext();
  EXPECT_EQ(w->BoxTexts(), QStringList{QStringLiteral("Wybrana firma nie ma ustalonego rodzaju ewidencji ")});
  EXPECT_EQ(w->Count(), 0);
  EXPECT_FALSE(DataM->ADOConnection.InTransaction());
  EXPECT_EQ(Report(), (QStringList{QStringLiteral("Przygotowanie pliku ") + path, QStringLiteral("Konwersja zapisu")}));
  EXPECT_EQ(m->BClose->text(), QStringLiteral("&Zamknij"));

  w->boxes.clear();
  w->ClickPrev();
  w->ClickPrev();
  ASSERT_EQ(m->PageControl->currentIndex(), 3);
  ToOptions(path);
  w->ClickNext();
  EXPECT_EQ(w->BoxTexts(), QStringList{kSuccess});
  EXPECT_EQ(w->Count(QStringLiteral("id_firmy = 1")), 1);
  // The report pane holds the second run only.
  EXPECT_EQ(Report().first(), QStringLiteral("Przygotowanie pliku ") + path);
  EXPECT_EQ(Report().size(), 4);
}

// The lump-sum list shows for a company of ledger kind 3; the item chosen is
// the ledger column of its sales entries, and is stored at the end.
TEST_F(ImportRunTest, LumpSumRateOfARevenueRegister) {
  EntryRecord r = SaleRecord(11, 1, 100);
  r.Set("name", QStringLiteral("Stal-Hurt")).Set("nip", QStringLiteral("526-200-30-40"));
  const QString path = w->WriteEntryFile(QStringLiteral("przychody.rvm"), {r});
  ToOptions(path, QStringLiteral("Zakład Usług Ślusarskich"));
  ASSERT_TRUE(m->PRyczalt->isVisible());
  m->CStawkaRyczaltowa->setFocus();
  QTest::keyClick(m->CStawkaRyczaltowa, Qt::Key_End);
  EXPECT_EQ(m->CStawkaRyczaltowa->currentText(), QStringLiteral("Wolny zawód - 20 %"));
  w->ClickNext();
  EXPECT_EQ(LumpSumRateIndex, 5);
  EXPECT_EQ(w->db.Column(QStringLiteral("select kolumna from rv_zapis where id_firmy = 2 and nr_dokumentu like 'IMP/%'")), QVariantList{5});
  w->Close();
  EXPECT_EQ(TIniFile(w->DataFile(QStringLiteral("rovel.ini")))
                .ReadInteger(QStringLiteral("Konwerter"), QStringLiteral("RyczaltIndex"), -9),
            4);
}

// An error that escapes the engine's run is shown in a box, and the wizard is
// idle again with nothing imported and no transaction left open.
TEST_F(ImportRunTest, ErrorEscapingTheRunLeavesTheWizardIdle) {
  const QString path = w->WriteEntryFile(QStringLiteral("sprzedaz.rvm"), {SaleRecord(11, 1, 100)});
  ToOptions(path);
  w->db.Exec(QStringLiteral("alter table firma rename column rv_id_rodzaju to rodzaj"));
  w->ClickNext();
  ASSERT_EQ(w->boxes.size(), 1u);
  EXPECT_EQ(w->boxes[0].caption, QStringLiteral("Konwerter ZQ-Rovel"));
  EXPECT_TRUE(w->boxes[0].text.contains(QStringLiteral("rv_id_rodzaju"))) << w->boxes[0].text.toStdString();
  EXPECT_EQ(Report().last(), kStopped);
  EXPECT_EQ(m->BClose->text(), QStringLiteral("&Zamknij"));
  EXPECT_EQ(m->BCloseTag, 0);
  EXPECT_TRUE(m->BNext->isEnabled());
  EXPECT_FALSE(m->RunActive());
  EXPECT_FALSE(DataM->ADOConnection.InTransaction());
  EXPECT_EQ(w->Count(), 0);

  w->db.Exec(QStringLiteral("alter table firma rename column rodzaj to rv_id_rodzaju"));
  w->boxes.clear();
  w->ClickPrev();
  w->ClickNext();
  EXPECT_EQ(w->BoxTexts(), QStringList{kSuccess});
  EXPECT_EQ(w->Count(), 1);
}

// Picks the register in the picker by a click on its row and Enter.
void PickRegister(QWidget* dialog, const QString& name) {
  auto* picker = static_cast<TFRejestrB*>(dialog);
  const int r = RowNamed(picker->DBGrid, name);
  if (r < 0) {
    ADD_FAILURE() << "no register " << name.toStdString();
    QTest::keyClick(picker->DBGrid, Qt::Key_Escape);
    return;
  }
  QTest::mouseClick(picker->DBGrid->viewport(), Qt::LeftButton, {},
                    picker->DBGrid->visualRect(picker->DBGrid->model()->index(r, 0)).center());
  QTest::keyClick(picker->DBGrid, Qt::Key_Return);
}

// Register mode: "&Importuj >" waits for a register; the picked one takes
// every entry; a cancelled second picker keeps the pick but not the button.
TEST_F(ImportRunTest, RegisterModeWithAPickedRegister) {
  const QString path = w->WriteEntryFile(QStringLiteral("sprzedaz.rvm"), {SaleRecord(11, 1, 100), SaleRecord(11, 2, 50)});
  ToOptions(path);
  ClickOption(m->CDoRejestru);
  EXPECT_TRUE(m->CDoRejestru->isChecked());
  EXPECT_FALSE(m->CBNoKX->isEnabled());
  EXPECT_TRUE(m->BRejestr->isEnabled());
  EXPECT_FALSE(m->BNext->isEnabled());

  WhenModal([](QWidget* dialog) {
    SaveScreenshot(dialog, QStringLiteral("register-picker-from-options"));
    PickRegister(dialog, QStringLiteral("Sprzedaż - korekty"));
  });
  QTest::mouseClick(m->BRejestr, Qt::LeftButton);
  EXPECT_EQ(m->ERejestr->text(), QStringLiteral("Sprzedaż - korekty"));
  EXPECT_EQ(m->SelectedRegisterId(), 2);
  EXPECT_TRUE(m->BNext->isEnabled());
  SaveScreenshot(m, QStringLiteral("page4-register"));

  // Reopened, it stands on the pick; cancelled, the pick stays but the
  // import waits for another pick.
  QString standsOn;
  WhenModal([&](QWidget* dialog) {
    auto* picker = static_cast<TFRejestrB*>(dialog);
    standsOn = picker->DBGrid->CellText(picker->DBGrid->CurrentRow(), 0);
    QTest::keyClick(picker->DBGrid, Qt::Key_Escape);
  });
  QTest::mouseClick(m->BRejestr, Qt::LeftButton);
  EXPECT_EQ(standsOn, QStringLiteral("Sprzedaż - korekty"));
  EXPECT_EQ(m->ERejestr->text(), QStringLiteral("Sprzedaż - korekty"));
  EXPECT_EQ(m->SelectedRegisterId(), 2);
  EXPECT_FALSE(m->BNext->isEnabled());
  ClickOption(m->CDoRejestru);
  EXPECT_FALSE(m->BNext->isEnabled());

  WhenModal([](QWidget* dialog) { PickRegister(dialog, QStringLiteral("Sprzedaż krajowa")); });
  QTest::mouseClick(m->BRejestr, Qt::LeftButton);
  ASSERT_TRUE(m->BNext->isEnabled());
  w->ClickNext();
  EXPECT_EQ(w->BoxTexts().last(), kSuccess);
  EXPECT_EQ(w->db.Column(QStringLiteral("select distinct id_rejestru_vat from rv_zapis where nr_dokumentu like 'IMP/%'")),
            QVariantList{1});
  EXPECT_EQ(w->Count(), 2);
  EXPECT_FALSE(m->LedgerMode());
}

// An amount that is not a number makes the record fail while it is read.
EntryRecord BrokenRecord(int key) {
  EntryRecord r = SaleRecord(11, key, 10);
  for (const LayoutField& f : LayoutFields(11))
    if (QLatin1String(f.name) == QLatin1String("net0")) r.Raw(f.pos, QStringLiteral("       12,50"));
  return r;
}

// The continue question after failed records, answered with its buttons.
TEST_F(ImportRunTest, ContinueQuestionAnswers) {
  struct Case {
    const char* button;  // object name in the question dialog
    int questions;
    int committed;       // entries in the ledger afterwards
    const char* lastLine;
  } cases[] = {
      {"Button2", 1, 0, "Konwersja została przerwana"},         // "&Nie"
      {"Button1", 2, 2, "Konwersja zakończyła się pomyślnie"},  // "&Tak"
      {"Button3", 1, 2, "Konwersja zakończyła się pomyślnie"},  // "Tak na &wszystkie"
  };
  const QString path = w->WriteEntryFile(
      QStringLiteral("bledy.rvm"), {SaleRecord(11, 1, 100), BrokenRecord(2), BrokenRecord(3), SaleRecord(11, 4, 40)});
  bool first = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    if (!first) {
      w->ClickPrev();
      w->ClickPrev();
    }
    ToOptions(path);
    int asked = 0;
    QStringList details;
    // The same dialog comes back for every question: each time it is up, it
    // is answered with the case's button.
    QTimer answerer;
    answerer.setInterval(10);
    QObject::connect(&answerer, &QTimer::timeout, [&] {
      QWidget* dialog = QApplication::activeModalWidget();
      if (!dialog || dialog != FMessage || !dialog->isVisible()) return;
      ++asked;
      auto* memo = dialog->findChild<QPlainTextEdit*>(QStringLiteral("Memo"));
      details << (memo && memo->isVisible() ? memo->toPlainText() : QString());
      if (first && asked == 1) SaveScreenshot(dialog, QStringLiteral("question-during-import"));
      QTest::mouseClick(dialog->findChild<QPushButton*>(QString::fromLatin1(c.button)), Qt::LeftButton);
    });
    answerer.start();
    w->ClickNext();
    EXPECT_EQ(asked, c.questions);
    EXPECT_TRUE(details.value(0).contains(QStringLiteral("12,50"))) << details.value(0).toStdString();
    EXPECT_EQ(w->Count(), c.committed);
    EXPECT_EQ(Report().last(), QString::fromUtf8(c.lastLine));
    // A failed record's suffix ends its line; what follows goes on the next.
    const QString crash = QStringLiteral(" - krytyczny błąd konwersji (nr rekordu %1): ") + details.value(0);
    QStringList expected = {QStringLiteral("Przygotowanie pliku ") + path, QStringLiteral("Konwersja zapisu"),
                            QStringLiteral("   Plik ") + path + crash.arg(2)};
    if (c.committed)
      expected << crash.arg(3) << QStringLiteral(" - ok");
    else
      expected << QString();
    expected << QString::fromUtf8(c.lastLine);
    EXPECT_EQ(Report(), expected) << Report().join('\n').toStdString();
    EXPECT_EQ(m->BClose->text(), QStringLiteral("&Zamknij"));
    w->db.Exec(QStringLiteral("delete from rv_zapis where nr_dokumentu like 'IMP/%'"));
    first = false;
  }
}

// Ticks or clears advanced options in their dialog and confirms it.
void SetAdvanced(TFMain* m, const QStringList& boxes) {
  WhenModal([boxes](QWidget* dialog) {
    for (const QString& name : boxes) {
      auto* box = dialog->findChild<QCheckBox*>(name);
      if (!box) {
        ADD_FAILURE() << name.toStdString();
        continue;
      }
      QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
    }
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("BOk")), Qt::LeftButton);
  });
  QTest::mouseClick(m->BAdvanced, Qt::LeftButton);
}

// The advanced options are copied into every run: going on after failed
// records without asking, and adding unknown contractors without a question.
TEST_F(ImportRunTest, AdvancedOptionsTakenByEveryRun) {
  EntryRecord stranger = SaleRecord(11, 3, 30);
  stranger.Set("name", QStringLiteral("Nowy Klient")).Set("nip", QStringLiteral("111-222-33-44"));
  const QString path =
      w->WriteEntryFile(QStringLiteral("opcje.rvm"), {SaleRecord(11, 1, 100), BrokenRecord(2), stranger});
  ToOptions(path);
  SetAdvanced(m, {QStringLiteral("KontynuujKonwersja"), QStringLiteral("DodajKontrahenta")});
  int modals = 0;
  QTimer watcher;
  watcher.setInterval(10);
  QObject::connect(&watcher, &QTimer::timeout, [&] {
    QWidget* dialog = QApplication::activeModalWidget();
    if (dialog && dialog->isVisible() && dialog != m) {
      ++modals;
      QTest::keyClick(dialog, Qt::Key_Escape);
    }
  });
  watcher.start();
  w->ClickNext();
  EXPECT_EQ(modals, 0);
  EXPECT_EQ(w->Count(), 2);
  EXPECT_EQ(w->db.Scalar(QStringLiteral("select count(*) from kontrahent where nazwa = 'Nowy Klient'")).toInt(), 1);
  watcher.stop();

  // Without "go on", the next run asks again.
  w->db.Exec(QStringLiteral("delete from rv_zapis where nr_dokumentu like 'IMP/%'"));
  w->ClickPrev();
  SetAdvanced(m, {QStringLiteral("KontynuujKonwersja")});
  int asked = 0;
  QTimer answerer;
  answerer.setInterval(10);
  QObject::connect(&answerer, &QTimer::timeout, [&] {
    QWidget* dialog = QApplication::activeModalWidget();
    if (dialog != FMessage || !dialog->isVisible()) return;
    ++asked;
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("Button1")), Qt::LeftButton);
  });
  answerer.start();
  w->ClickNext();
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(w->Count(), 2);
}

// "Przerwij" during a large file: the first press asks for the stop, a second
// one neither cancels it nor frees the buttons while the run is on the stack;
// the file is rolled back and the wizard is idle again.
TEST_F(ImportRunTest, AbortDuringALargeFile) {
  std::vector<EntryRecord> records;
  for (int i = 1; i <= 300; ++i) records.push_back(SaleRecord(11, i, i));
  const QString path = w->WriteEntryFile(QStringLiteral("duzy.rvm"), records);
  ToOptions(path);

  bool pressed = false, buttonsFreed = true;
  QString closeCaption;
  QObject::connect(m->RVDProgress, &QProgressBar::valueChanged, m, [&](int value) {
    if (pressed || value < m->RVDProgress->maximum() / 4) return;
    pressed = true;
    SaveScreenshot(m, QStringLiteral("page5-during"));
    w->ClickClose();
    w->ClickClose();
    buttonsFreed = m->BPrev->isEnabled() || m->BNext->isEnabled() || m->BAdvanced->isEnabled();
    closeCaption = m->BClose->text();
  });
  w->ClickNext();

  ASSERT_TRUE(pressed);
  EXPECT_FALSE(buttonsFreed);
  EXPECT_EQ(closeCaption, QStringLiteral("Przerwij"));
  EXPECT_EQ(w->Count(), 0);
  EXPECT_TRUE(w->BoxTexts().isEmpty()) << w->BoxTexts().join('|').toStdString();
  ASSERT_EQ(Report().size(), 4);
  EXPECT_EQ(Report()[2], QStringLiteral("   Plik ") + path + QStringLiteral(" - przerwano"));
  EXPECT_EQ(Report()[3], kStopped);
  EXPECT_EQ(m->RVDProgress->value(), 0);
  EXPECT_EQ(m->BClose->text(), QStringLiteral("&Zamknij"));
  EXPECT_EQ(m->BCloseTag, 0);
  EXPECT_TRUE(m->BPrev->isEnabled());
  EXPECT_FALSE(m->AbortRequested());
  EXPECT_FALSE(DataM->ADOConnection.InTransaction());
  SaveScreenshot(m, QStringLiteral("page5-aborted"));

  // The same file again, to the end, in the same program run.
  w->ClickPrev();
  w->ClickNext();
  EXPECT_EQ(w->Count(), 300);
  EXPECT_EQ(Report().last(), kSuccess);
}

// A close request that arrives while "&Importuj >" waits for the ledger (a
// session of its own holds kraje locked): the run is already busy when the
// request is read, so it asks the run to stop as "Przerwij" does. The wizard
// stays, nothing is imported, and the same wizard goes on with the next run.
TEST_F(ImportRunTest, CloseRequestWhileTheRunWaitsForTheLedger) {
  struct Case {
    const char* how;
    std::function<QEvent*()> request;  // sent to the wizard's window as the window system would
  } cases[] = {
      {"Escape", [] { return new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier); }},
      {"window manager close", [] { return new QCloseEvent; }},
  };
  const QString path = w->WriteEntryFile(QStringLiteral("sprzedaz.rvm"), {SaleRecord(11, 1, 100)});
  bool finished = false;
  QObject::connect(m, &QDialog::finished, m, [&] { finished = true; });
  bool first = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    if (first)
      ToOptions(path);
    else
      w->ClickPrev();
    first = false;
    ASSERT_EQ(m->PageControl->currentIndex(), 4);

    const QString database = w->db.Name();
    std::thread locker([database] {
      AdminExec(database, QStringLiteral("begin; lock table kraje in access exclusive mode; select pg_sleep(2); commit;"));
    });
    const bool locked = WaitFor([&] {
      return w->db.Scalar(QStringLiteral("select count(*) from pg_locks where relation = 'kraje'::regclass "
                                         "and mode = 'AccessExclusiveLock' and granted")).toInt() == 1;
    });
    QWindow* window = m->windowHandle();
    QEvent* request = c.request();
    std::thread requester([window, request] {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      QCoreApplication::postEvent(window, request);
    });
    if (locked) w->ClickNext();
    requester.join();
    locker.join();
    ASSERT_TRUE(locked);

    EXPECT_TRUE(m->isVisible());
    EXPECT_FALSE(finished);
    EXPECT_EQ(w->Count(), 0);
    EXPECT_EQ(Report(), (QStringList{QStringLiteral("Przygotowanie pliku ") + path, QStringLiteral("Konwersja zapisu"),
                                     QStringLiteral("   Plik ") + path + QStringLiteral(" - przerwano"), kStopped}));
    EXPECT_TRUE(w->BoxTexts().isEmpty()) << w->BoxTexts().join('|').toStdString();
    EXPECT_FALSE(DataM->ADOConnection.InTransaction());
    EXPECT_EQ(m->BClose->text(), QStringLiteral("&Zamknij"));
    EXPECT_FALSE(m->AbortRequested());
    if (std::string(c.how) == "Escape") SaveScreenshot(m, QStringLiteral("page5-stopped-by-escape"));
  }

  // The wizard is still the program's: the next run imports the file.
  w->ClickPrev();
  w->ClickNext();
  EXPECT_EQ(w->BoxTexts(), QStringList{kSuccess});
  EXPECT_EQ(w->Count(), 1);
  EXPECT_TRUE(m->isVisible());
  EXPECT_FALSE(finished);
}

// "&Importuj >" pressed by its letter acts a moment later, once the press has
// been drawn; a close request in that moment closes the wizard, and no run
// may then begin without a window.
TEST_F(ImportRunTest, ACloseRightAfterTheImportLetterLeavesNothingRunningUnseen) {
  const QString path = w->WriteEntryFile(QStringLiteral("sprzedaz.rvm"), {SaleRecord(11, 1, 100)});
  ToOptions(path);
  QApplication::setActiveWindow(m);
  QApplication::processEvents();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_I, Qt::AltModifier);
  QCloseEvent close;
  QCoreApplication::sendEvent(m->windowHandle(), &close);
  ASSERT_FALSE(m->isVisible());
  QTest::qWait(400);

  EXPECT_FALSE(m->isVisible());
  EXPECT_EQ(m->PageControl->currentIndex(), 4);
  EXPECT_TRUE(w->BoxTexts().isEmpty()) << w->BoxTexts().join('|').toStdString();
  EXPECT_EQ(w->Count(), 0);
}

}  // namespace

namespace {

// After a run, as the README tells it: "&Importuj >" on the report page does
// nothing, "< &Wstecz" leads to the options and on to the file page, where a
// second file is chosen and imported, and "&Zamknij" ends the wizard.
TEST_F(ImportRunTest, ASecondFileFromTheFilePageAfterARun) {
  const QString first = w->WriteEntryFile(QStringLiteral("styczen.rvm"), {SaleRecord(11, 1, 100)});
  const QString second = w->WriteEntryFile(QStringLiteral("luty.rvm"), {SaleRecord(11, 2, 100), SaleRecord(11, 3, 50)});
  ToOptions(first);
  ClickOption(m->CBNoKX);
  ASSERT_TRUE(m->CBNoKX->isChecked());
  w->ClickNext();
  ASSERT_EQ(w->BoxTexts(), QStringList{kSuccess});
  ASSERT_EQ(m->PageControl->currentIndex(), 5);
  EXPECT_TRUE(m->BPrev->isEnabled());
  EXPECT_TRUE(m->BNext->isEnabled());
  EXPECT_EQ(m->BNext->text(), QStringLiteral("&Importuj >"));
  EXPECT_EQ(m->BClose->text(), QStringLiteral("&Zamknij"));
  w->ClickNext();
  EXPECT_EQ(m->PageControl->currentIndex(), 5);
  EXPECT_EQ(w->Count(), 1);

  // The options page keeps what was set for the first file.
  w->ClickPrev();
  ASSERT_EQ(m->PageControl->currentIndex(), 4);
  EXPECT_TRUE(m->CBNoKX->isChecked());
  w->ClickPrev();
  ASSERT_EQ(m->PageControl->currentIndex(), 3);
  EXPECT_EQ(m->EKX->text(), first);
  w->TypeFile(second);
  w->ClickNext();
  ASSERT_EQ(m->PageControl->currentIndex(), 4);
  EXPECT_TRUE(m->CDoKsiegi->isChecked());
  EXPECT_TRUE(m->CBNoKX->isChecked());
  w->boxes.clear();
  w->ClickNext();
  EXPECT_EQ(w->BoxTexts(), QStringList{kSuccess});
  EXPECT_EQ(Report().first(), QStringLiteral("Przygotowanie pliku ") + second);
  EXPECT_EQ(w->Count(), 3);

  // The same file again: each of its documents is asked about.
  w->boxes.clear();
  w->boxAnswers = {mb::IDNO, mb::IDNO};
  w->ClickPrev();
  w->ClickNext();
  ASSERT_EQ(w->boxes.size(), 3u);
  EXPECT_EQ(w->boxes[0].text,
            QStringLiteral("Dokument o numerze IMP/2 już istnieje w systemie !\nCzy na pewno chcesz go dodać ?"));
  EXPECT_EQ(w->boxes[2].text, kSuccess);
  EXPECT_EQ(w->Count(), 3);

  w->ClickClose();
  EXPECT_FALSE(m->isVisible());
}

}  // namespace
