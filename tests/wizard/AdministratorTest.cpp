// The administration program's stand-in makes a ledger database ready and
// remembers it, so that the wizard's next start preselects it.
#include <QProcess>
#include <QTest>
#include <unistd.h>

#include "Main.h"
#include "WizardFixture.h"
#include "core/Data.h"

namespace {

// The output holds standard output and standard error together, in the order they arrived.
struct AdminRun {
  int exitCode;
  QString output;
};

AdminRun RunAdministrator(const QString& dataDir, const QStringList& arguments) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("OSKANO_DATA_PATH"), dataDir);
  p.setProcessEnvironment(env);
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(GetAppDir() + QStringLiteral("/Administrator.exe"), arguments);
  // Waits up to 60 seconds. This is EXPECT and not ASSERT because an ASSERT cannot be used in a
  // function that returns a value.
  EXPECT_TRUE(p.waitForFinished(60000));
  return {p.exitCode(), QString::fromUtf8(p.readAll())};
}

}  // namespace

using AdministratorTest = WizardTest;

TEST_F(AdministratorTest, CreatesOrRegistersTheDatabaseAndTheWizardFindsIt) {
  // The process id keeps test runs going on at the same time from using the same database name.
  const QString created = QStringLiteral("administrator_%1").arg(getpid());
  TestLedger& existing = Ledger();
  // The ledger's own registration is removed first, so that the second run has something to
  // register.
  AdminExec(QStringLiteral("master"),
            QStringLiteral("delete from oskanodbreg where dbnazwa = '%1'").arg(existing.Name()));

  AdminRun run = RunAdministrator(dataDir.path(), {QStringLiteral("--server"), DataSource(),
                                              QStringLiteral("--database"), created});
  EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
  // pg_database lists the databases of the whole server, so the existing ledger's session can see
  // the new one.
  EXPECT_EQ(existing.Scalar(QStringLiteral("select count(*) from pg_database where datname = '%1'").arg(created)).toInt(), 1);
  EXPECT_EQ(ReadDataFile(QStringLiteral("Admin_init.ini")),
            QStringLiteral("[DATABASE]\nServer=%1\nDBName=%2\nActivate=1\n").arg(DataSource(), created));

  // An existing database is registered, not made again; the server comes
  // from the environment of the stand-in server.
  run = RunAdministrator(dataDir.path(), {QStringLiteral("--database"), existing.Name()});
  EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
  EXPECT_TRUE(run.output.contains(QStringLiteral("registered")));
  // The five companies are still there, so registering did not fill the database anew.
  EXPECT_EQ(existing.Scalar(QStringLiteral("select count(*) from firma")).toInt(), 5);

  // The wizard starts on what was recorded: the demo companies of the new
  // database, reached with three presses.
  CreateForms();
  ShowWizard();
  for (int i = 0; i < 2; ++i) ClickNext();
  ASSERT_EQ(Page(), 2);
  // The second run recorded this database last, so it is the one preselected; the first is still
  // offered in the list.
  EXPECT_EQ(FMain->EBaza->Text(), existing.Name());
  EXPECT_GE(FMain->EBaza->findText(created), 0);
  DestroyForms();

  // Points the wizard back at the created database, with the keys in another order than the
  // program writes them.
  WriteDataFile(QStringLiteral("Admin_init.ini"),
                QStringLiteral("[DATABASE]\nActivate=1\nServer=%1\nDBName=%2\n").arg(DataSource(), created));
  CreateForms();
  ShowWizard();
  for (int i = 0; i < 3; ++i) ClickNext();
  ASSERT_EQ(Page(), 3);
  // The new database has three companies where the existing one has five, so the count also tells
  // which one was opened.
  EXPECT_EQ(FMain->DBGrid->RowCount(), 3);
  EXPECT_TRUE(boxes.empty());
  DestroyForms();

  AdminExec(QStringLiteral("master"), QStringLiteral("delete from oskanodbreg where dbnazwa = '%1'").arg(created));
  // PostgreSQL does not drop a database that has open sessions; force ends them first.
  AdminExec(QStringLiteral("postgres"), QStringLiteral("drop database \"%1\" with (force)").arg(created));
}

TEST_F(AdministratorTest, RefusesANameThatIsNotAPlainIdentifier) {
  // The quote would end a quoted identifier early. The name must be turned down with exit code 2
  // and nothing recorded for the wizard.
  const AdminRun run = RunAdministrator(dataDir.path(), {QStringLiteral("--database"), QStringLiteral("demo\"; drop")});
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_TRUE(ReadDataFile(QStringLiteral("Admin_init.ini")).isEmpty());
}
