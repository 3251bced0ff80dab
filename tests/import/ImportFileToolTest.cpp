// The importfile tool run as a script runs it: its answers, its refusals, its
// output and exit code, and the rows it leaves in a fresh ledger.
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <random>

#include "fixtures/EntryFileWriter.h"
#include "fixtures/TestLedger.h"

namespace {

// Run passes this company unless a test names another. It has to stay one of the offered companies
// inserted in SetUp, or every default run would be refused.
constexpr int kCompany = 7;

// Result of one run of the tool. Show joins both streams, so that a failed expectation prints what
// the tool said.
struct ToolRun {
  int rc = -1;
  QString out, err;
  std::string Show() const { return ("stdout:\n" + out + "\nstderr:\n" + err).toStdString(); }
};

// A record that imports without an error; tests vary only the key and the document number. The net
// value goes into both net0 and amount, so the entry's single net value equals its total.
EntryRecord Sale(int key, const QString& doc, double net = 100) {
  EntryRecord r(2);
  r.SetInt("key", key)
      .SetDate("entryDate", QDate(2024, 3, 15))
      .SetDate("receiptDate", QDate(2024, 3, 12))
      .SetDate("issueDate", QDate(2024, 3, 11))
      .SetDate("incomeDate", QDate(2024, 3, 10))
      .Set("docNumber", doc)
      .Set("name", QStringLiteral("Hurtownia Łódź"))
      .Set("address", QStringLiteral("90-001 Łódź, ul. Piotrkowska 1"))
      .Set("description", QStringLiteral("Sprzedaż towarów"))
      .SetInt("column", 7)
      .SetInt("docKind", 1)
      .Set("nip", QStringLiteral("725-000-00-01"))
      .SetAmount("net0", net)
      .SetAmount("amount", net);
  return r;
}

// A record whose amount is no number: a conversion error.
EntryRecord Broken(int key, const QString& doc) {
  // Starting from a valid sale leaves the overwritten text as the only thing in the record that
  // can fail.
  EntryRecord r = Sale(key, doc);
  r.Raw(225, QStringLiteral("        x.xx"));
  return r;
}

// Companies as the wizard's list sees them: 7 and 8 are offered; 0 is the
// template company, 9 belongs to another product. Each offered company has a
// register and a contractor of its own.
class ImportFileTool : public ::testing::Test {
protected:
  // Runs before each test on a new fixture object, so every test starts with its own ledger and
  // folder. A failed assertion here keeps the test body from running.
  void SetUp() override {
    ASSERT_TRUE(QFileInfo::exists(tool)) << "build the importfile target: " << tool.toStdString();
    ASSERT_TRUE(dir.isValid());
    // Later tests rely on these ids. Register 5 and contractor 51 exist but belong to company 8,
    // which makes them wrong answers for company 7. Register 4 differs from register 3 in variant
    // and document kind, so values taken from it can be recognised in the entries.
    db.Exec(QStringLiteral(
        "insert into firma (id_firmy, nazwa, rv_id_rodzaju, Rovel) values "
        "(0, 'Wzorcowa', 1, 1), (7, 'Firma testowa', 1, 1), (8, 'Inna firma', 1, 1), (9, 'Magazyn', 1, 0);"
        "insert into RV_rejestr_vat (id, nazwa, id_firmy, rodzaj_dokumentu, marza, WARIANT_VAT7, "
        "PRZENIESIENIE_ZAPISU, TRYB_ODLICZENIA) values "
        "(3, 'Sprzedaż', 7, 1, 0, 1, 1, 0), (4, 'Zakup - korekty', 7, 2, 0, 2, 2, 7), (5, 'Obca', 8, 1, 0, 1, 1, 0);"
        "insert into kontrahent (id_kontrahenta, id_firmy, nazwa, nip) values "
        "(50, 7, 'Stały odbiorca', '111-111-11-11'), (51, 8, 'Odbiorca innej firmy', '222-222-22-22')"));
  }

  // Writes the records into the test's temporary folder and returns the path. The check is an
  // EXPECT because gtest's ASSERT macros cannot be used in a function that returns a value.
  QString File(const QString& name, const std::vector<EntryRecord>& records) {
    const QString path = dir.filePath(name);
    EXPECT_TRUE(WriteFileBytes(path, BuildEntryFile(records)));
    return path;
  }

