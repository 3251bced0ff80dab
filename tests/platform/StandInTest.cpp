// The stand-in ledger server's own guarantees that the program relies on:
// counters, numbering inside the import transaction, the contractor view,
// letter case and the session catalogue.
#include <gtest/gtest.h>

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QDateTime>
#include <QUuid>
#include <algorithm>
#include <latch>
#include <set>
#include <thread>
#include <vector>

#include "fixtures/TestLedger.h"
#include "platform/ado/Ado.h"

namespace {

// A session of its own on a ledger database, closed with the object. Usable
// only in the thread that made it.
class Session {
public:
  // Qt keeps connections in a process-wide registry by name, and adding a name again replaces the
  // earlier connection. The random part of the name lets several sessions be open at once. A
  // failed open throws with the driver's message.
  Session(const StandIn& server, const QString& database)
      : name_(QStringLiteral("standin-") + QUuid::createUuid().toString(QUuid::Id128)) {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name_);
    db.setHostName(server.socketDir);
    db.setPort(server.port);
    db.setDatabaseName(database);
    if (!db.open()) throw std::runtime_error(db.lastError().text().toStdString());
  }
  ~Session() {
    // The false keeps Qt from reopening the connection just to close it. The temporary handle is
    // gone by the end of this statement, as removeDatabase expects no handle still in use.
    QSqlDatabase::database(name_, false).close();
    QSqlDatabase::removeDatabase(name_);
  }
  // A copy would share the connection name, and the first of the two to be destroyed would close
  // the connection under the other.
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Throws on an SQL error, with the statement added to the server's message, so a failure inside
  // a loop shows which call it was.
  void Exec(const QString& sql) {
    QSqlQuery q(QSqlDatabase::database(name_));
    if (!q.exec(sql)) throw std::runtime_error((q.lastError().text() + " in: " + sql).toStdString());
  }
  // Returns the first row's values in column order and ignores further rows. Without a row the
  // list is empty, and value(0).toInt() on it gives 0.
  QVariantList Row(const QString& sql) {
    QSqlQuery q(QSqlDatabase::database(name_));
    if (!q.exec(sql)) throw std::runtime_error((q.lastError().text() + " in: " + sql).toStdString());
    QVariantList row;
    if (q.next())
      for (int i = 0; i < q.record().count(); ++i) row << q.value(i);
    return row;
  }
  // The server process behind this session. It identifies the session in the refusal message of
  // the numbering test and in the spid column of the session catalogue.
  int Pid() { return Row(QStringLiteral("select pg_backend_pid()")).value(0).toInt(); }

private:
  QString name_;
};

// The date is used twice, as the entry date and as the VAT deduction month, so an entry made here
// always falls into the VAT month of its own date.
QString EntryInsert(int id, int firm, int reg, const char* date, int ledgerNo, int registerNo) {
  return QStringLiteral(
             "insert into RV_ZAPIS (ID, ID_FIRMY, ID_REJESTRU_VAT, DATA_ZAPISU, MIESIAC_ODLICZENIA_VAT, "
             "NR_ZAPISU_KSIEGI, NR_ZAPISU_REJESTRU) values (%1, %2, %3, '%4', '%4', %5, %6)")
      .arg(id)
      .arg(firm)
      .arg(reg)
      .arg(QString::fromLatin1(date))
      .arg(ledgerNo)
      .arg(registerNo);
}

}  // namespace

