// importfile: imports one entry file into one company of a ledger database,
// as the wizard's import run does, with every answer given on the command
// line. It is how imports are scripted and checked, so it refuses what the
// wizard would never offer and answers every question as the wizard's own
// dialog does unless told otherwise.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>
#include <exception>
#include <optional>
#include <unistd.h>

#include "core/Data.h"
#include "fixtures/FakeHost.h"
#include "import/Convert.h"
#include "import/ImportRun.h"
#include "platform/Errors.h"
#include "platform/MessageBox.h"

namespace {

// Scripts branch on these values, and the help text below spells them out again, so both must
// change together. kUsage comes from Usage(), the others are chosen in main().
enum ExitCode {
  kCommitted = 0,
  kNotCommitted = 1,
  kUsage = 2,
  kCommittedWithFailures = 3,
  kRefused = 4,
};

// Printed after the option help, both for --help and after a usage error.
const char* const kExitCodes =
    "Exit codes:\n"
    "  0  the file was committed; every record read was written, skipped or declined as a duplicate\n"
    "  1  nothing was committed: the import was stopped by an answer or an error and rolled back, the company\n"
    "     has no ledger kind, the file is missing, or the database cannot be reached\n"
    "  2  wrong usage\n"
    "  3  the file was committed, but records failed, or the file could not be opened, and were passed over\n"
    "     (--continue yes|all, --continue-on-error, --continue-on-file-error)\n"
    "  4  refused: a company, register or contractor that the wizard would not offer\n";

// Control characters of a file (ESC, NUL, C1 controls) must not reach the
// terminal as they are.
QString Escaped(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    if (u == '\n')
      out += QLatin1String("\\n");
    else if (u == '\r')
      out += QLatin1String("\\r");
    else if (u == '\t')
      out += QLatin1String("\\t");
    else if (u < 0x20 || u == 0x7F)
      out += QStringLiteral("\\x%1").arg(int(u), 2, 16, QLatin1Char('0'));
    else if (u >= 0x80 && u <= 0x9F)
      out += QStringLiteral("\\u%1").arg(int(u), 4, 16, QLatin1Char('0'));
    else
      out += c;
  }
  return out;
}

// Writes the text as UTF-8 by its length, so a NUL inside would not cut it short. Nothing is
// escaped here: text that comes from a file or the database has to go through Escaped() first,
// while the progress line needs its control codes intact.
void Write(FILE* stream, const QString& text) {
  const QByteArray bytes = text.toUtf8();
  std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
}

// Standard output is buffered and standard error is not, so the flush keeps the message behind the
// report lines printed before it when both go to the same terminal.
void Fail(const QString& message) {
  std::fflush(stdout);
  Write(stderr, QStringLiteral("importfile: ") + Escaped(message) + QLatin1Char('\n'));
}

// The three numbers are the ones main() stores in continueAnswer for yes, no and all.
QString ContinueAnswerText(int answer) {
  switch (answer) {
    case 6: return QStringLiteral("Tak");
    case 7: return QStringLiteral("Nie");
    case 10: return QStringLiteral("Tak na wszystkie");
    default: return QStringLiteral("zamknięte");
  }
}

// The caption is copied before its accelerator mark is removed, so "&Tak" is shown as "Tak" and
// the button itself stays unchanged. An answer that belongs to none of the box's buttons is shown
// as its number.
QString BoxAnswerText(int flags, int answer) {
  for (const MessageBoxButton& b : MessageBoxButtons(flags))
    if (b.id == answer) return QString(b.caption).remove(QLatin1Char('&'));
  return QString::number(answer);
}

// The whole flag value is compared. A box that differs in a single flag is not taken for the
// duplicate question, gets its default answer and is left out of the count of declined records.
bool IsDuplicateQuestion(int flags) { return flags == 0x33; }

// The scripted wizard: prints the report pane line by line as it grows, in
// order with the boxes, questions and dialogs, and counts what the summary
// line tells.
class ToolHost : public FakeHost {
public:
  int continueAnswer = 7;  // the question dialog's default button is "&Nie"
  // -1 adds the contractor as a new one; otherwise this is the id_kontrahenta to link to, which
  // main() checks against the company before the import starts.
  int contractorAnswer = -1;
  int duplicateAnswer = -1;  // -1: the box's own default
  bool quiet = false;
  bool showProgress = false;
  // Size of the entry file in bytes; while it is 0 the progress line shows no percentage.
  long long fileSize = 0;