  // Puts the connection and the company in front of the test's own arguments. No shell is
  // involved, so spaces and quotes in an argument need no escaping. QProcess buffers both streams
  // while it waits, so they can be read after the tool has ended. A run may take two minutes
  // before the wait fails.
  ToolRun Run(const QStringList& args, int company = kCompany) {
    QProcess p;
    p.start(tool, QStringList{QStringLiteral("--connection"), db.ConnectionString(), QStringLiteral("--company"),
                              QString::number(company)} +
                      args);
    EXPECT_TRUE(p.waitForFinished(120000));
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
  }

  // A result that is no number counts as 0.
  int Count(const QString& sql) { return db.Scalar(sql).toInt(); }
  // Counts the entries of all companies. The ledger is new for each test, so these are the rows
  // that the test's own runs left.
  int Entries() { return Count(QStringLiteral("select count(*) from rv_zapis")); }

  // A database error on one record: the server refuses the entry of that
  // document number.
  void RefuseDocument(const QString& doc) {
    // Both %1 markers take the same document number. The raised text comes back as the server's
    // error, which the quiet test looks for on stderr. The function is created without "or
    // replace", so a test can call this once only.
    db.Exec(QStringLiteral("create function refuse_entry() returns trigger language plpgsql as $$ begin "
                           "if new.nr_dokumentu = '%1' then raise exception 'zapis %1 odrzucony'; end if; "
                           "return new; end $$;"
                           "create trigger refuse_entry before insert on rv_zapis for each row "
                           "execute function refuse_entry()")
                .arg(doc));
  }

