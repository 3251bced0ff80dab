// Import benchmark: imports generated entry files through the file loop in
// one transaction with a quiet scripted wizard, records the exact statements
// of that run, replays them on a fresh ledger database through the same
// database layer with plan reuse off (every statement sent literally, every
// transaction begun at once), and prints throughput of both, their ratio, peak
// memory, the share of time per statement kind, and the latency of a small
// query that a second session runs against the same database while the import
// and while the replay run. Each measurement runs in a child
// process of its own so that its peak memory is its own.
//
//   importbench [--records N] [--formats 0,11] [--sweep]   --sweep: 2,000, 20,000 and 100,000 records,
//                                                         then the same sizes with every record a new contractor
//   importbench --contractors 2000,20000 [--format 0]   every record a new contractor:
//                                                       processor time per record by file size
//   importbench --history [--records N] [--partial N] [--vacuum-at N] [--cap S]
//                 a ledger that has seen imports, a stopped import and a vacuum
//                 against a fresh one (set-up printed by the run)
//   importbench --micro [--literal]   round trips of the layer, plan reuse on or off
//
// Uses a running stand-in (LEDGER_SOCKET, LEDGER_PORT) or starts one.
#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>
#include <cstdio>
#include <functional>
#include <algorithm>
#include <atomic>
#include <map>
#include <thread>
#include <sys/resource.h>

#include "core/Data.h"
#include "fixtures/EntryFileWriter.h"
#include "fixtures/FakeHost.h"
#include "fixtures/TestLedger.h"
#include "import/Convert.h"
#include "import/ImportRun.h"
#include "platform/Win1250.h"
#include "platform/ado/PlanCache.h"