TEST(StandIn, CounterGivesEverySessionItsOwnValues) {
  TestLedger ledger(QStringLiteral("counter"));
  constexpr int kCalls = 150;
  std::vector<int> values[2];
  // An exception that leaves a thread's function ends the whole process, so each worker stores its
  // message here for the main thread to check after the joins.
  std::string errors[2];
  std::latch start(2);
  auto worker = [&](int w) {
    try {
      Session s(ledger.Server(), ledger.Name());
      // Both workers connect first and meet here, so that their calls overlap instead of one
      // finishing while the other is still connecting.
      start.arrive_and_wait();
      for (int i = 0; i < kCalls; ++i) values[w].push_back(s.Row(QStringLiteral("select * from RV_Max(8)")).value(0).toInt());
    } catch (const std::exception& e) {
      errors[w] = e.what();
      start.count_down();
    }
  };
  std::thread a(worker, 0), b(worker, 1);
  a.join();
  b.join();
  ASSERT_EQ(errors[0], "");
  ASSERT_EQ(errors[1], "");

  // Sorted with no equal neighbours means strictly rising: a session never gets a value at or
  // below one it already had.
  for (const auto& v : values) EXPECT_TRUE(std::is_sorted(v.begin(), v.end()) && std::adjacent_find(v.begin(), v.end()) == v.end());
  std::set<int> all(values[0].begin(), values[0].end());
  all.insert(values[1].begin(), values[1].end());
  // The set drops duplicates, so a size of 300 shows that no value went to both sessions.
  ASSERT_EQ(all.size(), 2u * kCalls);
  // A fresh ledger's first key is 1, and no value is skipped.
  EXPECT_EQ(*all.begin(), 0);
  // 300 different integers between 0 and 299 leave no room for a gap.
  EXPECT_EQ(*all.rbegin(), 2 * kCalls - 1);
}

TEST(StandIn, NewCounterStartsAboveTheKeysAlreadyPresent) {
  TestLedger ledger(QStringLiteral("counterseed"));
  ledger.Exec(EntryInsert(41, 1, 0, "20240105", 1, 0));
  ledger.Exec(QStringLiteral("insert into RV_klasyfikacja (ID, NAZWA) values (7, 'a.rvm')"));
  // The counter returns the number below the key to be used: with key 41 stored, the first call
  // gives 41 for key 42 and the second gives 42 for key 43. Counter 10 starts the same way from
  // the 7 in RV_klasyfikacja, and counter 11, with nothing stored, starts at 0.
  EXPECT_EQ(ledger.Scalar(QStringLiteral("select * from RV_Max(8)")).toInt(), 41);
  EXPECT_EQ(ledger.Scalar(QStringLiteral("select * from RV_Max(8)")).toInt(), 42);
  EXPECT_EQ(ledger.Scalar(QStringLiteral("select * from RV_Max(10)")).toInt(), 7);
  EXPECT_EQ(ledger.Scalar(QStringLiteral("select * from RV_Max(11)")).toInt(), 0);
}

