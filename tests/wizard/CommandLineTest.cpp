// With arguments the wizard passes its first three pages by itself: the
// company to preselect, an unused second argument and a connection string to
// use instead of the settings.
#include <QApplication>
#include <QFile>
#include <QTest>

#include "Main.h"
#include "WizardFixture.h"
#include "WizardSupport.h"
#include "core/Data.h"

using CommandLineTest = WizardTest;

TEST_F(CommandLineTest, AdvancesToTheCompanyPage) {
  TestLedger& ledger = Ledger();
  const QString quoted =
      QStringLiteral("Provider=SQLOLEDB.1;Integrated Security=SSPI;Initial Catalog='%1';Data Source='%2';"
                     "Application Name='Konwerter ZQ-Rovel'")
          .arg(ledger.Name(), DataSource());
  QString given = quoted;
  given.replace(QLatin1Char('\''), QLatin1Char('"'));
  struct Case {
    const char* what;
    QStringList arguments;
    QString company;           // the grid's current row
    bool givenString;          // still in use at the end
    bool remembered;           // Admin_init.ini rewritten by the database page
    int connectionErrors;      // boxes of the connect operation
  };
  const std::vector<Case> cases = {
      {"a listed company", {"2"}, "Zakład Usług Ślusarskich", false, true, 0},
      {"a company that is not listed", {"17"}, "Łódzka Hurtownia", false, true, 0},
      {"not a number", {"abc"}, "Łódzka Hurtownia", false, true, 0},
      {"an empty connection string", {"0", "", ""}, "Łódzka Hurtownia", false, true, 0},
      {"a connection string with apostrophes", {"2", "", quoted}, "Zakład Usług Ślusarskich", true, false, 0},
      {"a connection string that fails",
       {"2", "", "Provider=SQLOLEDB.1;Integrated Security=SSPI;Initial Catalog=x;Data Source=/nie/ma/serwera,1"},
       "Zakład Usług Ślusarskich", false, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Remembered in capitals: the database page writes the list's spelling.
    RememberServer(ledger.Name().toUpper());
    boxes.clear();
    CreateForms();
    ShowWizard(c.arguments);
    ASSERT_EQ(Page(), 3);
    ASSERT_GE(FMain->DBGrid->CurrentRow(), 0);
    EXPECT_EQ(FMain->DBGrid->CellText(FMain->DBGrid->CurrentRow(), 0), c.company);
    EXPECT_EQ(DataM->UseGivenConnectionString, c.givenString);
    EXPECT_EQ(ReadDataFile(QStringLiteral("Admin_init.ini")).contains(QStringLiteral("DBName=") + ledger.Name() + "\n"),
              c.remembered);
    ASSERT_EQ(static_cast<int>(boxes.size()), c.connectionErrors);
    if (c.connectionErrors) {
      EXPECT_TRUE(boxes[0].text.startsWith(QStringLiteral("Wystąpił błąd podczas próby połączenia :\n")));
      EXPECT_EQ(boxes[0].caption, QStringLiteral("Uwaga !"));
      EXPECT_EQ(boxes[0].flags, 48);
    }
    if (c.givenString) {
      EXPECT_EQ(DataM->ConnectionStringParam, given);
      EXPECT_EQ(DataM->BrowseConnection.ConnectionString, given);
      // The database list is not filled, and the way back stays closed.
      EXPECT_EQ(FMain->EBaza->count(), 0);
      EXPECT_FALSE(FMain->BPrev->isEnabled());
    } else {
      EXPECT_EQ(FMain->EBaza->Text(), ledger.Name());
      EXPECT_TRUE(FMain->BPrev->isEnabled());
    }
    DestroyForms();
  }
}

TEST_F(CommandLineTest, EveryPassThroughTheDatabasePageOpensTheGridOnTheGivenCompanyAgain) {
  TestLedger& ledger = Ledger();
  RememberServer(ledger.Name());
  CreateForms();
  ShowWizard({QStringLiteral("2")});
  ASSERT_EQ(Page(), 3);
  const auto current = [] { return FMain->DBGrid->CellText(FMain->DBGrid->CurrentRow(), 0); };
  EXPECT_EQ(current(), QStringLiteral("Zakład Usług Ślusarskich"));

  // The user picks another company, goes back and passes the database page again.
  const QRect first = FMain->DBGrid->visualRect(FMain->DBGrid->model()->index(0, 0));
  QTest::mouseClick(FMain->DBGrid->viewport(), Qt::LeftButton, {}, first.center());
  ASSERT_EQ(current(), QStringLiteral("Łódzka Hurtownia"));
  QFile::remove(dataDir.filePath(QStringLiteral("Admin_init.ini")));
  ClickPrev();
  ASSERT_EQ(Page(), 2);
  ClickNext();
  ASSERT_EQ(Page(), 3);
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(current(), QStringLiteral("Zakład Usług Ślusarskich"));
  EXPECT_EQ(ReadDataFile(QStringLiteral("Admin_init.ini")),
            QStringLiteral("[DATABASE]\nServer=%1\nDBName=%2\nActivate=1\n").arg(DataSource(), ledger.Name()));
}