namespace {

QTextStream out(stdout);

// --- generated entry files -------------------------------------------------

const char* const kText[] = {"number", "docNumber"};

EntryRecord MakeRecord(int format, int i, int contractors) {
  EntryRecord r(format);
  const bool family = format >= 11;
  const int c = i % contractors;
  const QDate day = QDate(2024, 1, 1).addDays(i % 360);
  // Every 97th record repeats the document of the record one contractor cycle
  // earlier (same contractor, same year), so the duplicate question is asked
  // and answered yes.
  const int doc = (i % 97 == 96 && i >= contractors) ? i - contractors : i;
  r.SetInt("key", i + 1);
  r.SetDate("entryDate", day);
  r.SetDate("receiptDate", day);
  r.SetDate("issueDate", day);
  r.Set(family ? kText[0] : kText[1], QStringLiteral("FV/%1/2024").arg(doc));
  r.Set("name", QStringLiteral("Kontrahent %1 Sp. z o.o.").arg(c));
  r.Set("address", QStringLiteral("00-%1 Warszawa, ul. Długa %2").arg(100 + c % 900).arg(c % 50 + 1));
  r.Set("description", QStringLiteral("Sprzedaż towarów"));
  r.SetInt("column", 7);
  r.SetAmount("amount", 123.0 + i % 100);
  r.Set("remarks", QStringLiteral("uwagi"));
  r.SetInt(family ? "kind" : "docKind", 1);
  r.Set("nip", QStringLiteral("%1").arg(5260000000LL + c));
  r.SetInt("deduction", 1);
  r.SetAmount("net0", 100.0 + i % 100);
  r.SetAmount("vat0", 23.0);
  if (format == 11) {
    r.SetDate("incomeDate", day);
    r.SetDate("paymentDate", day.addDays(14));
  }
  return r;
}

// Written record by record, so that making the file adds nothing to the
// measured process's peak memory.
QString WriteEntryFile(const QString& dir, int format, int records, int contractors = 300,
                       const QString& prefix = QStringLiteral("bench")) {
  QString path = QStringLiteral("%1/%2_%3_%4.rvm").arg(dir, prefix).arg(format).arg(records);
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write the entry file");
  f.write("\r\n");
  for (int i = 0; i < records; ++i) {
    f.write(ToWin1250(MakeRecord(format, i, contractors).Text()));
    f.write("\r\n");
  }
  return path;
}

// --- recording and replay ----------------------------------------------------

struct Recorded {
  qint8 role;  // 0 main, 1 integrated, 2 counters, 3 browse
  qint8 kind;  // ado::StatementEvent::Kind
  QString sql;
};

QString KindOf(const QString& sql) {
  static const std::vector<std::pair<const char*, const char*>> kinds = {
      {"select id,nazwa from RV_rejestr_vat", "register query"},
      {"select RV_ID_RODZAJU FROM FIRMA", "register query"},
      {"RV_NrKsiegowaniaPobierz", "numbering"},
      {"select id_kontrahenta from kontrahent", "contractor lookups"},
      {"RV_V_kontrahent", "contractor lookups"},
      {"RV_Max", "counter"},
      {"select top 1 ID from rv_zapis", "duplicate check"},
      {"insert into rv_zapis", "insert"},
      {"insert into rv_klasyfikacja_zapisu", "classification"},
      {"select RV_SPOSOB_KSIEGOWANIA_MARZY", "margin method"},
  };
  for (const auto& [prefix, kind] : kinds)
    if (sql.contains(QLatin1String(prefix), Qt::CaseInsensitive)) return QString::fromLatin1(kind);
  return QStringLiteral("other");
}

long PeakRssKb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

void LoadSampleLedger(const TestLedger& db) {
  QFile f(QStringLiteral(LEDGER_SOURCE_DIR "/db/demo.sql"));
  if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("db/demo.sql missing");
  db.Exec(QString::fromUtf8(f.readAll()));
}

// A second session that runs one small query every 20 ms on its own thread,
// reading entries the measured transaction writes, and keeps the times.
class Probe {
public:
  explicit Probe(const TestLedger& db) : name_(db.Name()), server_(db.Server()) {
    thread_ = std::thread([this] { Loop(); });
  }
  ~Probe() { Stop(); }
  // "p50/p99/max" in microseconds, and how many queries ran.
  QString Stop() {
    if (thread_.joinable()) {
      stop_ = true;
      thread_.join();
    }
    std::vector<qint64> v = micros_;
    if (v.empty()) return QStringLiteral("none");
    std::sort(v.begin(), v.end());
    auto at = [&](double q) { return v[std::min(v.size() - 1, static_cast<size_t>(q * v.size()))]; };
    return QStringLiteral("%1/%2/%3us(n=%4)").arg(at(0.5)).arg(at(0.99)).arg(v.back()).arg(v.size());
  }

private:
  void Loop() {
    const QString connection = QStringLiteral("probe-%1").arg(name_);
    {
      QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connection);
      db.setHostName(server_.socketDir);
      db.setPort(server_.port);
      db.setDatabaseName(name_);
      if (db.open()) {
        QElapsedTimer t;
        int day = 0;
        while (!stop_) {
          const QDate d = QDate(2024, 1, 1).addDays(day++ % 360);
          t.start();
          QSqlQuery q(db);
          // By the day alone, which only the index by date answers, so that
          // its plan does not depend on the statistics of the open import.
          q.exec(QStringLiteral("select count(*) from rv_zapis where data_zapisu = '%1'")
                     .arg(d.toString(QStringLiteral("yyyyMMdd"))));
          q.next();
          micros_.push_back(t.nsecsElapsed() / 1000);
          std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
      }
    }
    QSqlDatabase::removeDatabase(connection);
  }