TEST(StandIn, NumberingCountsEntriesOfTheOpenTransaction) {
  TestLedger ledger(QStringLiteral("numbering"));
  // One entry in January 2024 and one in December 2023, with higher numbers in the older year, so
  // that a number taken from the wrong year shows up.
  ledger.Exec(EntryInsert(1, 1, 2, "20240110", 4, 2));
  ledger.Exec(EntryInsert(2, 1, 2, "20231231", 9, 7));

  // A connection apart from the one the ledger object uses, so the two act as rival sessions. Its
  // transaction is rolled back at the end, which removes entry 3; the last check therefore gets 5,
  // one above the stored 4, and not 6.
  Session import(ledger.Server(), ledger.Name());
  import.Exec(QStringLiteral("begin"));
  // The import numbered its entry before writing it.
  import.Row(QStringLiteral("select * from RV_NrKsiegowaniaPobierz(1,2,0,'20240115','20240115','20240115','20240115')"));
  import.Exec(EntryInsert(3, 1, 2, "20240115", 5, 3));

  // Another session would not see the import's entries and would hand out
  // their numbers again, so while the import's transaction has numbered an
  // entry of company 1, any other session is refused for that company.
  struct Case {
    // Pasted between the parentheses of the call. The first value is the company and the second
    // the register; the four dates come last.
    const char* args;
    // The ledger number runs through the company's year: 5 is the highest in 2024, so 6 follows,
    // and 9 in 2023 gives 10. The register number runs within a register and VAT month: 3 in
    // January gives 4, a new month or another register starts at 1, and register 0 gives 0.
    int ledgerNo, registerNo;  // as the import's own session sees them
    // A number that is handed out is at least 1 here, so 0 can stand for a refusal.
    int otherLedgerNo, otherRegisterNo;  // as any other session does; 0, 0: refused
  } cases[] = {
      {"1,2,0,'20240131','20240131','20240131','20240131'", 6, 4, 0, 0},
      {"1,2,0,'20240131','20240131','20240131','20240201'", 6, 1, 0, 0},  // next VAT month
      {"1,0,0,'20240131','20240131','20240131','20240131'", 6, 0, 0, 0},  // no register
      {"1,3,0,'20240131','20240131','20240131','20240131'", 6, 1, 0, 0},  // another register
      {"1,2,0,'20231215','20231215','20231215','20231215'", 10, 8, 0, 0},  // the year before
      {"2,2,0,'20240131','20240131','20240131','20240131'", 1, 1, 1, 1},  // another company
  };
  for (const Case& c : cases) {
    QString call = QStringLiteral("select * from RV_NrKsiegowaniaPobierz(%1)").arg(QString::fromLatin1(c.args));
    if (c.otherLedgerNo == 0) {
      try {
        // Has to throw. If it returns, the failure is recorded and the loop still goes on to the
        // other cases.
        ledger.Rows(call);
        ADD_FAILURE() << "another session numbered an entry of the company being imported: " << c.args;
      } catch (const std::runtime_error& e) {
        // The message must name both the company and the server process that holds it, which is
        // the import's own session.
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(
            QStringLiteral("Trwa inny import do firmy 1 (proces serwera %1)").arg(import.Pid())))
            << e.what();
      }
    } else {
      // The size is asserted before indexing, because value(0) gives an empty list when the call
      // returned no row.
      QVariantList other = ledger.Rows(call).value(0);
      ASSERT_EQ(other.size(), 2);
      EXPECT_EQ(std::make_pair(other[0].toInt(), other[1].toInt()),
                std::make_pair(c.otherLedgerNo, c.otherRegisterNo))
          << c.args;
    }
    // The session that holds the company is not refused by its own hold, and it counts entry 3
    // although that is not committed.
    QVariantList own = import.Row(call);
    ASSERT_EQ(own.size(), 2);
    EXPECT_EQ(std::make_pair(own[0].toInt(), own[1].toInt()), std::make_pair(c.ledgerNo, c.registerNo)) << c.args;
  }
  import.Exec(QStringLiteral("rollback"));
  // Once the import has ended, the company is free again.
  EXPECT_EQ(ledger.Rows(QStringLiteral("select * from RV_NrKsiegowaniaPobierz(1,2,0,'20240131','20240131','20240131',"
                                       "'20240131')"))
                .value(0)
                .value(0)
                .toInt(),
            5);
}

namespace {

// Entries of company 1 over 300 days of 2024 from 1 March on, in register 2, each
// with its own document and contractor and the next ledger and register
// number.
QString CompanyEntries(int firstId, int count) {
  return QStringLiteral(
             "insert into RV_ZAPIS (ID, ID_KONTRAHENTA, ID_FIRMY, ID_REJESTRU_VAT, DATA_ZAPISU, MIESIAC_ODLICZENIA_VAT, "
             "NR_DOKUMENTU, NR_ZAPISU_KSIEGI, NR_ZAPISU_REJESTRU) "
             "select %1 + g, 1000 + g, 1, 2, d, d, 'DOC/' || (%1 + g), %1 + g, %1 + g "
             "from generate_series(0, %2 - 1) g, lateral (select timestamp '20240301' + g % 300 * interval '1 day' as d) x")
      .arg(firstId)
      .arg(count);
}

}  // namespace

