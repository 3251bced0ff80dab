// Offline parts of the database layer: field conversions, parameters,
// connection strings and the engine setting.
#include <QTemporaryDir>
#include <QFile>
#include <gtest/gtest.h>

#include "platform/NumberFormat.h"
#include "platform/ado/Ado.h"
#include "fixtures/CaseName.h"

using ado::TField;

namespace {

// A QVariant built from a metatype alone has a type but no value, so this stands for a null
// integer column, distinct from the typeless QVariant() that the cases cover separately.
const QVariant kNull = QVariant(QMetaType(QMetaType::Int));

// ---------------------------------------------------------------------------
// Fields

struct FieldCase {
  // Used twice: PrintTo shows it in failure output, and the suite's name generator turns it into
  // the test name, so labels must stay distinct.
  const char* label;
  QVariant value;
  QString text;
  int integer;
  double floating;
  bool boolean;
};

// gtest finds this overload by argument-dependent lookup, so it must stay in the same namespace as
// the struct; otherwise gtest falls back to dumping the object's raw bytes.
void PrintTo(const FieldCase& c, std::ostream* os) { *os << c.label; }

class FieldConversions : public ::testing::TestWithParam<FieldCase> {};

// One field is read through four accessors in turn, so each case also shows that the conversions
// agree about the same stored value.
TEST_P(FieldConversions, GiveTheValueInEachType) {
  const FieldCase& c = GetParam();
  TField f(QStringLiteral("x"), c.value);
  EXPECT_EQ(f.AsString(), c.text);
  EXPECT_EQ(f.AsInteger(), c.integer);
  EXPECT_DOUBLE_EQ(f.AsFloat(), c.floating);
  EXPECT_EQ(f.AsBoolean(), c.boolean);
}

// Nulls of any type, and a variant with no type, read as empty text, 0, 0.0 and false without
// raising. Integers round to nearest rather than truncate: 2.5 gives 3, which also rules out
// rounding half to even, and -1.4 gives -1. Numeric text may have blanks around it: " 17 "
// converts to 17, yet AsString returns it with the blanks kept. A true boolean reads as "True" in
// text and 1 as a number.
INSTANTIATE_TEST_SUITE_P(
    Values, FieldConversions,
    ::testing::Values(FieldCase{"null int", kNull, "", 0, 0.0, false},
                      FieldCase{"null text", QVariant(QMetaType(QMetaType::QString)), "", 0, 0.0, false},
                      FieldCase{"invalid", QVariant(), "", 0, 0.0, false},
                      FieldCase{"int", QVariant(42), "42", 42, 42.0, true},
                      FieldCase{"zero", QVariant(0), "0", 0, 0.0, false},
                      FieldCase{"negative bigint", QVariant(qlonglong(-7)), "-7", -7, -7.0, true},
                      FieldCase{"numeric rounds", QVariant(2.5), "2.5", 3, 2.5, true},
                      FieldCase{"numeric below half", QVariant(-1.4), "-1.4", -1, -1.4, true},
                      FieldCase{"numeric text", QVariant(QStringLiteral(" 17 ")), " 17 ", 17, 17.0, true},
                      FieldCase{"bool", QVariant(true), "True", 1, 1.0, true}),
    [](const auto& info) { return CaseName(info.param.label); });

struct BadText {
  const char* text;
  // A true flag demands EConvertError from that accessor. A false flag means only that the
  // accessor is not called, not that a particular result is expected.
  bool integerFails;
  bool floatFails;
  bool booleanFails;
};

void PrintTo(const BadText& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class FieldTextNotANumber : public ::testing::TestWithParam<BadText> {};

TEST_P(FieldTextNotANumber, RaisesEConvertError) {
  TField f(QStringLiteral("x"), QVariant(QString::fromUtf8(GetParam().text)));
  if (GetParam().integerFails) {
    EXPECT_THROW(f.AsInteger(), EConvertError);
  }
  if (GetParam().floatFails) {
    EXPECT_THROW(f.AsFloat(), EConvertError);
  }
  if (GetParam().booleanFails) {
    EXPECT_THROW(f.AsBoolean(), EConvertError);
  }
}

// Empty text raises in all three conversions, unlike the null text in the cases above, which gives
// zero. "99999999999" is a well-formed number beyond the 32-bit range, so just the integer check
// applies to it.
INSTANTIATE_TEST_SUITE_P(Texts, FieldTextNotANumber,
                         ::testing::Values(BadText{"abc", true, true, true}, BadText{"12a", true, true, true},
                                           BadText{"", true, true, true}, BadText{"1.5x", true, true, true},
                                           BadText{"99999999999", true, false, false}),
    [](const auto& info) { return CaseName(info.index, info.param.text); });

// This expects the point to be the current decimal separator, which is process-wide state, so a
// test that changes the separator has to put it back. The integer read raises instead of rounding:
// 2.5 held as a double becomes 3, but the text "12.5" is refused.
TEST(FieldConversion, DecimalTextFollowsTheDecimalSeparator) {
  TField f(QStringLiteral("x"), QVariant(QStringLiteral("12.5")));
  EXPECT_DOUBLE_EQ(f.AsFloat(), 12.5);
  EXPECT_THROW(f.AsInteger(), EConvertError);
}

TEST(FieldConversion, DatesAndTimestampsGiveDateTimes) {
  const QDateTime stamp(QDate(2024, 1, 31), QTime(10, 11, 12));
  // A timestamp passes through unchanged, a bare date gets midnight, and compact yyyyMMdd text is
  // parsed as a date.
  EXPECT_EQ(TField("d", QVariant(stamp)).AsDateTime(), stamp);
  EXPECT_EQ(TField("d", QVariant(QDate(2024, 2, 29))).AsDateTime(), QDateTime(QDate(2024, 2, 29), QTime(0, 0)));
  EXPECT_EQ(TField("d", QVariant(QStringLiteral("20240131"))).AsDateTime(), QDateTime(QDate(2024, 1, 31), QTime(0, 0)));
  // A null gives an invalid QDateTime rather than an exception, so callers have to test isValid().
  // Text that is no date raises, as on the next line, where the month is 13.
  EXPECT_FALSE(TField("d", QVariant(QMetaType(QMetaType::QDateTime))).AsDateTime().isValid());
  EXPECT_THROW(TField("d", QVariant(QStringLiteral("31.13.2024"))).AsDateTime(), EConvertError);
  // The platform's date-time counts days from 1899-12-30.
  EXPECT_DOUBLE_EQ(TField("d", QVariant(QDateTime(QDate(1900, 1, 1), QTime(12, 0)))).AsFloat(), 2.5);
  // A date-only value prints without a time part, whereas the timestamp below prints with one.
  EXPECT_EQ(TField("d", QVariant(QDate(2024, 1, 31))).AsString(), QStringLiteral("2024-01-31"));
  EXPECT_EQ(TField("d", QVariant(stamp)).AsString(), QStringLiteral("2024-01-31 10:11:12"));
}

// ---------------------------------------------------------------------------
// Parameters

TEST(Parameters, ParseFindsNamesOutsideLiteralsCommentsAndCasts) {
  ado::TParameters p;
  // Quoted text, bracketed identifiers, both comment styles and the double colon of a cast must be
  // skipped. Names match without regard to case, so :FIRST joins the existing :First, and the
  // first spelling is the one kept. That leaves two parameters.
  p.ParseSQL(QStringLiteral(
      "select ':lit', \":quoted\", [:bracket], x::integer, -- :line\n /* :block */ :First, :second,:FIRST"));
  // ASSERT stops the test here on a wrong count, because the lines below index the list.
  ASSERT_EQ(p.Count(), 2);
  EXPECT_EQ(p[0].Name, QStringLiteral("First"));
  EXPECT_EQ(p[1].Name, QStringLiteral("second"));
  EXPECT_NE(p.FindParam(QStringLiteral("first")), nullptr);
  EXPECT_THROW(p.ParamByName(QStringLiteral("lit")), ado::EDatabaseError);
}

TEST(Parameters, BankAccountInsertHasItsSixParameters) {
  ado::TParameters p;
  // The constants 1 and 0 between the markers and the trailing @@identity must add nothing to the
  // list, and the names have to come out in the order they appear in the text.
  p.ParseSQL(QStringLiteral(
      "insert into rachunek_firmy (ID_FIRMY, ID_BANKU, SYM_WALUTY, NUMER_RACHUNKU, AKTYWNY, KOD_RACHUNKU, NAZWA,LK) "
      "values( :parID_Firmy, :parID_Banku, :parSym_Waluty, :parNumer_rachunku, 1, 0, :parNazwa, :parLK) select "
      "@@identity"));
  QStringList names;
  for (int i = 0; i < p.Count(); ++i) names << p[i].Name;
  EXPECT_EQ(names, (QStringList{"parID_Firmy", "parID_Banku", "parSym_Waluty", "parNumer_rachunku", "parNazwa", "parLK"}));
}

struct LiteralCase {
  const char* label;
  QVariant value;
  const char* literal;
};

void PrintTo(const LiteralCase& c, std::ostream* os) { *os << c.label; }

class ParameterLiterals : public ::testing::TestWithParam<LiteralCase> {};

TEST_P(ParameterLiterals, SubstituteWritesSqlLiterals) {
  ado::TParameters p;
  // The name v is also the start of V2, so substitution has to match whole names: replacing :v
  // blindly would damage :V2. The quoted ':v' must come through untouched.
  const QString text = QStringLiteral("select :v, ':v', :V2");
  p.ParseSQL(text);
  p.ParamByName(QStringLiteral("v")).Value = GetParam().value;
  p.ParamByName(QStringLiteral("v2")).Value = QVariant(1);
  EXPECT_EQ(p.Substitute(text), QStringLiteral("select %1, ':v', 1").arg(QString::fromUtf8(GetParam().literal)));
}

// Text is quoted and each apostrophe inside it doubled, so O'Brien''s with three apostrophes comes
// out with six between the outer quotes. That keeps the value a single literal even when it
// contains a quote followed by SQL. Numbers stay bare, true becomes 1, and typed and untyped nulls
// both become an unquoted null. Dates use the form without separators, as in '20240131', with the
// time added after a space for timestamps.
INSTANTIATE_TEST_SUITE_P(
    Values, ParameterLiterals,
    ::testing::Values(LiteralCase{"text", QVariant(QStringLiteral("PLN")), "'PLN'"},
                      LiteralCase{"apostrophes", QVariant(QStringLiteral("O'Brien''s")), "'O''Brien''''s'"},
                      LiteralCase{"injection", QVariant(QStringLiteral("x'); drop table t; --")),
                                  "'x''); drop table t; --'"},
                      LiteralCase{"colon text", QVariant(QStringLiteral(":v")), "':v'"},
                      LiteralCase{"polish", QVariant(QStringLiteral("Łódź")), "'Łódź'"},
                      LiteralCase{"int", QVariant(-12), "-12"},
                      LiteralCase{"double", QVariant(1234.5), "1234.5"},
                      LiteralCase{"bool", QVariant(true), "1"},
                      LiteralCase{"timestamp", QVariant(QDateTime(QDate(2024, 1, 31), QTime(8, 5, 9))),
                                  "'20240131 08:05:09'"},
                      LiteralCase{"date", QVariant(QDate(2024, 1, 31)), "'20240131'"},
                      LiteralCase{"null", QVariant(), "null"},
                      LiteralCase{"typed null", QVariant(QMetaType(QMetaType::QString)), "null"}),
    [](const auto& info) { return CaseName(info.param.label); });

TEST(Parameters, DoubleLiteralKeepsAPointWhateverTheSeparator) {
  // The separator is shared by the whole process, so it is saved here and restored at the end. The
  // check in between is an EXPECT, which lets the test run on to the restore even when it fails.
  const QChar saved = DecimalSeparator();
  SetDecimalSeparator(u',');
  ado::TParameters p;
  p.ParseSQL(QStringLiteral("select :a"));
  p[0].Value = 0.25;
  // With a comma, 0.25 would be written as 0,25, which SQL reads as two list items.
  EXPECT_EQ(p.Substitute(QStringLiteral("select :a")), QStringLiteral("select 0.25"));
  SetDecimalSeparator(saved);
}

TEST(Parameters, AddedParameterStaysUsableWhileMoreAreAdded) {
  ado::TParameters p;
  // The reference is held across a hundred further additions and then written through. The list
  // must therefore not move its elements as it grows; with storage that relocates, the write at
  // the end would go to freed memory.
  ado::TParameter& first = p.AddParameter(QStringLiteral("first"));
  for (int i = 0; i < 100; ++i) p.AddParameter(QStringLiteral("p%1").arg(i));
  first.Value = 7;
  EXPECT_EQ(p.Substitute(QStringLiteral("select :first")), QStringLiteral("select 7"));
}

TEST(Command, ParamCheckOffSendsColonsAsTheyAre) {
  ado::TADOCommand c;
  // The flag has to be set before the text, because SetCommandText is where parameters are
  // collected. With it off, even the unquoted :b yields no parameter.
  c.ParamCheck = false;
  c.SetCommandText(QStringLiteral("insert into t values(':a', :b)"));
  EXPECT_EQ(c.Parameters.Count(), 0);
  c.ParamCheck = true;
  // The same text is set again on purpose: it must be parsed anew under the changed flag, not
  // skipped as unchanged. Just :b counts, since ':a' is a literal.
  c.SetCommandText(QStringLiteral("insert into t values(':a', :b)"));
  EXPECT_EQ(c.Parameters.Count(), 1);
}

// ---------------------------------------------------------------------------
// Connection strings

TEST(ConnectionString, ProductFormWithWindowsAuthentication) {
  // The doubled semicolon after SSPI makes an empty segment, which is skipped rather than refused.
  // Integrated Security=SSPI sets the integrated flag, and the user stays empty.
  ado::ConnectionSpec s = ado::ParseConnectionSpec(QStringLiteral(
      "Provider=SQLOLEDB.1;Persist Security Info=True;Integrated Security=SSPI;;Initial Catalog=firma_1;Data "
      "Source=SERWER\\ROVEL;Locale Identifier=1045;Connect Timeout=10;Use Procedure for Prepare=1;Auto "
      "Translate=True;Packet Size=16384;Application Name=Konwerter ZQ-Rovel;"));
  EXPECT_EQ(s.provider, QStringLiteral("SQLOLEDB.1"));
  EXPECT_EQ(s.server, QStringLiteral("SERWER\\ROVEL"));
  EXPECT_EQ(s.database, QStringLiteral("firma_1"));
  EXPECT_TRUE(s.integrated);
  EXPECT_TRUE(s.user.isEmpty());
  EXPECT_EQ(s.connectTimeout, 10);
  EXPECT_EQ(s.appName, QStringLiteral("Konwerter ZQ-Rovel"));
}

TEST(ConnectionString, ProductFormWithLogin) {
  ado::ConnectionSpec s = ado::ParseConnectionSpec(QStringLiteral(
      "Provider=SQLOLEDB.1;Persist Security Info=True;Password=tajne;User ID=ksiegowa;Initial Catalog=master;Data "
      "Source=srv,1433;Locale Identifier=1045;Connect Timeout=10;Packet Size=2048;Application Name=Konwerter ZQ-Rovel;"));
  EXPECT_FALSE(s.integrated);
  EXPECT_EQ(s.user, QStringLiteral("ksiegowa"));
  EXPECT_EQ(s.password, QStringLiteral("tajne"));
  // The port stays part of the server text after the comma; the parser does not split it off.
  EXPECT_EQ(s.server, QStringLiteral("srv,1433"));
  EXPECT_EQ(s.connectTimeout, 10);
}

TEST(ConnectionString, ProductOdbcForm) {
  // The quoted Extended Properties value is itself a list of pairs. Its SERVER, DATABASE and APP
  // entries fill the same fields that Data Source, Initial Catalog and Application Name fill in
  // the other form. An empty UID leaves the user empty but does not turn on integrated login.
  ado::ConnectionSpec s = ado::ParseConnectionSpec(QStringLiteral(
      "Provider=MSDASQL.1;Extended Properties=\"DRIVER=SQL Server;SERVER=srv;UID=;PWD=;APP=Konwerter "
      "ZQ-Rovel;DATABASE=firma_2\";Network=dbmssocn"));
  EXPECT_EQ(s.provider, QStringLiteral("MSDASQL.1"));
  EXPECT_EQ(s.server, QStringLiteral("srv"));
  EXPECT_EQ(s.database, QStringLiteral("firma_2"));
  EXPECT_TRUE(s.user.isEmpty());
  EXPECT_FALSE(s.integrated);
  EXPECT_EQ(s.appName, QStringLiteral("Konwerter ZQ-Rovel"));
}

TEST(ConnectionString, QuotedValuesHoldSeparatorsAndQuotes) {
  // Either quote character can enclose a value, and doubling it inside gives one literal quote.
  // Unquoted values lose their outer blanks, keys are trimmed and lowercased, and an empty value
  // is allowed. A doubled equals sign belongs to the key, so KEY==X=1 gives the key "key=x" with
  // the value 1.
  auto pairs = ado::ParseConnectionString(
      QStringLiteral("A=\"x;y=z\"; B='it''s' ;C=\"say \"\"hi\"\"\";D = plain value ;E=;KEY==X=1"));
  ASSERT_EQ(pairs.size(), 6);
  EXPECT_EQ(pairs[0], qMakePair(QStringLiteral("a"), QStringLiteral("x;y=z")));
  EXPECT_EQ(pairs[1].second, QStringLiteral("it's"));
  EXPECT_EQ(pairs[2].second, QStringLiteral("say \"hi\""));
  EXPECT_EQ(pairs[3], qMakePair(QStringLiteral("d"), QStringLiteral("plain value")));
  EXPECT_EQ(pairs[4].second, QString());
  EXPECT_EQ(pairs[5], qMakePair(QStringLiteral("key=x"), QStringLiteral("1")));
}

class MalformedConnectionString : public ::testing::TestWithParam<const char*> {};

TEST_P(MalformedConnectionString, IsRefused) {
  EXPECT_THROW(ado::ParseConnectionSpec(QString::fromUtf8(GetParam())), ado::EDatabaseError);
}

// Refused are an empty or blank string, a word without an equals sign, a quote never closed, text
// directly after a closing quote, and an empty key. An empty value, by contrast, is accepted
// elsewhere in these tests.
INSTANTIATE_TEST_SUITE_P(Texts, MalformedConnectionString,
                         ::testing::Values("", "   ", "Provider", "Password=\"open;User ID=x",
                                           "Password=\"a\"b;User ID=x", "=value"),
    [](const auto& info) { return CaseName(info.index, info.param); });

// Values that a person types keep being one value, whatever they hold.
class QuotedValue : public ::testing::TestWithParam<const char*> {};

// Round trip: whatever QuoteConnectionValue produces must parse back to the same text. The value
// is placed before other keys, so if the semicolon in "x;Initial Catalog=master;" escaped its
// quotes, the user, server or database checks would notice stray pairs.
TEST_P(QuotedValue, StaysOneOleDbValue) {
  const QString v = QString::fromUtf8(GetParam());
  ado::ConnectionSpec s = ado::ParseConnectionSpec(QStringLiteral("Password=") + ado::QuoteConnectionValue(v) +
                                                   QStringLiteral(";User ID=u;Data Source=") +
                                                   ado::QuoteConnectionValue(v) + QStringLiteral(";Initial Catalog=db"));
  EXPECT_EQ(s.password, v);
  EXPECT_EQ(s.server, v);
  EXPECT_EQ(s.user, QStringLiteral("u"));
  EXPECT_EQ(s.database, QStringLiteral("db"));
}

TEST_P(QuotedValue, StaysOneOdbcValueInsideExtendedProperties) {
  const QString v = QString::fromUtf8(GetParam());
  // Quoting happens in two layers and the order matters: each value is first quoted by ODBC rules,
  // then the whole attribute list is quoted as one OLE DB value. Parsing has to undo them from the
  // outside in.
  const QString attrs = QStringLiteral("DRIVER=SQL Server;SERVER=") + ado::QuoteOdbcValue(v) +
                        QStringLiteral(";UID=u;PWD=") + ado::QuoteOdbcValue(v) +
                        QStringLiteral(";APP=Konwerter ZQ-Rovel;DATABASE=db");
  ado::ConnectionSpec s = ado::ParseConnectionSpec(QStringLiteral("Provider=MSDASQL.1;Extended Properties=") +
                                                   ado::QuoteConnectionValue(attrs) +
                                                   QStringLiteral(";Network=dbmssocn"));
  EXPECT_EQ(s.server, v);
  EXPECT_EQ(s.password, v);
  EXPECT_EQ(s.user, QStringLiteral("u"));
  EXPECT_EQ(s.database, QStringLiteral("db"));
}

// Each value stresses one rule: separators, either or both quote characters, the braces that ODBC
// uses for quoting, outer blanks that an unquoted value would lose, the empty string, and
// non-ASCII letters.
INSTANTIATE_TEST_SUITE_P(Values, QuotedValue,
                         ::testing::Values("plain", "x;Initial Catalog=master;", "a=b", "it's", "say \"hi\"",
                                           "both ' and \"", "{braced}", "a}b;c", " leading", "trailing ", "",
                                           "zażółć gęślą"),
    [](const auto& info) { return CaseName(info.index, info.param); });

TEST(ConnectionString, PlainValuesAreLeftAsTheyAre) {
  // Inner spaces, backslashes, slashes and commas do not call for quotes, and neither does an
  // empty value. Quoting is added just where parsing would otherwise change the value, as with the
  // semicolons and equals signs in the attribute list below.
  for (const char* v : {"Konwerter ZQ-Rovel", "SERWER\\ROVEL", "srv,1433", "/tmp/sock,5432", "firma_1", ""}) {
    EXPECT_EQ(ado::QuoteConnectionValue(QString::fromUtf8(v)), QString::fromUtf8(v));
    EXPECT_EQ(ado::QuoteOdbcValue(QString::fromUtf8(v)), QString::fromUtf8(v));
  }
  // Extended Properties as the product writes it.
  EXPECT_EQ(ado::QuoteConnectionValue(QStringLiteral("DRIVER=SQL Server;SERVER=s")),
            QStringLiteral("\"DRIVER=SQL Server;SERVER=s\""));
}

// ---------------------------------------------------------------------------
// Engine setting

struct IniCase {
  // Null means that no file is created at all, while "" means a file that exists but is empty.
  const char* content;
  ado::EngineSettings::Kind kind;
  const char* driver;
};

// Streaming a null char pointer is undefined behaviour, so the case without a file needs its own
// text.
void PrintTo(const IniCase& c, std::ostream* os) { *os << (c.content ? c.content : "(no file)"); }

class EngineIni : public ::testing::TestWithParam<IniCase> {};

TEST_P(EngineIni, ChoosesTheEngine) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("Engine.ini"));
  if (GetParam().content) {
    // The QFile lives in this inner block so that its destructor flushes and closes it before
    // FromFile reads the path.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(GetParam().content);
  }
  ado::EngineSettings s = ado::EngineSettings::FromFile(path);
  EXPECT_EQ(s.kind, GetParam().kind);
  EXPECT_EQ(s.odbcDriver, QString::fromUtf8(GetParam().driver));
}

