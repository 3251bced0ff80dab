// The ODBC engine: the stand-in reached through the PostgreSQL ODBC driver,
// and FreeTDS, the driver for a real SQL Server, failing with its own text.
#include <gtest/gtest.h>
#include <unistd.h>

#include "fixtures/TestLedger.h"
#include "platform/ado/Ado.h"
#include "platform/ado/Engine.h"

using ado::EDatabaseError;
using ado::TADOConnection;

namespace {

// Each test picks its driver with UseDriver before it opens a connection, and the connection
// strings that follow take the same route as in normal use. TearDown clears the override with a
// null pointer, and gtest runs it even after a fatal assertion, so one test's driver does not
// carry over into the next.
class OdbcEngineTest : public ::testing::Test {
protected:
  void UseDriver(const char* driver) {
    ado::EngineSettings s;
    s.kind = ado::EngineSettings::Odbc;
    s.odbcDriver = QString::fromUtf8(driver);
    ado::OverrideEngineSettings(&s);
  }
  void TearDown() override { ado::OverrideEngineSettings(nullptr); }
};

QString first(TADOConnection& c, const QString& sql) {
  ado::TRecordsetPtr rs = c.Execute(sql);
  if (!rs || rs->Rows.empty()) return QStringLiteral("<none>");
  return rs->Rows[0][0].toString();
}

TEST(OdbcConnectionString, NamesDriverServerPortAndQuotesValues) {
  ado::ConnectionSpec spec;
  spec.server = QStringLiteral("db.example,1433");
  spec.database = QStringLiteral("firma_1");
  spec.user = QStringLiteral("ksiegowa");
  spec.password = QStringLiteral("a;b}c");
  spec.appName = QStringLiteral("Konwerter ZQ-Rovel");
  // The comma in the server splits host from port: "db.example,1433" becomes
  // SERVER=db.example;PORT=1433. The password holds a semicolon and a closing brace, so it is
  // wrapped in braces with the inner brace doubled: a;b}c becomes {a;b}}c}.
  EXPECT_EQ(ado::OdbcConnectionString(spec, QStringLiteral("FreeTDS")),
            QStringLiteral("DRIVER={FreeTDS};SERVER=db.example;PORT=1433;DATABASE=firma_1;UID=ksiegowa;PWD={a;b}}c};"
                           "APP=Konwerter ZQ-Rovel"));
  auto pairs = ado::ParseOdbcAttributes(ado::OdbcConnectionString(spec, QStringLiteral("FreeTDS")));
  // A parser that split at the semicolon inside the braces would not give these seven pairs.
  EXPECT_EQ(pairs.size(), 7);
  // Keys come back in lower case, and the value has its braces and doubling undone.
  EXPECT_TRUE(pairs.contains(qMakePair(QStringLiteral("pwd"), spec.password)));
}

TEST_F(OdbcEngineTest, ReachesTheStandInThroughThePostgresDriver) {
  UseDriver("PostgreSQL Unicode");
  TestLedger ledger(QStringLiteral("ado_odbc"));
  TADOConnection c;
  c.ConnectionString = ledger.ConnectionString();
  c.Open();
  // PostgreSQL has no getdate() of its own, so a row here shows that T-SQL is still served over
  // this route.
  EXPECT_NE(first(c, QStringLiteral("select getdate()")), QStringLiteral("<none>"));
  EXPECT_EQ(first(c, QStringLiteral("select current_database()")), ledger.Name());

  c.BeginTrans();
  c.Execute(QStringLiteral("insert into kraje (SYM_KRAJU, NAZWA) values ('DE', 'Niemcy')"));
  c.RollbackTrans();
  c.BeginTrans();
  c.Execute(QStringLiteral("insert into kraje (SYM_KRAJU, NAZWA) values ('CZ', 'Czechy')"));
  c.CommitTrans();
  // Only the committed row may remain: CZ without DE shows that both the rollback and the commit
  // reached the server.
  EXPECT_EQ(ledger.Column(QStringLiteral("select sym_kraju::text from kraje")), QVariantList{"CZ"});
  try {
    c.Execute(QStringLiteral("select * from nie_ma_takiej_tabeli"));
    ADD_FAILURE() << "no error";
  } catch (const EDatabaseError& e) {
    EXPECT_TRUE(e.Message().contains(QStringLiteral("nie_ma_takiej_tabeli"))) << e.what();
  }
}

TEST_F(OdbcEngineTest, OdbcProviderFormWithAPasswordThatLooksLikeAttributes) {
  UseDriver("PostgreSQL Unicode");
  TestLedger ledger(QStringLiteral("ado_odbc_pw"));
  // Roles belong to the whole PostgreSQL server, not to one database, so the process id keeps
  // parallel runs apart.
  const QString role = QStringLiteral("ado_odbc_%1").arg(getpid());
  const QString password = QStringLiteral("x;DATABASE=master;}{\"'");
  QString quoted = password;
  quoted.replace(u'\'', QStringLiteral("''"));
  AdminExec(QStringLiteral("postgres"), QStringLiteral("create role %1 login password '%2'").arg(role, quoted));
  {
    // Quoting is nested: each value is quoted for ODBC here, then the whole list is quoted again
    // as the single Extended Properties value.
    const QString attributes = QStringLiteral("DRIVER=SQL Server;SERVER=") +
                               ado::QuoteOdbcValue(ledger.Server().DataSource()) + QStringLiteral(";UID=") +
                               ado::QuoteOdbcValue(role) + QStringLiteral(";PWD=") + ado::QuoteOdbcValue(password) +
                               QStringLiteral(";APP=Konwerter ZQ-Rovel;DATABASE=") + ado::QuoteOdbcValue(ledger.Name());
    TADOConnection c;
    c.ConnectionString = QStringLiteral("Provider=MSDASQL.1;Extended Properties=") +
                         ado::QuoteConnectionValue(attributes) + QStringLiteral(";Network=dbmssocn");
    c.Open();
    EXPECT_EQ(first(c, QStringLiteral("select current_user")), role);
    // Had the password been split at its semicolon, its DATABASE=master could have competed with
    // the real name.
    EXPECT_EQ(first(c, QStringLiteral("select current_database()")), ledger.Name());
  }
  AdminExec(QStringLiteral("postgres"), QStringLiteral("drop role %1").arg(role));
}

TEST_F(OdbcEngineTest, FreeTdsWithoutAServerFailsWithTheDriversMessage) {
  UseDriver("FreeTDS");
  TADOConnection c;
  c.ConnectionString = QStringLiteral(
      "Provider=SQLOLEDB.1;Persist Security Info=True;Password=x;User ID=sa;Initial Catalog=master;Data "
      "Source=127.0.0.1,1;Locale Identifier=1045;Connect Timeout=10;Application Name=Konwerter ZQ-Rovel;");
  try {
    c.Open();
    // FAIL leaves the test at once, so the check after the block runs only when Open threw.
    FAIL() << "connected to a closed port";
  } catch (const EDatabaseError& e) {
    EXPECT_TRUE(e.Message().contains(QStringLiteral("Adaptive Server is unavailable or does not exist"))) << e.what();
  }
  EXPECT_FALSE(c.Connected());
}

}  // namespace
