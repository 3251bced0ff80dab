// The contractor question as a person answers it: imports of files whose
// contractors no lookup finds, the dialog driven with clicks and keys, then
// the entry and contractor rows in the ledger.
#include <QApplication>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "Kontrahentb.h"
#include "PickerLedger.h"
#include "WizardSupport.h"
#include "fixtures/EntryFileWriter.h"
#include "import/Convert.h"
#include "import/ImportRun.h"

namespace {

// The wizard's answer to the engine's contractor question: the dialog.
class ContractorDialogHost : public FakeHost {
public:
  // The question is recorded before the dialog opens, so a test can tell how often the engine
  // asked even when Ask answers without showing anything. The answer is the id of the chosen
  // contractor, or -1 for adding a new one.
  int AskContractor(int companyId, const QString& name, const QString& address, const QString& nip) override {
    contractorQuestions.push_back({companyId, name, address, nip});
    return FKontrahentB->Ask(companyId, name, address, nip);
  }
};

constexpr int kCompany = 1;  // the sample ledger's "Łódzka Hurtownia"

// Builds one sale in March 2024 with fixed amounts that add up: net 100 plus VAT 22 gives 122.
// Only the key, the document number and the contractor's data vary, since these decide which
// contractor the entry gets.
EntryRecord Sale(int key, const QString& doc, const QString& name, const QString& nip, const QString& address) {
  EntryRecord r(0);
  r.SetInt("key", key)
      .SetDate("entryDate", QDate(2024, 3, 15))
      .SetDate("receiptDate", QDate(2024, 3, 12))
      .SetDate("issueDate", QDate(2024, 3, 11))
      .Set("docNumber", doc)
      .Set("name", name)
      .Set("address", address)
      .Set("description", QStringLiteral("Sprzedaż towarów"))
      .SetInt("column", 7)
      .SetInt("docKind", 1)
      .Set("nip", nip)
      .SetInt("deduction", 0)
      .SetDate("incomeDate", QDate(2024, 3, 10))
      .SetAmount("net0", 100)
      .SetAmount("vat0", 22)
      .SetAmount("amount", 122);
  return r;
}

// Connects the import engine to a scripted dialog. RunEntryImport asks the host, the host calls
// Ask on FKontrahentB, and each showing of that dialog runs the next queued step. A step therefore
// runs in the middle of Import or Ask, and the database is checked once that call has returned.
class ContractorPickerTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    ledger = std::make_unique<PickerLedger>(QStringLiteral("kontrahentb"), true,
                                            std::make_unique<ContractorDialogHost>());
    ASSERT_TRUE(ledger->connected);
    // The nipl column repeats the tax number without dashes: 777-100-20-30 becomes 7771002030.
    // With these two rows company 1 has five contractors, the count the first test expects.
    ledger->db.Exec(QStringLiteral(
        "insert into kontrahent (id_kontrahenta, id_firmy, nazwa, nazwa_pelna, nip, kod_pocztowy, miejscowosc, "
        "ulica_lokal, nipl, sym_kraju) values "
        "(5, 1, 'Sklep Ala', 'Sklep spożywczy Ala Nowak', '777-100-20-30', '60-001', 'Poznań', 'ul. Półwiejska 3', "
        "'7771002030', 'PL'),"
        "(6, 1, 'Zakłady Mięsne Wierzba', 'Zakłady Mięsne Wierzba S.A.', '815-300-00-11', '35-001', 'Rzeszów', "
        "'ul. Grunwaldzka 9', '8153000011', 'PL')"));
    form = std::make_unique<TFKontrahentB>();
    script = std::make_unique<ShowScript>(form.get(), [this] { form->BAdd->click(); });
    // These settings are not members of the fixture and would keep a value from an earlier test,
    // so every test starts by setting them.
    ContinueOnConversionError = false;
    ContinueOnFileError = false;
    LumpSumRateIndex = 0;
  }
  void TearDown() override {
    script.reset();
    form.reset();
    ledger.reset();
  }

  // One file through the engine's import run, with the contractor dialog's
  // preset that the wizard's run takes from the advanced options.
  bool Import(const std::vector<EntryRecord>& records, const QString& name) {
    const QString path = dir.filePath(name);
    // EXPECT is used because the ASSERT macros return without a value and do not compile in a
    // function that returns bool.
    EXPECT_TRUE(WriteFileBytes(path, BuildEntryFile(records)));
    ledger->host->entryFilePath = path;
    // Copied anew for each import, so an "always add" chosen during one run does not carry over to
    // the next.
    FKontrahentB->AlwaysAddNew = ledger->host->advanced.FDodajKontrahenta;
    return RunEntryImport(kCompany, path);
  }
  // The number is put into the SQL text as it is, so document numbers used here must not contain
  // an apostrophe. The same holds for the names passed to the two helpers below.
  int ContractorOf(const QString& doc) {
    return ledger->db.Scalar(QStringLiteral("select id_kontrahenta from rv_zapis where nr_dokumentu = '%1'").arg(doc))
        .toInt();
  }
  // Counts by short name: 0 shows that linking added no contractor, 1 that adding made no
  // duplicate.
  int Named(const QString& name) {
    return ledger->db.Scalar(QStringLiteral("select count(*) from kontrahent where nazwa = '%1'").arg(name)).toInt();
  }
  // Meaningful only for a name that occurs once, which the tests check with Named first.
  int IdOf(const QString& name) {
    return ledger->db.Scalar(QStringLiteral("select id_kontrahenta from kontrahent where nazwa = '%1'").arg(name))
        .toInt();
  }
  QString Current(int column = 0) { return form->DBGrid->CellText(form->DBGrid->CurrentRow(), column); }
  void Activate() {
    QApplication::setActiveWindow(form.get());
    QApplication::processEvents();
  }
  QString Report() { return ledger->host->ReportText(); }

  QTemporaryDir dir;
  std::unique_ptr<PickerLedger> ledger;
  std::unique_ptr<TFKontrahentB> form;
  std::unique_ptr<ShowScript> script;
};

