// The wizard's pre-conversion of DOS exports with the real converter stand-in
// beside the test program, on real files.
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "Main.h"
#include "WizardSupport.h"
#include "fixtures/DosExportWriter.h"
#include "fixtures/EntryFileWriter.h"

namespace {

// Drives the wizard's RunDosConverter on sample exports in a temporary folder, with the converter
// running as a real process, and checks the returned verdict, the .rvd file, progres.txt and the
// movement of the progress bar. The base fixture builds the wizard and records each change of the
// bar; the derived fixtures add a table of cases. File times matter throughout, because a
// converted file counts only when newer than its export, so Export dates its samples in the past.
// Environment variables slow, hang or script the converter. Read gives an empty array for a file
// it cannot open.
QByteArray Read(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool SetModified(const QString& path, const QDateTime& when) {
  QFile f(path);
  // ReadWrite keeps the content, where WriteOnly alone would truncate the file; setFileTime needs
  // the file open.
  return f.open(QIODevice::ReadWrite) && f.setFileTime(when, QFileDevice::FileModificationTime);
}


class DosConversion : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(data.isValid() && files.isValid());
    // Set before the wizard is constructed, so that the test's own data folder is in place for
    // whatever the constructor reads.
    qputenv("OSKANO_DATA_PATH", QFile::encodeName(data.path()));
    wizard = std::make_unique<TFMain>();
    bar = wizard->DBFProgress;
    bar->setMaximum(100);
    bar->setValue(0);
    // Connected after the bar is reset, so the reset leaves no entry. valueChanged fires on a
    // change alone: setting the same position twice is recorded once.
    QObject::connect(bar, &QProgressBar::valueChanged, [this](int v) { barValues.push_back(v); });
  }
  void TearDown() override {
    // The wizard has to go here. Its bar calls a lambda that writes to barValues, and as a later
    // member barValues would be destroyed before the wizard if this were left to the destructors.
    wizard.reset();
    qunsetenv("OSKANO_DATA_PATH");
  }

