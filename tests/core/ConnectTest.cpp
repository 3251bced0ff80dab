/*
 * Drives dm.Connect against a reachable test server and against a socket path that does not exist,
 * with a scripted host answering the login dialog. A test fills host.loginAnswers before the call,
 * then reads back the result, the message boxes, the number of logins and the state of the four
 * connections. gtest builds a new fixture object per test, so dm and host start afresh, while
 * Login.ini lies on disk and has to be put back by its LoginIni object. The later tests use that
 * file to choose the form of the connection string.
 */
#include <gtest/gtest.h>

#include <QDir>

#include "CoreSupport.h"

namespace {

// A socket directory that does not exist: the server cannot be reached.
const QString kNoServer = QStringLiteral("/nonexistent-ledger-socket,5432");

// The pointers lead into the fixture's dm and own nothing. NetAdminConnection is left out because
// Connect does not open it.
std::vector<ado::TADOConnection*> fourConnections(TDataM& dm) {
  return {&dm.ADOConnection, &dm.IntegratedConnection, &dm.MaxValuesConnection, &dm.BrowseConnection};
}

// Gives a marker text instead of failing on a null or empty recordset, so a missing row shows up
// as an ordinary mismatch in the caller's comparison.
QString firstValue(ado::TADOConnection& c, const QString& sql) {
  ado::TRecordsetPtr rs = c.Execute(sql);
  if (!rs || rs->Rows.empty() || rs->Rows[0].empty()) return QStringLiteral("<no row>");
  return rs->Rows[0][0].toString();
}

class Connect : public DataModuleTest {
protected:
  StandIn server = StandIn::Get();
};

TEST_F(Connect, OpensFourSessionsOnTheChosenDatabase) {
  TestLedger db(QStringLiteral("core"));
  ASSERT_TRUE(dm.Connect(server.DataSource(), db.Name()));
  EXPECT_EQ(dm.ConnectKind, 1);
  EXPECT_TRUE(host.boxes.empty());
  EXPECT_EQ(host.loginCalls, 0);
  QStringList sessions;
  for (auto* c : fourConnections(dm)) {
    // ASSERT rather than EXPECT, since the queries below need an open session.
    ASSERT_TRUE(c->Connected());
    EXPECT_EQ(c->Provider, QStringLiteral("SQLOLEDB.1"));
    // The packet size tells kind 1 from kind 2, whose string has 2048 here and is otherwise the
    // same.
    EXPECT_TRUE(c->ConnectionString.contains(QStringLiteral("Packet Size=16384;")));
    EXPECT_EQ(firstValue(*c, QStringLiteral("select DB_NAME()")), db.Name());
    sessions << firstValue(*c, QStringLiteral("select pg_backend_pid()"));
  }
  // Two connections sharing one server session would report the same pid and shrink the list below
  // four.
  sessions.removeDuplicates();
  EXPECT_EQ(sessions.size(), 4);
  // The same count seen from the server, by the application name in the connection string. An
  // extra session left open under that name would make it five.
  EXPECT_EQ(db.Scalar(QStringLiteral("select count(*) from dbo.sysprocesses p join pg_database d on d.oid = p.dbid "
                                     "where d.datname = current_database() and p.program_name = 'Konwerter ZQ-Rovel'"))
                .toInt(),
            4);
  EXPECT_FALSE(dm.NetAdminConnection.Connected());
}

TEST_F(Connect, FailedFirstAttemptThenConfirmedLoginUsesTheDialogsServer) {
  TestLedger db(QStringLiteral("core"));
  // One answer is used per login dialog: the first attempt fails, the dialog is confirmed with the
  // reachable server, and the second attempt succeeds. That gives one login and one box.
  host.loginAnswers = {true};
  host.loginServer = server.DataSource();
  ASSERT_TRUE(dm.Connect(kNoServer, db.Name()));
  EXPECT_EQ(host.loginCalls, 1);
  EXPECT_EQ(host.serverText, server.DataSource());
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_TRUE(host.boxes[0].text.startsWith(QStringLiteral("Wystąpił błąd podczas próby połączenia :\n")))
      << host.boxes[0].text.toStdString();
  // Something must follow the fixed lead, so the user is told the cause and not just that the
  // attempt failed.
  EXPECT_GT(host.boxes[0].text.size(), QStringLiteral("Wystąpił błąd podczas próby połączenia :\n").size());
  EXPECT_EQ(host.boxes[0].caption, QStringLiteral("Uwaga !"));
  EXPECT_EQ(host.boxes[0].flags, 48);
  for (auto* c : fourConnections(dm)) {
    EXPECT_TRUE(c->Connected());
    // The dialog's server has to replace the argument in all four strings; one built from the old
    // argument would point to the missing socket.
    EXPECT_FALSE(c->ConnectionString.contains(kNoServer));
    EXPECT_EQ(firstValue(*c, QStringLiteral("select DB_NAME()")), db.Name());
  }
}

TEST_F(Connect, LoginWithUserNameRetriesWithServerLoginUntilCancelled) {
  // Attempt one fails and the login is confirmed, attempt two fails and the login is cancelled:
  // two boxes, two logins, then false.
  host.loginAnswers = {true, false};
  host.loginServer = kNoServer;
  host.loginUser = QStringLiteral("ksiegowa");
  host.loginPassword = QStringLiteral("haslo");
  EXPECT_FALSE(dm.Connect(kNoServer, QStringLiteral("master")));
  EXPECT_EQ(host.loginCalls, 2);
  EXPECT_EQ(host.boxes.size(), 2u);
  const QString text = dm.ADOConnection.ConnectionString;
  // The string of the last attempt stays in ADOConnection after the failure, so the form used for
  // the retry can be read from it.
  EXPECT_TRUE(text.contains(QStringLiteral(";Password=haslo;User ID=ksiegowa;Initial Catalog=master;")))
      << text.toStdString();
  EXPECT_FALSE(text.contains(QStringLiteral("Integrated Security")));

  // The next call starts again with Windows authentication.
  host.loginAnswers = {false};
  EXPECT_FALSE(dm.Connect(kNoServer, QStringLiteral("master")));
  EXPECT_TRUE(dm.ADOConnection.ConnectionString.contains(QStringLiteral("Integrated Security=SSPI;;Initial Catalog=master;")));
  // host.loginUser still holds the name from above, so this shows that neither it nor the previous
  // call's login leaks into a first attempt.
  EXPECT_FALSE(dm.ADOConnection.ConnectionString.contains(QStringLiteral("ksiegowa")));
}

TEST_F(Connect, CancelledLoginLeavesMainAndIntegratedConnectionsClosed) {
  TestLedger db(QStringLiteral("core"));
  ASSERT_TRUE(dm.Connect(server.DataSource(), db.Name()));
  // Kept from the successful call, to compare with after the failing one.
  const QString working = dm.BrowseConnection.ConnectionString;

  host.loginAnswers = {false};
  EXPECT_FALSE(dm.Connect(kNoServer, db.Name()));
  EXPECT_EQ(host.loginCalls, 1);
  ASSERT_EQ(host.boxes.size(), 1u);
  const QString lead = QStringLiteral("Wystąpił błąd podczas próby połączenia :\n");
  EXPECT_TRUE(host.boxes[0].text.startsWith(lead)) << host.boxes[0].text.toStdString();
  EXPECT_EQ(host.boxes[0].text.count(QLatin1Char('\n')), 1 + host.boxes[0].text.mid(lead.size()).count('\n'));
  EXPECT_EQ(host.boxes[0].caption, QStringLiteral("Uwaga !"));
  EXPECT_EQ(host.boxes[0].flags, 48);
  EXPECT_TRUE(host.serverText.isEmpty());
  // Both were open after the first call. The failed attempt costs them their sessions, so after a
  // false result the caller can't go on using the earlier connection.
  EXPECT_FALSE(dm.ADOConnection.Connected());
  EXPECT_FALSE(dm.IntegratedConnection.Connected());
  // The connections after the failing one are left as they were.
  EXPECT_TRUE(dm.MaxValuesConnection.Connected());
  EXPECT_TRUE(dm.BrowseConnection.Connected());
  EXPECT_EQ(dm.BrowseConnection.ConnectionString, working);
}

TEST_F(Connect, FailingGivenStringIsDroppedWithoutLogin) {
  // The given string leads nowhere while the server argument and the scripted login are both good.
  // Falling back to either would make Connect succeed, so the false below rules out both.
  dm.ConnectionStringParam = StandIn{QStringLiteral("/nonexistent-ledger-socket"), 5432}.ConnectionString("master");
  dm.UseGivenConnectionString = true;
  host.loginAnswers = {true};
  host.loginServer = server.DataSource();
  EXPECT_FALSE(dm.Connect(server.DataSource(), QStringLiteral("master")));
  // With the flag cleared, BuildConnectionString goes back to building its own string from the
  // arguments.
  EXPECT_FALSE(dm.UseGivenConnectionString);
  EXPECT_EQ(host.loginCalls, 0);
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].caption, QStringLiteral("Uwaga !"));
  EXPECT_FALSE(dm.ADOConnection.Connected());
}

