// The server ends the import's sessions in the middle of a file, as when it
// stops: the file ends at once, nothing more is sent, the transaction is gone
// and the server's own text names the cause.
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "fixtures/EntryFileWriter.h"
#include "import/Convert.h"
#include "import/ImportRun.h"
#include "import/LedgerSession.h"
#include "platform/NumberFormat.h"

namespace {

TEST(LostServer, EndsTheFileAtOnceWithTheServersText) {
  ContinueOnConversionError = true;  // a lost server must not be taken for one failed record
  ContinueOnFileError = false;
  LedgerSession s(QStringLiteral("lost"));
  ASSERT_TRUE(s.connected);
  s.db.Exec(QStringLiteral("insert into RV_rejestr_vat (id, nazwa, id_firmy, rodzaj_dokumentu, marza, WARIANT_VAT7, "
                           "PRZENIESIENIE_ZAPISU, TRYB_ODLICZENIA) values (3, 'R3', %1, 1, 0, 1, 1, 0)")
                .arg(LedgerSession::kCompany));
  std::vector<EntryRecord> records;
  // Forty records make the file long enough for the loss to fall in the middle of it.
  for (int k = 1; k <= 40; ++k) {
    EntryRecord r(2);
    r.SetInt("key", k)
        .SetDate("entryDate", QDate(2024, 3, 15))
        .Set("docNumber", QStringLiteral("FV/%1").arg(k))
        .Set("name", QStringLiteral("Hurtownia Łódź"))
        .Set("nip", QStringLiteral("725-000-00-01"))
        .SetInt("column", 7)
        .SetInt("docKind", 1)
        .SetAmount("net0", 100)
        .SetAmount("amount", 100);
    records.push_back(r);
  }
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("sprzedaz.rvm"));
  ASSERT_TRUE(WriteFileBytes(path, BuildEntryFile(records)));
  s.host.entryFilePath = path;

  int passes = 0;
  bool ended = false;
  // The import calls this while it works. The twelfth call cuts the sessions, which places the
  // loss at a fixed point of the run without threads or timers.
  s.host.onProcessMessages = [&] {
    if (++passes != 12 || ended) return;
    ended = true;
    // The condition on the pid spares the session that sends this, so the fixture can still query
    // the database afterwards. The second argument waits up to ten seconds for each session to
    // end.
    s.db.Exec(QStringLiteral("select pg_terminate_backend(pid, 10000) from pg_stat_activity "
                             "where datname = current_database() and pid <> pg_backend_pid()"));
  };
  std::vector<ado::StatementEvent> afterLoss;
  bool lost = false;
  // The order of the two checks matters. The statement that fails first only sets the mark, and
  // statements after it are collected; the other way round, the failing one would be counted as
  // sent after the loss.
  ado::SetStatementObserver([&](const ado::StatementEvent& e) {
    if (lost) afterLoss.push_back(e);
    if (ended && e.failed) lost = true;
  });

  QString message;
  try {
    RunEntryImport(LedgerSession::kCompany, path);
    ADD_FAILURE() << "the import went on without its server";
  } catch (const ado::EConnectionLost& e) {
    message = e.Message();
  } catch (const std::exception& e) {
    ADD_FAILURE() << e.what() << "\n" << s.host.ReportText().toStdString();
  }
  // The observer refers to local variables, so it has to go before they do. The settings below are
  // global and are put back for later tests.
  ado::SetStatementObserver(nullptr);
  ContinueOnConversionError = false;
  SetDecimalSeparator(QLatin1Char('.'));

  const QString cause = QStringLiteral("terminating connection due to administrator command");
  EXPECT_EQ(message, cause);
  ASSERT_TRUE(ended);
  EXPECT_TRUE(afterLoss.empty()) << afterLoss.front().sql.toStdString();
  EXPECT_TRUE(s.host.questions.empty());
  const QStringList& report = s.host.report;
  // The size is checked first because the next checks count back from the end of the report.
  ASSERT_GE(report.size(), 3);
  // The record number is not fixed by the test, so the line is compared up to the number and again
  // after it.
  EXPECT_TRUE(report[report.size() - 3].startsWith(QStringLiteral("   Plik ") + path +
                                                    QStringLiteral(" - krytyczny błąd konwersji (nr rekordu ")))
      << s.host.ReportText().toStdString();
  EXPECT_TRUE(report[report.size() - 3].endsWith(QStringLiteral("): ") + cause)) << s.host.ReportText().toStdString();
  EXPECT_EQ(report.back(), QStringLiteral("Konwersja została przerwana"));
  EXPECT_FALSE(s.host.ReportText().contains(QStringLiteral(" - ok")));
  EXPECT_FALSE(s.dataModule.ADOConnection.Connected());
  EXPECT_FALSE(s.dataModule.ADOConnection.InTransaction());
  // Counted over the fixture's own connection. Zero rows show that records written before the loss
  // were rolled back with the transaction.
  EXPECT_EQ(s.db.Scalar(QStringLiteral("select count(*) from rv_zapis")).toInt(), 0);

  // Work given to the lost connection fails with the same cause, unsent.
  try {
    s.dataModule.ADOConnection.Execute(QStringLiteral("select 1"));
    ADD_FAILURE() << "a lost connection ran a statement";
  } catch (const ado::EConnectionLost& e) {
    EXPECT_EQ(e.Message(), cause);
  }
}

}  // namespace