  // These counters are filled from what the import reports through the overrides below. main()
  // reads them after the run for the summary and the exit code.
  long long steps = 0;
  int failed = 0;
  int declined = 0;
  // Set when the file could not be found or opened. It turns a committed run into exit code 3 even
  // when no record failed.
  bool fileFailed = false;
  // Set when an answer stops the run at a record; RecordsRead() then counts that record on top of
  // the steps.
  bool stoppedOnRecord = false;

  ToolHost() {
    // The handler keeps a pointer to this host, so the host has to outlive every message box that
    // may still be shown.
    SetMessageBoxHandler([this](const QString& text, const QString& caption, int flags) {
      boxes.push_back({text, caption, flags});
      int answer = MessageBoxDefaultAnswer(flags);
      // Only the duplicate question can be overridden from the command line. The counts look at
      // the final answer, so they also hold when it is the box's own default.
      if (IsDuplicateQuestion(flags)) {
        if (duplicateAnswer != -1) answer = duplicateAnswer;
        if (answer == mb::IDNO) ++declined;
        if (answer == mb::IDCANCEL) stoppedOnRecord = true;
      }
      QString shown = QStringLiteral("[box ") + caption + QStringLiteral("] ") + text;
      // A box with a single button leaves nothing to choose, so no answer is printed for it.
      if (MessageBoxButtons(flags).size() > 1) shown += QStringLiteral(" -> ") + BoxAnswerText(flags, answer);
      // Information boxes (the success box) are no error; warnings and stops are.
      Event(shown, (flags & 0xF0) != mb::ICONINFORMATION);
      return answer;
    });
  }

  // Leaves no half-drawn progress line on the terminal when the program ends.
  ~ToolHost() override { ClearProgress(); }

  // --- the report pane
  void AddReportLine(const QString& text) override {
    // The previous line has to be printed before line_ is overwritten. The new one is only held
    // back, because its outcome usually follows through AppendToLastReportLine() and both should
    // appear as one line.
    Flush();
    line_ = text;
    dirty_ = true;
    // The comparison is case-sensitive: a capital "Błąd" anywhere marks the line as an error. The
    // outcomes in lower case, such as " - błąd konwersji", are appended later and recognised by
    // IsErrorMark().
    lineIsError_ = text.contains(QStringLiteral("Błąd")) || text == QStringLiteral("Konwersja została przerwana");
    FakeHost::AddReportLine(text);
  }

  void AppendToLastReportLine(const QString& text) override {
    // An error detail set just before marks this append as an error whatever its wording. The mark
    // is used up here, so it does not spill over to the next append.
    const bool error = errorDetailPending_ || IsErrorMark(text);
    errorDetailPending_ = false;
    // Failed records are counted by the wording of the outcome. If the import changes these texts,
    // the summary and exit code 3 change with them, so they must be kept in step.
    if (text.startsWith(QStringLiteral(" - błąd konwersji")) ||
        text.startsWith(QStringLiteral(" - krytyczny błąd konwersji")))
      ++failed;
    if (text.startsWith(QStringLiteral(" - brak pliku")) || text.startsWith(QStringLiteral(" - błąd otwarcia")))
      fileFailed = true;
    const QStringList parts = text.split(QLatin1Char('\n'));
    // The first part extends the current line and each later part starts a new one. With "A"
    // pending, appending " - błąd x\n\ny" prints "A - błąd x" as an error, prints nothing for the
    // empty part and leaves "y" pending, also as an error.
    for (qsizetype i = 0; i < parts.size(); ++i) {
      if (i > 0) {
        Flush();
        line_.clear();
        lineIsError_ = false;
      }
      line_ += parts.at(i);
      dirty_ = true;
      // An empty part after a newline is not marked, so text appended to that fresh line later is
      // judged by its own wording.
      if (error && (i == 0 || !parts.at(i).isEmpty())) lineIsError_ = true;
    }
    FakeHost::AppendToLastReportLine(text);
  }

  void SetLastErrorDetail(const QString& detail) override {
    // The detail must be set before the append it belongs to; an empty detail takes the mark back.
    errorDetailPending_ = !detail.isEmpty();
    FakeHost::SetLastErrorDetail(detail);
  }

