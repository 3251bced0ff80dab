// What TIniFile leaves on disk: the very bytes the wizard's settings files
// have always had, and the old file whole when a write fails.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <ostream>

#include "fixtures/FileSizeLimit.h"
#include "platform/Errors.h"
#include "platform/IniFile.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

const QString kFixtures = QStringLiteral(LEDGER_SOURCE_DIR "/tests/platform/ini/");

QByteArray ReadBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool WriteBytes(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// The writes of the wizard's settings: a rate order and a lump-sum index
// into a file of mixed line ends, Polish names and bytes outside the code
// page, and the remembered server into a file that is not there yet.
void WriteSettings(const QString& existing, const QString& missing) {
  TIniFile ini(existing);
  ini.WriteString(QStringLiteral("konwerter"), QStringLiteral("SEKWENCJAVAT"), QStringLiteral("HGFEDCBA"));
  ini.WriteInteger(QStringLiteral("Konwerter"), QStringLiteral("RyczaltIndex"), -1);
  ini.WriteString(QStringLiteral("GAŁĄŹ"), QStringLiteral("Nowy"), QStringLiteral("Zażółć gęślą jaźń"));
  ini.WriteString(QStringLiteral("DATABASE"), QStringLiteral("DBName"), QStringLiteral("baza_ąę"));
  ini.WriteString(QStringLiteral("Nowa sekcja"), QStringLiteral("Klucz"), QStringLiteral("wartość = z równością"));
  TIniFile admin(missing);
  admin.WriteString(QStringLiteral("DATABASE"), QStringLiteral("Server"), QStringLiteral("/run/ledger,5432"));
  admin.WriteString(QStringLiteral("DATABASE"), QStringLiteral("DBName"), QStringLiteral("demo"));
  admin.WriteString(QStringLiteral("DATABASE"), QStringLiteral("Activate"), QStringLiteral("1"));
}

TEST(IniFileWrite, GivesTheSameBytesAsEver) {
  QTemporaryDir dir;
  const QString existing = dir.filePath(QStringLiteral("rovel.ini"));
  const QString missing = dir.filePath(QStringLiteral("Admin_init.ini"));
  const QByteArray before = ReadBytes(kFixtures + QStringLiteral("before.ini"));
  ASSERT_FALSE(before.isEmpty());
  ASSERT_TRUE(WriteBytes(existing, before));
  WriteSettings(existing, missing);
  EXPECT_EQ(ReadBytes(existing), ReadBytes(kFixtures + QStringLiteral("after.ini")));
  EXPECT_EQ(ReadBytes(missing), ReadBytes(kFixtures + QStringLiteral("created.ini")));
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

// A failed write leaves the file as it was and nothing beside it, and says in
// Polish which file could not be written and why.
TEST(IniFileWrite, FailedWriteLeavesTheOldFile) {
  struct Case {
    const char* name;
    const char* file;  // inside the test's directory
    const char* reason;
  } cases[] = {
      {"file size limit", "rovel.ini", "przekroczony dopuszczalny rozmiar pliku"},
      {"directory is a file", "plik/rovel.ini", "część ścieżki nie jest folderem"},
      {"missing directory", "brak/rovel.ini", "folder nie istnieje"},
      {"a directory of that name", "plik.ini", "w tym miejscu jest folder"},
  };
  const QByteArray old = "[Konwerter]\r\nSekwencjaVAT=ABCDEFGH\r\nRyczaltIndex=2\r\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir dir;
    ASSERT_TRUE(WriteBytes(dir.filePath(QStringLiteral("plik")), "x"));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("plik.ini")));
    const QString path = dir.filePath(QString::fromUtf8(c.file));
    const bool exists = WriteBytes(path, old);
    QString message;
    {
      ScopedFileSizeLimit limit(QByteArray(c.name) == "file size limit" ? 16 : RLIM_INFINITY);
      try {
        TIniFile(path).WriteString(QStringLiteral("Konwerter"), QStringLiteral("SekwencjaVAT"),
                                   QStringLiteral("HGFEDCBA"));
      } catch (const Exception& e) {
        message = e.Message();
      }
    }
    EXPECT_EQ(message, QStringLiteral("Nie można zapisać pliku %1: %2").arg(path, QString::fromUtf8(c.reason)));
    if (exists) {
      EXPECT_EQ(ReadBytes(path), old);
    }
    QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    EXPECT_EQ(left, exists ? QStringList({QStringLiteral("plik"), QStringLiteral("rovel.ini")})
                           : QStringList{QStringLiteral("plik")});
  }
}

}  // namespace