  // A sample export at dir/name, written at a fixed time in the past.
  QString Export(const QString& name) {
    const QString path = files.filePath(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    EXPECT_TRUE(WriteSampleDosExport(path));
    // Writing stamps the file with the current time, so the date is set afterwards; a file
    // converted during the test is then newer.
    EXPECT_TRUE(SetModified(path, kExportTime));
    return path;
  }
  // RunDosConverter takes the path without its extension. Four characters are cut unchecked, which
  // fits .dbf and .DBF.
  QString Base(const QString& exportPath) { return exportPath.left(exportPath.size() - 4); }

  // The even second matters: 30 and 31 fall into the same two-second step, 32 into the next.
  const QDateTime kExportTime{QDate(2024, 3, 4), QTime(10, 20, 30)};
  QTemporaryDir data, files;
  std::unique_ptr<TFMain> wizard;
  QProgressBar* bar = nullptr;
  std::vector<int> barValues;
};

TEST_F(DosConversion, ConvertsAnExportWhosePathHoldsBlanks) {
  const QString exportPath = Export(QStringLiteral("Sprzedaż 05/eksport marzec.dbf"));
  const QString base = Base(exportPath);
  // Gives the polls time to see a value before the end; a converter that finished at once could
  // leave the bar unmoved.
  ScopedEnv slow("TKONWER_DELAY_MS", "300");
  EXPECT_TRUE(wizard->RunDosConverter(base, true, 1.0));
  const QByteArray entry = Read(base + QStringLiteral(".rvd"));
  EXPECT_EQ(entry.size(), 2 + 3 * 544 + 1);
  EXPECT_EQ(static_cast<unsigned char>(entry.back()), 0xFF);
  // The bar moved while the converter ran, as far as a poll saw its progress.
  ASSERT_FALSE(barValues.empty());
  EXPECT_GT(barValues.front(), 0);
  EXPECT_TRUE(std::is_sorted(barValues.begin(), barValues.end()));
  EXPECT_LE(barValues.back(), 100);
  EXPECT_TRUE(Read(files.filePath(QStringLiteral("Sprzedaż 05/progres.txt"))).endsWith("100\r\n"));
  EXPECT_FALSE(ConverterRunsOn(exportPath));
}

// The name's case on the disk does not matter, as a ".DBF" is an export too.
TEST_F(DosConversion, ExportNamedInCapitals) {
  const QString exportPath = Export(QStringLiteral("EKSPORT.DBF"));
  EXPECT_TRUE(wizard->RunDosConverter(Base(exportPath), true, 1.0));
  EXPECT_TRUE(Read(files.filePath(QStringLiteral("EKSPORT.rvd"))).endsWith('\xFF'));
}

TEST_F(DosConversion, MissingExport) {
  const QString progress = files.filePath(QStringLiteral("progres.txt"));
  // A progress file left from an earlier run must not survive, even though there is nothing to
  // convert.
  ASSERT_TRUE(WriteFileBytes(progress, "50\r\n"));
  EXPECT_FALSE(wizard->RunDosConverter(files.filePath(QStringLiteral("brak")), true, 1.0));
  EXPECT_FALSE(QFile::exists(progress));
  EXPECT_FALSE(QFile::exists(files.filePath(QStringLiteral("brak.rvd"))));
}

struct ConvertedCase {
  const char* name;
  QByteArray content;
  int secondsAfterExport;
  bool reused;
};

class ConvertedFile : public DosConversion, public ::testing::WithParamInterface<ConvertedCase> {};

// A converted file is used again only when it is newer than the export at the
// file age's two-second resolution and ends in 0xFF; else the converter runs.
TEST_P(ConvertedFile, ReusedOnlyWhenNewerAndComplete) {
  const ConvertedCase& c = GetParam();
  const QString exportPath = Export(QStringLiteral("eksport.dbf"));
  const QString converted = files.filePath(QStringLiteral("eksport.rvd"));
  const QString progress = files.filePath(QStringLiteral("progres.txt"));
  ASSERT_TRUE(WriteFileBytes(converted, c.content));
  // Dated after the content is written, since writing would reset the time.
  ASSERT_TRUE(SetModified(converted, kExportTime.addSecs(c.secondsAfterExport)));
  ASSERT_TRUE(WriteFileBytes(progress, "40\r\n"));

  EXPECT_EQ(wizard->ConvertedFileIsCurrent(converted, exportPath), c.reused);
  // True in both branches, as a fresh conversion also ends with a current file. Whether the old
  // one was reused shows in its content, the progress file and the bar.
  EXPECT_TRUE(wizard->RunDosConverter(Base(exportPath), true, 1.0));
  if (c.reused) {
    EXPECT_EQ(Read(converted), c.content);
    EXPECT_FALSE(QFile::exists(progress));  // deleted all the same
    EXPECT_EQ(bar->value(), 0);
  } else {
    EXPECT_EQ(Read(converted).size(), 2 + 3 * 544 + 1);
    EXPECT_TRUE(Read(progress).endsWith("100\r\n"));
  }
}

// Far from a real entry file: the reuse check asks for the last byte, not for records, and the odd
// text shows whether the file was overwritten.
const QByteArray kComplete = QByteArray("\r\nstary\r\n") + '\xFF';

// With the export at 10:20:30, two seconds later is the next step and counts as newer, while
// 10:20:31 shares the export's step and does not. The last two cases are a minute newer and fail
// on the missing end mark alone.
INSTANTIATE_TEST_SUITE_P(Cases, ConvertedFile,
                         ::testing::Values(ConvertedCase{"newerAndComplete", kComplete, 2, true},
                                           ConvertedCase{"muchNewer", kComplete, 86400, true},
                                           ConvertedCase{"sameTwoSeconds", kComplete, 1, false},
                                           ConvertedCase{"sameTime", kComplete, 0, false},
                                           ConvertedCase{"older", kComplete, -60, false},
                                           ConvertedCase{"noEndMark", QByteArray("\r\nstary\r\n"), 60, false},
                                           ConvertedCase{"empty", QByteArray(""), 60, false}),
                         [](const ::testing::TestParamInfo<ConvertedCase>& info) { return std::string(info.param.name); });

// Bare names are looked for in the current directory, where the import run's
// file check and the converter find them.
TEST_F(DosConversion, BareNamesInTheCurrentDirectory) {
  const QString exportPath = Export(QStringLiteral("eksport.dbf"));
  const QString converted = files.filePath(QStringLiteral("eksport.rvd"));
  ASSERT_TRUE(WriteFileBytes(converted, kComplete));
  ASSERT_TRUE(SetModified(converted, kExportTime.addSecs(10)));
  const QString before = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(files.path()));
  // Results are kept in locals and checked after the directory is restored, so the current
  // directory is the temporary folder for these three calls alone.
  const bool bare = wizard->ConvertedFileIsCurrent(QStringLiteral("eksport.rvd"), QStringLiteral("eksport.dbf"));
  const bool mixed = wizard->ConvertedFileIsCurrent(converted, QStringLiteral("eksport.dbf"));
  const bool reused = wizard->RunDosConverter(QStringLiteral("eksport"), true, 1.0);
  QDir::setCurrent(before);
  EXPECT_TRUE(bare);
  EXPECT_TRUE(mixed);
  EXPECT_TRUE(reused);
  EXPECT_EQ(Read(converted), kComplete);
  // A bare name is joined to the folder with exactly one slash; a name that already has a folder
  // part comes back unchanged, even a relative one.
  EXPECT_EQ(wizard->ResolvePath(QStringLiteral("a.rvd"), QStringLiteral("/dane")), QStringLiteral("/dane/a.rvd"));
  EXPECT_EQ(wizard->ResolvePath(QStringLiteral("a.rvd"), QStringLiteral("/dane/")), QStringLiteral("/dane/a.rvd"));
  EXPECT_EQ(wizard->ResolvePath(QStringLiteral("x/a.rvd"), QStringLiteral("/dane")), QStringLiteral("x/a.rvd"));
}