// A missing file, an empty one, or one without a usable value gives PostgreSql and the driver
// "FreeTDS". Section names, keys and values ignore case, and entries under other sections have no
// effect. A semicolon ends the value even with no blank before it: "postgresql;odbc" reads as
// postgresql, and "OdbcDriver=;x" is empty and falls back to the default.
INSTANTIATE_TEST_SUITE_P(
    Files, EngineIni,
    ::testing::Values(IniCase{nullptr, ado::EngineSettings::PostgreSql, "FreeTDS"},
                      IniCase{"", ado::EngineSettings::PostgreSql, "FreeTDS"},
                      IniCase{"[Engine]\r\nKind=ODBC\r\n", ado::EngineSettings::Odbc, "FreeTDS"},
                      IniCase{"; comment\n[engine]\n Kind = odbc \nOdbcDriver=PostgreSQL Unicode\n",
                              ado::EngineSettings::Odbc, "PostgreSQL Unicode"},
                      IniCase{"[Other]\nKind=odbc\n[Engine]\nKind=postgresql\n", ado::EngineSettings::PostgreSql,
                              "FreeTDS"},
                      IniCase{"[Other]\nKind=odbc\nOdbcDriver=X\n", ado::EngineSettings::PostgreSql, "FreeTDS"},
                      // A comment after a value, as the README writes them.
                      IniCase{"[Engine]\nKind=odbc        ; postgresql (the default) or odbc\n"
                              "OdbcDriver=FreeTDS     ; the ODBC driver for Kind=odbc\n",
                              ado::EngineSettings::Odbc, "FreeTDS"},
                      IniCase{"[Engine]\nKind=postgresql;odbc\nOdbcDriver=;x\n", ado::EngineSettings::PostgreSql,
                              "FreeTDS"},
                      IniCase{"[Engine]\nKind=   ; nothing chosen\n", ado::EngineSettings::PostgreSql, "FreeTDS"}),
    [](const auto& info) { return CaseName(info.index, info.param.content ? info.param.content : "noFile"); });

