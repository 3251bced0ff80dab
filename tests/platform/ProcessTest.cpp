/*
 * Exercises TChildProcess and FileAge against the real operating system. The process tests start
 * small programs from /bin, follow them through waiting and ending, and then ask the kernel
 * whether the process is really gone. The age tests write files into a temporary directory, set
 * their modification time and compare the packed stamps that FileAge returns. Each test makes its
 * own objects and directory, so the tests share no state and can run in any order.
 */
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <signal.h>

#include <cerrno>

#include "platform/Process.h"

namespace {

// A short write counts as a failure, as does -1 from write. Empty content succeeds, since 0 bytes
// written equals a size of 0. The file closes when f goes out of scope.
bool WriteFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// setFileTime needs an open file. ReadWrite keeps the content, whereas WriteOnly alone would
// truncate it.
bool SetModified(const QString& path, const QDateTime& when) {
  QFile f(path);
  return f.open(QIODevice::ReadWrite) && f.setFileTime(when, QFileDevice::FileModificationTime);
}

// --- starting programs ------------------------------------------------------

// An argument that a shell would split, expand or run reaches the program as
// it stands, and nothing else runs.
TEST(ChildProcess, ArgumentsReachTheProgramUnchanged) {
  QTemporaryDir dir;
  const QString source = dir.filePath(QStringLiteral("Sprzedaż 05; $(touch zly) `touch zly2` 'x\" *.dbf"));
  ASSERT_TRUE(WriteFile(source, "treść"));
  const QString target = dir.filePath(QStringLiteral("kopia"));
  TChildProcess p;
  ASSERT_TRUE(p.Start(QStringLiteral("/bin/cp"), {source, target}));
  EXPECT_TRUE(p.Wait(-1));
  EXPECT_FALSE(p.Running());
  EXPECT_EQ(p.ExitCode(), 0);
  QFile copy(target);
  ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
  EXPECT_EQ(copy.readAll(), QByteArray("treść"));
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot).size(), 2);
}

TEST(ChildProcess, ExitCodeOfAFailingProgram) {
  TChildProcess p;
  ASSERT_TRUE(p.Start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("exit 3")}));
  EXPECT_TRUE(p.Wait(-1));
  EXPECT_EQ(p.ExitCode(), 3);
}

TEST(ChildProcess, AProgramThatDoesNotExistDoesNotStart) {
  QTemporaryDir dir;
  // The first path does not exist. The second exists but is a directory, which cannot be executed
  // either.
  for (const QString& program : {dir.filePath(QStringLiteral("brak")), dir.path()}) {
    TChildProcess p;
    EXPECT_FALSE(p.Start(program, {})) << program.toStdString();
    EXPECT_FALSE(p.Running());
    EXPECT_TRUE(p.Wait(0));
  }
}

TEST(ChildProcess, WaitWithATimeOutThenTerminate) {
  TChildProcess p;
  ASSERT_TRUE(p.Start(QStringLiteral("/bin/sleep"), {QStringLiteral("600")}));
  // Kept now because the kernel is asked about this process after it has ended.
  const qint64 pid = p.ProcessId();
  ASSERT_GT(pid, 0);
  EXPECT_FALSE(p.Wait(50));
  EXPECT_TRUE(p.Running());
  p.Terminate();
  EXPECT_FALSE(p.Running());
  EXPECT_TRUE(p.Wait(0));
  EXPECT_EQ(p.ExitCode(), -1);
  // Reaped, not left as a zombie.
  EXPECT_EQ(::kill(static_cast<pid_t>(pid), 0), -1);
  // Signal 0 delivers nothing and only checks that the process exists. A zombie would still be
  // found, so ESRCH shows that its exit status was collected.
  EXPECT_EQ(errno, ESRCH);
}

TEST(ChildProcess, AProgramStillRunningEndsWithItsObject) {
  qint64 pid = 0;
  {
    TChildProcess p;
    ASSERT_TRUE(p.Start(QStringLiteral("/bin/sleep"), {QStringLiteral("600")}));
    pid = p.ProcessId();
  }
  EXPECT_EQ(::kill(static_cast<pid_t>(pid), 0), -1);
  EXPECT_EQ(errno, ESRCH);
}