TEST_F(ContractorPickerTest, LinkingGivesTheEntriesTheChosenContractor) {
  script->Then([this] {
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Nie znaleziono kontrahenta"));
    EXPECT_EQ(form->Label1->text(), QStringLiteral("Nie znaleziono kontrahenta w bazie kontrahentów."));
    EXPECT_EQ(form->BNazwa->text(), QStringLiteral("Hurtownia Nowak"));
    EXPECT_EQ(form->BNip->text(), QStringLiteral("111-222-33-44"));
    EXPECT_EQ(form->LAdres->text(), QStringLiteral("00-001 Warszawa, ul. Nowa 1"));
    EXPECT_EQ(form->BNazwa->toolTip(), QStringLiteral("Znajdź podobny w kartotece"));
    EXPECT_EQ(form->DBGrid->RowCount(), 5);  // the company's contractors only
    // The grid opens on the first row in name order, before Müller, Piekarnia, Sklep and Zakłady.
    EXPECT_EQ(Current(), QStringLiteral("Jan Kowalski"));
    EXPECT_TRUE(form->BLink->isEnabled());
    EXPECT_EQ(form->focusWidget(), form->DBGrid);
    SaveScreenshot(form.get(), QStringLiteral("contractor-picker"));

    Activate();
    form->ELocate->setFocus();
    // Typed in capitals to show that case is ignored for letters outside ASCII too: "MÜLL" finds
    // "Müller GmbH".
    QTest::keyClicks(form->ELocate, QStringLiteral("MÜLL"));
    EXPECT_EQ(Current(), QStringLiteral("Müller GmbH"));
    // Leaving the search edit empties it but keeps the row it found.
    QTest::mouseClick(form->BLink, Qt::LeftButton);
  });
  // Both entries carry the same name, tax number and address, so the second one can be settled by
  // the answer given for the first.
  ASSERT_TRUE(Import({Sale(1, QStringLiteral("FV/1"), QStringLiteral("Hurtownia Nowak"), QStringLiteral("111-222-33-44"),
                           QStringLiteral("00-001 Warszawa, ul. Nowa 1")),
                      Sale(2, QStringLiteral("FV/2"), QStringLiteral("Hurtownia Nowak"), QStringLiteral("111-222-33-44"),
                           QStringLiteral("00-001 Warszawa, ul. Nowa 1"))},
                     QStringLiteral("link.rvm")))
      << Report().toStdString();
  EXPECT_TRUE(form->ELocate->text().isEmpty());
  // 2 is the id of the row the search found, Müller GmbH.
  EXPECT_EQ(ContractorOf(QStringLiteral("FV/1")), 2);
  EXPECT_EQ(ContractorOf(QStringLiteral("FV/2")), 2);  // the run remembers the link
  EXPECT_EQ(script->Showings(), 1);
  EXPECT_EQ(Named(QStringLiteral("Hurtownia Nowak")), 0);
  // The host records each question before showing the dialog, so a single record means the engine
  // settled FV/2 without asking the host again.
  ASSERT_EQ(ledger->host->contractorQuestions.size(), 1u);
  EXPECT_EQ(ledger->host->contractorQuestions[0].companyId, kCompany);
}