  // Resolved from the folder of the test binary, not from the working directory, so the tests can
  // be started from anywhere.
  const QString tool =
      QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../tools/importfile/importfile"));
  TestLedger db{QStringLiteral("tool")};
  QTemporaryDir dir;
};

// Options for one run and what must follow from them. The entries field is the number of rows left
// afterwards: 0 when the file is rolled back, 2 when only the failing one of three records is
// lost. An empty answerShown means that no question may appear at all.
struct AnswerCase {
  const char* name;
  QStringList args;
  int rc;
  int entries;
  const char* answerShown;  // the question's line ends in the answer's button text
};

// WithParamInterface adds GetParam to the common fixture, which the plain TEST_F tests go on using
// without parameters.
class ImportFileAnswers : public ImportFileTool, public ::testing::WithParamInterface<AnswerCase> {};

// A failing record stops the file, as the question dialog's default "&Nie"
// does, unless an option says otherwise; then the commit is told apart.
TEST_P(ImportFileAnswers, FailingRecordStopsUnlessToldOtherwise) {
  const AnswerCase& c = GetParam();
  // The broken record stands between two good ones. Stopping must therefore also undo record 1,
  // and going on must still reach record 3.
  const QString path = File(QStringLiteral("bad.rvm"), {Sale(1, "T/1"), Broken(2, "T/2"), Sale(3, "T/3")});
  const ToolRun r = Run(c.args + QStringList{path});
  EXPECT_EQ(r.rc, c.rc) << r.Show();
  EXPECT_EQ(Entries(), c.entries) << r.Show();
  EXPECT_TRUE(r.out.contains(QStringLiteral(" - krytyczny błąd konwersji (nr rekordu 2): "))) << r.Show();
  // Tests the first character, which is the terminating zero when the case expects no question.
  if (*c.answerShown)
    EXPECT_TRUE(r.out.contains(QStringLiteral("[question Uwaga] Krytyczny błąd konwersji pliku ") + path +
                               QStringLiteral(" Czy chcesz kontynuować konwersję ? -> ") +
                               QString::fromUtf8(c.answerShown) + QLatin1Char('\n')))
        << r.Show();
  else
    EXPECT_FALSE(r.out.contains(QStringLiteral("[question"))) << r.Show();
  // The success text depends on the commit, not on a faultless run: exit code 3, a commit with a
  // failed record, still prints it. Only exit code 1 goes with the interrupted text.
  EXPECT_EQ(r.out.contains(QStringLiteral("Konwersja zakończyła się pomyślnie")), c.rc != 1) << r.Show();
  EXPECT_EQ(r.out.contains(QStringLiteral("Konwersja została przerwana")), c.rc == 1) << r.Show();
}

// The last argument turns each case name into the test's name, so names must be unique and hold
// only letters, digits and underscores. With a single failing record, "yes" and "all" leave the
// same rows and differ only in the button text.
INSTANTIATE_TEST_SUITE_P(
    Cases, ImportFileAnswers,
    ::testing::Values(AnswerCase{"byDefault", {}, 1, 0, "Nie"},
                      AnswerCase{"continueNo", {QStringLiteral("--continue"), QStringLiteral("no")}, 1, 0, "Nie"},
                      AnswerCase{"continueYes", {QStringLiteral("--continue"), QStringLiteral("yes")}, 3, 2, "Tak"},
                      AnswerCase{"continueAll",
                                 {QStringLiteral("--continue"), QStringLiteral("all")},
                                 3,
                                 2,
                                 "Tak na wszystkie"},
                      AnswerCase{"continueOnErrorAsksNothing", {QStringLiteral("--continue-on-error")}, 3, 2, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Files that cannot be imported at all end in a rollback and exit 1 by
// default, never in "Konwersja zakończyła się pomyślnie".
TEST_F(ImportFileTool, UnreadableInputIsNoSuccess) {
  // The fixed seed gives the same noise in every run, so a failure can be repeated.
  std::mt19937 random(16);
  QByteArray noise(30000, '\0');
  for (char& b : noise) b = static_cast<char>(random() & 0xFF);
  // This has to follow the random fill, which would overwrite the carriage returns. They land at
  // 700, 1378, 2056 and so on.
  for (int i = 700; i < noise.size(); i += 678) noise[i] = '\r';  // records of some length
  const QString noisePath = dir.filePath(QStringLiteral("noise.rvm"));
  ASSERT_TRUE(WriteFileBytes(noisePath, noise));
  // A folder with the extension of an entry file: the path exists but cannot be read as a file.
  QDir(dir.path()).mkdir(QStringLiteral("folder.rvm"));

  for (const QString& path : {noisePath, dir.filePath(QStringLiteral("folder.rvm"))}) {
    const ToolRun r = Run({path});
    EXPECT_EQ(r.rc, 1) << r.Show();
    EXPECT_FALSE(r.out.contains(QStringLiteral("pomyślnie"))) << r.Show();
    EXPECT_TRUE(r.out.contains(QStringLiteral("Konwersja została przerwana"))) << r.Show();
    EXPECT_EQ(Entries(), 0);
    // Control bytes of the file reach the terminal escaped.
    for (const QChar ch : r.out + r.err)
      EXPECT_TRUE(ch == QLatin1Char('\n') || (ch.unicode() >= 0x20 && ch.unicode() != 0x7F &&
                                              (ch.unicode() < 0x80 || ch.unicode() > 0x9F)))
          << "U+" << std::hex << int(ch.unicode()) << " in\n" << r.Show();
  }
  // Told to go on, the run commits nothing but does not pass for a clean one.
  const ToolRun r = Run({QStringLiteral("--continue"), QStringLiteral("yes"), dir.filePath(QStringLiteral("folder.rvm"))});
  // Answering yes passes over the unreadable file, so the run ends in a commit. The code is 3
  // rather than 0 because the file failed.
  EXPECT_EQ(r.rc, 3) << r.Show();
  // The report line and the question are matched as one text, which also proves that they follow
  // each other directly.
  EXPECT_TRUE(r.out.contains(QStringLiteral(" - brak pliku\n[question Uwaga] Brak pliku "))) << r.Show();
}

// The report pane line by line in the order the wizard shows it, with every
// box and dialog where it comes and the answer given as its button's text.
TEST_F(ImportFileTool, OutputInterleavesReportBoxesAndDialogsInOrder) {
  // The NIP belongs to neither contractor from SetUp, so the contractor dialog has to come up. The
  // name carries an ESC byte, which the output must show as the four characters \x1b. The address
  // is left unset and appears as an empty field in the dialog line.
  EntryRecord r0(0);
  r0.SetInt("key", 1)
      .SetDate("entryDate", QDate(2024, 3, 15))
      .SetDate("incomeDate", QDate(2024, 3, 15))
      .Set("docNumber", QStringLiteral("F0/1"))
      .Set("name", QStringLiteral("Nowy \x1b[31mkontrahent"))
      .Set("nip", QStringLiteral("333-333-33-33"))
      .SetInt("column", 7)
      .SetInt("docKind", 1)
      .SetAmount("net0", 10)
      .SetAmount("amount", 10);
  const QString path = File(QStringLiteral("f0.rvm"), {r0});
  ToolRun r = Run({path});
  ASSERT_EQ(r.rc, 0) << r.Show();
  // The run gets no options, so the answer in the dialog line is the default one, adding the
  // contractor as new.
  const QStringList expected = {
      QStringLiteral("Przygotowanie pliku ") + path,
      QStringLiteral("Konwersja zapisu"),
      QStringLiteral("   Plik ") + path,
      QStringLiteral("[box Uwaga !] Program nie otrzymuje informacji czy importowany dokument jest fakturą MP."),
      QStringLiteral("[dialog Nie znaleziono kontrahenta] Nazwa: Nowy \\x1b[31mkontrahent; Adres: ; "
                     "Nip: 333-333-33-33 -> Dodaj nowego"),
      QStringLiteral("   Plik ") + path + QStringLiteral(" - ok"),
      QStringLiteral("Konwersja zakończyła się pomyślnie"),
      QStringLiteral("[box Informacja] Konwersja zakończyła się pomyślnie"),
      QStringLiteral("Summary: records read 1, written 1, failed 0, skipped 0, declined duplicates 0; committed"),
  };
  const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  // Equal counts rule out an extra or a lost line; blank lines were dropped by the split and are
  // not checked. The loop below compares only how each line begins, so text may follow the
  // expected part.
  ASSERT_EQ(lines.size(), expected.size()) << r.Show();
  for (qsizetype i = 0; i < lines.size(); ++i)
    EXPECT_TRUE(lines.at(i).startsWith(expected.at(i))) << "line " << i << "\n" << r.Show();
  EXPECT_TRUE(r.err.isEmpty()) << r.Show();

  // The same file again: the duplicate box with the answer given.
  for (const auto& [answer, button, rc] : {std::tuple{"no", "Nie", 0}, std::tuple{"cancel", "Anuluj", 1},
                                           std::tuple{"yes", "Tak", 0}}) {
    // The first run committed F0/1, so each of these runs meets it as a duplicate. Declining it
    // with "no" is not an error and ends in 0, while "cancel" gives up the whole file and ends in
    // 1.
    r = Run({QStringLiteral("--duplicate"), QString::fromLatin1(answer), path});
    EXPECT_EQ(r.rc, rc) << r.Show();
    // The line break inside the box text is printed as a backslash and an n, which keeps each box
    // on one output line.
    EXPECT_TRUE(r.out.contains(QStringLiteral("[box Uwaga !] Dokument o numerze F0/1 już istnieje w systemie !\\nCzy "
                                              "na pewno chcesz go dodać ? -> ") +
                               QString::fromLatin1(button) + QLatin1Char('\n')))
        << r.Show();
  }
  // One entry from the first run and one from the "yes" run; "no" and "cancel" added none.
  EXPECT_EQ(Entries(), 2);
}

// The written field counts only rows added by the second file, and summary is the text after the
// "Summary: " prefix.
struct SummaryCase {
  const char* name;
  QStringList args;
  int rc;
  int written;
  const char* summary;
};

class ImportFileSummary : public ImportFileTool, public ::testing::WithParamInterface<SummaryCase> {};

// The last line counts what became of the records, and "written" is what the
// ledger holds afterwards.
TEST_P(ImportFileSummary, CountsEveryRecord) {
  const SummaryCase& c = GetParam();
  // Sets up three different fates for the second file: T/1 is already in the ledger, T/2 will be
  // refused by the server, and T/3 meets no obstacle. The exit code is asserted because every
  // expected count depends on this entry.
  ASSERT_EQ(Run({File(QStringLiteral("first.rvm"), {Sale(1, "T/1")})}).rc, 0);
  RefuseDocument(QStringLiteral("T/2"));
  const QString path = File(QStringLiteral("second.rvm"), {Sale(1, "T/1"), Sale(2, "T/2"), Sale(3, "T/3")});
  const ToolRun r = Run(c.args + QStringList{path});
  EXPECT_EQ(r.rc, c.rc) << r.Show();
  // The one subtracted is the entry of first.rvm, which a rollback of the second file must not
  // touch.
  EXPECT_EQ(Entries() - 1, c.written) << r.Show();
  const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  ASSERT_FALSE(lines.isEmpty()) << r.Show();
  EXPECT_EQ(lines.last(), QStringLiteral("Summary: ") + QString::fromUtf8(c.summary)) << r.Show();
}

// Without --duplicate the repeated T/1 is added, so passing over T/2 writes two records, T/1 and
// T/3. Stopping at T/2 reads two but writes none, because the rollback takes T/1 back as well.
// With "no", one declined, one failed and one written make up the three read. A cancelled
// duplicate counts as read but neither as failed nor as declined. Skipped records never reach the
// server, so T/2 raises no error there and the run ends in 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, ImportFileSummary,
    ::testing::Values(
        SummaryCase{"stoppedAtTheFailure",
                    {},
                    1,
                    0,
                    "records read 2, written 0, failed 1, skipped 0, declined duplicates 0; rolled back"},
        SummaryCase{"passedOverTheFailure",
                    {QStringLiteral("--continue"), QStringLiteral("yes")},
                    3,
                    2,
                    "records read 3, written 2, failed 1, skipped 0, declined duplicates 0; committed"},
        SummaryCase{"declinedDuplicate",
                    {QStringLiteral("--duplicate"), QStringLiteral("no"), QStringLiteral("--continue-on-error")},
                    3,
                    1,
                    "records read 3, written 1, failed 1, skipped 0, declined duplicates 1; committed"},
        SummaryCase{"cancelledAtTheDuplicate",
                    {QStringLiteral("--duplicate"), QStringLiteral("cancel")},
                    1,
                    0,
                    "records read 1, written 0, failed 0, skipped 0, declined duplicates 0; rolled back"},
        SummaryCase{"skippedEntryRecords",
                    {QStringLiteral("--skip-kx")},
                    0,
                    0,
                    "records read 3, written 0, failed 0, skipped 3, declined duplicates 0; committed"}),
    [](const auto& info) { return std::string(info.param.name); });

// Quiet runs print nothing on stdout, no summary, but every error and warning
// on stderr: a record lost to a database error is never silent.
TEST_F(ImportFileTool, QuietKeepsEveryError) {
  RefuseDocument(QStringLiteral("T/2"));
  const QString good = File(QStringLiteral("good.rvm"), {Sale(1, "T/1")});
  // T/2 comes second, so the error names record 2 and a good record precedes it. That T/3 is lost
  // when the run stops and kept when it goes on.
  const QString bad = File(QStringLiteral("bad.rvm"), {Sale(3, "T/3"), Sale(2, "T/2")});

  ToolRun r = Run({QStringLiteral("--quiet"), good});
  EXPECT_EQ(r.rc, 0) << r.Show();
  EXPECT_TRUE(r.out.isEmpty() && r.err.isEmpty()) << r.Show();

  // Quiet changes neither the exit codes nor the answers: stopping gives 1 and going on gives 3,
  // as in a run with output.
  for (const auto& [args, rc, answer] :
       {std::tuple{QStringList{}, 1, "Nie"}, std::tuple{QStringList{QStringLiteral("--continue"), QStringLiteral("yes")}, 3, "Tak"}}) {
    r = Run(QStringList{QStringLiteral("--quiet")} + args + QStringList{bad});
    EXPECT_EQ(r.rc, rc) << r.Show();
    EXPECT_TRUE(r.out.isEmpty()) << r.Show();
    EXPECT_TRUE(r.err.contains(QStringLiteral(" - krytyczny błąd konwersji (nr rekordu 2): "))) << r.Show();
    // The text raised by the trigger has to come through, not only the tool's own message.
    EXPECT_TRUE(r.err.contains(QStringLiteral("zapis T/2 odrzucony"))) << r.Show();
    EXPECT_TRUE(r.err.contains(QStringLiteral(" Czy chcesz kontynuować konwersję ? -> ") + QString::fromLatin1(answer)))
        << r.Show();
    EXPECT_FALSE(r.err.contains(QStringLiteral("Summary"))) << r.Show();
    EXPECT_FALSE(r.err.contains(QStringLiteral("   Plik ") + good)) << r.Show();
  }
  // T/1 from good.rvm and T/3 from the run that went on; the stopped run left nothing.
  EXPECT_EQ(Entries(), 2);
}

// In these cases code 2 stands for options that are wrong in themselves, whatever the ledger
// holds, and code 4 for values that have to be looked up in the ledger. The message need only
// occur somewhere in stderr.
struct RefusalCase {
  const char* name;
  int company;
  QStringList args;
  int rc;
  const char* message;
};

class ImportFileRefusals : public ImportFileTool, public ::testing::WithParamInterface<RefusalCase> {};

// What the wizard would never offer is refused before anything is written.
TEST_P(ImportFileRefusals, WriteNothing) {
  const RefusalCase& c = GetParam();
  // Counted before the run, since SetUp has already added contractors. An import can create a
  // contractor as well as an entry, so both tables must stay unchanged.
  const int contractors = Count(QStringLiteral("select count(*) from kontrahent"));
  // The file itself is valid, which leaves the company or the options as the only ground for a
  // refusal.
  const ToolRun r = Run(c.args + QStringList{File(QStringLiteral("ok.rvm"), {Sale(1, "T/1")})}, c.company);
  EXPECT_EQ(r.rc, c.rc) << r.Show();
  EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.message))) << r.Show();
  // Nothing on stdout means the refusal came before the first report line.
  EXPECT_TRUE(r.out.isEmpty()) << r.Show();
  EXPECT_EQ(Entries(), 0);
  EXPECT_EQ(Count(QStringLiteral("select count(*) from kontrahent")), contractors);
}

