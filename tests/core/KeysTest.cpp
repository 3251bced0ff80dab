/*
 * Covers the ways the data module obtains keys on a fresh, connected ledger. GetNextID draws
 * numbers from the counters in RV_MaxValues over MaxValuesConnection, while InsertRecord adds one
 * to the largest key in the table over IntegratedConnection. Both work apart from the import
 * transaction on ADOConnection, so a rollback there takes back neither. The tests look at the
 * result through db and at the messages through the host. The last test covers ExecInsertDataSet,
 * where the caller supplies the key.
 */
#include <gtest/gtest.h>

#include "CoreSupport.h"

namespace {

// Keeps every error detail in turn, as the question dialog would see it.
class DetailHost : public FakeHost {
public:
  // Records first and then passes the call on, so lastErrorDetail still behaves as in the plain
  // host and holds the latest text.
  void SetLastErrorDetail(const QString& detail) override {
    details << detail;
    FakeHost::SetLastErrorDetail(detail);
  }
  QStringList details;
};

class Keys : public ConnectedTest {};

TEST_F(Keys, CountersIncreaseAndStayTakenAfterARolledBackImport) {
  // The starting value is not checked, just the steps from it.
  const int first = dm.GetNextID(8);
  EXPECT_FALSE(dm.NextIDFailed);
  // Opens the import transaction on another connection; the number drawn inside it must outlive
  // the rollback.
  dm.ADOConnection.BeginTrans();
  const int second = dm.GetNextID(8);
  // Committed at once: another session sees the counter moved on.
  EXPECT_EQ(db.Scalar(QStringLiteral("select value from RV_MaxValues where id = 8")).toInt(), second + 1);
  dm.ADOConnection.RollbackTrans();
  const int third = dm.GetNextID(8);
  // The rollback leaves a gap rather than handing out a number twice: if first is 1, second is 2
  // and third is 3.
  EXPECT_EQ(second, first + 1);
  EXPECT_EQ(third, second + 1);
  EXPECT_FALSE(dm.MaxValuesConnection.InTransaction());
  // Counters are separate.
  const int groups = dm.GetNextID(11);
  EXPECT_EQ(dm.GetNextID(11), groups + 1);
  EXPECT_EQ(dm.GetNextID(8), third + 1);
}

TEST_F(Keys, CounterWithoutConnectionGivesZero) {
  // The row stores the next number to hand out, so a successful call returns 41 itself and not 42.
  db.Exec(QStringLiteral("insert into RV_MaxValues (id, value) values (8, 41)"));
  dm.MaxValuesConnection.Close();
  EXPECT_EQ(dm.GetNextID(8), 0);
  // The result 0 alone does not mean failure, since a counter may really stand at 0; the flag
  // tells the two apart.
  EXPECT_TRUE(dm.NextIDFailed);
  EXPECT_EQ(dm.GetNextID(8), 0);
  EXPECT_EQ(db.Scalar(QStringLiteral("select value from RV_MaxValues where id = 8")).toInt(), 41);
  dm.MaxValuesConnection.Open();
  // Still 41: the two failed calls used up no number, and this success clears the flag.
  EXPECT_EQ(dm.GetNextID(8), 41);
  EXPECT_FALSE(dm.NextIDFailed);
}

TEST_F(Keys, FailedCounterCallStillEndsItsTransaction) {
  // Without this function the counter call fails on the server, inside the transaction that
  // GetNextID has opened.
  db.Exec(QStringLiteral("drop function RV_Max(integer)"));
  EXPECT_EQ(dm.GetNextID(10), 0);
  EXPECT_TRUE(dm.NextIDFailed);
  // PostgreSQL refuses further statements in a failed transaction until it is ended, so one left
  // open would also break the query below.
  EXPECT_FALSE(dm.MaxValuesConnection.InTransaction());
  // The session is usable again at once.
  ado::TRecordsetPtr rs = dm.MaxValuesConnection.Execute(QStringLiteral("select 1"));
  ASSERT_TRUE(rs);
  EXPECT_EQ(rs->Rows.at(0).at(0).toInt(), 1);
}

// Neither -5 nor 0 counts as an error, so a caller has to test NextIDFailed and not the value.
TEST_F(Keys, CounterValueIsPassedOnWhateverItsSign) {
  db.Exec(QStringLiteral("insert into RV_MaxValues (id, value) values (8, -5)"));
  EXPECT_EQ(dm.GetNextID(8), -5);
  EXPECT_FALSE(dm.NextIDFailed);
  db.Exec(QStringLiteral("update RV_MaxValues set value = 0 where id = 8"));
  EXPECT_EQ(dm.GetNextID(8), 0);
  EXPECT_FALSE(dm.NextIDFailed);
}

struct InsertCase {
  const char* name;
  const char* existing;  // statement run before, or ""
  const char* columns;
  const char* values;
  // Expected key, both as the return value and as id_banku of the new row.
  int key;
  const char* row;  // "id_banku|nazwa|numer_banku" of the new row
};

class InsertRecordRow : public Keys, public ::testing::WithParamInterface<InsertCase> {};

TEST_P(InsertRecordRow, TakesTheLargestKeyPlusOne) {
  const InsertCase& c = GetParam();
  if (*c.existing) db.Exec(QString::fromUtf8(c.existing));
  // Registry id 2 stands for the table banki.
  EXPECT_EQ(dm.InsertRecord(2, QString::fromUtf8(c.columns), QString::fromUtf8(c.values)), c.key);
  // coalesce makes a null column visible as "<null>"; as a plain QString it would look like an
  // empty text.
  const QList<QVariantList> rows = db.Rows(
      QStringLiteral("select id_banku, coalesce(nazwa, '<null>'), coalesce(numer_banku, '<null>') from banki "
                     "where id_banku = %1")
          .arg(c.key));
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(rows[0][0].toString() + '|' + rows[0][1].toString() + '|' + rows[0][2].toString(),
            QString::fromUtf8(c.row));
  EXPECT_TRUE(host.boxes.empty());
  EXPECT_TRUE(host.report.isEmpty());
}

// With keys 2 and 4 present the new one is 5: the gap at 3 is not filled. "KeyOnly" passes no
// columns, so the statement must be valid with the key alone. In the last case ":nazwa" stands
// inside a literal and must not be taken for a parameter.
INSTANTIATE_TEST_SUITE_P(
    Banks, InsertRecordRow,
    ::testing::Values(
        InsertCase{"EmptyTable", "", "nazwa,numer_banku", "'PKO','10201'", 1, "1|PKO|10201"},
        InsertCase{"AfterLargest", "insert into banki (id_banku) values (2), (4)", "nazwa,numer_banku",
                   "'Pekao','12400'", 5, "5|Pekao|12400"},
        InsertCase{"KeyOnly", "insert into banki (id_banku) values (1)", "", "", 2, "2|<null>|<null>"},
        InsertCase{"ColonsReachTheServer", "", "nazwa,numer_banku", "'Bank :nazwa','10:20::30'", 1,
                   "1|Bank :nazwa|10:20::30"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Keys, ContractorGoesThroughTheViewAndIsFoundInTheTable) {
  const int key = dm.InsertRecord(4, QStringLiteral("id_firmy,nazwa,NIP"), QStringLiteral("1,'Hurtownia: Zenon','5260001246'"));
  EXPECT_EQ(key, 1);
  EXPECT_EQ(db.Scalar(QStringLiteral("select nazwa from kontrahent where id_kontrahenta = 1")).toString(),
            QStringLiteral("Hurtownia: Zenon"));
  // The largest key is now 1, so the second contractor gets 2.
  EXPECT_EQ(dm.InsertRecord(4, QStringLiteral("id_firmy,nazwa"), QStringLiteral("1,'Drugi'")), 2);
}

TEST_F(Keys, InsertOutsideTheImportTransactionStaysAfterItsRollback) {
  dm.ADOConnection.BeginTrans();
  ExecSQL(nullptr, QStringLiteral("insert into banki (id_banku, nazwa) values (50, 'w imporcie')"));
  // Gives 1 and not 51, because the row with key 50 is not committed yet and the other session
  // can't see it.
  EXPECT_EQ(dm.InsertRecord(2, QStringLiteral("nazwa"), QStringLiteral("'obok'")), 1);
  dm.ADOConnection.RollbackTrans();
  EXPECT_EQ(db.Column(QStringLiteral("select nazwa from banki order by id_banku")), QVariantList{"obok"});
}

// Inserts into banki fail while the sequence is below the limit; sequences
// are not rolled back with the failing statement, so each attempt counts.
void failInserts(const TestLedger& db, int failures) {
  // arg() replaces just %1, the number of attempts to refuse. The other percent signs have no
  // digit after them and stay for PostgreSQL's raise, which fills in the attempt and the key.
  db.Exec(QStringLiteral("create sequence bank_attempt;"
                         "create function refuse_bank() returns trigger language plpgsql as $$ begin "
                         "  if nextval('bank_attempt') <= %1 then "
                         "    raise exception 'odmowa nr % dla klucza %', currval('bank_attempt'), new.id_banku; "
                         "  end if; return new; end $$;"
                         "create trigger refuse_bank before insert on banki for each row execute function refuse_bank()")
              .arg(failures));
}

TEST_F(Keys, ThreeFailedInsertsAreReportedAndGiveMinusOne) {
  DetailHost detailHost;  // takes over from the fixture's host
  detailHost.report << QStringLiteral("   Plik banki.rvm");
  failInserts(db, 3);
  EXPECT_EQ(dm.InsertRecord(2, QStringLiteral("nazwa"), QStringLiteral("'PKO'")), -1);
  // Three server messages, one per attempt, then the summary for the user.
  ASSERT_EQ(detailHost.details.size(), 4);
  for (int i = 0; i < 3; ++i) {
    // The key stays 1 throughout since no attempt left a row behind, while the attempt number
    // rises from 1 to 3.
    EXPECT_TRUE(detailHost.details[i].contains(QStringLiteral("odmowa nr %1 dla klucza 1").arg(i + 1)))
        << detailHost.details[i].toStdString();
  }
  EXPECT_EQ(detailHost.details[3], QStringLiteral("Nie można dodać rekordu w tabeli Banki"));
  EXPECT_EQ(detailHost.lastErrorDetail, QStringLiteral("Nie można dodać rekordu w tabeli Banki"));
  // The message is joined to the last report line, which names the file, and a new empty line is
  // opened after it.
  EXPECT_EQ(detailHost.report,
            (QStringList{QStringLiteral("   Plik banki.rvmNie można dodać rekordu w tabeli Banki"), QString()}));
  EXPECT_EQ(db.Scalar(QStringLiteral("select count(*) from banki")).toInt(), 0);
  // Parameter checking must be on again even after the failing path, or later commands with
  // parameters would suffer.
  EXPECT_TRUE(dm.IntegratedCommand.ParamCheck);
}

TEST_F(Keys, InsertSucceedingOnTheLastAttemptReportsNothing) {
  DetailHost detailHost;
  // Attempts 1 and 2 are refused and the third goes through, so two details are recorded but the
  // report stays empty.
  failInserts(db, 2);
  EXPECT_EQ(dm.InsertRecord(2, QStringLiteral("nazwa"), QStringLiteral("'PKO'")), 1);
  EXPECT_EQ(detailHost.details.size(), 2);
  EXPECT_TRUE(detailHost.report.isEmpty());
  EXPECT_EQ(db.Scalar(QStringLiteral("select nazwa from banki where id_banku = 1")).toString(), QStringLiteral("PKO"));
}

// An error while looking up the largest key is thrown, unlike a failed insert, which gives -1;
// callers have to expect both.
TEST_F(Keys, FailingLargestKeyQueryReachesTheCaller) {
  dm.IntegratedConnection.Close();
  EXPECT_THROW(dm.InsertRecord(2, QStringLiteral("nazwa"), QStringLiteral("'PKO'")), Exception);
}

TEST_F(Keys, UnknownRegistryIdIsToldAndGivesMinusOne) {
  EXPECT_EQ(dm.InsertRecord(7777, QStringLiteral("nazwa"), QStringLiteral("'PKO'")), -1);
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].text, QStringLiteral("Brak browsera ID = 7777"));
}

TEST_F(Keys, PreparedInsertGivesTheSelectedKey) {
  dm.IntegratedInsertDS.SetCommandText(
      QStringLiteral("insert into banki (id_banku, nazwa) values (:id, :nazwa); select :id2"));
  // id and id2 need the same value: the insert stores the first, and the trailing select returns
  // the second as the result.
  dm.IntegratedInsertDS.Parameters.ParamByName(QStringLiteral("id")).Value = 7;
  dm.IntegratedInsertDS.Parameters.ParamByName(QStringLiteral("id2")).Value = 7;
  dm.IntegratedInsertDS.Parameters.ParamByName(QStringLiteral("nazwa")).Value = QStringLiteral("O'Bank");
  // The second argument is the word that ends the error message, as seen below.
  EXPECT_EQ(dm.ExecInsertDataSet(dm.IntegratedInsertDS, QStringLiteral("rachunku")), 7);
  EXPECT_EQ(db.Scalar(QStringLiteral("select nazwa from banki where id_banku = 7")).toString(), QStringLiteral("O'Bank"));
  EXPECT_TRUE(host.report.isEmpty());

  // The same key again violates the primary key.
  host.report << QStringLiteral("   Plik x");
  // The parameters still hold key 7 from the first run.
  EXPECT_EQ(dm.ExecInsertDataSet(dm.IntegratedInsertDS, QStringLiteral("rachunku")), -1);
  EXPECT_EQ(host.report.value(0), QStringLiteral("   Plik xBłąd podczas dodawania rachunku"));
  EXPECT_EQ(host.lastErrorDetail, QStringLiteral("Błąd podczas dodawania rachunku"));
  // The failed run must not leave the dataset open.
  EXPECT_FALSE(dm.IntegratedInsertDS.Active());
}

}  // namespace
