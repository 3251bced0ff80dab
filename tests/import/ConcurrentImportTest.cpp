// Two importfile processes at once into one company of one ledger database:
// numbers, documents and contractors stay unique, and the import that finds
// the company taken says so in its report.
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "fixtures/EntryFileWriter.h"
#include "import/LedgerSession.h"

namespace {

constexpr int kRecords = 1500;
constexpr int kContractors = 40;

QByteArray SalesFile() {
  std::vector<EntryRecord> records;
  records.reserve(kRecords);
  for (int i = 1; i <= kRecords; ++i) {
    const int c = i % kContractors;
    EntryRecord r(2);
    r.SetInt("key", i)
        .SetDate("entryDate", QDate(2024, 3, 1 + i % 28))
        .SetDate("receiptDate", QDate(2024, 3, 1))
        .SetDate("issueDate", QDate(2024, 3, 1))
        .SetDate("incomeDate", QDate(2024, 3, 1))
        .Set("docNumber", QStringLiteral("FV/%1").arg(i))
        .Set("name", QStringLiteral("Kontrahent %1").arg(c))
        .Set("address", QStringLiteral("90-001 Łódź, ul. Piotrkowska %1").arg(c))
        .Set("nip", QStringLiteral("725-000-%1-01").arg(c, 2, 10, QLatin1Char('0')))
        .SetInt("column", 7)
        .SetInt("docKind", 1)
        .SetAmount("net0", 100)
        .SetAmount("amount", 100);
    records.push_back(r);
  }
  return BuildEntryFile(records);
}

TEST(ConcurrentImportTest, TwoImportsIntoOneCompanyNeverShareNumbersDocumentsOrContractors) {
  const QString tool =
      QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../tools/importfile/importfile"));
  ASSERT_TRUE(QFileInfo::exists(tool)) << "build the importfile target: " << tool.toStdString();
  LedgerSession s(QStringLiteral("concurrent"));
  ASSERT_TRUE(s.connected);
  s.db.Exec(QStringLiteral("insert into RV_rejestr_vat (id, nazwa, id_firmy, rodzaj_dokumentu, marza, WARIANT_VAT7, "
                           "PRZENIESIENIE_ZAPISU, TRYB_ODLICZENIA) values (3, 'R3', %1, 1, 0, 1, 1, 0)")
                .arg(LedgerSession::kCompany));
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("sprzedaz.rvm"));
  ASSERT_TRUE(WriteFileBytes(file, SalesFile()));

  // The same file twice: every document and contractor is wanted by both.
  const QStringList args = {QStringLiteral("--connection"), s.db.ConnectionString(),  QStringLiteral("--company"),
                            QString::number(LedgerSession::kCompany), QStringLiteral("--duplicate"),
                            QStringLiteral("no"), QStringLiteral("--continue-on-error"), QStringLiteral("--always-add-new"),
                            file};
  QProcess a, b;
  a.start(tool, args);
  b.start(tool, args);
  ASSERT_TRUE(a.waitForFinished(300000));
  ASSERT_TRUE(b.waitForFinished(300000));
  const QString outA = QString::fromUtf8(a.readAllStandardOutput() + a.readAllStandardError());
  const QString outB = QString::fromUtf8(b.readAllStandardOutput() + b.readAllStandardError());

  const auto scalar = [&](const char* sql) { return s.db.Scalar(QString::fromLatin1(sql)).toInt(); };
  EXPECT_EQ(scalar("select count(*) from rv_zapis"), kRecords) << outA.right(2000).toStdString();
  EXPECT_EQ(scalar("select count(distinct nr_dokumentu) from rv_zapis"), kRecords);
  EXPECT_EQ(scalar("select count(distinct nr_zapisu_ksiegi) from rv_zapis"), kRecords);
  EXPECT_EQ(scalar("select max(nr_zapisu_ksiegi) from rv_zapis"), kRecords);
  EXPECT_EQ(scalar("select count(*) from (select 1 from rv_zapis group by id_rejestru_vat, "
                   "date_trunc('month', miesiac_odliczenia_vat), nr_zapisu_rejestru having count(*) > 1) d"),
            0);
  EXPECT_EQ(scalar("select count(*) from kontrahent"), kContractors);
  EXPECT_EQ(scalar("select count(distinct nipl) from kontrahent"), kContractors);
  EXPECT_EQ(scalar("select count(*) from rv_grupa_klasyfikacji"), 1);
  EXPECT_EQ(scalar("select count(*) from rv_klasyfikacja"), 1);

  // Either the imports ran one after the other (the second declined every
  // duplicate), or the second found the company taken and said why: at its
  // start, when the first was creating the company's import category, or at
  // its first record.
  const QString taken = QStringLiteral("Trwa inny import do firmy %1 ").arg(LedgerSession::kCompany);
  if (outA.contains(taken) || outB.contains(taken)) {
    const QString& loser = outA.contains(taken) ? outA : outB;
    EXPECT_TRUE(loser.contains(QStringLiteral(" - krytyczny błąd konwersji (nr rekordu 1): ") + taken) ||
                loser.contains(QStringLiteral("importfile: ") + taken))
        << loser.left(3000).toStdString();
  }
}

}  // namespace