// An id that exists for another company gets the same answer as one that exists nowhere: register
// 5 and contractor 51 belong to company 8, while 999 and 99999 were never inserted. ABCDEFGA has
// the right length of eight but repeats A and lacks H, so checking the length alone would let it
// through.
INSTANTIATE_TEST_SUITE_P(
    Cases, ImportFileRefusals,
    ::testing::Values(
        RefusalCase{"templateCompany", 0, {}, 4, "refused: company 0 is not one of the wizard's companies"},
        RefusalCase{"otherProductsCompany", 9, {}, 4, "refused: company 9 is not one of the wizard's companies"},
        RefusalCase{"missingCompany", 99, {}, 4, "refused: company 99 is not one of the wizard's companies"},
        RefusalCase{"missingRegister",
                    kCompany,
                    {QStringLiteral("--register"), QStringLiteral("999")},
                    4,
                    "refused: register 999 is not a VAT register of company 7"},
        RefusalCase{"otherCompanysRegister",
                    kCompany,
                    {QStringLiteral("--register"), QStringLiteral("5")},
                    4,
                    "refused: register 5 is not a VAT register of company 7"},
        RefusalCase{"missingContractor",
                    kCompany,
                    {QStringLiteral("--contractor"), QStringLiteral("99999")},
                    4,
                    "refused: contractor 99999 is not a contractor of company 7"},
        RefusalCase{"otherCompanysContractor",
                    kCompany,
                    {QStringLiteral("--contractor"), QStringLiteral("51")},
                    4,
                    "refused: contractor 51 is not a contractor of company 7"},
        RefusalCase{"rateLetterTwice",
                    kCompany,
                    {QStringLiteral("--rate-order"), QStringLiteral("ABCDEFGA")},
                    2,
                    "--rate-order must hold each of the letters A to H once"},
        RefusalCase{"rateOrderShort",
                    kCompany,
                    {QStringLiteral("--rate-order"), QStringLiteral("ABC")},
                    2,
                    "--rate-order must hold each of the letters A to H once"},
        RefusalCase{"variantWithoutRegister",
                    kCompany,
                    {QStringLiteral("--variant"), QStringLiteral("2")},
                    2,
                    "--variant and --doc-kind belong to --register"}),
    [](const auto& info) { return std::string(info.param.name); });

