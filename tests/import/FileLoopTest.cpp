/*
 * Runs the converter's file loop, ConvertFile, on small files written to a temporary directory,
 * and checks its result, report lines, questions and links. A test writes the bytes, tells
 * ScriptedConverter how each record is to end, queues the user's answers on the fake host, and
 * only then calls ConvertFile. The loop reads the file, hands records to the converter and turns
 * to the host for questions, progress and abort requests, so the tests read the outcome from those
 * two objects. The two continue flags, the running ledger and the decimal separator are global
 * state, which the fixture resets before each test.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "fixtures/EntryFileWriter.h"
#include "fixtures/FakeHost.h"
#include "import/Ksiega.h"
#include "platform/NumberFormat.h"
#include "ScriptedConverter.h"

namespace {

// A file of n such records takes 2 + 20n bytes: the leading line break, then 18 characters and a
// line break for each record. The expected progress values follow from this sum.
constexpr int kSize = 20;  // bytes per record in byte mode, CR LF included

// The leading empty line, then count records of chars characters each.
QByteArray recordFile(int count, int chars = kSize - 2, bool endMark = false) {
  QByteArray bytes("\r\n");
  for (int k = 1; k <= count; ++k) {
    // The record number, zero-padded to 8 digits, opens the record, so record 2 is 00000002
    // followed by ten x. This lets a test see which record it was given. chars has to be at least
    // 8, or the fill length below turns negative.
    QByteArray rec = QByteArray::number(k).rightJustified(8, '0');
    rec += QByteArray(chars - rec.size(), 'x');
    bytes += rec + "\r\n";
  }
  // One byte after the last line break, so three records with the mark make 63 bytes and leave a
  // remainder of 1 after the third.
  if (endMark) bytes += '\xFF';
  return bytes;
}

// googletest builds a new fixture object for each test, so each one starts with an empty directory
// and a fresh host. The tests never pass the host to a converter; they only set it up and read it.
class FileLoop : public ::testing::Test {
protected:
  // The flags outlive a test: a yes-to-all answer leaves one of them true, and a later test would
  // then get no question at all. The separator is also changed by some tests, so it goes back to a
  // point here.
  void SetUp() override {
    ContinueOnConversionError = false;
    ContinueOnFileError = false;
    CurrentKsiega = nullptr;
    SetDecimalSeparator(QLatin1Char('.'));
  }
  // Returns a value, so the check is an EXPECT: the ASSERT macros need a function returning void.
  // A failed write is therefore reported, but the test runs on. The default name serves one file
  // per test; tests with several files pass their own.
  QString write(const QByteArray& bytes, const QString& name = QStringLiteral("plik.rvm")) {
    const QString path = dir.filePath(name);
    EXPECT_TRUE(WriteFileBytes(path, bytes));
    return path;
  }
  // The start of a file's report line. The tests append the suffix they expect, and a bare
  // line(path) means the loop added none.
  QString line(const QString& path) const { return QStringLiteral("   Plik ") + path; }

  QTemporaryDir dir;
  FakeHost host;
};

TEST_F(FileLoop, AllRecordsKeyedEndsOk) {
  const QByteArray bytes = recordFile(3);
  const QString path = write(bytes);
  ScriptedConverter conv(kSize);
  EXPECT_EQ(conv.ConvertFile(path), 1);

  EXPECT_EQ(host.report, QStringList{line(path) + " - ok"});
  EXPECT_EQ(host.statusTexts, QStringList{path});
  // ASSERT instead of EXPECT where elements are indexed next, since going on with too few records
  // would read past the end of the list.
  ASSERT_EQ(conv.records.size(), 3);
  EXPECT_EQ(conv.records[1], QStringLiteral("00000002xxxxxxxxxx\r\n"));
  EXPECT_EQ(conv.finishCalls, 1);
  // The leading line break is not counted: the file has 62 bytes and the bar ends at 60.
  EXPECT_EQ(host.progress, bytes.size() - 2);
  // With no script set, record k is converted under key k and gets the new key 1000 + k, which is
  // why the third link joins 3 to 1003.
  ASSERT_EQ(conv.Links.size(), 3u);
  EXPECT_EQ(conv.Links[2]->FirmID, 7);
  EXPECT_EQ(conv.Links[2]->Key, QStringLiteral("3"));
  EXPECT_EQ(conv.Links[2]->NewKey, QStringLiteral("1003"));
  EXPECT_TRUE(host.questions.empty());
}

// The result is 1 and the finish step runs, but with no record converted the report line stays
// without its ok suffix.
TEST_F(FileLoop, OnlyTheLeadingLineRunsFinishWithoutSuffix) {
  const QString path = write("\r\n");
  ScriptedConverter conv(kSize);
  EXPECT_EQ(conv.ConvertFile(path), 1);
  EXPECT_EQ(host.report, QStringList{line(path)});
  EXPECT_EQ(conv.finishCalls, 1);
  EXPECT_TRUE(conv.records.isEmpty());
}

// Unlike a file holding just the leading line break, a file of no bytes gets a suffix of its own
// and skips the finish step. Both return 1.
TEST_F(FileLoop, ZeroByteFileIsEmpty) {
  const QString path = write(QByteArray());
  ScriptedConverter conv(kSize);
  EXPECT_EQ(conv.ConvertFile(path), 1);
  EXPECT_EQ(host.report, QStringList{line(path) + " - pusty plik"});
  EXPECT_EQ(conv.finishCalls, 0);
}

// The caller passes the name without an extension, and the report shows the name that was really
// opened. In this mode the path is not sent to the status text either.
TEST_F(FileLoop, OutsideImportModeTheExtensionIsAdded) {
  write(recordFile(1), QStringLiteral("dane.rvd"));
  host.importMode = false;
  ScriptedConverter conv(kSize);
  EXPECT_EQ(conv.ConvertFile(dir.filePath(QStringLiteral("dane"))), 1);
  EXPECT_EQ(host.report, QStringList{line(dir.filePath(QStringLiteral("dane.rvd"))) + " - ok"});
  EXPECT_TRUE(host.statusTexts.isEmpty());
}

struct OpenCase {
  const char* name;
  bool directory;   // the name is a directory instead of a missing file
  bool flagSet;     // ContinueOnFileError before the call
  // The codes are those the case names describe: 7 is no, 6 is yes, 2 is the question closed
  // without a choice and 10 is yes to all. Only 7 gives the result -1; closing counts as yes, and
  // 10 also sets the flag.
  int answer;       // -1: no question expected
  int result;
  bool flagAfter;
};

// googletest finds this by argument-dependent lookup and prints the case name on a failure.
// Without it the struct would be shown as raw bytes.
void PrintTo(const OpenCase& c, std::ostream* os) { *os << c.name; }

class MissingFile : public FileLoop, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(MissingFile, AnswersDecide) {
  const OpenCase& c = GetParam();
  // A directory exists under its path but is reported exactly like a missing file, with the same
  // suffix and the same question.
  const QString path = c.directory ? dir.path() : dir.filePath(QStringLiteral("brak.rvm"));
  ContinueOnFileError = c.flagSet;
  if (c.answer >= 0) host.continueAnswers.push_back(c.answer);
  ScriptedConverter conv(kSize);

  EXPECT_EQ(conv.ConvertFile(path), c.result);
  EXPECT_EQ(host.report, QStringList{line(path) + " - brak pliku"});
  if (c.answer < 0) {
    EXPECT_TRUE(host.questions.empty());
  } else {
    ASSERT_EQ(host.questions.size(), 1u);
    EXPECT_EQ(host.questions[0].message, QStringLiteral("Brak pliku ") + path);
  }
  EXPECT_EQ(ContinueOnFileError, c.flagAfter);
  EXPECT_EQ(conv.finishCalls, 0);
}

// The last argument turns the name field into the test name, so the names must be unique within
// the suite and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, MissingFile,
                         ::testing::Values(OpenCase{"no", false, false, 7, -1, false},
                                           OpenCase{"yes", false, false, 6, 1, false},
                                           OpenCase{"closed", false, false, 2, 1, false},
                                           OpenCase{"yesToAll", false, false, 10, 1, true},
                                           OpenCase{"flagSet", false, true, -1, 1, true},
                                           OpenCase{"directory", true, false, 7, -1, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FileLoop, UnreadableFileIsAnOpenError) {
  const QString path = write(recordFile(1));
  QFile::setPermissions(path, QFileDevice::Permissions());
  // A privileged user can open the file in spite of its empty permissions. The test then cannot
  // produce the open error and is skipped, not failed.
  if (QFile f(path); f.open(QIODevice::ReadOnly)) GTEST_SKIP() << "permissions do not bind this user";
  host.continueAnswers.push_back(7);
  ScriptedConverter conv(kSize);
  EXPECT_EQ(conv.ConvertFile(path), -1);
  EXPECT_EQ(host.report, QStringList{line(path) + " - błąd otwarcia"});
  ASSERT_EQ(host.questions.size(), 1u);
  EXPECT_EQ(host.questions[0].message, QStringLiteral("Błąd otwarcia pliku ") + path);
}

// A failed record (-1) or a record that raises, and the answer to the question.
struct FailCase {
  const char* name;
  RecordAction::Outcome outcome;
  int answer;  // -1: ContinueOnConversionError set, no question
  int result;
  int converted;  // records handed over
};

void PrintTo(const FailCase& c, std::ostream* os) { *os << c.name; }

class FailedRecord : public FileLoop, public ::testing::WithParamInterface<FailCase> {};

TEST_P(FailedRecord, SuffixQuestionAndAnswer) {
  const FailCase& c = GetParam();
  const QString path = write(recordFile(3));
  ScriptedConverter conv(kSize);
  // The failing record stands between two good ones. On a stop, 2 records were handed over and the
  // third was never reached; on a continue it is 3. The null new key means the failing record
  // allocates none, while its key 123 has to turn up in the critical message.
  conv.script = {{RecordAction::Keyed, "11", "1011"}, {c.outcome, "123", QString()}, {RecordAction::Keyed, "13", "1013"}};
  if (c.answer < 0)
    ContinueOnConversionError = true;
  else
    host.continueAnswers.push_back(c.answer);

  EXPECT_EQ(conv.ConvertFile(path), c.result);
  EXPECT_EQ(conv.records.size(), c.converted);

  const bool critical = c.outcome != RecordAction::Failed;
  QStringList expected;
  // The report always gets a second entry after the failure. On a stop this one is empty in the
  // critical case, or holds only the conversion error suffix in the other.
  const QString ok = c.result == 1 ? QStringLiteral(" - ok") : QString();
  if (critical) {
    const QString message = c.outcome == RecordAction::RaiseConvert ? QStringLiteral("'x' is not a valid floating point value")
                                                                    : QStringLiteral("Range check error");
    expected << line(path) + " - krytyczny błąd konwersji (nr rekordu 123): " + message << ok;
    if (c.answer >= 0) {
      ASSERT_EQ(host.questions.size(), 1u);
      EXPECT_EQ(host.questions[0].message, QStringLiteral("Krytyczny błąd konwersji pliku ") + path);
      EXPECT_EQ(host.questions[0].detail, message);
    }
  } else {
    // The converter's own reason ends with a line feed, so the suffix opens the next line.
    expected << line(path) + "     Błąd: rekord 2" << " - błąd konwersji" + ok;
    if (c.answer >= 0) {
      ASSERT_EQ(host.questions.size(), 1u);
      EXPECT_EQ(host.questions[0].message, QStringLiteral("Błąd konwersji pliku ") + path);
      EXPECT_EQ(host.questions[0].detail, QStringLiteral("     Błąd: rekord 2"));
    }
  }
  EXPECT_EQ(host.report, expected);
  if (c.answer < 0) {
    EXPECT_TRUE(host.questions.empty());
  }
  // The flag ends up set either because the test set it beforehand or because the answer was 10.
  // Answers 6 and 2 continue for this one record only.
  EXPECT_EQ(ContinueOnConversionError, c.answer == 10 || c.answer < 0);
  EXPECT_EQ(conv.finishCalls, c.result == 1 ? 1 : 0);
  // When a question was asked, the detail went into the question and must not be stored as the
  // last error as well. With the flag set beforehand nothing is claimed about it.
  EXPECT_TRUE(host.lastErrorDetail.isEmpty() || c.answer < 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FailedRecord,
    ::testing::Values(FailCase{"failedNo", RecordAction::Failed, 7, -1, 2},
                      FailCase{"failedYes", RecordAction::Failed, 6, 1, 3},
                      FailCase{"failedClosed", RecordAction::Failed, 2, 1, 3},
                      FailCase{"failedYesToAll", RecordAction::Failed, 10, 1, 3},
                      FailCase{"failedFlagSet", RecordAction::Failed, -1, 1, 3},
                      FailCase{"convertErrorNo", RecordAction::RaiseConvert, 7, -1, 2},
                      FailCase{"convertErrorYes", RecordAction::RaiseConvert, 6, 1, 3},
                      FailCase{"rangeErrorClosed", RecordAction::RaiseRange, 2, 1, 3},
                      FailCase{"rangeErrorYesToAll", RecordAction::RaiseRange, 10, 1, 3},
                      FailCase{"rangeErrorFlagSet", RecordAction::RaiseRange, -1, 1, 3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FileLoop, YesToAllStopsLaterQuestions) {
  const QString path = write(recordFile(4));
  ScriptedConverter conv(kSize);
  // Three failures of both kinds, but a single queued answer: the 10 given for record 1 must also
  // cover the raised error in record 2 and the failure in record 3.
  conv.script = {{RecordAction::Failed, "1", ""}, {RecordAction::RaiseConvert, "2", ""},
                 {RecordAction::Failed, "3", ""}, {RecordAction::Keyed, "4", "1004"}};
  host.continueAnswers = {10};
  EXPECT_EQ(conv.ConvertFile(path), 1);
  EXPECT_EQ(host.questions.size(), 1u);
  EXPECT_EQ(conv.records.size(), 4);
  EXPECT_TRUE(host.report.last().endsWith(" - ok"));
}

TEST_F(FileLoop, CrashBeforeTheKeyNamesRecordMinusOneAndLinksNothing) {
  const QString path = write(recordFile(2));
  ScriptedConverter conv(kSize);
  // The first record raises before setting its key, so the message falls back to -1 and no link is
  // made for it. The second record starts normally, which leaves exactly one link.
  conv.script = {{RecordAction::RaiseRange, QString(), QString()}, {RecordAction::Keyed, "2", "1002"}};
  EXPECT_EQ(conv.ConvertFile(path), 1);
  EXPECT_EQ(host.report, (QStringList{line(path) + " - krytyczny błąd konwersji (nr rekordu -1): Range check error",
                                      " - ok"}));
  ASSERT_EQ(conv.Links.size(), 1u);
  EXPECT_EQ(conv.Links[0]->Key, QStringLiteral("2"));
}

TEST_F(FileLoop, LinksCarryWhatTheConverterLeft) {
  const QString path = write(recordFile(4));
  ScriptedConverter conv(kSize);
  // A failed record that never set its key links the previous record again;
  // a declined duplicate links its key to the key allocated for it.
  conv.script = {{RecordAction::Keyed, "5", "105"},
                 {RecordAction::Failed, QString(), QString()},
                 {RecordAction::Declined, "6", "106"},
                 {RecordAction::RaiseConvert, "7", QString()}};
  EXPECT_EQ(conv.ConvertFile(path), 1);
  std::vector<std::pair<QString, QString>> links;
  for (const auto& l : conv.Links) links.emplace_back(l->Key, l->NewKey);
  // Null strings in the script leave the loop's two key variables as they were. Record 2 therefore
  // repeats 5 and 105, and record 4, which raises after setting its key to 7, is paired with 106
  // from record 3. Clearing the variables between records would change both links.
  EXPECT_EQ(links, (std::vector<std::pair<QString, QString>>{{"5", "105"}, {"5", "105"}, {"6", "106"}, {"7", "106"}}));
}

TEST_F(FileLoop, NoLinkWhileTheKeyIsUnknown) {
  const QString path = write(recordFile(2));
  ScriptedConverter conv(kSize);
  // Neither record sets a key and there is no earlier one to carry over, so no link can be made.
  // The result is still 1, but the ok suffix must not appear.
  conv.script = {{RecordAction::Failed, QString(), QString()}, {RecordAction::Failed, QString(), QString()}};
  EXPECT_EQ(conv.ConvertFile(path), 1);
  EXPECT_TRUE(conv.Links.empty());
  EXPECT_FALSE(host.ReportText().contains(" - ok"));
}

TEST_F(FileLoop, CancelStopsTheFile) {
  const QString path = write(recordFile(3));
  ScriptedConverter conv(kSize);
  // Cancel ends the file at once with no question and no suffix. The cancelled record counts as
  // handed over but is not linked, and the deferred statement must still be in the list
  // afterwards, since a stopped file does not reach the finish step.
  conv.script = {{RecordAction::Keyed, "1", "101"}, {RecordAction::Cancel, "2", QString()}};
  conv.DeferredSQL << QStringLiteral("update rv_zapis set x = 1");
  EXPECT_EQ(conv.ConvertFile(path), -1);
  EXPECT_EQ(host.report, QStringList{line(path)});
  EXPECT_EQ(conv.records.size(), 2);
  EXPECT_EQ(conv.Links.size(), 1u);
  EXPECT_EQ(conv.finishCalls, 0);
  EXPECT_EQ(conv.DeferredSQL.size(), 1);
}

TEST_F(FileLoop, AbortDuringRecordTenStopsBeforeRecordEleven) {
  const QString path = write(recordFile(20));
  ScriptedConverter conv(kSize);
  conv.DeferredSQL << QStringLiteral("update rv_zapis set x = 1");
  // The callback refers to the local converter, which is destroyed before the host, so it must not
  // run after the test body. The converter has stored nine records at this point; record 10 is
  // still completed and linked, and the abort takes effect before the next one.
  host.onProcessMessages = [&] {
    if (conv.records.size() == 9) host.abortRequested = true;  // while record 10 is being taken
  };
  EXPECT_EQ(conv.ConvertFile(path), -1);
  EXPECT_EQ(conv.records.size(), 10);
  EXPECT_EQ(host.report, QStringList{line(path) + " - przerwano"});
  EXPECT_EQ(conv.finishCalls, 0);
  EXPECT_EQ(conv.DeferredSQL.size(), 1);
  EXPECT_EQ(conv.Links.size(), 10u);
}

TEST_F(FileLoop, FailedRecordAfterAbortStopsWithoutSuffix) {
  const QString path = write(recordFile(3));
  ScriptedConverter conv(kSize);
  conv.script = {{RecordAction::Keyed, "1", "101"}, {RecordAction::Failed, "2", QString()}};
  // Here the abort request arrives while the second record is being taken, and that record then
  // fails. The failure path sees the request: it asks nothing and adds an empty entry in place of
  // the error suffix or the interrupted one.
  host.onProcessMessages = [&] {
    if (conv.records.size() == 1) host.abortRequested = true;
  };
  EXPECT_EQ(conv.ConvertFile(path), -1);
  EXPECT_EQ(host.report, (QStringList{line(path) + "     Błąd: rekord 2", ""}));
  EXPECT_TRUE(host.questions.empty());
}

TEST_F(FileLoop, SkippedTableConvertsNothing) {
  const QByteArray bytes = recordFile(5);
  const QString path = write(bytes);
  // The flag makes the loop skip every record of this table. The file is still read through, so
  // the bar reaches the end and the finish step runs, but without a converted record there is no
  // ok suffix.
  host.advanced.FKX = true;
  ScriptedConverter conv(kSize);
  EXPECT_EQ(conv.ConvertFile(path), 1);
  EXPECT_TRUE(conv.records.isEmpty());
  EXPECT_TRUE(conv.Links.empty());
  EXPECT_EQ(host.report, QStringList{line(path)});
  EXPECT_EQ(host.progress, bytes.size() - 2);
  EXPECT_EQ(conv.finishCalls, 1);
}

TEST_F(FileLoop, SkipFlagsMatchTheirTableCodes) {
  // The pairs are listed because flag and code do not always share letters: dr goes with FDP and
  // nr with FNP. The null entry stands for a table that none of the listed flags may skip.
  struct {
    const char* code;
    bool TAdvancedFlags::*flag;
  } cases[] = {{"kt", &TAdvancedFlags::FKT}, {"dr", &TAdvancedFlags::FDP}, {"nr", &TAdvancedFlags::FNP},
               {"ss", &TAdvancedFlags::FSS}, {"kf", nullptr}};
  const QString path = write(recordFile(2));
  for (const auto& c : cases) {
    host.advanced = TAdvancedFlags();
    if (c.flag) host.advanced.*c.flag = true;
    else host.advanced.FKX = true;  // another table's flag leaves this one alone
    // A new converter for each case, because its record list would otherwise keep the records of
    // the case before.
    ScriptedConverter conv(kSize, QString::fromLatin1(c.code));
    conv.ConvertFile(path);
    EXPECT_EQ(conv.records.size(), c.flag ? 0 : 2) << c.code;
  }
}

TEST_F(FileLoop, ShortRemainderAndEndMarkAreNotConvertedInByteMode) {
  const QString path = write(recordFile(3, kSize - 2, true));
  ScriptedConverter conv(kSize);
  EXPECT_EQ(conv.ConvertFile(path), 1);
  EXPECT_EQ(conv.records.size(), 3);
  EXPECT_EQ(host.report, QStringList{line(path) + " - ok"});
}

// Format 9: lines of 649 to 676 characters read with the record size 678.
QByteArray lineFile(int count, int chars, const QByteArray& tail) {
  QByteArray bytes("\r\n");
  for (int k = 1; k <= count; ++k) {
    // Two single bytes above the ASCII range, which must arrive as one character each. They make
    // the fixed start of a record 10 characters long, and the fill brings it up to chars.
    QByteArray rec = QByteArray::number(k).rightJustified(8, '0') + "\xB3\xF3";  // "łó"
    bytes += rec + QByteArray(chars - rec.size(), 'y') + "\r\n";
  }
  return bytes + tail;
}

struct LineCase {
  const char* name;
  // Only a tail with text in it may add a record. An end mark, nothing at all or an empty line all
  // leave the count at 100.
  QByteArray tail;  // after the last record's CR LF
  int converted;
};

void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class LineMode : public FileLoop, public ::testing::WithParamInterface<LineCase> {};

TEST_P(LineMode, TakesEveryRecordLine) {
  const LineCase& c = GetParam();
  const QByteArray bytes = lineFile(100, 660, c.tail);
  const QString path = write(bytes);
  ScriptedConverter conv(678);
  conv.lineMode = true;

  EXPECT_EQ(conv.ConvertFile(path), 1);
  ASSERT_EQ(conv.records.size(), c.converted);
  for (int k = 0; k < 100; ++k) {
    const QString& r = conv.records[k];
    // Lines come without their line break and are filled with blanks to the record size: 10
    // characters of number and letters, 650 of fill, then 18 blanks, 678 in all. Field positions
    // near the end of a record thus stay readable.
    ASSERT_EQ(r.size(), 678) << k;
    EXPECT_EQ(r.left(10), QString::number(k + 1).rightJustified(8, QLatin1Char('0')) + QStringLiteral("łó"));
    EXPECT_EQ(r.mid(10, 650), QString(650, QLatin1Char('y')));
    EXPECT_EQ(r.mid(660), QString(18, QLatin1Char(' ')));
  }
  // The last line has no line break but is still a record. It is filled with blanks like the
  // others, hence the trim before comparing.
  if (c.converted > 100) {
    EXPECT_EQ(conv.records[100].trimmed(), QStringLiteral("00000101"));
  }
  EXPECT_EQ(host.report, QStringList{line(path) + " - ok"});
  // The bar follows the byte reads, which run out before the lines do.
  EXPECT_EQ(host.progress, bytes.size() - 2);
  EXPECT_EQ(conv.Links.size(), static_cast<size_t>(c.converted));
}

INSTANTIATE_TEST_SUITE_P(Cases, LineMode,
                         ::testing::Values(LineCase{"endMark", QByteArray("\xFF"), 100},
                                           LineCase{"lastLineIsARecord", QByteArray(), 100},
                                           LineCase{"emptyLastLine", QByteArray("\r\n"), 100},
                                           LineCase{"lastRecordWithoutLineBreak", QByteArray("00000101"), 101}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FileLoop, LineModeKeepsLongLinesAndSplitsAtLoneBreaks) {
  QByteArray bytes("\r\n");
  // The first line is longer than the record size and must not be cut at 678. The second ends in a
  // lone line feed and gets 29 blanks, the third in a lone carriage return and gets 2. The final
  // byte is the end mark and not a fourth record.
  bytes += QByteArray(700, 'a') + "\r\n" + QByteArray(649, 'b') + "\n" + QByteArray(676, 'c') + "\r" + "\xFF";
  const QString path = write(bytes);
  ScriptedConverter conv(678);
  conv.lineMode = true;
  EXPECT_EQ(conv.ConvertFile(path), 1);
  ASSERT_EQ(conv.records.size(), 3);
  EXPECT_EQ(conv.records[0], QString(700, QLatin1Char('a')));
  EXPECT_EQ(conv.records[1], QString(649, QLatin1Char('b')) + QString(29, QLatin1Char(' ')));
  EXPECT_EQ(conv.records[2], QString(676, QLatin1Char('c')) + QStringLiteral("  "));
}

TEST_F(FileLoop, LineModeFollowsTheRunningLedgerConverter) {
  ScriptedConverter conv(678);
  // The qualified name calls the base version directly, past the scripted override. SetUp cleared
  // CurrentKsiega, so there is no running converter to take the mode from.
  EXPECT_FALSE(conv.TConvert::LineMode());  // no ledger-entry converter runs
}

TEST_F(FileLoop, DecimalSeparatorIsRestored) {
  const QString path = write(recordFile(3));
  struct {
    RecordAction::Outcome outcome;
    int result;
  } cases[] = {{RecordAction::Keyed, 1}, {RecordAction::Cancel, -1}};
  // Each pass starts with a comma, and the callback switches to a point while the file is being
  // converted. The comma must be back after both a normal end and a cancelled one.
  for (const auto& c : cases) {
    SetDecimalSeparator(QLatin1Char(','));
    ScriptedConverter conv(kSize);
    conv.script = {{c.outcome, "1", "101"}};
    host.onProcessMessages = [] { SetDecimalSeparator(QLatin1Char('.')); };
    EXPECT_EQ(conv.ConvertFile(path), c.result);
    EXPECT_EQ(DecimalSeparator(), QLatin1Char(','));
  }
}

// An error that leaves the loop altogether still closes the file and restores
// the separator.
class ThrowingHeader : public ScriptedConverter {
public:
  ThrowingHeader() : ScriptedConverter(kSize) {}
  void ReadHeader(int) override {
    // The separator is changed before the throw, so a missing restore would show. The header is
    // read outside the handling of single records, so the error reaches the caller instead of
    // becoming a question.
    SetDecimalSeparator(QLatin1Char('.'));
    throw Exception(QStringLiteral("head"));
  }
};

TEST_F(FileLoop, SeparatorRestoredWhenAnErrorLeavesTheLoop) {
  const QString path = write(recordFile(1));
  SetDecimalSeparator(QLatin1Char(','));
  ThrowingHeader conv;
  EXPECT_THROW(conv.ConvertFile(path), Exception);
  EXPECT_EQ(DecimalSeparator(), QLatin1Char(','));
}

// Reads its records with the field readers, as a real converter does.
class FieldConverter : public TConvert {
public:
  explicit FieldConverter(int recordSize) {
    RecordSize = recordSize;
    TableCode = QStringLiteral("kx");
  }
  int measuredSize = -1;
  int calls = 0;
  void ReadHeader(int handle) override {
    char buf[1000];
    const int n = FileRead(handle, buf, sizeof buf);
    // The search starts behind the leading line break and stops at the next carriage return. In a
    // file of 18-character records that is index 20, which equals the record size, as the two
    // skipped bytes make up for the record's own line break. With fewer than three bytes the size
    // stays -1.
    for (int i = 2; i < n; ++i)
      if (buf[i] == '\r') {
        measuredSize = i;
        break;
      }
  }
  int ConvertRecord(QString& sourceKey, QString& newKey) override {
    ++calls;
    // The key is set before the other fields are read, so an error raised by the date or the
    // number is reported under this record's key. The new key is assigned last and keeps its
    // earlier value in that case.
    sourceKey = GetString(1, 8);
    GetDate(9);
    GetFloat(17, 12);
    newKey = QString::number(GetInt(1, 8));
    return newKey.toInt();
  }
};

TEST_F(FileLoop, GarbageFilesEndWithAReportLine) {
  QByteArray noise;
  // 37 is odd, so any 256 bytes in a row contain each byte value once, among them NUL, both line
  // break characters and the end mark. The noise is the same on every run.
  for (int i = 0; i < 5000; ++i) noise += static_cast<char>((i * 37 + 11) % 256);
  // The sizes probe the ends of the range: 4500 leaves room for one record in 5000 bytes, and with
  // 0 a read makes no headway, so the loop must end by some other means. No answer is queued, yet
  // each file has to finish with 1.
  struct {
    const char* name;
    QByteArray bytes;
    int recordSize;
  } cases[] = {{"noise", noise, 486},          {"noiseLargeRecord", noise, 4500},
               {"noiseZeroRecordSize", noise, 0}, {"oneByte", QByteArray("\xFF"), 486},
               {"twoBytes", QByteArray("\r\n"), 486}, {"truncatedRecord", QByteArray("\r\n0000001"), 486}};
  for (const auto& c : cases) {
    host.report.clear();
    const QString path = write(c.bytes, QString::fromLatin1(c.name));
    FieldConverter conv(c.recordSize);
    EXPECT_EQ(conv.ConvertFile(path), 1) << c.name;
    ASSERT_FALSE(host.report.isEmpty()) << c.name;
    EXPECT_TRUE(host.report.first().startsWith(line(path))) << c.name;
  }
}

// Records whose line break is not where the record size puts it, and a last
// record cut short: each fails under its own key with the continue question,
// and the records around it are read whole and unshifted.
struct ShapeCase {
  const char* name;
  int badRecord;     // 1-based, in a file of six records
  int delta;         // characters added to (or, negative, taken from) it
  bool cutAtEnd;     // the file ends inside the last record
  const char* reason;
};

void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.name; }

class RecordShape : public FileLoop, public ::testing::WithParamInterface<ShapeCase> {};

TEST_P(RecordShape, FailsUnderItsOwnKeyAndTheOthersStayWhole) {
  const ShapeCase& c = GetParam();
  QByteArray bytes("\r\n");
  for (int k = 1; k <= 6; ++k) {
    QByteArray rec = QByteArray::number(k).rightJustified(8, '0');
    // Only the bad record differs from 18 characters. A delta of -10 leaves just the 8-digit
    // number and is the lowest the fill length below can bear.
    const int chars = kSize - 2 + (k == c.badRecord ? c.delta : 0);
    // Each record gets its own fill letter, b for the first up to g for the sixth, so a record
    // that picked up bytes of its neighbour would not match.
    rec += QByteArray(chars - rec.size(), static_cast<char>('a' + k));
    bytes += rec + (k == 6 && c.cutAtEnd ? QByteArray() : QByteArray("\r\n"));
  }
  const QString path = write(bytes);

  // The same file is run with yes and with no. With record 3 bad, yes hands over records 1, 2, 4,
  // 5 and 6, while no hands over 1 and 2. The bad record never reaches the converter in either
  // run.
  for (int answer : {6, 7}) {
    host.report.clear();
    host.questions.clear();
    host.continueAnswers = {answer};
    ScriptedConverter conv(kSize);
    const int stopped = answer == 7;
    EXPECT_EQ(conv.ConvertFile(path), stopped ? -1 : 1);

    QStringList expected;
    for (int k = 1; k <= 6; ++k) {
      if (k == c.badRecord || (stopped && k > c.badRecord)) continue;
      expected << QString::number(k).rightJustified(8, QLatin1Char('0')) +
                      QString(kSize - 10, QLatin1Char(static_cast<char>('a' + k))) + QStringLiteral("\r\n");
    }
    EXPECT_EQ(conv.records, expected) << answer;
    const QString reason = QStringLiteral("     Błąd: rekord %1 ").arg(c.badRecord) + QString::fromUtf8(c.reason);
    // Always two entries: the reason joined to the file's line, then the suffix, which gains the
    // ok part only if the loop went on.
    ASSERT_EQ(host.report.size(), 2) << host.report.join(u'|').toStdString();
    EXPECT_EQ(host.report[0], line(path) + reason);
    EXPECT_EQ(host.report[1], QStringLiteral(" - błąd konwersji") + (stopped ? QString() : QStringLiteral(" - ok")));
    ASSERT_EQ(host.questions.size(), 1u);
    EXPECT_EQ(host.questions[0].message, QStringLiteral("Błąd konwersji pliku ") + path);
    EXPECT_EQ(host.questions[0].detail, reason);
    // Nothing was converted for it, so nothing links it.
    EXPECT_EQ(conv.Links.size(), static_cast<size_t>(expected.size()));
    if (!stopped) {
      EXPECT_EQ(host.progress, bytes.size() - 2);
    }
  }
}

// One missing character would shift everything after it by one byte if the loop trusted the record
// size. The 518-character record fills 26 record sizes with its line break, so plain reads would
// cut it into 26 false records and then fall back into step.
INSTANTIATE_TEST_SUITE_P(
    Cases, RecordShape,
    ::testing::Values(ShapeCase{"oneShort", 3, -1, false, "ma 17 znaków zamiast 18"},
                      ShapeCase{"tenShort", 3, -10, false, "ma 8 znaków zamiast 18"},
                      ShapeCase{"oneLong", 3, 1, false, "ma 19 znaków zamiast 18"},
                      ShapeCase{"farTooLong", 2, 500, false, "ma 518 znaków zamiast 18"},
                      ShapeCase{"firstShort", 1, -3, false, "ma 15 znaków zamiast 18"},
                      ShapeCase{"lastCutShort", 6, -9, true, "na końcu pliku jest niepełny (9 znaków zamiast 18)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FileLoop, LastRecordWithoutItsLineBreakIsConverted) {
  QByteArray bytes = recordFile(3);
  // Takes off the final line break only, leaving 18 full characters at the end. That is a complete
  // record, and it is handed over with the line break put back, unlike a last record that is short
  // of characters.
  bytes.chop(2);
  const QString path = write(bytes);
  ScriptedConverter conv(kSize);
  EXPECT_EQ(conv.ConvertFile(path), 1);
  ASSERT_EQ(conv.records.size(), 3);
  EXPECT_EQ(conv.records[2], QStringLiteral("00000003xxxxxxxxxx\r\n"));
  EXPECT_EQ(host.report, QStringList{line(path) + " - ok"});
}

TEST_F(FileLoop, NulBytesAreReadAsBlanks) {
  QByteArray bytes = recordFile(1);
  // The 2 skips the leading line break. Positions 9 and 17 lie in the middle of the fill and on
  // the last character before the line break, so a blank at the end of a record must survive too.
  bytes[2 + 9] = '\0';
  bytes[2 + 17] = '\0';
  const QString path = write(bytes);
  ScriptedConverter conv(kSize);
  EXPECT_EQ(conv.ConvertFile(path), 1);
  ASSERT_EQ(conv.records.size(), 1);
  EXPECT_EQ(conv.records[0], QStringLiteral("00000001x xxxxxxx \r\n"));
}

// Only regular files are entry files; anything else is a file that cannot be
// opened, and the loop neither waits for a writer nor reads without end.
TEST_F(FileLoop, FilesThatAreNotRegularFilesAreOpenErrors) {
  const QString fifo = dir.filePath(QStringLiteral("kolejka.rvm"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  // A plain open of the pipe for reading would wait for a writer and hang the test, and /dev/zero
  // never reaches an end. /dev/null has no bytes, but must count as an open error and not as an
  // empty file.
  for (const QString& path : {fifo, QStringLiteral("/dev/zero"), QStringLiteral("/dev/null")}) {
    host.report.clear();
    host.questions.clear();
    host.continueAnswers = {7};
    ScriptedConverter conv(kSize);
    EXPECT_EQ(conv.ConvertFile(path), -1) << path.toStdString();
    EXPECT_EQ(host.report, QStringList{line(path) + " - błąd otwarcia"});
    ASSERT_EQ(host.questions.size(), 1u);
    EXPECT_EQ(host.questions[0].message, QStringLiteral("Błąd otwarcia pliku ") + path);
    EXPECT_TRUE(conv.records.isEmpty());
  }
}

TEST_F(FileLoop, ReadHeaderGetsTheOpenFileAtItsStart) {
  const QString path = write(recordFile(2));
  FieldConverter conv(kSize);
  EXPECT_EQ(conv.ConvertFile(path), 1);
  // Measuring the right size shows that the header reader got the handle at offset 0. Its
  // 1000-byte read takes in the whole 42-byte file, so without a seek back no record would be left
  // to convert.
  EXPECT_EQ(conv.measuredSize, kSize);
  EXPECT_EQ(conv.calls, 2);  // the file loop seeks back after the head was read
}

}  // namespace