TEST_F(Connect, WorkingGivenStringReachesAllFourUnchanged) {
  TestLedger db(QStringLiteral("core"));
  dm.ConnectionStringParam = db.ConnectionString();
  dm.UseGivenConnectionString = true;
  // A marker value: if Connect set the provider for a given string, the comparison below would
  // notice.
  for (auto* c : fourConnections(dm)) c->Provider = QStringLiteral("untouched");
  // The database argument does not matter: the given string names its own.
  ASSERT_TRUE(dm.Connect(QStringLiteral("ignored"), QStringLiteral("master")));
  EXPECT_TRUE(dm.UseGivenConnectionString);
  for (auto* c : fourConnections(dm)) {
    EXPECT_EQ(c->ConnectionString, db.ConnectionString());
    EXPECT_EQ(c->Provider, QStringLiteral("untouched"));
    EXPECT_EQ(firstValue(*c, QStringLiteral("select DB_NAME()")), db.Name());
  }
}

TEST_F(Connect, MissingDatabaseFailsLikeAMissingServer) {
  // The server answers here and just the database is missing, yet the user gets the same box, and
  // false after cancelling.
  host.loginAnswers = {false};
  EXPECT_FALSE(dm.Connect(server.DataSource(), QStringLiteral("no_such_ledger_db")));
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_FALSE(dm.ADOConnection.Connected());
}