// A vacuum that runs while an import holds its transaction open counts only
// the committed entries, and it cannot shorten the table or its indexes, which
// still hold the pages of an import rolled back before. Planned then, a
// look-up may take any index that starts with the company and read every
// entry of the company that the import has written so far, for each entry it
// writes. Each look-up of an import must read about one entry whatever the
// statistics say, with its first plans and with the plan kept for the session.
TEST(StandIn, ImportLookupsReadFewEntriesAfterAVacuumThatSawTheCompanySmall) {
  const QStringList duplicateCheck = ado::RewriteForPostgres(QStringLiteral(
      "select top 1 ID from rv_zapis with (nolock) where ID_Firmy = 1 and NR_DOKUMENTU = 'FV/1/2024' and "
      "id_kontrahenta = 7 and  year(data_zapisu) = 2024"));
  ASSERT_EQ(duplicateCheck.size(), 1);
  // The statement as the engine prepares it once it comes again: every literal a parameter.
  QString generic = duplicateCheck[0];
  generic.replace(QStringLiteral("ID_Firmy = 1 "), QStringLiteral("ID_Firmy = $1 "))
      .replace(QStringLiteral("'FV/1/2024'"), QStringLiteral("$2"))
      .replace(QStringLiteral("id_kontrahenta = 7 "), QStringLiteral("id_kontrahenta = $3 "))
      .replace(QStringLiteral("= 2024 "), QStringLiteral("= $4 "))
      .replace(QStringLiteral("limit 1"), QStringLiteral("limit $5"));
  ASSERT_EQ(generic.count(QLatin1Char('$')), 5) << generic.toStdString();
  struct Case {
    const char* name;
    QString setUp;
    QString statement;
  } cases[] = {
      {"numbering", {}, QStringLiteral("select * from RV_NrKsiegowaniaPobierz(1,2,0,'20240515','20240515','20240515','20240515')")},
      {"duplicate check", {}, duplicateCheck[0]},
      {"duplicate check, generic plan",
       QStringLiteral("prepare duplicate_check as %1; set plan_cache_mode = force_generic_plan").arg(generic),
       QStringLiteral("execute duplicate_check(1, 'FV/1/2024', 7, 2024, 1)")},
  };
  const QString read = QStringLiteral(
      "select seq_tup_read + coalesce(idx_tup_fetch, 0) from pg_stat_xact_user_tables where relname = 'rv_zapis'");

  for (const int committed : {40, 0}) {
    SCOPED_TRACE(testing::Message() << committed << " committed entries");
    TestLedger ledger(QStringLiteral("history"));
    if (committed > 0) ledger.Exec(CompanyEntries(1, committed));
    ledger.Exec(QStringLiteral("begin"));
    ledger.Exec(CompanyEntries(100000, 10000));
    ledger.Exec(QStringLiteral("rollback"));
    ledger.Exec(QStringLiteral("vacuum rv_zapis"));

    Session import(ledger.Server(), ledger.Name());
    import.Exec(QStringLiteral("begin"));
    import.Exec(CompanyEntries(1000, 3000));
    ledger.Exec(QStringLiteral("vacuum rv_zapis"));
    ASSERT_EQ(ledger.Scalar(QStringLiteral("select reltuples from pg_class where relname = 'rv_zapis'")).toInt(),
              committed);

    for (const Case& c : cases) {
      if (!c.setUp.isEmpty()) import.Exec(c.setUp);
      for (int run = 0; run < 8; ++run) {
        const qlonglong before = import.Row(read).value(0).toLongLong();
        import.Row(c.statement);
        const qlonglong entries = import.Row(read).value(0).toLongLong() - before;
        EXPECT_LE(entries, 4) << c.name << ", run " << run + 1 << ": " << c.statement.toStdString();
      }
    }
    import.Exec(QStringLiteral("rollback"));
  }
}

