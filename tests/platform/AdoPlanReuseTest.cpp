// Plans kept on the PostgreSQL stand-in: a statement run again gives what it
// gives when sent literally (rows, column types, errors), forms the server
// cannot take as a prepared statement still run, literal text stays text,
// and a failing statement inside a transaction still undoes only itself.
#include <QMetaType>
#include <gtest/gtest.h>

#include <functional>

#include "fixtures/TestLedger.h"
#include "platform/ado/Ado.h"
#include "platform/ado/PlanCache.h"

using ado::EDatabaseError;
using ado::TADOConnection;
using ado::pg::TPlanCache;

namespace {

std::unique_ptr<TADOConnection> connect(const TestLedger& ledger) {
  auto c = std::make_unique<TADOConnection>();
  c->ConnectionString = ledger.ConnectionString();
  c->Open();
  return c;
}

// Plan reuse as the engine has it by default; off for a literal baseline.
class Reuse {
public:
  explicit Reuse(bool on) { ado::pg::SetStatementReuse(on); }
  ~Reuse() { ado::pg::SetStatementReuse(true); }
};

// What a statement gives, as comparable text: columns, then each value with
// its type, or the error's text.
QString outcome(TADOConnection& c, const QString& sql) {
  try {
    ado::TRecordsetPtr rs = c.Execute(sql);
    if (!rs) return QStringLiteral("no rows part");
    QString out = rs->Columns.join(u',');
    for (const auto& row : rs->Rows) {
      out += u'\n';
      for (const QVariant& v : row)
        out += QStringLiteral("%1:%2|").arg(QString::fromLatin1(v.metaType().name()),
                                            v.isNull() ? QStringLiteral("<null>") : v.toString());
    }
    return out;
  } catch (const EDatabaseError& e) {
    return QStringLiteral("error: ") + e.Message();
  }
}

// The texts of the session's prepared statements.
QStringList preparedTexts(TADOConnection& c) {
  Reuse off(false);
  QStringList out;
  ado::TRecordsetPtr rs = c.Execute(QStringLiteral("select statement from pg_prepared_statements"));
  for (const auto& row : rs->Rows) out << row[0].toString();
  return out;
}

bool preparedWith(TADOConnection& c, const QString& fragment) {
  for (const QString& text : preparedTexts(c))
    if (text.contains(fragment, Qt::CaseInsensitive)) return true;
  return false;
}

const char* const kTable =
    "create table plan_t (id int primary key, a int, b text, d date, n numeric(10,2));"
    "insert into plan_t values (1, 30, 'Łódź', '2024-01-31', 1.50), (2, 10, 'o''brien', '2024-02-29', 2.25),"
    " (3, 20, 'Zażółć', null, null);";

// ---------------------------------------------------------------------------
// Statement forms, each run several times: with plan reuse every run gives
// what a literal run gives, and the forms that cannot be prepared run as they
// are.

struct Form {
  const char* name;
  const char* tsql;
  bool prepared;         // whether the session ends up holding its shape
  const char* fragment;  // a piece of the prepared text that marks it
};

void PrintTo(const Form& f, std::ostream* os) { *os << f.tsql; }

class PlanReuseForms : public ::testing::TestWithParam<Form> {};

TEST_P(PlanReuseForms, GiveWhatTheLiteralStatementGives) {
  const Form& f = GetParam();
  TestLedger ledger(QStringLiteral("plan_forms"));
  ledger.Exec(QString::fromLatin1(kTable));
  auto literal = connect(ledger);
  auto reused = connect(ledger);
  const QString sql = QString::fromUtf8(f.tsql);
  for (bool inTransaction : {false, true}) {
    SCOPED_TRACE(inTransaction ? "in a transaction" : "on its own");
    QString expected;
    {
      Reuse off(false);
      if (inTransaction) literal->BeginTrans();
      expected = outcome(*literal, sql);
      if (inTransaction) literal->RollbackTrans();
    }
    if (inTransaction) {
      reused->BeginTrans();
      // The server's transaction begins with the first statement that
      // succeeds; statements before it run literally.
      reused->Execute(QStringLiteral("select count(*) from plan_t"));
    }
    for (int run = 0; run < 20; ++run) {
      SCOPED_TRACE(run);
      ASSERT_EQ(outcome(*reused, sql), expected);
    }
    // Plans are kept inside a transaction only, and go with it.
    EXPECT_EQ(preparedWith(*reused, QString::fromUtf8(f.fragment)), inTransaction && f.prepared);
    if (inTransaction) reused->RollbackTrans();
  }
  EXPECT_EQ(preparedTexts(*reused), QStringList());
  EXPECT_EQ(ledger.Scalar(QStringLiteral("select count(*) from plan_t")).toInt(), 3);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, PlanReuseForms,
    ::testing::Values(
        Form{"Integers", "select id, a from plan_t where a > 15 and id <> 99 order by id", true, "a > $1"},
        Form{"TopBecomesLimit", "select top 2 id from plan_t with (nolock) where b <> 'x' order by id", true,
             "b <> $1"},
        Form{"DatesAndNumerics", "select id, n from plan_t where d >= '20240101' and n < 2.000 order by id", true,
             "n < $2"},
        Form{"BigAndHugeNumbers", "select 3000000000 + a, 99999999999999999999 * 0 + a from plan_t where id = 1",
             true, "$2 * $3 + a"},
        Form{"SmallestIntegers", "select -2147483648, a -2147483648, -9223372036854775808 from plan_t where id = 1",
             true, "select -2147483648, a -2147483648, -9223372036854775808"},
        Form{"ProcedureCall", "RV_NrKsiegowaniaPobierz 3,5,0,'20240131','20240130','20240129','20240101'", true,
             "RV_NrKsiegowaniaPobierz($1"},
        Form{"TextInTheSelectList", "select 'kill 5', 'a' || b from plan_t where id = 2", true, "$2 || b"},
        Form{"SessionCatalogue", "select program_name from master.dbo.sysprocesses where spid = @@spid", true,
             "dbo.sysprocesses"},
        Form{"FailsEveryTime", "select a / (id - 1) from plan_t where id = 1", false, "a / (id - $1)"},
        Form{"WrongTypeForItsColumn", "select id from plan_t where a = 'abc'", false, "where a = $1"},
        Form{"PositionalOrderBy", "select id, a from plan_t where id < 9 order by 2 desc", true,
             "order by 2 desc"},
        Form{"PositionalGroupBy", "select a % 20, count(*) from plan_t where id > 0 group by 1 order by 1", true,
             "group by 1 order by 1"},
        Form{"DistinctOn", "select distinct on (1) a % 20, id from plan_t where id > 0 order by 1, 2", true,
             "distinct on (1)"},
        Form{"TypeLength", "select cast(b as varchar(2)), 'abcdef'::varchar(3) from plan_t where id = 2", true,
             "varchar(2)"},
        Form{"TypedLiteral", "select date '2024-01-31' + a from plan_t where id = 1", false, "date $1"},
        Form{"AdjacentTexts", "select 'ab'\n'cd' from plan_t where id = 1", false, "plan_t where id"},
        Form{"EscapedText", "select E'a\\'b' from plan_t where id = 1", false, "plan_t where id"},
        Form{"UnicodeEscapedText", "select U&'d\\0061t' from plan_t where id = 1", false, "plan_t where id"},
        Form{"DollarQuotedText", "select $$it's 'x'$$ from plan_t where id = 1", false, "plan_t where id"},
        Form{"NationalText", "select N'abc ' = 'abc' from plan_t where id = 1", true, "N'abc '"},
        Form{"UnterminatedText", "select 'abc from plan_t", false, "plan_t"},
        Form{"Show", "show standard_conforming_strings", false, "standard_conforming"},
        Form{"NotAStatement", "selct 1", false, "selct"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Text literals carrying quotes, semicolons, comment marks and parameter-like
// text stay the values they are, in inserts and in comparisons.

TEST(PlanReuse, TextLiteralsStayValues) {
  TestLedger ledger(QStringLiteral("plan_text"));
  ledger.Exec(QString::fromLatin1(kTable));
  auto c = connect(ledger);
  const QStringList values = {
      QStringLiteral("O'Brien"),
      QStringLiteral("'); delete from plan_t; --"),
      QStringLiteral("a;b;c"),
      QStringLiteral("$1"),
      QStringLiteral("$2, $1) --"),
      QStringLiteral(":nazwa"),
      QStringLiteral("?"),
      QStringLiteral("%s %d"),
      QStringLiteral("/* nie komentarz */"),
      QStringLiteral("-- nie komentarz"),
      QStringLiteral("C:\\dane\\'plik'.rvm"),
      QStringLiteral("$$ dollar $$"),
      QStringLiteral("Zażółć gęślą jaźń"),
      QStringLiteral("line\none"),
      QString(),
  };
  c->BeginTrans();
  int id = 100;
  for (const QString& value : values) {
    SCOPED_TRACE(value.toStdString());
    QString quoted = value;
    quoted.replace(u'\'', QStringLiteral("''"));
    c->Execute(QStringLiteral("insert into plan_t (id, a, b) values (%1, %1, '%2')").arg(++id).arg(quoted));
    ado::TRecordsetPtr rs =
        c->Execute(QStringLiteral("select id from plan_t where b = '%1' and id > 3").arg(quoted));
    ASSERT_NE(rs, nullptr);
    ASSERT_EQ(rs->Rows.size(), 1u);
    EXPECT_EQ(rs->Rows[0][0].toInt(), id);
  }
  EXPECT_TRUE(preparedWith(*c, QStringLiteral("values ($1, $2, $3)")));
  c->CommitTrans();
  EXPECT_EQ(ledger.Scalar(QStringLiteral("select count(*) from plan_t")).toInt(), 3 + values.size());
  for (int i = 0; i < values.size(); ++i)
    EXPECT_EQ(ledger.Scalar(QStringLiteral("select b::text from plan_t where id = %1").arg(101 + i)).toString(),
              values[i]);
}

// A zero character ends the text the client library sends: the statement
// fails as the literal one does and never runs with a shortened value.
TEST(PlanReuse, ZeroCharacterInATextIsNeverCutOffAValue) {
  TestLedger ledger(QStringLiteral("plan_zero"));
  ledger.Exec(QString::fromLatin1(kTable));
  auto literal = connect(ledger);
  auto c = connect(ledger);
  const QString sql = QStringLiteral("insert into plan_t (id, a, b) values (40, 1, 'ab") + QChar(0) +
                      QStringLiteral("cd')");
  QString expected;
  {
    Reuse off(false);
    expected = outcome(*literal, sql);
  }
  EXPECT_TRUE(expected.startsWith(QStringLiteral("error: "))) << expected.toStdString();
  for (int run = 0; run < 4; ++run) EXPECT_EQ(outcome(*c, sql), expected);
  EXPECT_EQ(ledger.Scalar(QStringLiteral("select count(*) from plan_t")).toInt(), 3);
}

// The same through a command's parameters, which are substituted as literals.
TEST(PlanReuse, CommandParametersStayValues) {
  TestLedger ledger(QStringLiteral("plan_params"));
  ledger.Exec(QString::fromLatin1(kTable));
  auto c = connect(ledger);
  ado::TADOCommand cmd;
  cmd.Connection = c.get();
  cmd.SetCommandText(QStringLiteral("insert into plan_t (id, a, b, d) values (:id, :a, :b, :d)"));
  const QStringList texts = {QStringLiteral("x'); drop table plan_t; --"), QStringLiteral(":a"),
                             QStringLiteral("$1"), QStringLiteral("ok")};
  for (int i = 0; i < texts.size(); ++i) {
    cmd.Parameters.ParamByName(QStringLiteral("id")).Value = 10 + i;
    cmd.Parameters.ParamByName(QStringLiteral("a")).Value = i % 2 ? QVariant() : QVariant(i);
    cmd.Parameters.ParamByName(QStringLiteral("b")).Value = texts[i];
    cmd.Parameters.ParamByName(QStringLiteral("d")).Value = QDate(2024, 3, 1 + i);
    cmd.Execute();
  }
  EXPECT_EQ(ledger.Column(QStringLiteral("select id || '|' || coalesce(a::text, 'null') || '|' || b || '|' || d "
                                          "from plan_t where id >= 10 order by id")),
            (QVariantList{QStringLiteral("10|0|") + texts[0] + QStringLiteral("|2024-03-01"),
                          QStringLiteral("11|null|") + texts[1] + QStringLiteral("|2024-03-02"),
                          QStringLiteral("12|2|") + texts[2] + QStringLiteral("|2024-03-03"),
                          QStringLiteral("13|null|") + texts[3] + QStringLiteral("|2024-03-04")}));
}

// The same place holding an integer, a decimal and a large number: each is
// compared as the number it is.
TEST(PlanReuse, NumbersKeepTheirOwnType) {
  TestLedger ledger(QStringLiteral("plan_numbers"));
  ledger.Exec(QString::fromLatin1(kTable));
  auto literal = connect(ledger);
  auto c = connect(ledger);
  const char* const values[] = {"10", "20", "10.4", "19.6", "30", "3000000000", "1e1", "30.0", "2.25"};
  for (int round = 0; round < 4; ++round) {
    for (const char* v : values) {
      for (const char* column : {"a", "n"}) {
        const QString sql = QStringLiteral("select id from plan_t where %1 = %2 order by id").arg(QLatin1String(column),
                                                                                                QLatin1String(v));
        SCOPED_TRACE(sql.toStdString());
        QString expected;
        {
          Reuse off(false);
          expected = outcome(*literal, sql);
        }
        EXPECT_EQ(outcome(*c, sql), expected);
      }
    }
  }
}

// ---------------------------------------------------------------------------
// Failing statements inside a transaction, on shapes the session has
// prepared: each undoes only itself with the server's own text, and the
// transaction goes on.

TEST(PlanReuse, FailingStatementInsideATransactionIsFollowedByMoreWork) {
  TestLedger ledger(QStringLiteral("plan_fail"));
  ledger.Exec(QString::fromLatin1(kTable));
  // A failure while the statement runs must not be repeated: the trigger's
  // sequence, which no rollback undoes, counts each attempt once.
  ledger.Exec(QStringLiteral(
      "create sequence plan_attempt;"
      "create function plan_refuse() returns trigger language plpgsql as $$ begin "
      "  if new.a = -7 then perform nextval('plan_attempt'); perform 'siedem'::int; end if; "
      "  if new.a < 0 then perform nextval('plan_attempt'); raise exception 'ujemne a: %', new.a; end if; "
      "  return new; end $$;"
      "create trigger plan_refuse before insert on plan_t for each row execute function plan_refuse()"));
  auto literal = connect(ledger);
  auto c = connect(ledger);

  struct Failure {
    const char* sql;
  };
  const Failure failures[] = {
      {"insert into plan_t (id, a, b) values (1, 5, 'x')"},        // duplicate key
      {"insert into plan_t (id, a, b) values (60, 'abc', 'x')"},   // not a number for its column
      {"insert into plan_t (id, a, b) values (61, -4, 'x')"},      // refused by the trigger
      {"insert into plan_t (id, a, b) values (63, -7, 'x')"},      // the trigger's own query fails
      {"insert into plan_t (id, a, d) values (62, 1, '20240230')"},  // no such day
      {"select a / 0 from plan_t where id = 1"},
  };
  std::vector<QString> expected;
  {
    Reuse off(false);
    literal->BeginTrans();
    for (const Failure& f : failures) expected.push_back(outcome(*literal, QString::fromUtf8(f.sql)));
    literal->RollbackTrans();
  }
  ledger.Exec(QStringLiteral("select setval('plan_attempt', 1, false)"));

  c->BeginTrans();
  int id = 200;
  for (int round = 0; round < 4; ++round) {
    // Good statements of every shape first, so that the shapes are prepared.
    for (int k = 0; k < 3; ++k) {
      ++id;
      c->Execute(QStringLiteral("insert into plan_t (id, a, b) values (%1, %2, 'dobry')").arg(id).arg(k));
      c->Execute(QStringLiteral("insert into plan_t (id, a, d) values (%1, 1, '20240228')").arg(id + 1000));
      c->Execute(QStringLiteral("select a / 1 from plan_t where id = 1"));
    }
    for (size_t i = 0; i < std::size(failures); ++i) {
      SCOPED_TRACE(failures[i].sql);
      const QString got = outcome(*c, QString::fromUtf8(failures[i].sql));
      EXPECT_TRUE(got.startsWith(QStringLiteral("error: "))) << got.toStdString();
      EXPECT_EQ(got, expected[i]);
      EXPECT_TRUE(c->InTransaction());
    }
  }
  EXPECT_EQ(outcome(*c, QStringLiteral("select count(*) from plan_t where b = 'dobry'")),
            QStringLiteral("count\nqulonglong:12|"));
  EXPECT_TRUE(preparedWith(*c, QStringLiteral("insert into plan_t (id, a, b) values ($1, $2, $3)")));
  c->CommitTrans();
  EXPECT_EQ(ledger.Scalar(QStringLiteral("select count(*) from plan_t")).toInt(), 3 + 24);
  EXPECT_EQ(ledger.Scalar(QStringLiteral("select last_value from plan_attempt")).toInt(), 8);
}

// A transaction's first statement opens it on the server: undone by a
// rollback, kept by a commit, and when it fails there is nothing to undo.
TEST(PlanReuse, TransactionsBeginWithTheirFirstStatement) {
  TestLedger ledger(QStringLiteral("plan_begin"));
  ledger.Exec(QString::fromLatin1(kTable));
  auto c = connect(ledger);
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE(round);
    const int id = 300 + round;
    c->BeginTrans();
    c->Execute(QStringLiteral("insert into plan_t (id, a) values (%1, 1)").arg(id));
    c->RollbackTrans();
    EXPECT_EQ(ledger.Scalar(QStringLiteral("select count(*) from plan_t where id = %1").arg(id)).toInt(), 0);

    c->BeginTrans();
    EXPECT_THROW(c->Execute(QStringLiteral("insert into plan_t (id, a) values (1, 1)")), EDatabaseError);
    c->Execute(QStringLiteral("insert into plan_t (id, a) values (%1, 2)").arg(id));
    EXPECT_EQ(ledger.Scalar(QStringLiteral("select count(*) from plan_t where id = %1").arg(id)).toInt(), 0);
    c->CommitTrans();
    EXPECT_EQ(ledger.Scalar(QStringLiteral("select a from plan_t where id = %1").arg(id)).toInt(), 2);

    c->BeginTrans();
    c->CommitTrans();
    c->BeginTrans();
    c->RollbackTrans();
  }
  EXPECT_EQ(ledger.Scalar(QStringLiteral("select count(*) from plan_t")).toInt(), 9);
}

// The server ends the session while it waits for its next call: whichever
// step of the statement runner finds that out reports the server's reason,
// not the client library's "server closed the connection" that follows it.
TEST(PlanReuse, SessionEndedByTheServerGivesItsReasonAtEveryStep) {
  TestLedger ledger(QStringLiteral("plan_ended"));
  ledger.Exec(QString::fromLatin1(kTable));
  using Step = std::function<void(TADOConnection&)>;
  const Step insert = [](TADOConnection& c) { c.Execute(QStringLiteral("insert into plan_t (id, a) values (50, 1)")); };
  const Step select = [](TADOConnection& c) { c.Execute(QStringLiteral("select a from plan_t where id = 1")); };
  const Step begin = [](TADOConnection& c) { c.BeginTrans(); };
  struct Case {
    const char* name;
    bool reuse;
    std::vector<Step> before;
    Step step;
  };
  const Case cases[] = {
      {"commit", true, {begin, insert}, [](TADOConnection& c) { c.CommitTrans(); }},
      {"rollback", true, {begin, insert}, [](TADOConnection& c) { c.RollbackTrans(); }},
      {"commit without plan reuse", false, {begin, insert}, [](TADOConnection& c) { c.CommitTrans(); }},
      {"begin without plan reuse", false, {}, begin},
      {"kept plan outside a transaction", true, {select, select, select}, select},
      {"kept plan inside a transaction", true, {begin, select, select, select}, select},
      {"shape met again outside a transaction", true, {select}, select},
      {"shape met again inside a transaction", true, {begin, insert, select}, select},
  };
  const QString cause = QStringLiteral("terminating connection due to administrator command");
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Reuse reuse(k.reuse);
    auto c = connect(ledger);
    for (const Step& s : k.before) s(*c);
    ledger.Exec(QStringLiteral("select pg_terminate_backend(pid, 10000) from pg_stat_activity "
                               "where datname = current_database() and pid <> pg_backend_pid()"));
    try {
      k.step(*c);
      ADD_FAILURE() << "the step ran on an ended session";
    } catch (const ado::EConnectionLost& e) {
      EXPECT_EQ(e.Message().toStdString(), cause.toStdString());
    }
    EXPECT_FALSE(c->Connected());
  }
  EXPECT_EQ(ledger.Scalar(QStringLiteral("select count(*) from plan_t")).toInt(), 3);
}

// A failed statement gives up the locks it took, so another session may
// change its table inside the transaction: a shape that has never succeeded
// there is prepared anew, whether it failed while it ran or on its value.
TEST(PlanReuse, ShapeThatNeverSucceededIsPreparedAnew) {
  TestLedger ledger(QStringLiteral("plan_failed_shape"));
  struct Case {
    const char* failing;  // the shape as it runs before the change
    const char* after;    // the same shape after it
  };
  const Case cases[] = {
      {"select count(*) from shape_t where c = '007' and 10 / (c::int - 7) = 1",
       "select count(*) from shape_t where c = '007' and 10 / (c::int - 7) = 1"},
      {"select count(*) from shape_t where c = 'x07'", "select count(*) from shape_t where c = '007'"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.failing);
    ledger.Exec(QStringLiteral("create table shape_t (c int); insert into shape_t values (7)"));
    auto c = connect(ledger);
    c->BeginTrans();
    c->Execute(QStringLiteral("select count(*) from firma"));
    for (int round = 0; round < 2; ++round) {
      const QString sql = QString::fromUtf8(round == 0 ? k.failing : k.after);
      if (round == 1)
        ledger.Exec(QStringLiteral("set lock_timeout = '5s';"
                                   "alter table shape_t alter column c type text using lpad(c::text, 3, '0')"));
      for (int run = 0; run < 3; ++run) {
        QString expected;
        {
          Reuse off(false);
          expected = outcome(*c, sql);
        }
        if (round == 0) {
          EXPECT_TRUE(expected.startsWith(QStringLiteral("error: "))) << expected.toStdString();
        }
        EXPECT_EQ(outcome(*c, sql).toStdString(), expected.toStdString());
      }
    }
    c->CommitTrans();
    c->Close();
    ledger.Exec(QStringLiteral("drop table shape_t"));
  }
}

// A shape that only fails costs no prepared statement, however often it comes
// in one transaction, and leaves the room for the shapes that succeed.
TEST(PlanReuse, ShapeThatOnlyFailsIsNeverPrepared) {
  TestLedger ledger(QStringLiteral("plan_only_fails"));
  ledger.Exec(QString::fromLatin1(kTable));
  auto c = connect(ledger);
  c->BeginTrans();
  c->Execute(QStringLiteral("select count(*) from plan_t"));
  for (int run = 0; run < 2 * TPlanCache::kMaxPrepared + 100; ++run) {
    try {
      c->Execute(QStringLiteral("select a / (id - 1) from plan_t where id = 1"));
      ADD_FAILURE() << "a division by zero ran";
      break;
    } catch (const EDatabaseError&) {
    }
  }
  EXPECT_EQ(preparedTexts(*c), QStringList());
  for (int run = 0; run < 3; ++run) c->Execute(QStringLiteral("select id from plan_t where a > 15"));
  EXPECT_TRUE(preparedWith(*c, QStringLiteral("a > $1")));
  c->RollbackTrans();
}

// The prepared statements of a transaction go with its end; when the commit
// fails, with the end of the next one.
TEST(PlanReuse, TransactionsEndTakesItsPreparedStatements) {
  TestLedger ledger(QStringLiteral("plan_end"));
  ledger.Exec(QStringLiteral("create table plan_u (id int unique deferrable initially deferred)"));
  auto c = connect(ledger);
  c->BeginTrans();
  for (int id : {1, 2, 1}) c->Execute(QStringLiteral("insert into plan_u values (%1)").arg(id));
  ASSERT_TRUE(preparedWith(*c, QStringLiteral("insert into plan_u values ($1)")));
  try {
    c->CommitTrans();
    ADD_FAILURE() << "the commit kept a duplicate";
  } catch (const EDatabaseError& e) {
    EXPECT_TRUE(e.Message().startsWith(QStringLiteral("duplicate key value violates unique constraint")))
        << e.Message().toStdString();
  }
  EXPECT_FALSE(c->InTransaction());
  for (bool commit : {true, false}) {
    c->BeginTrans();
    for (int id : {3, 4}) c->Execute(QStringLiteral("insert into plan_u values (%1)").arg(id + (commit ? 0 : 2)));
    EXPECT_TRUE(preparedWith(*c, QStringLiteral("insert into plan_u values ($1)")));
    if (commit)
      c->CommitTrans();
    else
      c->RollbackTrans();
    EXPECT_EQ(preparedTexts(*c), QStringList());
  }
  EXPECT_EQ(ledger.Column(QStringLiteral("select id from plan_u order by id")), (QVariantList{3, 4}));
}

// A query whose text ends in a comment is not taken for one: it runs as it
// is and, as any statement that may change tables, lets the transaction's
// shapes go, again and again, the shape of a query run before it among them.
TEST(PlanReuse, QueryEndingInACommentRunsAsItIs) {
  TestLedger ledger(QStringLiteral("plan_comment"));
  ledger.Exec(QString::fromUtf8(kTable));
  auto c = connect(ledger);
  c->BeginTrans();
  for (int run = 0; run < 4; ++run) {
    SCOPED_TRACE(run);
    EXPECT_EQ(outcome(*c, QStringLiteral("select count(*) from plan_t where a = 10")), QStringLiteral("count\nqulonglong:1|"));
    EXPECT_EQ(outcome(*c, QStringLiteral("select count(*) from plan_t where a = 20 /* druga */")),
              QStringLiteral("count\nqulonglong:1|"));
  }
  EXPECT_EQ(preparedTexts(*c), QStringList());
  c->CommitTrans();
}

// A table that changes under a prepared "select *" gives its new columns.
TEST(PlanReuse, ChangedTableGivesItsNewColumns) {
  TestLedger ledger(QStringLiteral("plan_ddl"));
  ledger.Exec(QString::fromLatin1(kTable));
  auto c = connect(ledger);
  for (int run = 0; run < 4; ++run) c->Execute(QStringLiteral("select * from plan_t where id = 1"));
  ledger.Exec(QStringLiteral("alter table plan_t add column extra text default 'nowa'"));
  ado::TRecordsetPtr rs = c->Execute(QStringLiteral("select * from plan_t where id = 1"));
  ASSERT_NE(rs, nullptr);
  EXPECT_EQ(rs->Columns.size(), 6);
  EXPECT_EQ(rs->Rows[0][5].toString(), QStringLiteral("nowa"));
  // Prepared statements dropped by the caller are prepared again.
  c->Execute(QStringLiteral("deallocate all"));
  for (int run = 0; run < 3; ++run)
    EXPECT_EQ(c->Execute(QStringLiteral("select b from plan_t where id = 2"))->Rows[0][0].toString(),
              QStringLiteral("o'brien"));
}

}  // namespace

// ---------------------------------------------------------------------------
// A table whose definition changes between runs of a shape the session has
// run before: the shape gives what the literal statement gives against the
// table as it now is, whether another session changed it between two
// statements or two transactions, or the session itself inside a transaction.

struct SchemaChange {
  const char* name;
  const char* setup;      // the table before
  const char* change;     // statements that change it
  const char* statement;  // the shape, run before and after the change
};

void PrintTo(const SchemaChange& k, std::ostream* os) { *os << k.name; }

class PlanReuseSchemaChanges : public ::testing::TestWithParam<SchemaChange> {};

TEST_P(PlanReuseSchemaChanges, GiveWhatTheLiteralStatementGives) {
  const SchemaChange& k = GetParam();
  TestLedger ledger(QStringLiteral("plan_schema"));
  enum class Mode { OnItsOwn, AcrossTwoTransactions, OwnChangeInATransaction };
  for (Mode mode : {Mode::OnItsOwn, Mode::AcrossTwoTransactions, Mode::OwnChangeInATransaction}) {
    SCOPED_TRACE(mode == Mode::OnItsOwn                ? "statements on their own"
                 : mode == Mode::AcrossTwoTransactions ? "across two transactions"
                                                       : "changed by the session in its transaction");
    ledger.Exec(QString::fromUtf8(k.setup));
    auto c = connect(ledger);
    const QString sql = QString::fromUtf8(k.statement);
    // The literal statement on the same session, then the shape.
    const auto runs = [&](const char* when) {
      SCOPED_TRACE(when);
      for (int run = 0; run < 6; ++run) {
        SCOPED_TRACE(run);
        QString expected;
        {
          Reuse off(false);
          expected = outcome(*c, sql);
        }
        ASSERT_EQ(outcome(*c, sql).toStdString(), expected.toStdString());
      }
    };
    if (mode != Mode::OnItsOwn) c->BeginTrans();
    runs("before the change");
    if (mode == Mode::AcrossTwoTransactions) c->CommitTrans();
    const QStringList change = QString::fromUtf8(k.change).split(u';');
    for (const QString& statement : change) {
      if (mode == Mode::OwnChangeInATransaction)
        c->Execute(statement);
      else
        ledger.Exec(statement);
    }
    if (mode == Mode::AcrossTwoTransactions) c->BeginTrans();
    runs("after the change");
    if (c->InTransaction()) c->CommitTrans();
    c->Close();
    ledger.Exec(QStringLiteral("drop table shape_t"));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Changes, PlanReuseSchemaChanges,
    ::testing::Values(
        SchemaChange{"IntegerBecomesText", "create table shape_t (c int); insert into shape_t values (7)",
                     "alter table shape_t alter column c type text using lpad(c::text, 3, '0')",
                     "select count(*) from shape_t where c = '007'"},
        SchemaChange{"TextBecomesFixedLength", "create table shape_t (c text); insert into shape_t values ('abc ')",
                     "alter table shape_t alter column c type char(10)",
                     "select count(*) from shape_t where c = 'abc '"},
        SchemaChange{"DateBecomesText", "create table shape_t (d date); insert into shape_t values ('2024-03-01')",
                     "alter table shape_t alter column d type text using to_char(d, 'YYYYMMDD')",
                     "select count(*) from shape_t where d >= '20240101'"},
        SchemaChange{"NumericBecomesInteger", "create table shape_t (n numeric(10,2)); insert into shape_t values (2)",
                     "alter table shape_t alter column n type int",
                     "select count(*) from shape_t where n = '2.00'"},
        SchemaChange{"TableMadeAgain", "create table shape_t (a int); insert into shape_t values (5)",
                     "drop table shape_t; create table shape_t (a text); insert into shape_t values ('05')",
                     "select count(*) from shape_t where a = '05'"}),
    [](const auto& info) { return std::string(info.param.name); });