  QString name_;
  StandIn server_;
  std::atomic<bool> stop_{false};
  std::vector<qint64> micros_;
  std::thread thread_;
};

// Connects the data module to the ledger as importfile does, with the
// reference rows an import needs.
void ConnectAsImportfile(TDataM& dm, const TestLedger& db) {
  DataM = &dm;
  dm.UseGivenConnectionString = true;
  dm.ConnectionStringParam = db.ConnectionString();
  if (!dm.Connect(QString(), db.Name())) throw std::runtime_error("cannot connect");
  EnsureCountryAndCurrency();
}

// One measurement: import, then replay; prints one line of key=value pairs.
int RunChild(int format, int records) {
  QTemporaryDir dir;
  const QString file = WriteEntryFile(dir.path(), format, records);
  const qint64 fileBytes = QFileInfo(file).size();

  TestLedger importDb(QStringLiteral("bench_import"));
  LoadSampleLedger(importDb);
  TestLedger replayDb(QStringLiteral("bench_replay"));
  LoadSampleLedger(replayDb);

  FakeHost host;
  host.entryFilePath = file;
  TDataM dm;
  ConnectAsImportfile(dm, importDb);

  // The statements go to a file as they run, so that recording adds no memory.
  QFile log(dir.filePath(QStringLiteral("statements.bin")));
  log.open(QIODevice::WriteOnly);
  QDataStream logOut(&log);
  // The observer only logs; its own time is measured and taken off the
  // import's, so that recording does not count as the engine's work.
  qint64 statementNanos = 0, statements = 0, observerNanos = 0;
  QElapsedTimer observerClock;
  const ado::TADOConnection* roles[] = {&dm.ADOConnection, &dm.IntegratedConnection, &dm.MaxValuesConnection,
                                        &dm.BrowseConnection};
  ado::SetStatementObserver([&](const ado::StatementEvent& ev) {
    observerClock.start();
    qint8 role = -1;
    for (qint8 r = 0; r < 4; ++r)
      if (roles[r] == ev.connection) role = r;
    logOut << role << qint8(ev.kind) << ev.sql << ev.nanoseconds;
    statementNanos += ev.nanoseconds;
    ++statements;
    observerNanos += observerClock.nsecsElapsed();
  });

  auto importProbe = std::make_unique<Probe>(importDb);
  QElapsedTimer t;
  t.start();
  const bool committed = RunEntryImport(1, file);
  const qint64 importNanos = t.nsecsElapsed() - observerNanos;
  const QString importLatency = importProbe->Stop();
  ado::SetStatementObserver(nullptr);
  log.close();
  const long importRssKb = PeakRssKb();
  if (!committed) throw std::runtime_error("the import was rolled back:\n" + host.ReportText().toStdString());
  const int imported = importDb.Scalar(QStringLiteral("select count(*) from rv_zapis where id_firmy = 1 and "
                                                      "nr_dokumentu like 'FV/%/2024'"))
                           .toInt();

  // Replay on a fresh database with nothing around it, literally: the
  // statements as the engine ran them before it kept plans.
  ado::pg::SetStatementReuse(false);
  ado::TADOConnection replay[4];
  for (auto& c : replay) {
    c.ConnectionString = replayDb.ConnectionString();
    c.Open();
  }
  QFile in(log.fileName());
  in.open(QIODevice::ReadOnly);
  QDataStream logIn(&in);
  qint8 role, kind;
  QString sql;
  qint64 nanos;
  std::map<QString, qint64> nanosByKind;
  std::map<QString, qint64> callsByKind;
  qint64 replayNanos = 0;
  std::map<QString, qint64> replayNanosByKind;
  auto replayProbe = std::make_unique<Probe>(replayDb);
  while (!logIn.atEnd()) {
    logIn >> role >> kind >> sql >> nanos;
    const QString what = kind == ado::StatementEvent::Execute ? KindOf(sql)
                         : role == 2                          ? QStringLiteral("counter")
                                                              : QStringLiteral("transaction");
    nanosByKind[what] += nanos;
    ++callsByKind[what];
    t.restart();
    if (role < 0) continue;
    ado::TADOConnection& c = replay[role];
    switch (kind) {
      case ado::StatementEvent::Begin: c.BeginTrans(); break;
      case ado::StatementEvent::Commit: c.CommitTrans(); break;
      case ado::StatementEvent::Rollback: c.RollbackTrans(); break;
      default:
        try {
          c.Execute(sql);
        } catch (const ado::EDatabaseError&) {
          // The import met the same errors (guarded counter calls).
        }
    }
    const qint64 spent = t.nsecsElapsed();
    replayNanos += spent;
    replayNanosByKind[what] += spent;
  }
  const QString replayLatency = replayProbe->Stop();
  ado::pg::SetStatementReuse(true);
  const int replayed =
      replayDb.Scalar(QStringLiteral("select count(*) from rv_zapis where id_firmy = 1 and nr_dokumentu like 'FV/%/2024'"))
          .toInt();

  const double importRate = imported / (importNanos / 1e9);
  const double replayRate = replayed / (replayNanos / 1e9);
  out << "format=" << format << " records=" << records << " bytes=" << fileBytes << " imported=" << imported
      << " replayed=" << replayed << " statements=" << statements
      << " import_rps=" << QString::number(importRate, 'f', 1) << " replay_rps=" << QString::number(replayRate, 'f', 1)
      << " ratio=" << QString::number(importRate / replayRate, 'f', 3) << " peak_rss_kb=" << importRssKb
      << " engine_share=" << QString::number(100.0 * (importNanos - statementNanos) / importNanos, 'f', 1)
      << " probe_import=" << importLatency << " probe_replay=" << replayLatency;
  for (const auto& [k, ns] : nanosByKind)
    out << " share[" << QString(k).replace(QLatin1Char(' '), QLatin1Char('_')) << "]="
        << QString::number(100.0 * ns / importNanos, 'f', 1) << "%/"
        << QString::number(ns / 1000.0 / std::max<qint64>(1, callsByKind[k]), 'f', 0) << "us/"
        << QString::number(replayNanosByKind[k] / 1000.0 / std::max<qint64>(1, callsByKind[k]), 'f', 0) << "us";
  out << "\n";
  out.flush();
  DataM = nullptr;
  return 0;
}

// --- a ledger with history -------------------------------------------------
//
// Users' ledgers have seen small imports, large imports stopped and rolled
// back, and autovacuum. A vacuum that runs during an import counts only the
// committed entries while the table keeps its pages, so every plan made after
// it believes the company tiny while the import fills it.

struct HistoryOptions {
  int records = 50000;   // the measured file, format 0
  int partial = 33000;   // records of the same file imported before and stopped
  int vacuumAt = 1000;   // records of the measured import before the vacuum
  int capSeconds = 600;  // the measured import is stopped after this long
};

struct TimedImport {
  bool committed = false;
  bool capped = false;
  qint64 records = 0;  // taken from the file before it ended or was stopped
  double seconds = 0;
  qint64 entryRowsRead = 0;  // rows of rv_zapis the server read meanwhile
};

qint64 EntryRowsRead(const TestLedger& db) {
  return db.Scalar(QStringLiteral("select seq_tup_read + coalesce(idx_tup_fetch, 0) from pg_stat_user_tables "
                                  "where relname = 'rv_zapis'"))
      .toLongLong();
}

// Imports the file into company 1 on connections of its own, as importfile
// does. onRecord gets the number of records taken so far before each record
// and returns true to stop the file ("Przerwij"), which rolls it back.
TimedImport ImportTimed(const TestLedger& db, const QString& file, qint64 fileRecords,
                        const std::function<bool(qint64 records, double seconds)>& onRecord = {}) {
  TimedImport r;
  const qint64 rowsBefore = EntryRowsRead(db);
  const qint64 bytesPerRecord = std::max<qint64>(1, (QFileInfo(file).size() - 2) / std::max<qint64>(1, fileRecords));
  {
    FakeHost host;
    host.entryFilePath = file;
    host.alwaysAddNew = true;
    TDataM dm;
    ConnectAsImportfile(dm, db);
    QElapsedTimer t;
    t.start();
    if (onRecord)
      host.onProcessMessages = [&] {
        r.records = host.progress / bytesPerRecord;
        if (!host.abortRequested && onRecord(r.records, t.nsecsElapsed() / 1e9)) host.abortRequested = true;
      };
    r.committed = RunEntryImport(1, file);
    r.seconds = t.nsecsElapsed() / 1e9;
    r.records = host.progress / bytesPerRecord;
    DataM = nullptr;
  }
  // The server's counters arrive once the import's sessions have ended.
  for (int i = 0; i < 50; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const qint64 now = EntryRowsRead(db);
    if (now == r.entryRowsRead + rowsBefore && i >= 5) break;
    r.entryRowsRead = now - rowsBefore;
  }
  return r;
}

QString SampleFilesTool() {
  return QCoreApplication::applicationDirPath() + QStringLiteral("/../../tools/samplefiles/samplefiles");
}

QStringList WriteSampleFiles(const QString& dir, const QStringList& extra = {}) {
  QProcess p;
  p.start(SampleFilesTool(), QStringList{dir} + extra);
  if (!p.waitForFinished(120000) || p.exitCode() != 0)
    throw std::runtime_error("samplefiles failed: " + SampleFilesTool().toStdString());
  return QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QString Rate(const TimedImport& r) { return QString::number(r.records / std::max(r.seconds, 1e-9), 'f', 1); }

void PrintTimed(const char* what, const TimedImport& r) {
  out << what << ": records=" << r.records << " seconds=" << QString::number(r.seconds, 'f', 1)
      << " rps=" << Rate(r) << (r.committed ? " committed" : r.capped ? " stopped_at_cap" : " rolled_back")
      << " entry_rows_read_per_record=" << QString::number(double(r.entryRowsRead) / std::max<qint64>(1, r.records), 'f', 1)
      << "\n";
  out.flush();
}

int RunHistory(const HistoryOptions& o) {
  QTemporaryDir dir;
  QStringList samples = WriteSampleFiles(dir.path());
  samples = samples.filter(QRegularExpression(QStringLiteral("\\.rvm$")));
  const QString file = WriteSampleFiles(dir.path(), {QStringLiteral("--records"), QString::number(o.records),
                                                     QStringLiteral("--format"), QStringLiteral("0")})
                           .value(0);
  out << "history set-up (the same by hand: create-ledger.sh DIR NAME --demo; samplefiles DIR; importfile each\n"
      << "  sample into company 1; samplefiles DIR --records " << o.records << " --format 0):\n"
      << "  fresh ledger:   demo data; import " << o.records << " records of format 0 into company 1\n"
      << "  history ledger: demo data; the " << samples.size() << " sample entry files imported into company 1;\n"
      << "                  the same " << o.records << "-record file stopped (\"Przerwij\", rolled back) after " << o.partial
      << " records;\n"
      << "                  vacuum rv_zapis (as autovacuum does after it);\n"
      << "                  the file imported again, and vacuum rv_zapis from a second session once " << o.vacuumAt
      << " records are in\n"
      << "                  (as autovacuum did during such imports); stopped after " << o.capSeconds << " s\n";
  out.flush();

  TestLedger fresh(QStringLiteral("bench_fresh"));
  LoadSampleLedger(fresh);
  const TimedImport f = ImportTimed(fresh, file, o.records);
  PrintTimed("fresh", f);

  TestLedger history(QStringLiteral("bench_history"));
  LoadSampleLedger(history);
  int committed = 0;
  for (const QString& sample : samples)
    if (ImportTimed(history, sample, 3).committed) ++committed;
  out << "history: sample files committed=" << committed << " entries of company 1="
      << history.Scalar(QStringLiteral("select count(*) from rv_zapis where id_firmy = 1")).toInt() << "\n";
  const TimedImport stopped =
      ImportTimed(history, file, o.records, [&](qint64 records, double) { return records >= o.partial; });
  PrintTimed("history, stopped import", stopped);
  history.Exec(QStringLiteral("vacuum rv_zapis"));
  bool vacuumed = false;
  TimedImport h = ImportTimed(history, file, o.records, [&](qint64 records, double seconds) {
    if (!vacuumed && records >= o.vacuumAt) {
      vacuumed = true;
      history.Exec(QStringLiteral("vacuum rv_zapis"));
      out << "history: vacuum rv_zapis during the import, reltuples="
          << history.Scalar(QStringLiteral("select reltuples from pg_class where relname = 'rv_zapis'")).toDouble()
          << " relpages="
          << history.Scalar(QStringLiteral("select relpages from pg_class where relname = 'rv_zapis'")).toInt() << "\n";
      out.flush();
    }
    return seconds >= o.capSeconds;
  });
  h.capped = !h.committed && h.seconds >= o.capSeconds;
  PrintTimed("history", h);
  const double ratio = (h.records / h.seconds) / (f.records / f.seconds);
  out << "history_rps=" << Rate(h) << " fresh_rps=" << Rate(f) << " ratio=" << QString::number(ratio, 'f', 3)
      << (h.capped ? " (history stopped at the cap: the rate of its part)" : "") << (ratio >= 0.8 ? " ok" : " SLOW")
      << "\n";
  out.flush();
  return h.committed && f.committed && ratio >= 0.8 ? 0 : 1;
}

// Round-trip costs of the layer against the driver underneath, for telling
// the layer's own cost apart from the server's.
int RunMicro() {
  TestLedger db(QStringLiteral("bench_micro"));
  const int n = 2000;
  auto perCall = [&](const char* what, const std::function<void()>& f) {
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < n; ++i) f();
    out << what << ": " << QString::number(t.nsecsElapsed() / 1000.0 / n, 'f', 1) << " us\n";
    out.flush();
  };
  {
    QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("micro-raw"));
    const StandIn s = StandIn::Get();
    raw.setHostName(s.socketDir);
    raw.setPort(s.port);
    raw.setDatabaseName(db.Name());
    raw.open();
    perCall("driver select 1", [&] {
      QSqlQuery q(raw);
      q.exec(QStringLiteral("select 1"));
      q.next();
    });
  }
  QSqlDatabase::removeDatabase(QStringLiteral("micro-raw"));
  ado::TADOConnection c;
  c.ConnectionString = db.ConnectionString();
  c.Open();
  out << (ado::pg::StatementReuse() ? "plan reuse on\n" : "plan reuse off\n");
  perCall("layer select 1", [&] { c.Execute(QStringLiteral("select 1")); });
  c.BeginTrans();
  perCall("layer select 1 in a transaction", [&] { c.Execute(QStringLiteral("select 1")); });
  perCall("layer margin query in a transaction", [&] {
    c.Execute(QStringLiteral("select RV_SPOSOB_KSIEGOWANIA_MARZY from FIRMA with (nolock) where ID_FIRMY=1"));
  });
  int k = 0;
  perCall("layer insert in a transaction", [&] {
    c.Execute(QStringLiteral("insert into rv_klasyfikacja_zapisu (id, id_klasyfikacji) values (%1, 1)").arg(++k));
  });
  perCall("layer margin query after 2000 inserts", [&] {
    c.Execute(QStringLiteral("select RV_SPOSOB_KSIEGOWANIA_MARZY from FIRMA with (nolock) where ID_FIRMY=1"));
  });
  c.RollbackTrans();
  perCall("layer key counter transaction", [&] {
    c.BeginTrans();
    c.Execute(QStringLiteral("RV_Max 5"));
    c.CommitTrans();
  });
  return 0;
}