// --- file age ---------------------------------------------------------------

struct AgeCase {
  const char* name;
  QDateTime first, second;
  int expected;  // sign of FileAge(first) - FileAge(second)
};

class FileAgeOrder : public ::testing::TestWithParam<AgeCase> {};

TEST_P(FileAgeOrder, ComparesAtTwoSecondResolution) {
  const AgeCase& c = GetParam();
  QTemporaryDir dir;
  const QString a = dir.filePath(QStringLiteral("a.rvd")), b = dir.filePath(QStringLiteral("a.dbf"));
  ASSERT_TRUE(WriteFile(a, "x") && WriteFile(b, "y"));
  ASSERT_TRUE(SetModified(a, c.first) && SetModified(b, c.second));
  const qint64 ageA = FileAge(a), ageB = FileAge(b);
  // Checked before the comparison: two failures would both give -1 and pass as equal ages.
  EXPECT_GE(ageA, 0);
  EXPECT_GE(ageB, 0);
  // The two comparisons subtract to -1, 0 or 1, the sign that AgeCase holds.
  EXPECT_EQ((ageA > ageB) - (ageA < ageB), c.expected);
}

QDateTime At(int y, int mo, int d, int h, int mi, int s, int ms = 0) {
  return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms));
}

// Seconds are halved: 31.9 and 30 both give 15 and tie, while 32 gives 16. For 2050 the year field
// is 70, and 70 << 25 no longer fits a signed 32-bit integer, so that case fails if the stamp is
// narrowed.
INSTANTIATE_TEST_SUITE_P(
    Cases, FileAgeOrder,
    ::testing::Values(AgeCase{"sameInstant", At(2024, 3, 4, 10, 20, 30), At(2024, 3, 4, 10, 20, 30), 0},
                      AgeCase{"oneSecondLaterSameSlot", At(2024, 3, 4, 10, 20, 31, 900), At(2024, 3, 4, 10, 20, 30), 0},
                      AgeCase{"twoSecondsLater", At(2024, 3, 4, 10, 20, 32), At(2024, 3, 4, 10, 20, 30), 1},
                      AgeCase{"oneSecondAcrossASlot", At(2024, 3, 4, 10, 20, 32), At(2024, 3, 4, 10, 20, 31), 1},
                      AgeCase{"older", At(2024, 3, 4, 10, 20, 30), At(2024, 3, 5, 8, 0, 0), -1},
                      AgeCase{"nextMonthEarlierDay", At(2024, 4, 1, 0, 0, 0), At(2024, 3, 31, 23, 59, 58), 1},
                      AgeCase{"after2043", At(2050, 1, 1, 0, 0, 0), At(2030, 12, 31, 23, 59, 58), 1},
                      AgeCase{"before1980BothFirstMoment", At(1975, 6, 1, 12, 0, 0), At(1979, 1, 1, 0, 0, 0), 0}),
    [](const ::testing::TestParamInfo<AgeCase>& info) { return std::string(info.param.name); });

TEST(FileAge, MissingFile) {
  QTemporaryDir dir;
  EXPECT_EQ(FileAge(dir.filePath(QStringLiteral("brak.rvd"))), -1);
}

TEST(FileAge, StampFields) {
  QTemporaryDir dir;
  const QString a = dir.filePath(QStringLiteral("a"));
  ASSERT_TRUE(WriteFile(a, ""));
  ASSERT_TRUE(SetModified(a, At(2024, 3, 4, 10, 20, 31)));
  // The year counts from 1980, so 2024 gives 44. The 31 seconds are halved and rounded down to 15.
  EXPECT_EQ(FileAge(a), (qint64(44) << 25) | (3 << 21) | (4 << 16) | (10 << 11) | (20 << 5) | 15);
}

}  // namespace