TEST(StandIn, ContractorInsertedThroughTheViewIsFoundInTheTable) {
  TestLedger ledger(QStringLiteral("contractor"));
  ledger.Exec(QStringLiteral(
      "insert into RV_V_kontrahent (id_kontrahenta,id_firmy, ID_RACHUNKU, NAZWA, NAZWA_PELNA, NIP,KOD_POCZTOWY, "
      "MIEJSCOWOSC, ULICA_LOKAL, NIPl, SYM_KRAJU, PLATNIK_VAT, UWAGI, ODBIORCA, DOSTAWCA,KontrahentUE, PESEL) "
      "values(1,3,0,'Zakład Łódź','Zakład Łódź S.A.','725-12-34-567','90-001','Łódź','ul. Długa 5','7251234567',"
      "'PL',1,'Adres: 90-001 Łódź, ul. Długa 5', 1, 1,0,'')"));
  // The DOS contractor table's insert leaves out the EU mark and PESEL.
  ledger.Exec(QStringLiteral(
      "insert into RV_V_kontrahent (id_kontrahenta,id_firmy, NAZWA, NAZWA_PELNA, NIP, KOD_POCZTOWY, MIEJSCOWOSC, "
      "ULICA_LOKAL,UWAGI, NIPl, SYM_KRAJU, ODBIORCA, DOSTAWCA, PLATNIK_VAT) "
      "values(2,3,'Sklep','Sklep','','','','','Telefon 1','','PL',1,0,0)"));

  // Read from the table and not from the view, by company and by the tax number without dashes.
  EXPECT_EQ(ledger.Scalar(QStringLiteral("select id_kontrahenta from kontrahent where id_firmy = 3 and nipl = '7251234567'"))
                .toInt(),
            1);
  // Contractor 2 was inserted without these three columns. The account and the EU mark must come
  // out as 0, while PESEL stays null.
  QVariantList defaults =
      ledger.Rows(QStringLiteral("select id_rachunku, KontrahentUE, PESEL is null from kontrahent where id_kontrahenta = 2"))
          .value(0);
  ASSERT_EQ(defaults.size(), 3);
  EXPECT_EQ(defaults[0].toInt(), 0);
  EXPECT_EQ(defaults[1].toInt(), 0);
  EXPECT_TRUE(defaults[2].toBool());
  EXPECT_EQ(ledger.Scalar(QStringLiteral("select isnull(max(id_kontrahenta),0) from RV_V_kontrahent")).toInt(), 2);
}

TEST(StandIn, TextComparesWithoutLetterCasePolishLettersIncluded) {
  TestLedger ledger(QStringLiteral("lettercase"));
  // Stored in capitals, so the lower-case and mixed spellings below match only if the comparison
  // ignores case for the Polish letters too. A trailing space still makes a different text.
  ledger.Exec(QStringLiteral("insert into kontrahent (id_kontrahenta, id_firmy, NAZWA) values (1, 1, 'ŁÓDŹ ŻÓŁĆ ĄĘŚŃ')"));
  struct Case {
    const char* name;
    bool found;
  } cases[] = {
      {"łódź żółć ąęśń", true},
      {"ŁÓDŹ ŻÓŁĆ ĄĘŚŃ", true},
      {"Łódź Żółć Ąęśń", true},
      {"LODZ ZOLC AESN", false},  // letters with and without marks differ
      {"łódź żółć ąęśń ", false},
  };
  for (const Case& c : cases) {
    // A name that is not found gives an invalid value, which is how the test tells a miss from a
    // hit.
    QVariant id = ledger.Scalar(QStringLiteral("select id_kontrahenta from kontrahent where id_firmy = 1 and nazwa = '%1'")
                                    .arg(QString::fromUtf8(c.name)));
    EXPECT_EQ(id.isValid(), c.found) << c.name;
  }
  // Keys of text compare the same way.
  ledger.Exec(QStringLiteral("insert into kraje (SYM_KRAJU, NAZWA) values ('PL', 'Polska')"));
  // The key 'pl' collides with the stored 'PL', so the insert must fail.
  EXPECT_THROW(ledger.Exec(QStringLiteral("insert into kraje (SYM_KRAJU, NAZWA) values ('pl', 'polska')")), std::runtime_error);
}