// A register's VAT-7 variant and document kind come from the register unless
// given; a chosen contractor is the one the entries point at.
TEST_F(ImportFileTool, RegisterAndContractorAnswersReachTheEntries) {
  // Only the register is given here, so variant and document kind have to be read from row 4.
  ToolRun r = Run({QStringLiteral("--register"), QStringLiteral("4"), QStringLiteral("--contractor"),
                   QStringLiteral("50"), File(QStringLiteral("a.rvm"), {Sale(1, "R/1")})});
  ASSERT_EQ(r.rc, 0) << r.Show();
  // The record's own NIP differs from that of contractor 50, so the link comes from the option and
  // not from a match.
  EXPECT_TRUE(r.out.contains(QStringLiteral("-> Powiąż z wybranym (id_kontrahenta 50)\n"))) << r.Show();
  // Both register values are overridden with 1 and no contractor is chosen. R/1 therefore shows 1
  // for korekta and odliczenie_vat, R/2 shows 0 for both, and only R/1 points at contractor 50. In
  // the query, concat_ws leaves out nulls, so a missing value would shorten the text and fail the
  // comparison.
  r = Run({QStringLiteral("--register"), QStringLiteral("4"), QStringLiteral("--variant"), QStringLiteral("1"),
           QStringLiteral("--doc-kind"), QStringLiteral("1"), File(QStringLiteral("b.rvm"), {Sale(1, "R/2")})});
  ASSERT_EQ(r.rc, 0) << r.Show();
  // Register 4: variant 2 (deduction), document kind 2 (corrections).
  EXPECT_EQ(db.Column(QStringLiteral("select concat_ws('|', nr_dokumentu, id_rejestru_vat, korekta, odliczenie_vat, "
                                     "id_kontrahenta = 50) from rv_zapis order by id")),
            (QVariantList{QStringLiteral("R/1|4|1|1|t"), QStringLiteral("R/2|4|0|0|f")}));
}

