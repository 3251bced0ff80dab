/*
 * Runs the query helpers against a small table and checks what they write through the pointers
 * they are given. A format string ties the two sides together: its characters walk the result
 * columns from left to right, a storing letter takes the next output pointer, and other characters
 * pass a column by. OpenQuery and OpenDataSet fill the outputs from the first row and return a
 * data set, which FetchNext then moves along and empties at the end. A null command means the main
 * connection, and dm.IntegratedCommand works outside its transaction.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "CoreSupport.h"
#include "fixtures/CaseName.h"

namespace {

class Label : public TTextControl {
public:
  // Appends instead of overwriting, so a test can tell one call from none or from several.
  void SetText(const QString& text) override { texts << text; }
  QStringList texts;
};

class Query : public ConnectedTest {
protected:
  void SetUp() override {
    ConnectedTest::SetUp();
    // Row 1 pads its text with blanks, a tab and a line break to make trimming visible, row 2 has
    // letters outside ASCII and a date without a time, and row 3 is null in every column but the
    // key.
    db.Exec(QStringLiteral(
        "create table q_row (id integer primary key, t text, b integer, d timestamp, f numeric(12,2), i integer);"
        "insert into q_row values (1, E'  \\tAla ma kota \\r\\n', 1, '2024-01-31 10:20:30', 1234.56, -42),"
        "  (2, 'Żółć', 0, '2023-12-01', 0.5, 7),"
        "  (3, null, null, null, null, null)"));
  }
};

TEST_F(Query, EveryLetterStoresItsColumnInEitherCase) {
  // The second and third formats put A where the first has S, and both must yield the same trimmed
  // text. The variables are declared inside the loop, so a value from an earlier format can't
  // satisfy a later check.
  for (const QString& format : {QStringLiteral("ISBDFI"), QStringLiteral("iabdfi"), QStringLiteral("IABDFI")}) {
    int id = 0, i = 0;
    QString t;
    bool b = false;
    QDateTime d;
    double f = 0;
    DataSetPtr ds = OpenQuery(&dm.IntegratedCommand, QStringLiteral("select id, t, b, d, f, i from q_row where id = 1"),
                              format, &id, &t, &b, &d, &f, &i);
    ASSERT_TRUE(ds) << format.toStdString();
    EXPECT_EQ(id, 1);
    // Trimming takes the whitespace at both ends and leaves the blanks between the words.
    EXPECT_EQ(t, QStringLiteral("Ala ma kota"));
    EXPECT_TRUE(b);
    EXPECT_EQ(d, QDateTime(QDate(2024, 1, 31), QTime(10, 20, 30)));
    EXPECT_DOUBLE_EQ(f, 1234.56);
    EXPECT_EQ(i, -42);
  }
}

TEST_F(Query, ControlLettersSetTheControlsTrimmedText) {
  Label c, t;
  // The column is selected twice because c and T each use up a column of their own.
  DataSetPtr ds = OpenQuery(nullptr, QStringLiteral("select t, t from q_row where id = 1"), "cT", &c, &t);
  ASSERT_TRUE(ds);
  // Comparing with a one-element list also proves that the control was set exactly once.
  EXPECT_EQ(c.texts, QStringList{QStringLiteral("Ala ma kota")});
  EXPECT_EQ(t.texts, QStringList{QStringLiteral("Ala ma kota")});
}

TEST_F(Query, NullColumnsGiveEmptyFalseAndZero) {
  // The starting values differ from the expected ones, so a null column that was merely skipped
  // would fail the checks.
  QString t = QStringLiteral("old");
  bool b = true;
  QDateTime d = QDateTime::currentDateTime();
  double f = 9;
  int i = 9;
  ASSERT_TRUE(OpenQuery(nullptr, QStringLiteral("select t, b, d, f, i from q_row where id = 3"), "SBDFI", &t, &b,
                        &d, &f, &i));
  EXPECT_TRUE(t.isEmpty());
  EXPECT_FALSE(b);
  EXPECT_FALSE(d.isValid());
  EXPECT_EQ(f, 0.0);
  EXPECT_EQ(i, 0);
}

struct SkipCase {
  const char* format;
  const char* expected;  // the outputs joined by '|'
};

class QuerySkips : public Query, public ::testing::WithParamInterface<SkipCase> {};

TEST_P(QuerySkips, SkipLettersTakeNoOutput) {
  const SkipCase& c = GetParam();
  // A dash left in the result marks an output that was not written.
  QString a = QStringLiteral("-"), b = QStringLiteral("-");
  const QString format = QString::fromUtf8(c.format);
  // The number of pointers has to match the number of storing letters, otherwise OpenQuery throws
  // std::logic_error, so the count of S picks the call.
  const qsizetype storing = format.count(QLatin1Char('S'));
  DataSetPtr ds = storing == 1 ? OpenQuery(nullptr, QStringLiteral("select 'one', 'two', 'three'"), format, &a)
                               : OpenQuery(nullptr, QStringLiteral("select 'one', 'two', 'three'"), format, &a, &b);
  ASSERT_TRUE(ds);
  EXPECT_EQ(a + QLatin1Char('|') + b, QString::fromUtf8(c.expected));
}

// In "SxS" the first S stores 'one' in a, x passes over 'two' and the last S stores 'three' in b,
// giving "one|three". In "-.S" the dash and the dot skip in the same way, so a gets 'three' and b
// keeps its dash.
INSTANTIATE_TEST_SUITE_P(Formats, QuerySkips,
                         ::testing::Values(SkipCase{"xS", "two|-"}, SkipCase{"S", "one|-"}, SkipCase{"SxS", "one|three"},
                                           SkipCase{"-.S", "three|-"}, SkipCase{"xSS", "two|three"},
                                           SkipCase{"Sxx", "one|-"}),
    [](const auto& info) { return CaseName(info.index, info.param.format); });

TEST_F(Query, NoRowLeavesEveryVariableAsItWas) {
  int id = 77;
  QString t = QStringLiteral("keep");
  Label label;
  DataSetPtr ds = OpenQuery(nullptr, QStringLiteral("select id, t, t from q_row where id < 0"), "ISC", &id, &t, &label);
  // A query without rows is reported by an empty data set and not by an exception.
  EXPECT_FALSE(ds);
  EXPECT_EQ(id, 77);
  EXPECT_EQ(t, QStringLiteral("keep"));
  EXPECT_TRUE(label.texts.isEmpty());
  ds = OpenDataSet(&dm.IntegratedCommand, QStringLiteral("select id, t from q_row where id < 0"), "IS", &id, &t);
  EXPECT_FALSE(ds);
  EXPECT_EQ(id, 77);
}

TEST_F(Query, FetchNextWalksToTheEndAndDropsTheDataSet) {
  int id = 0;
  QString t;
  QStringList seen;
  DataSetPtr ds = OpenQuery(&dm.IntegratedCommand, QStringLiteral("select id, t from q_row order by id"), "IS", &id, &t);
  // The loop ends because FetchNext empties ds itself once the rows run out.
  while (ds) {
    seen << QString::number(id) + QLatin1Char('=') + t;
    FetchNext(ds, "IS", &id, &t);
  }
  // Row 3 gives "3=" because its null text overwrites the "Żółć" left from row 2.
  EXPECT_EQ(seen, (QStringList{QStringLiteral("1=Ala ma kota"), QStringLiteral("2=Żółć"), QStringLiteral("3=")}));
  EXPECT_EQ(id, 3);  // the end of the rows leaves the last row's values
  // ds is already empty here, and a further call just returns false.
  EXPECT_FALSE(FetchNext(ds, "IS", &id, &t));
}

TEST_F(Query, FetchNextReportsEachRow) {
  int id = 0;
  // Opening reads row 1, so two rows leave one successful FetchNext; the second call fails and
  // leaves id at 2.
  DataSetPtr ds = OpenQuery(nullptr, QStringLiteral("select id from q_row where id <= 2 order by id"), "I", &id);
  ASSERT_TRUE(ds);
  EXPECT_TRUE(FetchNext(ds, "I", &id));
  EXPECT_EQ(id, 2);
  EXPECT_FALSE(FetchNext(ds, "I", &id));
  EXPECT_EQ(ds, nullptr);
  EXPECT_EQ(id, 2);
}

TEST_F(Query, MismatchedOutputIsAProgrammingErrorAndTouchesNothing) {
  int id = 5;
  QString t = QStringLiteral("keep");
  // Three mismatches are tried: pointers in the wrong order, one too few and one too many.
  EXPECT_THROW(OpenQuery(nullptr, QStringLiteral("select id, t from q_row where id = 1"), "IS", &t, &id),
               std::logic_error);
  EXPECT_THROW(OpenQuery(nullptr, QStringLiteral("select id, t from q_row where id = 1"), "IS", &id), std::logic_error);
  EXPECT_THROW(OpenQuery(nullptr, QStringLiteral("select id from q_row where id = 1"), "I", &id, &t), std::logic_error);
  EXPECT_EQ(id, 5);
  EXPECT_EQ(t, QStringLiteral("keep"));
}

TEST_F(Query, LetterBeyondTheLastColumnFailsWithTheIndexError) {
  int id = 0;
  QString t;
  // Letters and pointers agree here, but the result has one column and S asks for a second, hence
  // a different exception from that for mismatched outputs.
  EXPECT_THROW(OpenQuery(nullptr, QStringLiteral("select id from q_row where id = 1"), "IS", &id, &t), EListError);
  // A skip letter there touches no column.
  EXPECT_TRUE(OpenQuery(nullptr, QStringLiteral("select id from q_row where id = 1"), "Ixx", &id));
}

TEST_F(Query, ServerErrorsReachTheCaller) {
  int id = 0;
  EXPECT_THROW(OpenQuery(nullptr, QStringLiteral("select id from no_such_table"), "I", &id), ado::EDatabaseError);
  EXPECT_THROW(ExecSQL(&dm.IntegratedCommand, QStringLiteral("update no_such_table set x = 1")), ado::EDatabaseError);
  EXPECT_THROW(OpenDataSet(nullptr, QStringLiteral("select nothing from q_row"), "I", &id), ado::EDatabaseError);
}

TEST_F(Query, ExecSqlWithoutCommandBelongsToTheMainTransaction) {
  // Row 10 joins this transaction through the null command, while row 11 is committed apart from
  // it.
  dm.ADOConnection.BeginTrans();
  ExecSQL(nullptr, QStringLiteral("insert into q_row (id, t) values (10, 'w transakcji')"));
  ExecSQL(&dm.IntegratedCommand, QStringLiteral("insert into q_row (id, t) values (11, 'obok')"));

  // The main connection sees its own row; the others see only committed ones.
  int n = 0;
  ASSERT_TRUE(OpenDataSet(nullptr, QStringLiteral("select count(*) from q_row where id >= 10"), "I", &n));
  EXPECT_EQ(n, 2);
  ASSERT_TRUE(OpenDataSet(&dm.IntegratedCommand, QStringLiteral("select count(*) from q_row where id >= 10"), "I", &n));
  EXPECT_EQ(n, 1);

  // The rollback takes back row 10, so row 11 alone remains.
  dm.ADOConnection.RollbackTrans();
  EXPECT_EQ(db.Column(QStringLiteral("select id from q_row where id >= 10")), QVariantList{11});
}

TEST_F(Query, OpenDataSetStandsOnTheFirstRowOfItsOwnDataSet) {
  int id = 0;
  QString t;
  // Descending order makes row 3 the first, which tells the first row of the result from the first
  // row of the table.
  DataSetPtr ds = OpenDataSet(nullptr, QStringLiteral("select id, t from q_row order by id desc"), "IS", &id, &t);
  ASSERT_TRUE(ds);
  EXPECT_EQ(id, 3);
  EXPECT_EQ(ds->Connection, &dm.ADOConnection);
  EXPECT_EQ(ds->FieldByName(QStringLiteral("id")).AsInteger(), 3);
  EXPECT_TRUE(FetchNext(ds, "IS", &id, &t));
  EXPECT_EQ(t, QStringLiteral("Żółć"));
}

TEST_F(Query, StatementTextReachesTheServerAsWritten) {
  QString t;
  // Colons could be taken for parameter markers; the text must come back with them intact and with
  // the doubled quotes read as single ones.
  ASSERT_TRUE(OpenQuery(&dm.IntegratedCommand, QStringLiteral("select 'a:b ''c'' :d'"), "S", &t));
  EXPECT_EQ(t, QStringLiteral("a:b 'c' :d"));
}

}  // namespace