TEST(EngineSetting, AnUnknownEngineIsAnError) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("Engine.ini"));
  // An unknown name must raise instead of falling back to the default as an empty one does. In the
  // second text the comment is cut first, leaving "odbc postgresql", which as a whole matches
  // neither engine.
  for (const char* content : {"[Engine]\nKind=bogus\n", "[Engine]\nKind=odbc postgresql ; two\n",
                              "[Engine]\nKind=sqlserver\n"}) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
    // Closing flushes the buffered text to disk; the object itself lives until the end of the
    // iteration, after FromFile has read the file.
    f.close();
    // A plain try block replaces EXPECT_THROW because the message is inspected too: it has to name
    // the file, so that a user can find the setting to correct. ADD_FAILURE is reached just when
    // nothing was thrown.
    try {
      ado::EngineSettings::FromFile(path);
      ADD_FAILURE() << "accepted: " << content;
    } catch (const ado::EDatabaseError& e) {
      EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Nieznany rodzaj serwera bazy danych \""))) << e.what();
      EXPECT_TRUE(e.Message().contains(path)) << e.what();
    }
  }
}

TEST(EngineSetting, OverrideWinsUntilReset) {
  ado::EngineSettings odbc;
  odbc.kind = ado::EngineSettings::Odbc;
  odbc.odbcDriver = QStringLiteral("Other");
  // The override affects the whole process, so it must be cleared before the test ends or later
  // tests would see the Odbc setting. The local object stays alive until that reset.
  ado::OverrideEngineSettings(&odbc);
  EXPECT_EQ(ado::CurrentEngineSettings().kind, ado::EngineSettings::Odbc);
  EXPECT_EQ(ado::CurrentEngineSettings().odbcDriver, QStringLiteral("Other"));
  ado::OverrideEngineSettings(nullptr);
  // After the reset the expected value is read from the program directory rather than written as a
  // constant, so the check holds whichever driver is configured there.
  EXPECT_EQ(ado::CurrentEngineSettings().odbcDriver,
            ado::EngineSettings::FromProgramDirectory().odbcDriver);
}

}  // namespace