// The progress line goes to standard error on a terminal only, and is wiped
// before anything else is printed.
TEST_F(ImportFileTool, ProgressShowsOnATerminalOnly) {
  // The script program runs a command on a pseudo-terminal, which QProcess with its pipes does not
  // provide.
  if (QStandardPaths::findExecutable(QStringLiteral("script")).isEmpty()) GTEST_SKIP() << "no script(1)";
  const QString path = File(QStringLiteral("p.rvm"), {Sale(1, "P/1"), Sale(2, "P/2")});
  ToolRun r = Run({path});
  ASSERT_EQ(r.rc, 0) << r.Show();
  // Both streams are pipes in this run, so no progress may show in either.
  EXPECT_FALSE((r.out + r.err).contains(QStringLiteral("records,"))) << r.Show();

  // The run above already imported both documents, so this one declines them as duplicates and
  // still has to end in 0.
  QStringList args = {tool, QStringLiteral("--connection"), db.ConnectionString(), QStringLiteral("--company"),
                      QString::number(kCompany), QStringLiteral("--duplicate"), QStringLiteral("no"), path};
  // The command goes through a shell as one string, so each argument is put in single quotes. A
  // quote inside closes the text, adds an escaped quote and opens it again: it's becomes
  // 'it'\''s'.
  for (QString& a : args) a = QLatin1Char('\'') + a.replace(QLatin1Char('\''), QStringLiteral("'\\''")) + QLatin1Char('\'');
  QProcess p;
  // The -e option hands on the exit code of the tool, which is checked below; -q drops the
  // messages of script itself, and the transcript goes to /dev/null.
  p.start(QStringLiteral("script"), {QStringLiteral("-qec"), args.join(QLatin1Char(' ')), QStringLiteral("/dev/null")});
  ASSERT_TRUE(p.waitForFinished(120000));
  const QString terminal = QString::fromUtf8(p.readAllStandardOutput());
  EXPECT_EQ(p.exitCode(), 0) << terminal.toStdString();
  EXPECT_TRUE(terminal.contains(QStringLiteral("\r1 records, "))) << terminal.toStdString();
  // A terminal merges both streams, so their order can be checked here: carriage return and ESC [K
  // clear the progress text before the report line is written in its place.
  EXPECT_TRUE(terminal.contains(QStringLiteral("\r\x1b[K   Plik ") + path + QStringLiteral(" - ok"))) << terminal.toStdString();
}