TEST_F(ContractorPickerTest, AddOnceThenAlwaysAddForTheRestOfTheRunUntilTheNextRun) {
  // Three steps serve two imports. In the first, A/1 asks and is added once, A/2 finds the new
  // contractor, B/1 asks and gets "always add", and C/1 is added without a showing. The third step
  // stays queued until D/1 asks in the second import.
  script
      ->Then([this] {
        EXPECT_EQ(form->BNazwa->text(), QStringLiteral("Firma Adamski"));
        Activate();
        QTest::keyClick(form->DBGrid, Qt::Key_Escape);  // no cancel button, no close box: nothing happens
        QApplication::processEvents();
        EXPECT_TRUE(form->isVisible());
        QTest::keyClick(form->DBGrid, Qt::Key_N, Qt::ControlModifier);  // "Dodaj nowego"
      })
      .Then([this] {
        EXPECT_EQ(form->BNazwa->text(), QStringLiteral("Biuro Bednarek"));
        EXPECT_EQ(form->DBGrid->RowCount(), 6);  // Firma Adamski is listed now
        Activate();
        form->ELocate->setFocus();
        QTest::keyClicks(form->ELocate, QStringLiteral("x"));
        // Ctrl+Z is the form's before it is the edit's undo.
        QTest::keyClick(form->ELocate, Qt::Key_Z, Qt::ControlModifier);
      })
      .Then([this] {
        EXPECT_EQ(form->BNazwa->text(), QStringLiteral("Drukarnia Dąbrowski"));
        // Bednarek was added by the first run and now comes first in name order, so the dialog
        // opens on that row.
        EXPECT_EQ(Current(), QStringLiteral("Biuro Bednarek"));
        Activate();
        QTest::keyClick(form->DBGrid, Qt::Key_P, Qt::ControlModifier);  // "Powiąż z wybranym"
      });

  const QString address = QStringLiteral("90-001 Łódź, ul. Piotrkowska 1");
  ASSERT_TRUE(Import({Sale(1, QStringLiteral("A/1"), QStringLiteral("Firma Adamski"), QString(), address),
                      Sale(2, QStringLiteral("A/2"), QStringLiteral("Firma Adamski"), QString(), address),
                      Sale(3, QStringLiteral("B/1"), QStringLiteral("Biuro Bednarek"), QStringLiteral("921-00-11-222"),
                           address),
                      Sale(4, QStringLiteral("C/1"), QStringLiteral("Centrum Cieślak"), QString(), address),
                      Sale(5, QStringLiteral("C/2"), QStringLiteral("Centrum Cieślak"), QString(), address)},
                     QStringLiteral("first.rvm")))
      << Report().toStdString();
  // Three contractors were unknown but only two were asked about, because the second answer
  // covered Centrum Cieślak.
  EXPECT_EQ(script->Showings(), 2);
  EXPECT_TRUE(form->AlwaysAddNew);
  // Exactly one row each: A/2 and C/2 reused the contractor added for the entry before them.
  for (const char* name : {"Firma Adamski", "Biuro Bednarek", "Centrum Cieślak"})
    EXPECT_EQ(Named(QString::fromUtf8(name)), 1) << name;
  EXPECT_EQ(ContractorOf(QStringLiteral("A/1")), IdOf(QStringLiteral("Firma Adamski")));
  EXPECT_EQ(ContractorOf(QStringLiteral("A/2")), IdOf(QStringLiteral("Firma Adamski")));
  EXPECT_EQ(ContractorOf(QStringLiteral("B/1")), IdOf(QStringLiteral("Biuro Bednarek")));
  EXPECT_EQ(ContractorOf(QStringLiteral("C/2")), IdOf(QStringLiteral("Centrum Cieślak")));

  // The next run starts from the advanced option again (off), so it asks.
  ASSERT_TRUE(Import({Sale(1, QStringLiteral("D/1"), QStringLiteral("Drukarnia Dąbrowski"), QString(), address)},
                     QStringLiteral("second.rvm")))
      << Report().toStdString();
  EXPECT_EQ(script->Showings(), 3);
  // Ctrl+P linked to the row that was current on opening, so the entry belongs to Bednarek and no
  // Dąbrowski was added.
  EXPECT_EQ(ContractorOf(QStringLiteral("D/1")), IdOf(QStringLiteral("Biuro Bednarek")));
  EXPECT_EQ(Named(QStringLiteral("Drukarnia Dąbrowski")), 0);
}