// ---------------------------------------------------------------------------
// The form of the connection string comes from Login.ini in the program
// directory, read afresh by every call.

struct KindCase {
  const char* name;
  const char* ini;  // nullptr: no file
  // The value of Connect in the file plus one: Connect=2 gives kind 3, and a missing file or key
  // counts as 0 and gives kind 1.
  int kind;
  const char* expected;  // with %1 the server, %2 the database
  // Provider of ADOConnection afterwards; "untouched" when the kind has no form and so sets none.
  const char* provider;
};

class ConnectKindFromIni : public Connect, public ::testing::WithParamInterface<KindCase> {};

TEST_P(ConnectKindFromIni, BuildsTheFormOnTheFirstAttempt) {
  const KindCase& c = GetParam();
  // Held until the end of the test, when the destructor restores the directory. The case without a
  // file relies on no Login.ini lying there beforehand.
  std::unique_ptr<LoginIni> ini;
  if (c.ini) ini = std::make_unique<LoginIni>(QString::fromUtf8(c.ini));
  for (auto* conn : fourConnections(dm)) conn->Provider = QStringLiteral("untouched");
  // The server is unreachable and the login is cancelled at once, so the string read below is that
  // of the first attempt.
  host.loginAnswers = {false};
  EXPECT_FALSE(dm.Connect(kNoServer, QStringLiteral("Ksiega")));
  EXPECT_EQ(dm.ConnectKind, c.kind);
  const QString expected = QString::fromUtf8(c.expected);
  // An empty text skips arg(), which warns when there are no place markers to fill. The
  // two-argument call fills both markers by number, so %2 may stand before %1.
  EXPECT_EQ(dm.ADOConnection.ConnectionString,
            expected.isEmpty() ? expected : expected.arg(kNoServer, QStringLiteral("Ksiega")));
  EXPECT_EQ(dm.ADOConnection.Provider, QString::fromUtf8(c.provider));
  EXPECT_EQ(host.loginCalls, 1);
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].flags, 48);
}