// Every sample file is a file of its layout that imports cleanly, and so is
// a file of many records.
TEST_F(ImportFileTool, SampleFilesOfEveryLayoutImport) {
  const QString samplefiles =
      QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../tools/samplefiles/samplefiles"));
  ASSERT_TRUE(QFileInfo::exists(samplefiles)) << "build the samplefiles target";
  const QString samples = dir.filePath(QStringLiteral("samples"));
  QProcess p;
  p.start(samplefiles, {samples});
  ASSERT_TRUE(p.waitForFinished(60000));
  ASSERT_EQ(p.exitCode(), 0);
  // One file of each layout and the DOS export that the wizard converts first.
  EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()).count(QLatin1Char('\n')), 16);
  EXPECT_TRUE(QFileInfo::exists(QDir(samples).filePath(QStringLiteral("sprzedaz_dos.dbf"))));

  int entries = 0;
  // Layouts 0 to 14 are fifteen files, which with the DOS export make the 16 output lines counted
  // above.
  for (int format = 0; format <= 14; ++format) {
    const QString path = QDir(samples).filePath(QStringLiteral("sprzedaz_format%1.rvm").arg(format));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    const QList<QByteArray> lines = f.readAll().split('\n');
    ASSERT_EQ(lines.size(), 5) << format;  // the leading empty line, three records, nothing after the last
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(lines.at(i).size(), RecordChars(format) + 1) << format;  // with CR

    // The contractor option saves preparing contractors for the samples, whatever names they
    // carry.
    const ToolRun r = Run({QStringLiteral("--always-add-new"), path});
    EXPECT_EQ(r.rc, 0) << "format " << format << "\n" << r.Show();
    EXPECT_TRUE(r.out.contains(
        QStringLiteral("Summary: records read 3, written 3, failed 0, skipped 0, declined duplicates 0; committed")))
        << "format " << format << "\n" << r.Show();
    // All layouts go into the same ledger, so the expected count grows by three each time: 3 after
    // layout 0 and 45 after layout 14.
    entries += 3;
    EXPECT_EQ(Entries(), entries) << format;
  }

  // The ledger still holds the entries of the loop above. Three of the 250 records are met as
  // duplicates and declined, which leaves 247 written and the exit code at 0. The process object
  // can be started again because its previous run has finished.
  for (const int format : {9, 12}) {
    p.start(samplefiles, {samples, QStringLiteral("--records"), QStringLiteral("250"), QStringLiteral("--format"),
                          QString::number(format)});
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitCode(), 0);
    // The name is built from layout and record count, for example duzy_format9_250.rvm, and must
    // match what the generator writes.
    const QString big = QDir(samples).filePath(QStringLiteral("duzy_format%1_250.rvm").arg(format));
    const ToolRun r = Run({QStringLiteral("--always-add-new"), QStringLiteral("--duplicate"), QStringLiteral("no"), big});
    EXPECT_EQ(r.rc, 0) << r.Show();
    EXPECT_TRUE(r.out.contains(QStringLiteral("Summary: records read 250, written 247, failed 0, skipped 0, "
                                              "declined duplicates 3; committed")))
        << r.Show();
  }
}

TEST_F(ImportFileTool, HelpTellsTheExitCodes) {
  QProcess p;
  // Started directly and not through Run, because help has to work without a connection or a
  // company.
  p.start(tool, {QStringLiteral("--help")});
  ASSERT_TRUE(p.waitForFinished(30000));
  const QString out = QString::fromUtf8(p.readAllStandardOutput());
  EXPECT_EQ(p.exitCode(), 0);
  EXPECT_TRUE(out.contains(QStringLiteral("\nExit codes:\n  0  the file was committed"))) << out.toStdString();
  EXPECT_TRUE(out.contains(QStringLiteral("\n  4  refused: "))) << out.toStdString();
}

}  // namespace