TEST_F(ContractorPickerTest, NameAndTaxNumberButtonsSortAndSearch) {
  QMainWindow main;  // the program's main window, which the question stands over
  main.setGeometry(60, 40, 1000, 700);
  main.show();
  int answer = 0;
  script->Then([&] {
    // Compares the centres of both frames. The small tolerance allows for rounding when the sizes
    // differ by an odd number of pixels.
    EXPECT_LE((form->frameGeometry().center() - main.frameGeometry().center()).manhattanLength(), 2);
    Activate();
    QTest::mouseClick(form->BNip, Qt::LeftButton);
    EXPECT_EQ(form->DBGrid->SortColumn(), 4);
    // The question carries 727-123-45, an incomplete number. Without dashes it is the start of
    // 7271234567, which is enough to find the row although the grid shows that number with dashes.
    EXPECT_EQ(form->ELocate->text(), QStringLiteral("72712345"));  // searched without its dashes
    EXPECT_EQ(Current(), QStringLiteral("Piekarnia Źródełko"));
    EXPECT_EQ(Current(4), QStringLiteral("727-123-45-67"));
    EXPECT_EQ(form->focusWidget(), form->DBGrid);  // the flat buttons take no focus
    SaveScreenshot(form.get(), QStringLiteral("contractor-picker-nip"));

    QTest::mouseClick(form->BNazwa, Qt::LeftButton);
    EXPECT_EQ(form->DBGrid->SortColumn(), 1);
    // The name button replaces the digits with the name from the question, and the search moves to
    // the full names in column 1.
    EXPECT_EQ(form->ELocate->text(), QStringLiteral("Piekarnia"));
    EXPECT_EQ(Current(1), QStringLiteral("Piekarnia Źródełko Zofia Żak"));

    form->ELocate->setFocus();
    // The button has left "Piekarnia" in the edit; selecting it makes the typed letters replace it
    // instead of adding to it.
    form->ELocate->selectAll();
    QTest::keyClicks(form->ELocate, QStringLiteral("jan"));
    EXPECT_EQ(Current(1), QStringLiteral("Jan Kowalski"));
    // Tab leaves the edit, which empties it without starting a new search, so the row stays on Jan
    // Kowalski.
    QTest::keyClick(form->ELocate, Qt::Key_Tab);
    EXPECT_TRUE(form->ELocate->text().isEmpty());
    EXPECT_EQ(Current(1), QStringLiteral("Jan Kowalski"));
    QTest::mouseClick(form->BLink, Qt::LeftButton);
  });
  // Ask is called directly, without an import, and blocks until the step closes the dialog. The
  // step therefore has to be queued first.
  answer = form->Ask(kCompany, QStringLiteral("Piekarnia"), QStringLiteral("90-001 Łódź"),
                     QStringLiteral("727-123-45"));
  // The id of the row current at the click, Jan Kowalski's, although the question was about
  // Piekarnia.
  EXPECT_EQ(answer, 3);
  EXPECT_TRUE(script->Done());
}