  // --- questions and dialogs
  int AskContinue(const QString& message) override {
    // The base class is called for its own handling of the question, but its result is dropped:
    // continueAnswer alone decides.
    FakeHost::AskContinue(message);
    // Answering no to a question about a record ends the run at that record. The question about a
    // file that failed to open involves no record and must not raise the count.
    if (continueAnswer == 7 && IsRecordQuestion(message)) stoppedOnRecord = true;
    // The message arrives without the closing question, so it is added for the printed line. It is
    // passed as an error so that quiet mode shows it too.
    Event(QStringLiteral("[question Uwaga] ") + message + QStringLiteral(" Czy chcesz kontynuować konwersję ? -> ") +
              ContinueAnswerText(continueAnswer),
          true);
    return continueAnswer;
  }

  int AskContractor(int companyId, const QString& name, const QString& address, const QString& nip) override {
    // With --always-add-new there is no dialog, so nothing is recorded or printed and the
    // contractor is added as new.
    if (alwaysAddNew) return -1;
    contractorQuestions.push_back({companyId, name, address, nip});
    const QString answer = contractorAnswer == -1
                               ? QStringLiteral("Dodaj nowego")
                               : QStringLiteral("Powiąż z wybranym (id_kontrahenta %1)").arg(contractorAnswer);
    Event(QStringLiteral("[dialog Nie znaleziono kontrahenta] Nazwa: ") + name + QStringLiteral("; Adres: ") + address +
              QStringLiteral("; Nip: ") + nip + QStringLiteral(" -> ") + answer,
          false);
    return contractorAnswer;
  }

  // --- progress
  void StepRecordProgress(int bytes) override {
    // Counted before either early return below, because the summary needs the number even when no
    // progress is drawn.
    ++steps;
    FakeHost::StepRecordProgress(bytes);
    if (!showProgress) return;
    // Redraws at most every 200 ms. The timer is invalid at the start and after ClearProgress(),
    // so the next step then draws at once.
    if (progressTimer_.isValid() && progressTimer_.elapsed() < 200) return;
    progressTimer_.start();
    QString text = QStringLiteral("\r%1 records").arg(steps);
    // The percentage follows the bytes, not the records: 500 of 2000 bytes gives 25. It is capped
    // at 100 in case the steps add up to more than the file size.
    if (fileSize > 0)
      text += QStringLiteral(", %1 %").arg(std::min<long long>(100, FakeHost::progress * 100 / fileSize));
    // The text starts with a carriage return and ends with the code that erases the rest of the
    // line, so a shorter text leaves no tail of a longer one.
    Write(stderr, text + QStringLiteral("\x1b[K"));
    std::fflush(stderr);
    progressShown_ = true;
  }

  // Ends the pane: prints its last line.
  void Finish() { Flush(); }

  // A line of the tool's own; errors reach standard error in quiet mode.
  void Event(const QString& text, bool error) {
    // The pending pane line goes out first, so that a box or question appears after the line it
    // interrupted.
    Flush();
    Print(text, error);
  }

  // If four records were stepped over and the fifth stopped the run, this gives 5.
  long long RecordsRead() const { return steps + (stoppedOnRecord ? 1 : 0); }

private:
  // Wider than the tests that count failures: " - przerwano" is shown as an error but adds to no
  // counter.
  static bool IsErrorMark(const QString& text) {
    return text.startsWith(QStringLiteral(" - błąd")) || text.startsWith(QStringLiteral(" - krytyczny błąd")) ||
           text.startsWith(QStringLiteral(" - brak pliku")) || text.startsWith(QStringLiteral(" - przerwano"));
  }
  // Tells the questions about a record from the others by how the message begins.
  static bool IsRecordQuestion(const QString& message) {
    return message.startsWith(QStringLiteral("Błąd konwersji pliku ")) ||
           message.startsWith(QStringLiteral("Krytyczny błąd konwersji pliku "));
  }

  // Prints the pane's last line when it has grown since it was last printed:
  // a line that a box interrupted is printed again, whole, once it grows.
  void Flush() {
    // line_ is kept after printing and only the flag is cleared. A later append therefore extends
    // the full text, and the flag stops an unchanged line from being printed twice.
    if (!dirty_) return;
    dirty_ = false;
    if (!line_.isEmpty()) Print(line_, lineIsError_);
  }

