// The converter stand-in tkonwer beside the wizard, run as the wizard runs it,
// on DOS exports written by the test writer.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "fixtures/DosExportWriter.h"
#include "fixtures/EntryFileWriter.h"
#include "platform/Win1250.h"

namespace {

// Starts the converter program as a separate process on dBASE files in a temporary folder and
// judges it by what it leaves behind: exit code, standard error, the .rvd entry file and
// progres.txt beside the export. A conversion test builds the export in memory, spoils its bytes
// where a failure is wanted, stores it with WriteFileBytes, runs it through Convert and fetches
// the results with Read. Records and FieldOf then cut the entry file into named fields, which
// needs a complete file, so its size is asserted first.
struct ConverterRun {
  int exitCode = -1;
  QString errors;
};

ConverterRun Convert(const QString& exportPath) {
  QProcess p;
  p.setProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/tkonwer"));
  p.setArguments({exportPath});
  p.setStandardOutputFile(QProcess::nullDevice());
  p.start();
  EXPECT_TRUE(p.waitForFinished(60000));
  // A crash is returned as -1, which matches no expected code, because Qt gives the exit code a
  // meaning only after a normal exit.
  return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromLocal8Bit(p.readAllStandardError())};
}

// A file that cannot be opened reads as empty, so a missing entry file fails the size checks but
// passes where just the absence of the end mark is asked for.
QByteArray Read(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Field text of a layout-10 record by the entry file's field table.
QString FieldOf(const QString& record, const char* name) {
  // Positions in the field table count from 1, hence the minus one: pos 1 with len 6 is mid(0, 6).
  // Trimming drops the padding, so the comparisons say nothing about alignment.
  for (const LayoutField& f : LayoutFields(10))
    if (qstrcmp(f.name, name) == 0) return record.mid(f.pos - 1, f.len).trimmed();
  ADD_FAILURE() << "no field " << name;
  return QString();
}

QStringList Records(const QByteArray& entryFile) {
  QByteArray body = entryFile;
  // The end mark has to go before decoding, since 0xFF is a printable character in Windows-1250
  // and would be left as a last line. The rest, CR LF A CR LF B CR LF, splits into "", A, B, "",
  // and the two empty ends are checked and taken off.
  if (body.endsWith('\xFF')) body.chop(1);
  QStringList lines = FromWin1250(body).split(QStringLiteral("\r\n"));
  EXPECT_EQ(lines.takeFirst(), QString());  // the leading empty line
  EXPECT_EQ(lines.takeLast(), QString());   // after the last CR LF
  return lines;
}

class ConverterStandIn : public ::testing::TestWithParam<unsigned char> {
protected:
  QTemporaryDir dir;
};

// Both code pages of the export give the same entry file in Windows-1250.
TEST_P(ConverterStandIn, WritesLayout10EndingIn0xFFWithItsProgress) {
  std::vector<DosDocument> docs = SampleDosDocuments();
  DosDocument deleted = docs[1];
  deleted.lp = 9;
  deleted.deleted = true;
  // Table order becomes first, deleted, second, third, so the converter must go on after the
  // skipped record; lp 9 tells the copy from its source.
  docs.insert(docs.begin() + 1, deleted);
  QDir(dir.path()).mkdir(QStringLiteral("Sprzedaż marzec"));
  const QString exportPath = dir.filePath(QStringLiteral("Sprzedaż marzec/eksport 05.DBF"));
  ASSERT_TRUE(WriteFileBytes(exportPath, BuildDosExport(docs, GetParam())));

  const ConverterRun run = Convert(exportPath);
  EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
  EXPECT_TRUE(run.errors.isEmpty()) << run.errors.toStdString();

  const QByteArray entry = Read(dir.filePath(QStringLiteral("Sprzedaż marzec/eksport 05.rvd")));
  // 1635 bytes: the leading CR LF, three records of 542 characters plus CR LF, and the end mark.
  // Asserted because back() and Records need content.
  ASSERT_EQ(entry.size(), 2 + 3 * 544 + 1);
  EXPECT_EQ(static_cast<unsigned char>(entry.back()), 0xFF);
  const QStringList records = Records(entry);
  ASSERT_EQ(records.size(), 3);
  for (const QString& r : records) EXPECT_EQ(r.size(), 542);

  const QString& first = records[0];
  EXPECT_EQ(FieldOf(first, "key"), QStringLiteral("1"));
  EXPECT_EQ(FieldOf(first, "docNumber"), QStringLiteral("FA/1/03/2024"));
  EXPECT_EQ(FieldOf(first, "entryDate"), QStringLiteral("20240304"));
  EXPECT_EQ(FieldOf(first, "name"), QStringLiteral("Hurtownia Łódź Sp. z o.o."));
  EXPECT_EQ(FieldOf(first, "address"), QStringLiteral("90-001 Łódź, ul. Piotrkowska 12"));
  EXPECT_EQ(FieldOf(first, "description"), QStringLiteral("Sprzedaż towarów"));
  EXPECT_EQ(FieldOf(first, "nip"), QStringLiteral("725-100-20-30"));
  EXPECT_EQ(FieldOf(first, "column"), QStringLiteral("7"));
  EXPECT_EQ(FieldOf(first, "docKind"), QStringLiteral("1"));
  EXPECT_EQ(FieldOf(first, "net0"), QStringLiteral("1000.00"));
  EXPECT_EQ(FieldOf(first, "vat0"), QStringLiteral("220.00"));
  EXPECT_EQ(FieldOf(first, "net1"), QStringLiteral("100.00"));
  EXPECT_EQ(FieldOf(first, "vat1"), QStringLiteral("7.00"));
  // The amount is gross: 1000.00 + 220.00 + 100.00 + 7.00 = 1327.00.
  EXPECT_EQ(FieldOf(first, "amount"), QStringLiteral("1327.00"));

  // The deleted record is skipped; the second document keeps its dates apart.
  EXPECT_EQ(FieldOf(records[1], "key"), QStringLiteral("2"));
  EXPECT_EQ(FieldOf(records[1], "issueDate"), QStringLiteral("20240305"));
  EXPECT_EQ(FieldOf(records[1], "incomeDate"), QStringLiteral("20240304"));
  EXPECT_EQ(FieldOf(records[1], "net6"), QStringLiteral("250.00"));
  EXPECT_EQ(FieldOf(records[2], "name"), QStringLiteral("Żabka Sklep"));
  EXPECT_EQ(FieldOf(records[2], "net7"), QStringLiteral("80.00"));
  EXPECT_EQ(FieldOf(records[2], "net5"), QStringLiteral("20.00"));
  EXPECT_EQ(FieldOf(records[2], "amount"), QStringLiteral("107.40"));

  const QByteArray progress = Read(dir.filePath(QStringLiteral("Sprzedaż marzec/progres.txt")));
  EXPECT_TRUE(progress.startsWith("0\r\n")) << progress.constData();
  // The CR LF in front makes 100 a whole line with at least one line before it.
  EXPECT_TRUE(progress.endsWith("\r\n100\r\n")) << progress.constData();
}

INSTANTIATE_TEST_SUITE_P(CodePages, ConverterStandIn, ::testing::Values(kDosCodePage852, kDosWindows1250),
                         [](const ::testing::TestParamInfo<unsigned char>& info) {
                           return std::string(info.param == kDosCodePage852 ? "dos852" : "windows1250");
                         });

TEST(ConverterStandInProgress, StaysUnder1000BytesAndRises) {
  QTemporaryDir dir;
  std::vector<DosDocument> docs;
  for (int i = 0; i < 700; ++i) {
    DosDocument d = SampleDosDocuments()[i % 3];
    d.lp = i + 1;
    docs.push_back(d);
  }
  const QString exportPath = dir.filePath(QStringLiteral("duzy.dbf"));
  ASSERT_TRUE(WriteFileBytes(exportPath, BuildDosExport(docs)));
  EXPECT_EQ(Convert(exportPath).exitCode, 0);
  const QByteArray progress = Read(dir.filePath(QStringLiteral("progres.txt")));
  // A line for each record would take at least 700 x 3 = 2100 bytes. Whole numbers rising from 0
  // to 100 need at most 10 x 3 + 90 x 4 + 5 = 395 bytes with their CR LF.
  EXPECT_LT(progress.size(), 1000);
  int last = -1;
  const QList<QByteArray> lines = progress.split('\n');
  // The text ends in a line feed, so split yields an empty last piece, which mid drops; trimmed
  // removes the carriage return. Starting at -1 lets 0 pass as the first value, and the strict
  // comparison forbids repeats. An empty file skips the loop and leaves last at -1, which fails
  // below.
  for (const QByteArray& line : lines.mid(0, lines.size() - 1)) {
    bool ok = false;
    const int value = line.trimmed().toInt(&ok);
    EXPECT_TRUE(ok && value > last && value <= 100) << line.constData();
    last = value;
  }
  EXPECT_EQ(last, 100);
  EXPECT_EQ(Read(dir.filePath(QStringLiteral("duzy.rvd"))).size(), 2 + 700 * 544 + 1);
}

struct BrokenExport {
  const char* name;
  std::function<void(QByteArray&)> spoil;
  const char* message;  // part of the reason on standard error
};

// Returns the byte offset of a field's descriptor. Descriptors are 32 bytes each, follow the
// 32-byte dBASE header and end at 0x0D; each starts with its zero-terminated name, so NETTO2 does
// not match NETTO22.
int FieldDescriptor(const QByteArray& table, const char* field) {
  for (int at = 32; at + 32 <= table.size() && table.at(at) != '\x0D'; at += 32)
    if (qstrcmp(table.constData() + at, field) == 0) return at;
  ADD_FAILURE() << "no descriptor " << field;
  return 0;
}

class ConverterStandInFailure : public ::testing::TestWithParam<BrokenExport> {};

// A broken export fails with its reason and leaves no complete entry file.
TEST_P(ConverterStandInFailure, SaysWhyAndWritesNoEndMark) {
  const BrokenExport& c = GetParam();
  QTemporaryDir dir;
  QByteArray table = BuildDosExport(SampleDosDocuments());
  c.spoil(table);
  const QString exportPath = dir.filePath(QStringLiteral("zly eksport.dbf"));
  ASSERT_TRUE(WriteFileBytes(exportPath, table));
  const ConverterRun run = Convert(exportPath);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(run.errors.startsWith(QStringLiteral("tkonwer: ") + exportPath + QStringLiteral(": ")))
      << run.errors.toStdString();
  EXPECT_TRUE(run.errors.contains(QString::fromUtf8(c.message))) << run.errors.toStdString();
  const QByteArray entry = Read(dir.filePath(QStringLiteral("zly eksport.rvd")));
  // A missing, an empty and a half-written entry file all pass here; one that ends like a complete
  // file does not.
  EXPECT_FALSE(entry.endsWith('\xFF'));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConverterStandInFailure,
    ::testing::Values(
        BrokenExport{"truncated", [](QByteArray& t) { t.chop(120); }, "the export is truncated"},
        BrokenExport{"cutInsideTheHeader", [](QByteArray& t) { t.truncate(100); }, "ends inside its header"},
        BrokenExport{"empty", [](QByteArray& t) { t.clear(); }, "too short for a dBASE header"},
        BrokenExport{"notDBase", [](QByteArray& t) { t[0] = 0x30; }, "not a dBASE III table"},
        BrokenExport{"noDescriptorEnd",
                     [](QByteArray& t) {
                       // Bytes 8 and 9 hold the header length, low byte first: 0xE1 0x03 gives 993
                       // = 32 + 30 x 32 + 1. The casts keep bytes from 0x80 up from turning
                       // negative. The header's last byte is the 0x0D that closes the descriptors.
                       const int headerLength = static_cast<unsigned char>(t[8]) | static_cast<unsigned char>(t[9]) << 8;
                       t[headerLength - 1] = ' ';
                     },
                     "no end of the field descriptors"},
        BrokenExport{"missingField", [](QByteArray& t) { t[FieldDescriptor(t, "NIP") + 1] = 'X'; }, "no field NIP"},
        BrokenExport{"wrongType", [](QByteArray& t) { t[FieldDescriptor(t, "NETTO22") + 11] = 'C'; },
                     "field NETTO22 is of type C"},
        BrokenExport{"badNumberInTheLastRecord",
                     [](QByteArray& t) {
                       // The last match lies in the third record. A letter O replaces a zero at
                       // equal length, so the later bytes keep their places and just this number
                       // is wrong.
                       const int at = t.lastIndexOf("   80.00");
                       t.replace(at, 8, "   8O.00");
                     },
                     "record 3, field NETTO8: \"8O.00\" is not a number"},
        BrokenExport{"impossibleDate",
                     [](QByteArray& t) {
                       // Eight digits again, but 31 February does not exist, so a check for digits
                       // alone would let it through.
                       const int at = t.indexOf("20240305");
                       t.replace(at, 8, "20240231");
                     },
                     "record 2, field DATA_WYST: \"20240231\" is not a date"}),
    [](const ::testing::TestParamInfo<BrokenExport>& info) { return std::string(info.param.name); });

TEST(ConverterStandInCommandLine, OneArgument) {
  QProcess p;
  p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/tkonwer"), {});
  ASSERT_TRUE(p.waitForFinished(60000));
  // Run without an argument, the program answers 2, apart from the 1 of a failed conversion.
  EXPECT_EQ(p.exitCode(), 2);
  EXPECT_TRUE(p.readAllStandardError().startsWith("usage: tkonwer"));
}

}  // namespace