TEST_F(ContractorPickerTest, SearchedNameIsShownAsWrittenAndSearchedWhole) {
  const QString fullName = QStringLiteral(
      "Przedsiębiorstwo Produkcyjno-Handlowo-Usługowe K&S Kowalski i Syn Spółka Jawna w Łodzi, oddział Zgierz");
  // The short name also contains the ampersand, and the full name equals the one asked about, so
  // the search for the whole text has a row to find.
  ledger->db.Exec(QStringLiteral("insert into kontrahent (id_kontrahenta, id_firmy, nazwa, nazwa_pelna, nipl) values "
                                 "(7, 1, 'K&S Kowalski', '%1', '')")
                      .arg(fullName));
  script->Then([&] {
    // The ampersand is a letter of the name, not a mnemonic; a name wider than
    // the button is cut there but not in the search.
    const QString caption = form->BNazwa->text();
    // In a Qt button caption a doubled ampersand is drawn as a single one and makes no mnemonic.
    EXPECT_TRUE(caption.startsWith(QStringLiteral("Przedsiębiorstwo Produkcyjno-Handlowo-Usługowe K&&S Kowalski")))
        << caption.toStdString();
    // U+2026 is the ellipsis that ends a shortened caption.
    EXPECT_TRUE(caption.endsWith(QChar(0x2026))) << caption.toStdString();
    EXPECT_LE(form->BNazwa->width(), form->width());
    Activate();
    // With a single ampersand, "K&S" would make Alt+S press the name button, and the search edit
    // would then be filled. Its being empty shows that no click took place.
    QTest::keyClick(form->DBGrid, Qt::Key_S, Qt::AltModifier);  // the name gives no button an Alt key
    QApplication::processEvents();
    EXPECT_TRUE(form->ELocate->text().isEmpty());
    QTest::mouseClick(form->BNazwa, Qt::LeftButton);
    // The search text comes from the name given to Ask. Taken from the caption it would have the
    // doubled ampersand and the ellipsis, and would match nothing.
    EXPECT_EQ(form->ELocate->text(), fullName);
    EXPECT_EQ(Current(), QStringLiteral("K&S Kowalski"));
    QTest::keyClick(form->DBGrid, Qt::Key_P, Qt::ControlModifier);
  });
  EXPECT_EQ(form->Ask(kCompany, fullName, QStringLiteral("95-100 Zgierz"), QString()), 7);
  EXPECT_TRUE(script->Done());
}