  // In quiet mode errors go to standard error and the rest is dropped; otherwise everything,
  // errors included, goes to standard output so that it stays in one sequence.
  void Print(const QString& text, bool error) {
    if (quiet && !error) return;
    // The progress line shares the terminal, so it has to be erased before a report line is
    // written over it.
    ClearProgress();
    if (quiet) {
      std::fflush(stdout);
      Write(stderr, Escaped(text) + QLatin1Char('\n'));
    } else {
      Write(stdout, Escaped(text) + QLatin1Char('\n'));
      // Flushed line by line, so that a pipe gets each line as it happens and progress on standard
      // error does not overtake it.
      std::fflush(stdout);
    }
  }

  void ClearProgress() {
    // When no progress was drawn nothing is written, which keeps the escape codes out of a
    // standard error that is redirected to a file.
    if (!progressShown_) return;
    std::fputs("\r\x1b[K", stderr);
    std::fflush(stderr);
    progressShown_ = false;
    progressTimer_.invalidate();
  }

  // The last line of the pane, whole, whether or not it has been printed; dirty_ tells whether it
  // grew since.
  QString line_;
  bool dirty_ = false;
  bool lineIsError_ = false;
  bool errorDetailPending_ = false;
  bool progressShown_ = false;
  QElapsedTimer progressTimer_;
};

// Returns the exit code so that main() can leave with a single return statement. The help text is
// written unescaped because its line breaks are meant.
int Usage(const QCommandLineParser& parser, const QString& message) {
  Fail(message);
  Write(stderr, QStringLiteral("\n") + parser.helpText() + QStringLiteral("\n") + QString::fromUtf8(kExitCodes));
  return kUsage;
}

// Counts the entries of the whole company, not of one register. main() takes the count before and
// after the import and reports the difference as written.
int EntryCount(int companyId) {
  int n = 0;
  OpenQuery(&DataM->IntegratedCommand,
            QStringLiteral("select count(*) from rv_zapis where id_firmy = ") + QString::number(companyId),
            QStringLiteral("I"), &n);
  return n;
}

// What the wizard would offer: its company list, the company's registers and
// the company's contractors. Empty when allowed, else why not.
QString CompanyRefusal(int companyId) {
  // Only whether a row comes back matters. The id and name are fetched into variables that nothing
  // reads, and the remaining columns of the query are not fetched at all.
  int id = 0;
  QString name;
  if (!OpenQuery(&DataM->IntegratedCommand,
                 QStringLiteral("select f.id_firmy, f.nazwa, nazwa_pelna, nip, rv_id_rodzaju from firma as f with "
                                "(nolock) where Rovel = 1 and id_firmy <>0 and f.id_firmy = ") +
                     QString::number(companyId),
                 QStringLiteral("IS"), &id, &name))
    return QStringLiteral("company %1 is not one of the wizard's companies (firma with Rovel = 1, id_firmy <> 0)")
        .arg(companyId);
  return QString();
}

// The register's own settings, used where --variant or --doc-kind is not given.
struct Register {
  int variant = 0;
  int documentKind = 0;
};

// The query asks for the company and the id together, so a register of another company counts as
// not found. On success r holds the register's settings.
bool FindRegister(int companyId, int registerId, Register& r) {
  int id = 0;
  return static_cast<bool>(OpenQuery(&DataM->IntegratedCommand,
                                     QStringLiteral("select id, Wariant_VAT7, Rodzaj_Dokumentu from rv_rejestr_vat "
                                                    "where ID_FIRMY  = ") +
                                         QString::number(companyId) + QStringLiteral(" and id = ") +
                                         QString::number(registerId),
                                     QStringLiteral("III"), &id, &r.variant, &r.documentKind));
}