TEST(StandIn, ServerBuiltInsOfTheProgramsStatements) {
  TestLedger ledger(QStringLiteral("builtins"));
  // max over an empty table is null, and isnull turns it into 0.
  EXPECT_EQ(ledger.Scalar(QStringLiteral("select isnull(max(id),0) from rv_zapis")).toInt(), 0);
  EXPECT_EQ(ledger.Scalar(QStringLiteral("select isnull(null::numeric, 2) + 0.5")).toDouble(), 2.5);
  EXPECT_EQ(ledger.Scalar(QStringLiteral("select year('20240131')")).toInt(), 2024);
  EXPECT_EQ(ledger.Scalar(QStringLiteral("select DB_NAME()")).toString(), ledger.Name());
  EXPECT_TRUE(ledger.Scalar(QStringLiteral("select getdate()")).toDateTime().isValid());
  // datediff counts the boundaries crossed, as Transact-SQL does.
  struct {
    const char* part;
    const char* from;
    const char* to;
    // The first case spans only 0.2 seconds but crosses one full second, so it gives 1. In the
    // second case 2 minutes and 5 seconds give 125. Going back from 2024 to 2023 crosses one year
    // boundary the other way and gives -1.
    int expected;
  } diffs[] = {
      {"ss", "2024-01-31 10:00:00.900", "2024-01-31 10:00:01.100", 1},
      {"second", "2024-01-31 10:00:00", "2024-01-31 10:02:05", 125},
      {"mi", "2024-01-31 10:00:59", "2024-01-31 10:01:00", 1},
      {"hh", "2024-01-31 23:59:00", "2024-02-01 00:00:00", 1},
      {"dd", "2024-01-31 23:59:00", "2024-02-01 00:01:00", 1},
      {"mm", "2023-12-31", "2024-01-01", 1},
      {"yy", "2024-12-31", "2023-01-01", -1},
  };
  for (const auto& d : diffs)
    EXPECT_EQ(ledger.Scalar(QStringLiteral("select datediff('%1', '%2'::timestamp, '%3'::timestamp)")
                                .arg(QString::fromUtf8(d.part), QString::fromUtf8(d.from), QString::fromUtf8(d.to)))
                  .toInt(),
              d.expected)
        << d.part << " " << d.from << " " << d.to;
}

TEST(StandIn, SessionCatalogueSplitsTheProgramsMarker) {
  TestLedger ledger(QStringLiteral("sessions"));
  struct Case {
    // The split is made at the last ##, so A##B##17@h keeps A##B as the program. Without an @ and
    // host after the number, as in Konwerter##99, the whole text stays the program name and the
    // other two fields are empty.
    const char* applicationName;
    const char* program;
    const char* hostProcess;
    const char* host;
  } cases[] = {
      {"Konwerter ZQ-Rovel##4242@stacja-1", "Konwerter ZQ-Rovel", "4242", "stacja-1"},
      {"A##B##17@h", "A##B", "17", "h"},
      {"psql", "psql", "", ""},
      {"Konwerter##99", "Konwerter##99", "", ""},
  };
  for (const Case& c : cases) {
    // Must stay open while the catalogue is read from other sessions, because its row is looked up
    // by the process number of this connection.
    Session s(ledger.Server(), ledger.Name());
    s.Exec(QStringLiteral("set application_name = '%1'").arg(QString::fromLatin1(c.applicationName)));
    QString select = QStringLiteral(
                         "select program_name, hostprocess, hostname, DB_NAME(dbid), blocked, waittime, "
                         "login_time <= last_batch from dbo.sysprocesses where spid = %1")
                         .arg(s.Pid());
    // Numbers and the boolean are compared as text, so a true from the server has to read "true".
    QStringList want{QString::fromLatin1(c.program), QString::fromLatin1(c.hostProcess), QString::fromLatin1(c.host),
                     ledger.Name(), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("true")};
    // Puts the values of all rows into one list. A missing or an extra row changes its length, so
    // comparing with want also checks that exactly one row came back.
    auto asText = [](const QList<QVariantList>& rows) {
      QStringList out;
      for (const auto& row : rows)
        for (const auto& v : row) out << v.toString();
      return out;
    };
    EXPECT_EQ(asText(ledger.Rows(select)), want) << c.applicationName;
    // master's catalogue shows the sessions of every database.
    Session master(ledger.Server(), QStringLiteral("master"));
    EXPECT_EQ(asText({master.Row(select)}), want) << c.applicationName;
  }
}
