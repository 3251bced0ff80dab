/*
 * Checks the text that BuildConnectionString makes from the kind, the login, the server and the
 * database, without opening a connection. The first group compares whole strings and watches the
 * provider, which the call sets as a side effect. The second group parses the string back and
 * expects each typed value to return unchanged, whatever separators or quotes it contains. The
 * last tests cover the program directory, which is where LoginIni puts its file.
 */
#include <gtest/gtest.h>

#include <QFileInfo>

#include "CoreSupport.h"
#include "fixtures/CaseName.h"
#include "platform/Application.h"

namespace {

// Keys match without regard to case and the first match wins, so a repeated key goes unnoticed
// here; occurrences() is there for that. The marker keeps a missing key apart from an empty value.
QString value(const QList<QPair<QString, QString>>& pairs, const QString& key) {
  for (const auto& p : pairs)
    if (p.first.compare(key, Qt::CaseInsensitive) == 0) return p.second;
  return QStringLiteral("<missing>");
}

// Each comparison adds 0 or 1.
int occurrences(const QList<QPair<QString, QString>>& pairs, const QString& key) {
  int n = 0;
  for (const auto& p : pairs) n += p.first.compare(key, Qt::CaseInsensitive) == 0;
  return n;
}

struct Form {
  const char* name;
  // Set directly as ConnectKind, so Login.ini plays no part in these tests.
  int kind;
  const char* user;
  const char* password;
  const char* expected;
  const char* provider;  // of all four connections afterwards; "" when untouched
};

class ConnectionStringForm : public DataModuleTest, public ::testing::WithParamInterface<Form> {};

TEST_P(ConnectionStringForm, BuildsTheFormOfTheKind) {
  const Form& c = GetParam();
  // The marker shows afterwards whether building the string wrote the provider of each connection.
  for (auto* conn : {&dm.ADOConnection, &dm.IntegratedConnection, &dm.MaxValuesConnection, &dm.BrowseConnection})
    conn->Provider = QStringLiteral("untouched");
  // Must come before the call, which picks the form by this field.
  dm.ConnectKind = c.kind;
  EXPECT_EQ(dm.BuildConnectionString(QString::fromUtf8(c.user), QString::fromUtf8(c.password),
                                     QStringLiteral("SRV01"), QStringLiteral("Ksiega2024")),
            QString::fromUtf8(c.expected));
  // An empty C string starts with its terminating zero, so *c.provider is false and the marker is
  // expected back.
  const QString provider = *c.provider ? QString::fromUtf8(c.provider) : QStringLiteral("untouched");
  for (auto* conn : {&dm.ADOConnection, &dm.IntegratedConnection, &dm.MaxValuesConnection, &dm.BrowseConnection})
    EXPECT_EQ(conn->Provider, provider);
  // Holds for the ODBC cases too, where the other four change to MSDASQL.1: the build leaves this
  // connection alone.
  EXPECT_EQ(dm.NetAdminConnection.Provider, QStringLiteral("SQLOLEDB.1"));
}

// The user name decides the login. Without one the OLE DB forms use Integrated Security and drop
// even a password that was given, as "tajne" shows; with "sa" the Password and User ID fields take
// its place. The ODBC form keeps UID and PWD in both cases, possibly empty. Kinds 0 and 4 have no
// form and give an empty string, with the providers unchanged.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ConnectionStringForm,
    ::testing::Values(
        Form{"WindowsAuthentication", 1, "", "",
             "Provider=SQLOLEDB.1;Persist Security Info=True;Integrated Security=SSPI;;Initial Catalog=Ksiega2024;"
             "Data Source=SRV01;Locale Identifier=1045;Connect Timeout=10;Use Procedure for Prepare=1;"
             "Auto Translate=True;Packet Size=16384;Application Name=Konwerter ZQ-Rovel;",
             "SQLOLEDB.1"},
        Form{"EmptyUserWithPasswordStaysWindows", 1, "", "tajne",
             "Provider=SQLOLEDB.1;Persist Security Info=True;Integrated Security=SSPI;;Initial Catalog=Ksiega2024;"
             "Data Source=SRV01;Locale Identifier=1045;Connect Timeout=10;Use Procedure for Prepare=1;"
             "Auto Translate=True;Packet Size=16384;Application Name=Konwerter ZQ-Rovel;",
             "SQLOLEDB.1"},
        Form{"ServerLogin", 1, "sa", "tajne",
             "Provider=SQLOLEDB.1;Persist Security Info=True;Password=tajne;User ID=sa;Initial Catalog=Ksiega2024;"
             "Data Source=SRV01;Locale Identifier=1045;Connect Timeout=10;Use Procedure for Prepare=1;"
             "Auto Translate=True;Packet Size=16384;Application Name=Konwerter ZQ-Rovel;",
             "SQLOLEDB.1"},
        Form{"SmallPackets", 2, "", "",
             "Provider=SQLOLEDB.1;Persist Security Info=True;Integrated Security=SSPI;;Initial Catalog=Ksiega2024;"
             "Data Source=SRV01;Locale Identifier=1045;Connect Timeout=10;Use Procedure for Prepare=1;"
             "Auto Translate=True;Packet Size=2048;Application Name=Konwerter ZQ-Rovel;",
             "SQLOLEDB.1"},
        Form{"OdbcWithEmptyLogin", 3, "", "",
             "Provider=MSDASQL.1;Extended Properties=\"DRIVER=SQL Server;SERVER=SRV01;UID=;PWD=;"
             "APP=Konwerter ZQ-Rovel;DATABASE=Ksiega2024\";Network=dbmssocn",
             "MSDASQL.1"},
        Form{"OdbcWithLogin", 3, "sa", "tajne",
             "Provider=MSDASQL.1;Extended Properties=\"DRIVER=SQL Server;SERVER=SRV01;UID=sa;PWD=tajne;"
             "APP=Konwerter ZQ-Rovel;DATABASE=Ksiega2024\";Network=dbmssocn",
             "MSDASQL.1"},
        Form{"UnknownKindIsEmpty", 4, "sa", "tajne", "", ""},
        Form{"NoKindYetIsEmpty", 0, "", "", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DataModuleTest, GivenStringIsUsedUnchangedAndSetsNoProvider) {
  dm.ConnectionStringParam = QStringLiteral("Provider=X;Data Source=\"elsewhere\";Initial Catalog=k");
  dm.UseGivenConnectionString = true;
  // Kinds 1 and 3 would otherwise set different providers, so both show that the given string
  // takes precedence over the kind and the four arguments.
  for (int kind : {1, 3}) {
    dm.ConnectKind = kind;
    dm.ADOConnection.Provider = QStringLiteral("untouched");
    EXPECT_EQ(dm.BuildConnectionString(QStringLiteral("sa"), QStringLiteral("p"), QStringLiteral("SRV"),
                                       QStringLiteral("db")),
              dm.ConnectionStringParam);
    EXPECT_EQ(dm.ADOConnection.Provider, QStringLiteral("untouched"));
  }
}

// One set of typed values, with characters that mean something in a connection string or in ODBC
// attributes.
struct Injection {
  const char* name;
  const char* user;
  const char* password;
  const char* server;
  const char* database;
};

class ConnectionStringValues : public DataModuleTest, public ::testing::WithParamInterface<Injection> {};

// Whatever a person types stays the one value it was typed for.
TEST_P(ConnectionStringValues, StayOneValueInTheOleDbForms) {
  const Injection& c = GetParam();
  const QString user = QString::fromUtf8(c.user), password = QString::fromUtf8(c.password);
  const QString server = QString::fromUtf8(c.server), database = QString::fromUtf8(c.database);
  // The user is non-empty in each case, so kind 1 yields the form with Password and User ID.
  dm.ConnectKind = 1;
  // Parsing back leaves the style of quoting open; what counts is that each value survives the
  // round trip.
  const auto pairs = ado::ParseConnectionString(dm.BuildConnectionString(user, password, server, database));
  EXPECT_EQ(value(pairs, "User ID"), user);
  EXPECT_EQ(value(pairs, "Password"), password);
  EXPECT_EQ(value(pairs, "Data Source"), server);
  EXPECT_EQ(value(pairs, "Initial Catalog"), database);
  // value() stops at the first match, so a second pair split off from the database name
  // "Ksiega;Data Source=evil" needs a count.
  EXPECT_EQ(occurrences(pairs, "Data Source"), 1);
  // The password "x;Integrated Security=SSPI" would add this pair if its semicolon ended the
  // value.
  EXPECT_EQ(occurrences(pairs, "Integrated Security"), 0);
  // Stands last in the string, after all the typed values, so a quote left open in one of them
  // would swallow it.
  EXPECT_EQ(value(pairs, "Application Name"), QStringLiteral("Konwerter ZQ-Rovel"));
  EXPECT_EQ(value(pairs, "Provider"), QStringLiteral("SQLOLEDB.1"));
}

TEST_P(ConnectionStringValues, StayOneValueInTheOdbcForm) {
  const Injection& c = GetParam();
  const QString user = QString::fromUtf8(c.user), password = QString::fromUtf8(c.password);
  const QString server = QString::fromUtf8(c.server), database = QString::fromUtf8(c.database);
  // Values are nested twice in this form: as attributes of the ODBC string, and that string as the
  // quoted value of Extended Properties.
  dm.ConnectKind = 3;
  const auto pairs = ado::ParseConnectionString(dm.BuildConnectionString(user, password, server, database));
  EXPECT_EQ(value(pairs, "Provider"), QStringLiteral("MSDASQL.1"));
  EXPECT_EQ(value(pairs, "Network"), QStringLiteral("dbmssocn"));
  // Provider, Extended Properties and Network; a fourth pair would mean that a value had broken
  // out of the outer quotes.
  EXPECT_EQ(pairs.size(), 3);
  // The outer parse has already removed the quoting of Extended Properties, so the inner parser
  // sees the plain attribute list.
  const auto odbc = ado::ParseOdbcAttributes(value(pairs, "Extended Properties"));
  EXPECT_EQ(value(odbc, "DRIVER"), QStringLiteral("SQL Server"));
  EXPECT_EQ(value(odbc, "UID"), user);
  EXPECT_EQ(value(odbc, "PWD"), password);
  EXPECT_EQ(value(odbc, "SERVER"), server);
  EXPECT_EQ(value(odbc, "DATABASE"), database);
  EXPECT_EQ(value(odbc, "APP"), QStringLiteral("Konwerter ZQ-Rovel"));
  // DRIVER, SERVER, UID, PWD, APP and DATABASE. A password such as "{p};DATABASE=master" must not
  // add a seventh.
  EXPECT_EQ(odbc.size(), 6);
}

// "QuotesEverywhere" mixes both kinds of quote in one password, so wrapping it in the kind it
// lacks is not possible. "BracesAndBlanks" has closing braces, which end a braced ODBC value, and
// outer blanks that must not be trimmed.
INSTANTIATE_TEST_SUITE_P(
    Injections, ConnectionStringValues,
    ::testing::Values(Injection{"Plain", "sa", "tajne", "SRV01", "Ksiega"},
                      Injection{"SemicolonInPassword", "sa", "x;Integrated Security=SSPI", "SRV01", "Ksiega"},
                      Injection{"DatabaseAddsServer", "sa", "p", "SRV01", "Ksiega;Data Source=evil"},
                      Injection{"QuotesEverywhere", "o'brien", "p\"a'ss\";x=y", "\"SRV\"", "'K'"},
                      Injection{"BracesAndBlanks", "u}", "{p};DATABASE=master", " SRV01 ", "Ksiega }{"},
                      Injection{"EqualsSigns", "a=b", "==", "SRV=1", "db=2"}),
    [](const auto& info) { return std::string(info.param.name); });

struct AppDir {
  const char* exe;
  const char* dir;
};

class AppDirOfExe : public ::testing::TestWithParam<AppDir> {};

// "/opt/zq/" gives "/opt/zq" because the last separator ends the text. A path without a separator
// gives an empty directory, and so does "/Konwerter", whose separator comes first.
TEST_P(AppDirOfExe, IsTheTextBeforeTheLastSeparator) {
  EXPECT_EQ(AppDirOf(QString::fromUtf8(GetParam().exe)), QString::fromUtf8(GetParam().dir));
}

// gtest takes only letters, digits and underscores in a case name, so the raw path can't serve as
// one.
INSTANTIATE_TEST_SUITE_P(Paths, AppDirOfExe,
                         ::testing::Values(AppDir{"/opt/zq/rovel/Konwerter", "/opt/zq/rovel"},
                                           AppDir{"/Konwerter", ""}, AppDir{"Konwerter", ""}, AppDir{"", ""},
                                           AppDir{"/opt/zq/", "/opt/zq"}, AppDir{"/opt/zq pl/ą.exe", "/opt/zq pl"}),
    [](const auto& info) { return CaseName(info.index, info.param.exe); });

TEST(AppDir, IsTheTestProgramsDirectory) {
  EXPECT_EQ(GetAppDir() + QStringLiteral("/") + QFileInfo(ApplicationExeName()).fileName(), ApplicationExeName());
  // Callers add the separator themselves, as LoginIni does with "/Login.ini".
  EXPECT_FALSE(GetAppDir().endsWith(QLatin1Char('/')));
}

}  // namespace