// As with registers, the id must belong to this very company, not merely exist.
bool ContractorExists(int companyId, int contractorId) {
  int id = 0;
  return static_cast<bool>(OpenQuery(&DataM->IntegratedCommand,
                                     QStringLiteral("select id_kontrahenta from kontrahent where ID_FIRMY  = ") +
                                         QString::number(companyId) + QStringLiteral(" and id_kontrahenta = ") +
                                         QString::number(contractorId),
                                     QStringLiteral("I"), &id));
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);

  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral(
      "Imports one entry file into one company of a ledger database, as the wizard does, and prints the report\n"
      "pane as it grows, with every box, question and dialog and the answer given, then a summary line.\n"
      "Every question is answered as the wizard's dialog answers it by default unless an option says otherwise:\n"
      "a failing record stops the file (\"&Nie\"), a duplicate is added again (\"Tak\"), a contractor that no\n"
      "lookup finds is added as a new one (\"Dodaj nowego\")."));
  parser.addHelpOption();
  parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("The entry file (.rvm or .rvd)."));
  const QCommandLineOption connection(QStringLiteral("connection"),
                                      QStringLiteral("Connection string (its Initial Catalog is the database)."),
                                      QStringLiteral("string"));
  const QCommandLineOption company(QStringLiteral("company"),
                                   QStringLiteral("id_firmy of a company of the wizard's list."), QStringLiteral("id"));
  const QCommandLineOption reg(QStringLiteral("register"),
                               QStringLiteral("Import into this VAT register of the company (register mode)."),
                               QStringLiteral("id"));
  const QCommandLineOption variant(QStringLiteral("variant"),
                                   QStringLiteral("With --register: WARIANT_VAT7 instead of the register's own."),
                                   QStringLiteral("n"));
  const QCommandLineOption docKind(
      QStringLiteral("doc-kind"),
      QStringLiteral("With --register: Rodzaj_Dokumentu instead of the register's own."), QStringLiteral("n"));
  const QCommandLineOption noSales(
      QStringLiteral("no-sales-to-ledger"),
      QStringLiteral("Keep sales entries out of the ledger (\"Nie importuj sprzedaży do księgi\")."));
  const QCommandLineOption lumpSum(QStringLiteral("lump-sum"), QStringLiteral("Lump-sum rate index 0 to 5."),
                                   QStringLiteral("n"), QStringLiteral("0"));
  const QCommandLineOption rateOrder(QStringLiteral("rate-order"),
                                     QStringLiteral("Order of the VAT-rate columns: the letters A to H, each once."),
                                     QStringLiteral("ABCDEFGH"), QStringLiteral("ABCDEFGH"));
  const QCommandLineOption contOnError(QStringLiteral("continue-on-error"),
                                       QStringLiteral("Go on after a failed record without asking."));
  const QCommandLineOption contOnFileError(QStringLiteral("continue-on-file-error"),
                                           QStringLiteral("Go on after a failed file open without asking."));
  const QCommandLineOption alwaysAddNew(QStringLiteral("always-add-new"),
                                        QStringLiteral("Add every contractor that no lookup finds, without asking."));
  const QCommandLineOption skipKx(QStringLiteral("skip-kx"), QStringLiteral("Skip the ledger-entry records."));
  const QCommandLineOption cont(
      QStringLiteral("continue"),
      QStringLiteral("Answer to \"Czy chcesz kontynuować konwersję ?\": no (\"&Nie\", the default: stop and roll "
                     "back), yes (\"&Tak\") or all (\"Tak na &wszystkie\")."),
      QStringLiteral("no|yes|all"), QStringLiteral("no"));
  const QCommandLineOption dup(
      QStringLiteral("duplicate"),
      QStringLiteral("Answer to the duplicate question: yes (\"Tak\", the default: add it again), no (\"Nie\": "
                     "skip the record) or cancel (\"Anuluj\": stop and roll back)."),
      QStringLiteral("yes|no|cancel"), QStringLiteral("yes"));
  const QCommandLineOption contractor(
      QStringLiteral("contractor"),
      QStringLiteral("Answer of the contractor dialog: new (\"Dodaj nowego\", the default) or the id_kontrahenta "
                     "of one of the company's contractors (\"Powiąż z wybranym\")."),
      QStringLiteral("new|ID"), QStringLiteral("new"));
  const QCommandLineOption quiet(QStringLiteral("quiet"),
                                 QStringLiteral("Print only errors and warnings (on standard error), and no summary."));
  parser.addOptions({connection, company, reg, variant, docKind, noSales, lumpSum, rateOrder, contOnError,
                     contOnFileError, alwaysAddNew, skipKx, cont, dup, contractor, quiet});

  // parse() is used instead of process(), which would end the program by itself. This way an
  // unknown option also gives the exit code list and code 2.
  if (!parser.parse(app.arguments())) return Usage(parser, parser.errorText());
  // Checked before the required arguments, so that --help works alone.
  if (parser.isSet(QStringLiteral("help"))) {
    Write(stdout, parser.helpText() + QStringLiteral("\n") + QString::fromUtf8(kExitCodes));
    return 0;
  }
  const QStringList files = parser.positionalArguments();
  if (files.size() != 1) return Usage(parser, QStringLiteral("exactly one entry file expected"));
  if (!parser.isSet(connection)) return Usage(parser, QStringLiteral("--connection is required"));
  // Shared by all the number conversions below; each overwrites it, so it has to be tested before
  // the next one.
  bool ok = false;
  const int companyId = parser.value(company).toInt(&ok);
  if (!parser.isSet(company) || !ok) return Usage(parser, QStringLiteral("--company needs a number"));

  // Created outside the try block, so that the catch at the end can still print the last pane
  // line.
  ToolHost host;
  host.quiet = parser.isSet(quiet);
  // A progress line makes sense only on a terminal; redirected, its control codes would fill the
  // file.
  host.showProgress = !host.quiet && ::isatty(STDERR_FILENO);
  host.entryFilePath = files.first();
  host.importMode = true;
  // Without --register the import runs in ledger mode; the two exclude each other.
  host.ledgerMode = !parser.isSet(reg);

  int registerId = 0;
  // Optional, so that a given 0 differs from an option that was left out.
  std::optional<int> givenVariant, givenDocKind;
  if (parser.isSet(reg)) {
    registerId = parser.value(reg).toInt(&ok);
    if (!ok) return Usage(parser, QStringLiteral("--register needs a number"));
    if (parser.isSet(variant)) {
      givenVariant = parser.value(variant).toInt(&ok);
      if (!ok) return Usage(parser, QStringLiteral("--variant needs a number"));
    }
    if (parser.isSet(docKind)) {
      givenDocKind = parser.value(docKind).toInt(&ok);
      if (!ok) return Usage(parser, QStringLiteral("--doc-kind needs a number"));
    }
  } else if (parser.isSet(variant) || parser.isSet(docKind)) {
    return Usage(parser, QStringLiteral("--variant and --doc-kind belong to --register"));
  }
  host.noSalesToLedger = parser.isSet(noSales);
  const int lump = parser.value(lumpSum).toInt(&ok);
  if (!ok || lump < 0 || lump > 5) return Usage(parser, QStringLiteral("--lump-sum must be 0 to 5"));
  const QString order = parser.value(rateOrder).toUpper();
  {
    // Sorting a copy checks length, letters and repeats at once: HGFEDCBA sorts to ABCDEFGH and
    // passes, while AABCDEFG does not.
    QString sorted = order;
    std::sort(sorted.begin(), sorted.end());
    if (sorted != QLatin1String("ABCDEFGH"))
      return Usage(parser, QStringLiteral("--rate-order must hold each of the letters A to H once, e.g. HGFEDCBA"));
  }
  host.rateOrder = order;
  host.advanced.FKontynuujKonwersja = parser.isSet(contOnError);
  host.advanced.FKontynuujPlik = parser.isSet(contOnFileError);
  host.advanced.FDodajKontrahenta = parser.isSet(alwaysAddNew);
  host.advanced.FKX = parser.isSet(skipKx);

  const QString c = parser.value(cont);
  if (c == QLatin1String("yes"))
    host.continueAnswer = 6;
  else if (c == QLatin1String("no"))
    host.continueAnswer = 7;
  else if (c == QLatin1String("all"))
    host.continueAnswer = 10;
  else
    return Usage(parser, QStringLiteral("--continue takes no, yes or all"));
  const QString d = parser.value(dup);
  if (d == QLatin1String("yes"))
    host.duplicateAnswer = mb::IDYES;
  else if (d == QLatin1String("no"))
    host.duplicateAnswer = mb::IDNO;
  else if (d == QLatin1String("cancel"))
    host.duplicateAnswer = mb::IDCANCEL;
  else
    return Usage(parser, QStringLiteral("--duplicate takes yes, no or cancel"));
  const QString k = parser.value(contractor);
  if (k == QLatin1String("new")) {
    host.contractorAnswer = -1;
  } else {
    host.contractorAnswer = k.toInt(&ok);
    // Ids of 0 and below are refused, also because -1 already means "new" in this field.
    if (!ok || host.contractorAnswer <= 0) return Usage(parser, QStringLiteral("--contractor takes new or an id"));
  }

  const QString path = files.first();
  if (path.size() >= 4 && path.right(4).toLower() == QLatin1String(".dbf"))
    return Usage(parser, QStringLiteral("DOS exports (.dbf) need the external converter; give the .rvd file"));

  // Holds for every path that does not set another code, such as a failed connection or a missing
  // file.
  int rc = kNotCommitted;
  try {
    TDataM dataModule;
    if (!DataM) DataM = &dataModule;
    DataM->ConnectionStringParam = parser.value(connection);
    DataM->UseGivenConnectionString = true;
    QString refusal;
    Register r;
    // The order matters: the later checks query the database, and the file is looked at last, so a
    // company that is refused gives code 4 even when the file is missing too.
    if (!DataM->Connect(QString(), QString())) {
      Fail(QStringLiteral("cannot connect with the given connection string"));
    } else if (!(refusal = CompanyRefusal(companyId)).isEmpty()) {
      rc = kRefused;
    } else if (parser.isSet(reg) && !FindRegister(companyId, registerId, r)) {
      refusal = QStringLiteral("register %1 is not a VAT register of company %2 (rv_rejestr_vat)")
                    .arg(registerId)
                    .arg(companyId);
      rc = kRefused;
    } else if (host.contractorAnswer != -1 && !ContractorExists(companyId, host.contractorAnswer)) {
      refusal = QStringLiteral("contractor %1 is not a contractor of company %2 (kontrahent)")
                    .arg(host.contractorAnswer)
                    .arg(companyId);
      rc = kRefused;
    } else if (!QFileInfo::exists(path)) {
      Fail(QStringLiteral("Plik ") + path + QStringLiteral(" nie istnieje."));
    } else {
      if (parser.isSet(reg)) {
        host.selectedRegisterId = registerId;
        // A value from the command line wins, even 0; otherwise the register's own is used.
        host.selectedVatVariant = givenVariant.value_or(r.variant);
        host.selectedDocumentKind = givenDocKind.value_or(r.documentKind);
      }
      host.fileSize = QFileInfo(path).size();
      EnsureCountryAndCurrency();
      // Has to be taken before the import, or the number written could not be worked out.
      const int before = EntryCount(companyId);
      host.AddReportLine(QStringLiteral("Przygotowanie pliku ") + path);
      // RunEntryImport() is passed only the company and the path, so these settings are put in
      // place before the call.
      LumpSumRateIndex = lump;
      ContinueOnConversionError = host.advanced.FKontynuujKonwersja;
      ContinueOnFileError = host.advanced.FKontynuujPlik;
      host.alwaysAddNew = host.advanced.FDodajKontrahenta;
      host.AddReportLine(QStringLiteral("Konwersja zapisu"));
      bool committed = false;
      try {
        committed = RunEntryImport(companyId, path);
      } catch (...) {
        // Prints the pending pane line while the data module still exists. The outer catch calls
        // Finish() again, which then prints nothing.
        host.Finish();
        throw;
      }
      host.Finish();
      // After a rollback the number is 0 by definition and the database is not asked again.
      const int written = committed ? EntryCount(companyId) - before : 0;
      const long long read = host.RecordsRead();
      // The entry records are the only ones the file loop passes over here.
      const long long skipped = host.advanced.FKX ? host.steps : 0;
      // Failures count only once the file is committed: two failed records give 3 after a commit
      // but 1 after a rollback.
      rc = !committed                          ? kNotCommitted
           : host.failed > 0 || host.fileFailed ? kCommittedWithFailures
                                                : kCommitted;
      if (!host.quiet)
        host.Event(QStringLiteral("Summary: records read %1, written %2, failed %3, skipped %4, declined "
                                  "duplicates %5; %6")
                       .arg(read)
                       .arg(written)
                       .arg(host.failed)
                       .arg(skipped)
                       .arg(host.declined)
                       .arg(committed ? QStringLiteral("committed") : QStringLiteral("rolled back")),
                   false);
    }
    if (!refusal.isEmpty()) Fail(QStringLiteral("refused: ") + refusal);
    // dataModule ends with this block, so the global pointer to it is dropped first.
    if (DataM == &dataModule) DataM = nullptr;
  } catch (const std::exception& e) {
    host.Finish();
    // The program's own exceptions carry their message as a QString; for others what() is read as
    // UTF-8.
    const auto* own = dynamic_cast<const Exception*>(&e);
    Fail(own ? own->Message() : QString::fromUtf8(e.what()));
    rc = kNotCommitted;
  }
  return rc;
}
