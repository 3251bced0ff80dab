// Wizard benchmark: the same generated entry file imported through the wizard
// on the offscreen platform (its pages driven by clicks, as a user would) and
// through the importfile tool, each into a fresh sample ledger. Prints both
// rates, their ratio, and the longest time the wizard's event loop went
// without running during its import.
//
//   wizardbench [--records N]
//
// Needs a running stand-in (LEDGER_SOCKET, LEDGER_PORT).
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <QFileInfo>
#include <algorithm>
#include <functional>

#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

#include "Advanced.h"
#include "Firmab.h"
#include "Kontrahentb.h"
#include "Login.h"
#include "Main.h"
#include "Message.h"
#include "ProgramForms.h"
#include "Rejestrb.h"
#include "core/Data.h"
#include "fixtures/EntryFileWriter.h"
#include "fixtures/TestLedger.h"
#include "platform/MessageBox.h"
#include "platform/Win1250.h"

namespace {

QTextStream out(stdout);

// The index drives all values: contractors cycle through 300, dates through 360 days of 2024,
// amounts through 100 steps. For i = 301 this gives contractor 1, number BEN/301, net 101, VAT 23
// and amount 124, so net plus VAT equals the amount in each record.
EntryRecord MakeRecord(int i) {
  const int c = i % 300;
  const QDate day = QDate(2024, 1, 1).addDays(i % 360);
  EntryRecord r(11);
  r.SetInt("key", i + 1);
  r.SetDate("entryDate", day);
  r.SetDate("receiptDate", day);
  r.SetDate("issueDate", day);
  // The number holds i itself, so no two records of a file share one, and its prefix is what
  // Entries counts by.
  r.Set("number", QStringLiteral("BEN/%1").arg(i));
  r.Set("name", QStringLiteral("Kontrahent %1 Sp. z o.o.").arg(c));
  // With c from 0 to 299 the last part of the postal code runs from 100 to 399 and so keeps three
  // digits.
  r.Set("address", QStringLiteral("00-%1 Warszawa, ul. Długa %2").arg(100 + c).arg(c % 50 + 1));
  r.Set("description", QStringLiteral("Sprzedaż towarów"));
  r.SetInt("column", 7);
  r.SetAmount("amount", 123.0 + i % 100);
  r.Set("remarks", QStringLiteral("uwagi"));
  r.SetInt("kind", 1);
  r.Set("nip", QStringLiteral("%1").arg(5260000000LL + c));
  r.SetInt("deduction", 1);
  r.SetAmount("net0", 100.0 + i % 100);
  r.SetAmount("vat0", 23.0);
  r.SetDate("incomeDate", day);
  r.SetDate("paymentDate", day.addDays(14));
  return r;
}

// The file begins with a bare line break, and each record is followed by one. The QFile closes on
// return, so the caller gets the path of a completely written file.
QString WriteEntryFile(const QString& dir, int records) {
  const QString path = dir + QStringLiteral("/bench.rvm");
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write the entry file");
  f.write("\r\n");
  for (int i = 0; i < records; ++i) {
    f.write(ToWin1250(MakeRecord(i).Text()));
    f.write("\r\n");
  }
  return path;
}

// The script's path is fixed when the program is built, so the working directory does not matter.
void LoadSampleLedger(const TestLedger& db) {
  QFile f(QStringLiteral(LEDGER_SOURCE_DIR "/db/demo.sql"));
  if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("db/demo.sql missing");
  db.Exec(QString::fromUtf8(f.readAll()));
}

// Counts by the prefix that MakeRecord gives, so that sample rows with other numbers stay out of
// the result.
int Entries(const TestLedger& db) {
  return db.Scalar(QStringLiteral("select count(*) from rv_zapis where id_firmy = 1 and nr_dokumentu like 'BEN/%'")).toInt();
}

// The clock covers the whole life of the tool's process, including its start and its connecting;
// creating and filling the ledger happens before it starts.
double ToolSeconds(const QString& file, int records) {
  TestLedger db(QStringLiteral("bench_tool"));
  LoadSampleLedger(db);
  // The path is relative to this program's own directory and so relies on the layout of the build
  // tree.
  const QString tool = QCoreApplication::applicationDirPath() + QStringLiteral("/../../tools/importfile/importfile");
  QProcess p;
  QElapsedTimer t;
  t.start();
  p.start(tool, {QStringLiteral("--connection"), db.ConnectionString(), QStringLiteral("--company"), QStringLiteral("1"),
                 QStringLiteral("--always-add-new"), QStringLiteral("--quiet"), file});
  if (!p.waitForFinished(-1) || p.exitCode() != 0)
    throw std::runtime_error("importfile failed: " + p.readAllStandardError().toStdString());
  const double seconds = t.nsecsElapsed() / 1e9;
  // A rate means something only if each record became an entry, so any other count ends the
  // benchmark.
  if (Entries(db) != records) throw std::runtime_error("importfile imported another number of entries");
  return seconds;
}

struct WizardFigures {
  double seconds = 0;
  qint64 longestGapMs = 0;  // the event loop's longest stretch without running
  qint64 longestRecordGapMs = 0;  // the same while records were being read (before the commit)
  // Ticks of the zero-interval timer in WizardImport while the import ran.
  qint64 loopRuns = 0;
  qint64 gapsOver100Ms = 0;
};

// Tests the condition before looking at the clock, so one that already holds returns at once. The
// 60 seconds are checked between rounds of events, so a slow event handler can stretch them.
bool WaitFor(const std::function<bool()>& condition) {
  QElapsedTimer clock;
  clock.start();
  while (!condition()) {
    if (clock.elapsed() > 60000) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

// The program's forms on a fresh sample ledger, opened with a connection
// string on the command line; the file typed into its field, "&Importuj >"
// pressed twice.
WizardFigures WizardImport(const QString& file, int records) {
  TestLedger db(QStringLiteral("bench_wizard"));
  LoadSampleLedger(db);
  // Nobody is there to click, so boxes are answered here: Yes where the button set in the low four
  // bits offers Yes and No, OK otherwise.
  SetMessageBoxHandler([](const QString&, const QString&, int flags) {
    return (flags & 0x0F) == mb::YESNO || (flags & 0x0F) == mb::YESNOCANCEL ? mb::IDYES : mb::IDOK;
  });
  CreateProgramForms();
  auto* wizard = FMain;
  // The contractors of the file are new: all added, as "Zawsze dodaj nowego" would.
  FAdvanced->FDodajKontrahenta = true;
  wizard->CommandLine = {QStringLiteral("1"), QString(), db.ConnectionString()};
  wizard->show();
  // The wizard moves through its first pages while WaitFor runs events; the file name may be typed
  // only once page 3 is showing.
  if (!WaitFor([&] { return wizard->PageControl->currentIndex() == 3; }))
    throw std::runtime_error("the wizard did not reach the file page");
  QTest::keyClicks(wizard->EKX, file);
  // This first press comes before the clock starts; the second one below is the measured one.
  QTest::mouseClick(wizard->BNext, Qt::LeftButton);

  WizardFigures figures;
  QElapsedTimer sinceLoop;
  bool measuring = false;
  QTimer loop;
  loop.setInterval(0);
  // A timer with interval 0 fires whenever the event loop gets round to it, so the time between
  // two ticks is how long the loop was held up. Ticks 5 ms and then 125 ms apart give a longest
  // gap of 125 and one gap of at least 100 ms.
  QObject::connect(&loop, &QTimer::timeout, [&] {
    if (measuring) {
      const qint64 gap = sinceLoop.elapsed();
      figures.longestGapMs = std::max(figures.longestGapMs, gap);
      if (gap >= 100) ++figures.gapsOver100Ms;
      // A progress bar short of its maximum means records are still being read. The bar is looked
      // at when the gap ends, so a gap during which it fills up counts only in the overall figure.
      if (wizard->RVDProgress->value() < wizard->RVDProgress->maximum())
        figures.longestRecordGapMs = std::max(figures.longestRecordGapMs, gap);
      ++figures.loopRuns;
    }
    sinceLoop.start();
  });
  loop.start();
  QApplication::processEvents();

  QElapsedTimer t;
  t.start();
  // Restarted right before the click, so that the first gap begins with the import and not with an
  // earlier tick.
  sinceLoop.start();
  measuring = true;
  QTest::mouseClick(wizard->BNext, Qt::LeftButton);  // the run returns when the file is done
  measuring = false;
  figures.seconds = t.nsecsElapsed() / 1e9;
  loop.stop();

  // Counting, destroying the forms and removing the handler come before the check, so a wrong
  // count throws with all of them already done.
  const int imported = Entries(db);
  DestroyProgramForms();
  SetMessageBoxHandler(nullptr);
  if (imported != records)
    throw std::runtime_error("the wizard imported " + std::to_string(imported) + " entries");
  return figures;
}

}  // namespace

int main(int argc, char** argv) {
  // Qt picks its platform plugin while QApplication is constructed, so this must come first.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  int records = 20000;
  const QStringList args = app.arguments();
  const int at = args.indexOf(QStringLiteral("--records"));
  if (at >= 0 && at + 1 < args.size()) records = args[at + 1].toInt();
  try {
    QTemporaryDir dir;
    // Both runs read this one file, which is deleted with the temporary directory when the try
    // block ends.
    const QString file = WriteEntryFile(dir.path(), records);
    out << "records: " << records << ", file: " << QFileInfo(file).size() << " bytes" << Qt::endl;
    const double tool = ToolSeconds(file, records);
    out << "importfile: " << QString::number(tool, 'f', 2) << " s, " << QString::number(records / tool, 'f', 0)
        << " records/s" << Qt::endl;
    const WizardFigures wizard = WizardImport(file, records);
    out << "wizard:     " << QString::number(wizard.seconds, 'f', 2) << " s, "
        << QString::number(records / wizard.seconds, 'f', 0) << " records/s" << Qt::endl;
    // The record count cancels out of the two rates, leaving tool time over wizard time: 10 s
    // against 12.5 s gives 0.8, a wizard at 80% of the tool's rate.
    out << "ratio (wizard / importfile): " << QString::number(tool / wizard.seconds, 'f', 3) << Qt::endl;
    out << "event loop: longest stretch without running " << wizard.longestGapMs << " ms over " << wizard.loopRuns
        << " runs; while records were read " << wizard.longestRecordGapMs << " ms; stretches of 100 ms or more: "
        << wizard.gapsOver100Ms << Qt::endl;
  } catch (const std::exception& e) {
    out << "wizardbench: " << e.what() << Qt::endl;
    return 1;
  }
  return 0;
}
