// Passing the database page ends the sessions that other running copies of
// the program hold, on the chosen database and on every other one, and
// nothing else: not this copy's, not another program's.
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <unistd.h>

#include "Main.h"
#include "WizardFixture.h"
#include "WizardSupport.h"
#include "core/Data.h"

namespace {

// A session of another process, announcing itself as the database layer does.
class OtherSession {
public:
  OtherSession(const QString& database, const QString& applicationName)
      : name_(QStringLiteral("other-") + QUuid::createUuid().toString(QUuid::Id128)) {
    const StandIn s = StandIn::Get();
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name_);
    db.setHostName(s.socketDir);
    db.setPort(s.port);
    db.setDatabaseName(database);
    db.setConnectOptions(QStringLiteral("application_name='%1'").arg(applicationName));
    EXPECT_TRUE(db.open()) << db.lastError().text().toStdString();
    QSqlQuery q(db);
    EXPECT_TRUE(q.exec(QStringLiteral("select pg_backend_pid()")) && q.next());
    pid_ = q.value(0).toInt();
  }
  ~OtherSession() { QSqlDatabase::removeDatabase(name_); }
  QSqlDatabase Db() const { return QSqlDatabase::database(name_, false); }
  int Pid() const { return pid_; }

private:
  QString name_;
  int pid_ = 0;
};

// Client process ids of pretended copies, apart from those of tests that run
// at the same time: ending one copy ends its sessions on every database.
QString ForeignProcess(int k) { return QString::number(10000000 + getpid() * 10 + k); }

bool SessionAlive(const TestLedger& ledger, int pid) {
  return ledger.Scalar(QStringLiteral("select count(*) from pg_stat_activity where pid = %1").arg(pid)).toInt() > 0;
}

}  // namespace

using SessionsTest = WizardTest;

TEST_F(SessionsTest, PassingTheDatabasePageEndsOnlyOtherCopiesSessions) {
  TestLedger& chosen = Ledger();
  TestLedger second(QStringLiteral("second"));
  const QString copy = QStringLiteral("Konwerter ZQ-Rovel##%1@stacja-2").arg(ForeignProcess(1));
  const QString copyElsewhere = QStringLiteral("Konwerter ZQ-Rovel##%1@stacja-3").arg(ForeignProcess(2));
  struct Case {
    const char* what;
    QString database;
    QString applicationName;
    bool ended;
  };
  const std::vector<Case> cases = {
      {"another copy on the chosen database", chosen.Name(), copy, true},
      {"the same copy on a second database", second.Name(), copy, true},
      {"a copy working on the second database only", second.Name(), copyElsewhere, false},
      {"another program on the chosen database", chosen.Name(), QStringLiteral("ZQ-Rovel##%1@stacja-2").arg(ForeignProcess(1)), false},
      {"a program name differing in letter case", chosen.Name(),
       QStringLiteral("konwerter zq-rovel##%1@stacja-4").arg(ForeignProcess(3)), false},
  };
  std::vector<std::unique_ptr<OtherSession>> sessions;
  for (const Case& c : cases) sessions.push_back(std::make_unique<OtherSession>(c.database, c.applicationName));
  // The other copy's uncommitted work is rolled back with its session.
  QSqlQuery work(sessions[0]->Db());
  ASSERT_TRUE(work.exec(QStringLiteral("begin")));
  ASSERT_TRUE(work.exec(QStringLiteral("insert into kraje (SYM_KRAJU, NAZWA, KRAJUE) values ('XX', 'Nieznany', 0)")));

  RememberServer(chosen.Name());
  CreateForms();
  ShowWizard();
  ClickNext();
  ClickNext();
  ASSERT_EQ(Page(), 2);
  ASSERT_EQ(FMain->EBaza->Text(), chosen.Name());
  ClickNext();
  ASSERT_EQ(Page(), 3);
  EXPECT_TRUE(boxes.empty()) << boxes.front().text.toStdString();

  for (size_t i = 0; i < cases.size(); ++i) {
    if (cases[i].ended)
      EXPECT_TRUE(WaitFor([&] { return !SessionAlive(chosen, sessions[i]->Pid()); })) << cases[i].what;
    else
      EXPECT_TRUE(SessionAlive(chosen, sessions[i]->Pid())) << cases[i].what;
  }
  EXPECT_EQ(chosen.Scalar(QStringLiteral("select count(*) from kraje where SYM_KRAJU = 'XX'")).toInt(), 0);
  // This copy's own four connections go on working.
  for (ado::TADOConnection* c :
       {&DataM->ADOConnection, &DataM->IntegratedConnection, &DataM->MaxValuesConnection, &DataM->BrowseConnection})
    EXPECT_NO_THROW(c->Execute(QStringLiteral("select getdate()")));
}

TEST_F(SessionsTest, NoOtherCopyEndsNothingAndAGivenConnectionStringMatchesNoDatabase) {
  TestLedger& chosen = Ledger();
  OtherSession other(chosen.Name(), QStringLiteral("Konwerter ZQ-Rovel##%1@stacja-2").arg(ForeignProcess(4)));
  RememberServer(chosen.Name());
  CreateForms();
  // A given connection string leaves the database list empty, so no row of
  // the session list is for the chosen database.
  ShowWizard({QStringLiteral("1"), QString(), chosen.ConnectionString()});
  ASSERT_EQ(Page(), 3);
  EXPECT_TRUE(FMain->EBaza->Text().isEmpty());
  EXPECT_TRUE(SessionAlive(chosen, other.Pid()));
}