struct FailureCase {
  const char* name;
  std::function<void(const QString& exportPath)> spoil;
  bool convertedFileComplete;  // what the converter leaves behind
};

class ConverterFailure : public DosConversion, public ::testing::WithParamInterface<FailureCase> {};

// Whatever the converter says, only a current converted file counts.
TEST_P(ConverterFailure, NoCurrentConvertedFile) {
  const QString exportPath = Export(QStringLiteral("zly.dbf"));
  // Spoiled after Export has set the date, so a case can replace the time as well as the content.
  GetParam().spoil(exportPath);
  EXPECT_FALSE(wizard->RunDosConverter(Base(exportPath), true, 1.0));
  EXPECT_EQ(Read(files.filePath(QStringLiteral("zly.rvd"))).endsWith('\xFF'), GetParam().convertedFileComplete);
  // Proves that the converter was started: the call deletes an old progress file, and a missing
  // export leaves none.
  EXPECT_TRUE(QFile::exists(files.filePath(QStringLiteral("progres.txt"))));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConverterFailure,
    ::testing::Values(FailureCase{"truncatedExport",
                                  [](const QString& path) {
                                    QFile f(path);
                                    // ASSERT leaves just this lambda, which must therefore return
                                    // void; the test itself goes on.
                                    ASSERT_TRUE(f.resize(f.size() - 200));
                                  },
                                  false},
                      FailureCase{"badNumberHalfWay",
                                  [](const QString& path) {
                                    QByteArray t = Read(path);
                                    t.replace(t.lastIndexOf("   80.00"), 8, "   8O.00");
                                    ASSERT_TRUE(WriteFileBytes(path, t));
                                  },
                                  false},
                      // Converted now, but not newer than an export dated tomorrow.
                      FailureCase{"exportFromTheFuture",
                                  [](const QString& path) {
                                    // The converter succeeds and writes the end mark, yet its file
                                    // is older than the export, so the verdict is still false.
                                    ASSERT_TRUE(SetModified(path, QDateTime::currentDateTime().addDays(1)));
                                  },
                                  true}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

// "Przerwij" while the converter runs terminates it; the result is false even
// though a complete converted file exists by then.
TEST_F(DosConversion, AbortTerminatesTheConverter) {
  const QString exportPath = Export(QStringLiteral("przerwany eksport.dbf"));
  ScopedEnv hang("TKONWER_HANG", "1");
  // Puts the wizard in the state of a running import, in which BClose is the abort button.
  wizard->SetBusy(true);
  bool sawRunning = false;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    // The timer fires inside RunDosConverter, while it waits. At 100 the entry file is complete
    // but the process still runs, so the click meets a finished file with a live converter. The
    // timer stops first so that there is one click.
    if (bar->value() < 100) return;
    watch.stop();
    sawRunning = ConverterRunsOn(exportPath);
    QTest::mouseClick(wizard->BClose, Qt::LeftButton);
  });
  watch.start(20);
  EXPECT_FALSE(wizard->RunDosConverter(Base(exportPath), true, 1.0));
  EXPECT_TRUE(sawRunning);
  EXPECT_TRUE(wizard->FAbortRequested);
  EXPECT_FALSE(ConverterRunsOn(exportPath));
  EXPECT_TRUE(Read(files.filePath(QStringLiteral("przerwany eksport.rvd"))).endsWith('\xFF'));
  wizard->SetBusy(false);
}