TEST_F(ContractorPickerTest, RestoringTheMinimisedQuestionKeepsTheChosenRow) {
  script->Then([this] {
    Activate();
    const int row = RowNamed(form->DBGrid, QStringLiteral("Sklep Ala"));
    // Row 0 is where the dialog opens, so a chosen row 0 could not be told from a selection that
    // was reset. The check also stops the step if the name is not found.
    ASSERT_GT(row, 0);
    QTest::mouseClick(form->DBGrid->viewport(), Qt::LeftButton, {},
                      form->DBGrid->visualRect(form->DBGrid->model()->index(row, 0)).center());
    // What a window manager does to every window on "show the desktop" and back.
    form->setWindowState(Qt::WindowMinimized);
    // Events are handled after each change of state, so the dialog really goes through being
    // minimised and restored before the row is checked.
    QApplication::processEvents();
    form->setWindowState(Qt::WindowNoState);
    QApplication::processEvents();
    Activate();
    EXPECT_EQ(Current(), QStringLiteral("Sklep Ala"));
    QTest::keyClick(form->DBGrid, Qt::Key_P, Qt::ControlModifier);
  });
  // 5 is the id SetUp gave to Sklep Ala. The single showing below means that restoring the window
  // did not count as opening it again.
  EXPECT_EQ(form->Ask(kCompany, QStringLiteral("Sklep"), QString(), QString()), 5);
  EXPECT_EQ(script->Showings(), 1);
}

TEST_F(ContractorPickerTest, CompanyWithoutContractorsAndAlwaysAddNewSet) {
  form->AlwaysAddNew = true;
  // With the flag set, Ask answers -1 at once. No step is queued yet, because no dialog appears to
  // run it.
  EXPECT_EQ(form->Ask(kCompany, QStringLiteral("Nowy"), QString(), QString()), -1);
  EXPECT_EQ(script->Showings(), 0);

  form->AlwaysAddNew = false;
  script->Then([this] {
    // Company 3, passed to Ask below, has no contractors, so there is no row to link to.
    EXPECT_EQ(form->DBGrid->RowCount(), 0);
    EXPECT_FALSE(form->BLink->isEnabled());
    Activate();
    // Four ways of linking are tried in turn: a double click, Ctrl+P, Return and Alt+P. None may
    // close the dialog while the list is empty. The click uses a fixed point because there is no
    // cell to aim at.
    QTest::mouseDClick(form->DBGrid->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
    QTest::keyClick(form->DBGrid, Qt::Key_P, Qt::ControlModifier);
    QTest::keyClick(form->DBGrid, Qt::Key_Return);
    QTest::keyClick(form->DBGrid, Qt::Key_P, Qt::AltModifier);
    QApplication::processEvents();
    EXPECT_TRUE(form->isVisible());
    QTest::keyClick(form->DBGrid, Qt::Key_N, Qt::AltModifier);  // the mnemonic of "Dodaj &nowego"
  });
  EXPECT_EQ(form->Ask(3, QStringLiteral("Nowy"), QString(), QString()), -1);
  EXPECT_TRUE(script->Done());
  // Adding once gives the same -1 as "always add" but leaves the flag off, so the next unknown
  // contractor is asked about again.
  EXPECT_FALSE(form->AlwaysAddNew);
}

TEST_F(ContractorPickerTest, AGridThatCannotOpenIsReportedAndTheAddButtonsStillAnswer) {
  // Only the connection behind the grid is closed, so opening the list fails while the dialog can
  // still be shown and answered.
  ledger->data.BrowseConnection.Close();
  script->Then([this] {
    EXPECT_FALSE(form->BLink->isEnabled());
    EXPECT_EQ(form->DBGrid->RowCount(), 0);
    // Adding needs no row from the grid, so this button still works: it answers -1 and sets the
    // flag.
    QTest::mouseClick(form->BAddAll, Qt::LeftButton);
  });
  EXPECT_EQ(form->Ask(kCompany, QStringLiteral("Nowy"), QString(), QString()), -1);
  EXPECT_TRUE(form->AlwaysAddNew);
  // The error goes through the host, which records the box instead of showing it, so no message
  // window holds up the test.
  ASSERT_EQ(ledger->host->boxes.size(), 1u);
  EXPECT_EQ(ledger->host->boxes[0].caption, QStringLiteral("Konwerter ZQ-Rovel"));
  EXPECT_FALSE(ledger->host->boxes[0].text.isEmpty());
}

}  // namespace