// Compared character by character, so the double semicolon after SSPI belongs to the expected
// text.
const char* const kOleDb16384 =
    "Provider=SQLOLEDB.1;Persist Security Info=True;Integrated Security=SSPI;;Initial Catalog=%2;"
    "Data Source=%1;Locale Identifier=1045;Connect Timeout=10;Use Procedure for Prepare=1;"
    "Auto Translate=True;Packet Size=16384;Application Name=Konwerter ZQ-Rovel;";
const char* const kOleDb2048 =
    "Provider=SQLOLEDB.1;Persist Security Info=True;Integrated Security=SSPI;;Initial Catalog=%2;"
    "Data Source=%1;Locale Identifier=1045;Connect Timeout=10;Use Procedure for Prepare=1;"
    "Auto Translate=True;Packet Size=2048;Application Name=Konwerter ZQ-Rovel;";
const char* const kOdbc =
    "Provider=MSDASQL.1;Extended Properties=\"DRIVER=SQL Server;SERVER=%1;UID=;PWD=;"
    "APP=Konwerter ZQ-Rovel;DATABASE=%2\";Network=dbmssocn";

// "Two" writes section and key in lower case, so the lookup must ignore case. Connect=7 gives kind
// 8, which has no form: the string is empty and the provider stays as it was.
INSTANTIATE_TEST_SUITE_P(
    LoginIniForms, ConnectKindFromIni,
    ::testing::Values(KindCase{"NoFile", nullptr, 1, kOleDb16384, "SQLOLEDB.1"},
                      KindCase{"NoKey", "[DATABASE]\r\nServer=x\r\n", 1, kOleDb16384, "SQLOLEDB.1"},
                      KindCase{"Zero", "[DATABASE]\r\nConnect=0\r\n", 1, kOleDb16384, "SQLOLEDB.1"},
                      KindCase{"One", "[DATABASE]\r\nConnect=1\r\n", 2, kOleDb2048, "SQLOLEDB.1"},
                      KindCase{"Two", "[database]\r\nconnect=2\r\n", 3, kOdbc, "MSDASQL.1"},
                      KindCase{"OutsideTheForms", "[DATABASE]\r\nConnect=7\r\n", 8, "", "untouched"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Connect, LoginIniIsReadAfreshOnEveryCall) {
  host.loginAnswers = {false, false};
  {
    // The inner block ends the file's life before the second call, which must fall back to kind 1
    // instead of keeping 3.
    LoginIni ini(QStringLiteral("[DATABASE]\r\nConnect=2\r\n"));
    EXPECT_FALSE(dm.Connect(kNoServer, QStringLiteral("Ksiega")));
    EXPECT_EQ(dm.ConnectKind, 3);
  }
  EXPECT_FALSE(dm.Connect(kNoServer, QStringLiteral("Ksiega")));
  EXPECT_EQ(dm.ConnectKind, 1);
}

TEST_F(Connect, EmptyStringOfAnUnknownFormOffersTheLoginAfterEveryAttempt) {
  // Connect=5 gives kind 6, whose string is empty, so even a reachable server and a confirmed
  // login can't succeed. The answers true, true, false make three attempts, each with its box and
  // its login.
  LoginIni ini(QStringLiteral("[DATABASE]\r\nConnect=5\r\n"));
  host.loginAnswers = {true, true, false};
  host.loginServer = server.DataSource();
  EXPECT_FALSE(dm.Connect(server.DataSource(), QStringLiteral("master")));
  EXPECT_EQ(host.loginCalls, 3);
  EXPECT_EQ(host.boxes.size(), 3u);
}

}  // namespace