// Without progress the call waits for the converter and never looks at the
// abort flag.
TEST_F(DosConversion, WithoutProgressWaitsAndIgnoresTheAbort) {
  const QString exportPath = Export(QStringLiteral("eksport.dbf"));
  // Set before the call: were the flag looked at, the result would be false, as in the abort test.
  wizard->FAbortRequested = true;
  EXPECT_TRUE(wizard->RunDosConverter(Base(exportPath), false, 1.0));
  EXPECT_EQ(bar->value(), 0);
  EXPECT_TRUE(Read(files.filePath(QStringLiteral("eksport.rvd"))).endsWith('\xFF'));
  wizard->FAbortRequested = false;
}

struct ProgressCase {
  const char* name;
  // Each text is the whole file at that moment, not an addition to the one before.
  std::vector<QByteArray> texts;  // the progress file's contents, one after the other
  // Applied to each step, whose fraction is dropped: at 0.5, 25 gives 12, then 35 x 0.5 = 17.5
  // gives 17 and 29, then 40 x 0.5 = 20 gives 49. Scaling the totals would end at 50.
  double scale;
  std::vector<int> bar;           // the bar's positions, one per step
};

class ProgressLines : public DosConversion, public ::testing::WithParamInterface<ProgressCase> {};

// Each text is read by one poll at least before the converter writes the next.
TEST_P(ProgressLines, StepTheBar) {
  const ProgressCase& c = GetParam();
  const QString exportPath = Export(QStringLiteral("eksport.dbf"));
  const QString script = files.filePath(QStringLiteral("skrypt"));
  QByteArray joined;
  // The texts are joined by 0x1E, with none before the first, because they contain line breaks and
  // zero bytes themselves.
  for (size_t i = 0; i < c.texts.size(); ++i) joined += (i ? QByteArray(1, '\x1E') : QByteArray()) + c.texts[i];
  ASSERT_TRUE(WriteFileBytes(script, joined));
  ScopedEnv env("TKONWER_PROGRESS_SCRIPT", QFile::encodeName(script));
  EXPECT_TRUE(wizard->RunDosConverter(Base(exportPath), true, c.scale));
  EXPECT_EQ(barValues, c.bar);
}

// The value is the last line after one final line break is dropped, so "30" with two breaks ends
// in an empty line and counts for nothing. Values that are not numbers or not above the last one
// move nothing: 60, 50, 70 gives 60, 70. A first 0 leaves no entry, as the bar is already there.
// From 80, a reading of 150 stops at the maximum of 100. The explicit length 7 keeps the zero byte
// inside the array.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProgressLines,
    ::testing::Values(
        ProgressCase{"rising", {"0\r\n", "0\r\n25\r\n", "0\r\n25\r\n60\r\n", "0\r\n25\r\n60\r\n100\r\n"}, 1.0, {25, 60, 100}},
        ProgressCase{"aSmallerValueStepsNothing", {"60\r\n", "60\r\n50\r\n", "60\r\n50\r\n70\r\n"}, 1.0, {60, 70}},
        ProgressCase{"scaledStepsTruncated", {"25", "60", "100"}, 0.5, {12, 29, 49}},
        ProgressCase{"oneFinalLineBreak", {"30\r\n"}, 1.0, {30}},
        ProgressCase{"anEmptyLastLineIsNoProgress", {"30\r\n\r\n", "30\n\n"}, 1.0, {}},
        ProgressCase{"loneCarriageReturnsAndLineFeeds", {"10\r20\r", "10\n30"}, 1.0, {20, 30}},
        ProgressCase{"textUpToTheFirstZeroByte", {QByteArray("15\r\n40\0", 7) + "\r\n90"}, 1.0, {40}},
        ProgressCase{"notANumber", {"20", "20\r\nabc", "x\r\n"}, 1.0, {20}},
        ProgressCase{"beyondTheBarsMaximum", {"80", "150"}, 1.0, {80, 100}},
        ProgressCase{"emptyFile", {"", QByteArray("\0", 1)}, 1.0, {}}),
    [](const ::testing::TestParamInfo<ProgressCase>& info) { return std::string(info.param.name); });

}  // namespace
