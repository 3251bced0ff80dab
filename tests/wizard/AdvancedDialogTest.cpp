// The advanced options: the boxes, how the dialog is confirmed and cancelled,
// and what the confirmed options change in the next import.
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

#include "Advanced.h"
#include "DialogHost.h"
#include "Message.h"
#include "WizardSupport.h"
#include "components/ZQShortcutLabel.h"
#include "fixtures/EntryFileWriter.h"
#include "import/Convert.h"
#include "import/ImportRun.h"
#include "import/LedgerSession.h"
#include "platform/NumberFormat.h"

namespace {

// Ties a check box's object name and caption to the flag it sets. The pointer to member lets one
// loop compare a box with its flag, or two sets of flags with each other.
struct Box {
  const char* name;
  const char* caption;
  bool TAdvancedFlags::*flag;
};
using F = TAdvancedFlags;
// The order matters: the first test expects the boxes from top to bottom in this order, and Tab to
// walk them the same way.
const std::vector<Box> kSkipBoxes = {
    {"KT", "Kontrahenci", &F::FKT},
    {"KX", "Zapisy w księdze", &F::FKX},
    {"VC", "Definicje rejestrów VAT", &F::FVC},
    {"DP", "Dowody wewnętrzne", &F::FDP},
    {"PK", "Dokumenty finansowe", &F::FPK},
    {"KS", "Zdarzenia gospodarcze", &F::FKS},
    {"RV", "Udziałowcy + Pracownicy", &F::FRV},
    {"ST", "Środki trwałe", &F::FST},
    {"SJ", "Trasy", &F::FSJ},
    {"SR", "Przejazdy", &F::FSR},
    {"SS", "Stawki za kilometr", &F::FSS},
    {"SN", "Wyposażenie", &F::FSN},
    {"KU", "Umowy zlecenia i o dzieło", &F::FKU},
    {"NP", "Listy płac", &F::FNP},
};
const std::vector<Box> kErrorBoxes = {{"KontynuujPlik", "Błąd otwarcia pliku", &F::FKontynuujPlik},
                                      {"KontynuujKonwersja", "Błąd konwersji tabeli", &F::FKontynuujKonwersja}};
const std::vector<Box> kMissingBoxes = {
    {"DodajFirme", "Firma - dodaj nową do bazy", &F::FDodajFirme},
    {"DodajKontrahenta", "Kontrahent - dodaj nowego do bazy", &F::FDodajKontrahenta}};
// These boxes exist but are not shown. Their flags still count in SameFlags, and UsunIDodaj is
// ticked by default.
const std::vector<Box> kHiddenBoxes = {
    {"UsunIDodaj", "Usuń istniejące dane i przeprowadź konwersję od nowa", &F::FUsunIDodaj},
    {"Pomin", "Pomiń konwersję danej tabeli", &F::FPomin},
    {"Dodaj", "Dodaj wszystkie dane do już istniejących", &F::FDodaj}};

QCheckBox* CheckBox(QWidget* f, const char* name) { return Child<QCheckBox>(f, name); }
QPushButton* Button(QWidget* f, const char* name) { return Child<QPushButton>(f, name); }
QWidget* Focused() { return QApplication::focusWidget(); }

// Compares the flags named in the four lists. A flag that has no entry there is not compared, so a
// new box must be added to a list. The form itself can be passed, as it derives from the flags.
bool SameFlags(const TAdvancedFlags& a, const TAdvancedFlags& b) {
  for (const auto* list : {&kSkipBoxes, &kErrorBoxes, &kMissingBoxes, &kHiddenBoxes})
    for (const Box& box : *list)
      if (a.*box.flag != b.*box.flag) return false;
  return true;
}

// Opens the dialog as the wizard's button does and runs act on it.
int Open(TFAdvanced& form, std::function<void(QWidget*)> act) {
  // Set up before exec, which does not return until the dialog closes. The action is copied into
  // the callback, while the form is only referred to, as it outlives the call.
  WhenModal([&form, act](QWidget* modal) {
    ASSERT_EQ(modal, &form);
    // A window manager activates a new modal window; the offscreen platform leaves it to us.
    QApplication::setActiveWindow(modal);
    act(modal);
    // If the action left the dialog open, exec would never return and the test would hang. The
    // failure is recorded and the dialog cancelled instead.
    if (modal->isVisible()) {
      ADD_FAILURE() << "the dialog is still open";
      Button(modal, "BCancel")->click();
    }
  });
  // Gives 1 when the dialog was confirmed and 2 when it was cancelled.
  return form.exec();
}

class AdvancedOptions : public ::testing::Test {
protected:
  // Declared before the form, so it is built first and destroyed last.
  DialogHost host;
  TFAdvanced form;
};

TEST_F(AdvancedOptions, StartsWithTheDefaultsInThreeVisibleGroups) {
  EXPECT_TRUE(SameFlags(form, TAdvancedFlags{}));
  EXPECT_TRUE(form.FUsunIDodaj);
  // The global pointer refers to the form as soon as it is constructed.
  EXPECT_EQ(FAdvanced, &form);
  Open(form, [](QWidget* f) {
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Zaawansowane ustawienia konwersji"));
    EXPECT_EQ(f->size(), QSize(459, 380));
    EXPECT_EQ(Focused(), CheckBox(f, "KT"));
    struct Group {
      const char* name;
      const char* title;
      const std::vector<Box>* boxes;
      bool visible;
    };
    for (const Group& g : {Group{"GB2", "  Podczas konwersji pomiń tabele  ", &kSkipBoxes, true},
                           Group{"GB3", " Kontynuuj konwersję gdy wystąpią błędy ", &kErrorBoxes, true},
                           Group{"GB4", " Gdy nie istnieje jeszcze w bazie rekord ", &kMissingBoxes, true},
                           Group{"GB1", " W przypadku gdy są już jakieś dane w bazie ", &kHiddenBoxes, false}}) {
      SCOPED_TRACE(g.name);
      auto* group = Child<QGroupBox>(f, g.name);
      EXPECT_EQ(group->title(), QString::fromUtf8(g.title));
      EXPECT_EQ(group->isVisible(), g.visible);
      // Starts below 0 so that a first box at the very top passes. From then on each box must lie
      // lower than the one before.
      int lastY = -1;
      for (const Box& b : *g.boxes) {
        QCheckBox* box = CheckBox(f, b.name);
        EXPECT_EQ(box->parentWidget(), group) << b.name;
        EXPECT_EQ(box->text(), QString::fromUtf8(b.caption));
        // The expected state comes from freshly made flags, so a changed default needs no edit
        // here.
        EXPECT_EQ(box->isChecked(), TAdvancedFlags{}.*b.flag) << b.name;
        EXPECT_EQ(box->isVisible(), g.visible) << b.name;
        EXPECT_GT(box->y(), lastY) << b.name;
        lastY = box->y();
      }
    }
    // The right column: errors above missing records, both beside the tables.
    EXPECT_LT(Child<QGroupBox>(f, "GB3")->y(), Child<QGroupBox>(f, "GB4")->y());
    EXPECT_GT(Child<QGroupBox>(f, "GB3")->x(), Child<QGroupBox>(f, "GB2")->x());
    // Tab walks the tables in their order.
    for (size_t i = 1; i < kSkipBoxes.size(); ++i) {
      // The first box already has the focus, so the 14 tables take 13 presses. The walk ends on
      // the last one, NP, where the space bar below acts.
      QTest::keyClick(Focused(), Qt::Key_Tab);
      EXPECT_EQ(Focused(), CheckBox(f, kSkipBoxes[i].name));
    }
    EXPECT_EQ(Button(f, "BOk")->text(), QStringLiteral("&Zatwierdź"));
    EXPECT_EQ(Button(f, "BCancel")->text(), QStringLiteral("&Anuluj"));
    auto* f10 = Child<TZQShortcutLabel>(f, "LF10");
    auto* esc = Child<TZQShortcutLabel>(f, "LEsc");
    EXPECT_EQ(f10->text(), QStringLiteral("F10"));
    EXPECT_EQ(esc->text(), QStringLiteral("Esc"));
    // Each key label is bound to the button that its key stands for.
    EXPECT_EQ(f10->FocusControl(), Button(f, "BOk"));
    EXPECT_EQ(esc->FocusControl(), Button(f, "BCancel"));
    EXPECT_LT(f10->y(), Button(f, "BOk")->y());
    EXPECT_EQ(Child<QWidget>(f, "Label1")->property("text").toString(),
              QStringLiteral("Zalecane jest, aby zmian tych ustawień dokonywali tylko doświadczeni użytkownicy"));
    QTest::keyClick(Focused(), Qt::Key_Space);  // ticks "Listy płac", shown in the picture
    SaveScreenshot(f, QStringLiteral("advanced-options"));
    // One box is ticked at this point. Cancelling must leave the flags at their defaults, which is
    // checked after the dialog closes.
    QTest::mouseClick(Button(f, "BCancel"), Qt::LeftButton);
  });
  EXPECT_TRUE(SameFlags(form, TAdvancedFlags{}));
}

// Ticks and unticks boxes as a person does, with the mouse and the space bar.
void ChangeBoxes(QWidget* f) {
  // Each step flips a box, so a second call undoes the first; the confirming test relies on this.
  // The focus ends on NP, which then receives the Escape or F10 of the callers.
  QTest::mouseClick(CheckBox(f, "KX"), Qt::LeftButton);
  QTest::mouseClick(CheckBox(f, "KontynuujPlik"), Qt::LeftButton);
  QTest::mouseClick(CheckBox(f, "DodajKontrahenta"), Qt::LeftButton);
  CheckBox(f, "NP")->setFocus();
  QTest::keyClick(CheckBox(f, "NP"), Qt::Key_Space);
}

TEST_F(AdvancedOptions, CancelledChangesAreDroppedWhicheverWayItCloses) {
  struct Case {
    const char* how;
    std::function<void(QWidget*)> cancel;
  };
  const std::vector<Case> cases = {
      {"Anuluj clicked", [](QWidget* f) { QTest::mouseClick(Button(f, "BCancel"), Qt::LeftButton); }},
      {"Escape", [](QWidget*) { QTest::keyClick(Focused(), Qt::Key_Escape); }},
      {"close box", [](QWidget* f) { f->close(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    const int result = Open(form, [&](QWidget* f) {
      ChangeBoxes(f);
      // Shows that the clicks took effect. Without it, unchanged flags after cancelling would
      // prove nothing.
      EXPECT_TRUE(CheckBox(f, "KX")->isChecked());
      c.cancel(f);
    });
    EXPECT_EQ(result, 2);
    EXPECT_TRUE(SameFlags(form, TAdvancedFlags{}));
    // The next showing sets the boxes from the flags again.
    Open(form, [](QWidget* f) {
      for (const char* name : {"KX", "KontynuujPlik", "DodajKontrahenta", "NP"})
        EXPECT_FALSE(CheckBox(f, name)->isChecked()) << name;
      // The focus is back on the first box, although NP had it when the dialog closed.
      EXPECT_EQ(Focused(), CheckBox(f, "KT"));
      QTest::mouseClick(Button(f, "BCancel"), Qt::LeftButton);
    });
  }
}

TEST_F(AdvancedOptions, ConfirmingStoresEveryBoxAndTheHiddenOneStaysTicked) {
  struct Case {
    const char* how;
    std::function<void(QWidget*)> confirm;
  };
  // In the last case the cancel button has the focus, and F10 still confirms.
  const std::vector<Case> cases = {
      {"Zatwierdź clicked", [](QWidget* f) { QTest::mouseClick(Button(f, "BOk"), Qt::LeftButton); }},
      {"F10 on a box", [](QWidget*) { QTest::keyClick(Focused(), Qt::Key_F10); }},
      {"F10 on Anuluj",
       [](QWidget* f) {
         Button(f, "BCancel")->setFocus();
         QTest::keyClick(Button(f, "BCancel"), Qt::Key_F10);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    // The form is reused for every case, so its flags are set back through the base class.
    static_cast<TAdvancedFlags&>(form) = TAdvancedFlags{};
    EXPECT_EQ(Open(form,
                   [&](QWidget* f) {
                     ChangeBoxes(f);
                     c.confirm(f);
                   }),
              1);
    // Starts from the defaults, so the hidden UsunIDodaj is expected to stay true next to the four
    // changed flags.
    TAdvancedFlags expected;
    expected.FKX = expected.FKontynuujPlik = expected.FDodajKontrahenta = expected.FNP = true;
    EXPECT_TRUE(SameFlags(form, expected));
    EXPECT_TRUE(form.FUsunIDodaj);
    // Shown again as confirmed; unticking all four and confirming clears them.
    Open(form, [](QWidget* f) {
      for (const char* name : {"KX", "KontynuujPlik", "DodajKontrahenta", "NP"})
        EXPECT_TRUE(CheckBox(f, name)->isChecked()) << name;
      EXPECT_TRUE(CheckBox(f, "UsunIDodaj")->isChecked());
      // All four boxes are ticked here, so the same clicks untick them.
      ChangeBoxes(f);
      QTest::keyClick(Focused(), Qt::Key_F10);
    });
    EXPECT_TRUE(SameFlags(form, TAdvancedFlags{}));
  }
}

// ---------------------------------------------------------------------------
// What the confirmed options change in the imports that follow.

const QDate kEntry(2024, 3, 15);

// Builds a record that the import accepts. All its dates are 15 March 2024, and the net amount
// equals the total of 100. The callers change only the key and the document number.
EntryRecord Sale(int key, const QString& doc) {
  EntryRecord r(0);
  r.SetInt("key", key)
      .SetDate("entryDate", kEntry)
      .SetDate("receiptDate", kEntry)
      .SetDate("issueDate", kEntry)
      .Set("docNumber", doc)
      .Set("name", QStringLiteral("Hurtownia Łódź"))
      .Set("address", QStringLiteral("90-001 Łódź, ul. Piotrkowska 1"))
      .Set("description", QStringLiteral("Sprzedaż towarów"))
      .SetInt("column", 7)
      .SetInt("docKind", 1)
      .Set("nip", QStringLiteral("725-000-00-01"))
      .SetDate("incomeDate", kEntry);
  r.SetAmount("net0", 100).SetAmount("amount", 100);
  return r;
}

EntryRecord BadAmount(int key, const QString& doc) {
  EntryRecord r = Sale(key, doc);
  // Comes after Sale has filled the record, so that this text replaces what was written there. It
  // is not a number, and the import reports such a record as a critical conversion error.
  r.Raw(225, QStringLiteral("        x.xx"));
  return r;
}

class AdvancedOptionsImport : public ::testing::Test {
protected:
  AdvancedOptionsImport() {
    // The register belongs to the company that the imports below run for.
    s.db.Exec(QStringLiteral("insert into RV_rejestr_vat (id, nazwa, id_firmy, rodzaj_dokumentu, marza, WARIANT_VAT7, "
                             "PRZENIESIENIE_ZAPISU, TRYB_ODLICZENIA) values (3, 'R3', %1, 1, 0, 1, 1, 0)")
                  .arg(LedgerSession::kCompany));
    // These settings are not members of the fixture and would carry over from one test to the
    // next, so they are set here and the two continue options are cleared again in the destructor.
    ContinueOnConversionError = ContinueOnFileError = false;
    LumpSumRateIndex = 0;
    SetDecimalSeparator(QLatin1Char('.'));
  }
  ~AdvancedOptionsImport() override { ContinueOnConversionError = ContinueOnFileError = false; }

  // The report and the questions are cleared first, so afterwards they describe this run alone.
  // The entries in the database are not cleared and add up over the imports of a test.
  bool Import(const QString& path) {
    host.entryFilePath = path;
    host.report.clear();
    host.questions.clear();
    return RunEntryImport(LedgerSession::kCompany, path);
  }
  QString Write(const QString& name, const std::vector<EntryRecord>& records) {
    const QString path = dir.filePath(name);
    EXPECT_TRUE(WriteFileBytes(path, BuildEntryFile(records)));
    return path;
  }
  // Counts the entries of the whole ledger and not those of the last import.
  int Entries() { return s.db.Scalar(QStringLiteral("select count(*) from rv_zapis")).toInt(); }
  // Confirms the dialog with the given boxes clicked.
  void Toggle(std::initializer_list<const char*> names) {
    // Clicking flips a box, and the form keeps its flags between calls. Naming a box a second time
    // therefore turns its option off again.
    EXPECT_EQ(Open(form,
                   [names](QWidget* f) {
                     for (const char* n : names) QTest::mouseClick(CheckBox(f, n), Qt::LeftButton);
                     QTest::keyClick(Focused(), Qt::Key_F10);
                   }),
              1);
  }
  // Answers the next question with the button, after checking its text.
  void Answer(const QString& message, const char* button) {
    // Must be called before the import that will ask, since the import does not return until the
    // question is answered. The expected text is the whole label, file path included.
    WhenModal([message, button](QWidget* modal) {
      ASSERT_EQ(modal, FMessage);
      EXPECT_EQ(Child<QLabel>(modal, "Label")->text(), message);
      // A record that could not be read brings its error into the memo.
      if (message.startsWith(QStringLiteral("Krytyczny"))) {
        EXPECT_TRUE(Child<QPlainTextEdit>(modal, "Memo")->isVisible());
        EXPECT_FALSE(Child<QPlainTextEdit>(modal, "Memo")->toPlainText().isEmpty());
      }
      QTest::mouseClick(Button(modal, button), Qt::LeftButton);
    });
  }

  QTemporaryDir dir;
  LedgerSession s{QStringLiteral("advanced")};
  DialogHost host;  // after the session: the wizard the engine talks to
  TFMessage question;
  TFAdvanced form;
};

TEST_F(AdvancedOptionsImport, LedgerEntriesTickedSkipsEveryRecordOfTheFile) {
  // The fixture's constructor cannot stop a test, so the connection is asserted at the start of
  // each one.
  ASSERT_TRUE(s.connected);
  const QString path = Write(QStringLiteral("Sprzedaz 03.rvm"),
                             {Sale(1, QStringLiteral("FV/1")), Sale(2, QStringLiteral("FV/2"))});
  Toggle({"KX"});
  ASSERT_TRUE(form.FKX);
  host.questionsExpected = false;
  EXPECT_TRUE(Import(path));
  EXPECT_EQ(Entries(), 0);
  // The file's line ends at the path. The " - ok" seen in the second import is missing because no
  // record was converted.
  EXPECT_EQ(host.report.first(), QStringLiteral("   Plik ") + path) << host.ReportText().toStdString();
  EXPECT_EQ(host.report.last(), QStringLiteral("Konwersja zakończyła się pomyślnie"));
  // Skipped records are still passed over to the end, so the progress comes to two bytes short of
  // the file's size.
  EXPECT_EQ(host.progress, QFileInfo(path).size() - 2);

  // Unticks the box. The same file now brings in both of its records.
  Toggle({"KX"});
  EXPECT_TRUE(Import(path));
  EXPECT_EQ(Entries(), 2);
  EXPECT_EQ(host.report.first(), QStringLiteral("   Plik ") + path + QStringLiteral(" - ok"));
}

TEST_F(AdvancedOptionsImport, ContinueOptionsChangeTheNextImport) {
  ASSERT_TRUE(s.connected);
  // The good record lies between two bad ones. It shows that the import goes on after the first
  // error, and the third record shows whether it asks again.
  const QString bad = Write(QStringLiteral("Zle 03.rvm"), {BadAmount(1, QStringLiteral("ZLE/1")),
                                                          Sale(2, QStringLiteral("FV/2")),
                                                          BadAmount(3, QStringLiteral("ZLE/3"))});
  // Never written, so opening it has to fail.
  const QString missing = dir.filePath(QStringLiteral("Brak 03.rvm"));

  // Defaults: the first bad record asks; "yes to all" lets the second one pass without asking.
  Answer(QStringLiteral("Krytyczny błąd konwersji pliku ") + bad, "Button3");
  EXPECT_TRUE(Import(bad));
  // One question for two bad records: the answer given at the first also covered the second.
  ASSERT_EQ(host.questions.size(), 1u);
  EXPECT_FALSE(host.questions[0].detail.isEmpty());
  // Only FV/2 came in.
  EXPECT_EQ(Entries(), 1);

  // The answer lasted for that import only: the next one asks again.
  Answer(QStringLiteral("Krytyczny błąd konwersji pliku ") + bad, "Button2");
  // This answer stops the import at the first record, so FV/2 is not reached and the count stays
  // at 1.
  EXPECT_FALSE(Import(bad));
  EXPECT_EQ(host.questions.size(), 1u);
  EXPECT_EQ(Entries(), 1);
  Answer(QStringLiteral("Brak pliku ") + missing, "Button2");
  EXPECT_FALSE(Import(missing));
  EXPECT_EQ(host.questions.size(), 1u);

  // Both continue options confirmed: neither import asks.
  Toggle({"KontynuujKonwersja", "KontynuujPlik"});
  host.questionsExpected = false;
  EXPECT_TRUE(Import(bad));
  // FV/2 comes in a second time and is added to the entry of the first import, which makes 2.
  EXPECT_EQ(Entries(), 2);
  // The file has two bad records, but its line in the report carries the error text once.
  EXPECT_EQ(host.report.first().count(QStringLiteral(" - krytyczny błąd konwersji (nr rekordu ")), 1)
      << host.ReportText().toStdString();
  // With the option on, a missing file no longer makes the import fail; it is only noted in the
  // report.
  EXPECT_TRUE(Import(missing));
  EXPECT_EQ(host.report.first(), QStringLiteral("   Plik ") + missing + QStringLiteral(" - brak pliku"));

  // Changed and cancelled: still no question.
  EXPECT_EQ(Open(form,
                 [](QWidget* f) {
                   // This click would take the option back, but Escape drops the change, so the
                   // import below still goes through without a question.
                   QTest::mouseClick(CheckBox(f, "KontynuujPlik"), Qt::LeftButton);
                   QTest::keyClick(Focused(), Qt::Key_Escape);
                 }),
            2);
  EXPECT_TRUE(Import(missing));

  // Taken back: the next import asks again.
  Toggle({"KontynuujPlik"});
  // Only the file option was turned off, and the missing file brings its question back. The answer
  // ends the import with false, as it did under the defaults.
  host.questionsExpected = true;
  Answer(QStringLiteral("Brak pliku ") + missing, "Button2");
  EXPECT_FALSE(Import(missing));
  EXPECT_EQ(host.questions.size(), 1u);
}

}  // namespace