// --- every record a new contractor ------------------------------------------

// The resolver's cache gains a link with every record, so a cost per record
// that grows with the cache shows up as a processor time per record that
// grows with the file.
QString WriteDistinctContractorsFile(const QString& dir, int format, int records) {
  return WriteEntryFile(dir, format, records, records, QStringLiteral("contractors"));
}

// User and system time of this process; the server's work is not in it, so
// other benchmarks running beside this one disturb it less than wall time.
double ProcessorSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

int RunContractorsChild(int format, int records) {
  QTemporaryDir dir;
  const QString file = WriteDistinctContractorsFile(dir.path(), format, records);
  TestLedger db(QStringLiteral("bench_contractors"));
  LoadSampleLedger(db);

  FakeHost host;
  host.entryFilePath = file;
  host.alwaysAddNew = true;
  TDataM dm;
  ConnectAsImportfile(dm, db);
  const QString countContractors = QStringLiteral("select count(*) from kontrahent where id_firmy = 1");
  const int contractorsBefore = db.Scalar(countContractors).toInt();

  const double cpuBefore = ProcessorSeconds();
  QElapsedTimer t;
  t.start();
  const bool committed = RunEntryImport(1, file);
  const double wall = t.nsecsElapsed() / 1e9;
  const double cpu = ProcessorSeconds() - cpuBefore;
  if (!committed) throw std::runtime_error("the import was rolled back:\n" + host.ReportText().toStdString());
  const int imported = db.Scalar(QStringLiteral("select count(*) from rv_zapis where id_firmy = 1 and "
                                                "nr_dokumentu like 'FV/%/2024'"))
                           .toInt();
  const int added = db.Scalar(countContractors).toInt() - contractorsBefore;
  out << "distinct_contractors format=" << format << " records=" << records << " imported=" << imported
      << " contractors_added=" << added << " cpu_s=" << QString::number(cpu, 'f', 2)
      << " cpu_ms_per_record=" << QString::number(1000.0 * cpu / records, 'f', 4)
      << " wall_s=" << QString::number(wall, 'f', 1)
      << " rps=" << QString::number(records / wall, 'f', 1) << "\n";
  out.flush();
  DataM = nullptr;
  return 0;
}

// Runs each size in a child of its own and compares the processor time per
// record of the largest file with that of the smallest.
int RunContractorsSweep(const QString& program, const QString& format, const QList<int>& sizes) {
  int rc = 0;
  std::vector<std::pair<int, double>> perRecord;
  for (int n : sizes) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(program, {QStringLiteral("--contractors-child"), QStringLiteral("--format"), format,
                          QStringLiteral("--records"), QString::number(n)});
    child.waitForFinished(-1);
    const QString line = QString::fromUtf8(child.readAllStandardOutput());
    out << line;
    out.flush();
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("cpu_ms_per_record=([0-9.]+)")).match(line);
    if (child.exitCode() != 0 || !m.hasMatch()) {
      rc = 1;
      continue;
    }
    perRecord.emplace_back(n, m.captured(1).toDouble());
  }
  if (perRecord.size() >= 2) {
    const auto [lo, loCost] = perRecord.front();
    const auto [hi, hiCost] = perRecord.back();
    const double ratio = hiCost / loCost;
    out << "distinct_contractors cpu per record " << hi << "/" << lo << " = " << QString::number(ratio, 'f', 3)
        << (ratio <= 1.2 ? " (flat within 20 %)\n" : " (NOT flat: more than 20 % apart)\n");
    out.flush();
  }
  return rc;
}

// The history in a process of its own, after a small warm-up import whose
// figures are dropped, as the other measurements.
int RunHistoryChild(const QString& program, QStringList args) {
  QProcess warmup;
  warmup.start(program, {QStringLiteral("--child"), QStringLiteral("--format"), QStringLiteral("0"),
                         QStringLiteral("--records"), QStringLiteral("1000")});
  warmup.waitForFinished(-1);
  args.removeFirst();
  args.replaceInStrings(QRegularExpression(QStringLiteral("^--history$")), QStringLiteral("--history-child"));
  QProcess child;
  child.setProcessChannelMode(QProcess::ForwardedChannels);
  child.start(program, args);
  child.waitForFinished(-1);
  return child.exitCode();
}

struct StandInProcess {
  QString dir;
  bool started = false;
  void Ensure() {
    if (!qEnvironmentVariableIsEmpty("LEDGER_SOCKET")) return;
    static QTemporaryDir tmp;
    // The server may run as another user, who must reach the directory.
    QFile::setPermissions(tmp.path(), QFile::permissions(tmp.path()) | QFile::ReadOther | QFile::ExeOther |
                                          QFile::ReadGroup | QFile::ExeGroup);
    dir = tmp.path() + QStringLiteral("/ledger");
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(QStringLiteral("bash"), {QStringLiteral(LEDGER_SOURCE_DIR "/scripts/ledger-server.sh"),
                                     QStringLiteral("start"), dir});
    p.waitForFinished(120000);
    if (p.exitCode() != 0) throw std::runtime_error("cannot start the stand-in ledger");
    QFile env(dir + QStringLiteral("/env"));
    env.open(QIODevice::ReadOnly);
    for (QString line : QString::fromUtf8(env.readAll()).split(QRegularExpression(QStringLiteral("[\\s]+")))) {
      if (line == QLatin1String("export")) continue;
      int eq = line.indexOf(QLatin1Char('='));
      if (eq > 0) qputenv(line.left(eq).toUtf8(), line.mid(eq + 1).remove(QLatin1Char('"')).toUtf8());
    }
    started = true;
  }
  ~StandInProcess() {
    if (!started) return;
    QProcess::execute(QStringLiteral("bash"),
                      {QStringLiteral(LEDGER_SOURCE_DIR "/scripts/ledger-server.sh"), QStringLiteral("stop"), dir});
  }
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QStringList args = app.arguments();
  auto option = [&](const QString& name, const QString& def) {
    int i = static_cast<int>(args.indexOf(name));
    return i >= 0 && i + 1 < args.size() ? args.at(i + 1) : def;
  };
  try {
    if (args.contains(QStringLiteral("--literal"))) ado::pg::SetStatementReuse(false);
    if (args.contains(QStringLiteral("--micro-child"))) return RunMicro();
    if (args.contains(QStringLiteral("--contractors-child")))
      return RunContractorsChild(option(QStringLiteral("--format"), QStringLiteral("0")).toInt(),
                                 option(QStringLiteral("--records"), QStringLiteral("2000")).toInt());
    if (args.contains(QStringLiteral("--history-child"))) {
      HistoryOptions o;
      o.records = option(QStringLiteral("--records"), QString::number(o.records)).toInt();
      o.partial = option(QStringLiteral("--partial"), QString::number(o.partial)).toInt();
      o.vacuumAt = option(QStringLiteral("--vacuum-at"), QString::number(o.vacuumAt)).toInt();
      o.capSeconds = option(QStringLiteral("--cap"), QString::number(o.capSeconds)).toInt();
      return RunHistory(o);
    }
    if (args.contains(QStringLiteral("--child")))
      return RunChild(option(QStringLiteral("--format"), QStringLiteral("0")).toInt(),
                      option(QStringLiteral("--records"), QStringLiteral("20000")).toInt());

    StandInProcess server;
    server.Ensure();
    if (args.contains(QStringLiteral("--micro"))) {
      QProcess child;
      child.setProcessChannelMode(QProcess::ForwardedChannels);
      QStringList childArgs{QStringLiteral("--micro-child")};
      if (args.contains(QStringLiteral("--literal"))) childArgs << QStringLiteral("--literal");
      child.start(app.applicationFilePath(), childArgs);
      child.waitForFinished(-1);
      return child.exitCode();
    }
    if (args.contains(QStringLiteral("--contractors"))) {
      QList<int> sizes;
      for (const QString& n : option(QStringLiteral("--contractors"), QString()).split(QLatin1Char(',')))
        sizes << n.toInt();
      return RunContractorsSweep(app.applicationFilePath(), option(QStringLiteral("--format"), QStringLiteral("0")),
                                 sizes);
    }
    if (args.contains(QStringLiteral("--history"))) return RunHistoryChild(app.applicationFilePath(), args);
    QList<int> sizes;
    if (args.contains(QStringLiteral("--sweep")))
      sizes = {2000, 20000, 100000};
    else
      sizes = {option(QStringLiteral("--records"), QStringLiteral("20000")).toInt()};
    const QStringList formats = option(QStringLiteral("--formats"), QStringLiteral("0,11")).split(QLatin1Char(','));
    // A first run on a fresh server pays for its cold caches; one small
    // import and replay beforehand, whose figures are dropped, keeps that
    // out of the measured runs.
    {
      QProcess warmup;
      warmup.start(app.applicationFilePath(),
                   {QStringLiteral("--child"), QStringLiteral("--format"), formats.first(), QStringLiteral("--records"),
                    QStringLiteral("1000")});
      warmup.waitForFinished(-1);
    }
    int rc = 0;
    for (const QString& f : formats) {
      for (int n : sizes) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(app.applicationFilePath(), {QStringLiteral("--child"), QStringLiteral("--format"), f,
                                                QStringLiteral("--records"), QString::number(n)});
        child.waitForFinished(-1);
        if (child.exitCode() != 0) rc = 1;
      }
    }
    if (args.contains(QStringLiteral("--sweep")) &&
        RunContractorsSweep(app.applicationFilePath(), formats.first(), {2000, 20000, 100000}) != 0)
      rc = 1;
    return rc;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "importbench: %s\n", e.what());
    return 1;
  }
}
