// The deferred statements of a file, run on the main connection of a fresh
// ledger database.
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "fixtures/EntryFileWriter.h"
#include "import/LedgerSession.h"
#include "ScriptedConverter.h"

namespace {

// Reads through the session's own database handle, so a test sees which rename took effect last.
QString nameOfCompany(const LedgerSession& s) {
  return s.db.Scalar(QStringLiteral("select nazwa from firma where id_firmy = %1").arg(LedgerSession::kCompany)).toString();
}

QString rename(const char* name) {
  return QStringLiteral("update firma set nazwa = '%1' where id_firmy = %2").arg(QLatin1String(name)).arg(LedgerSession::kCompany);
}

TEST(Finish, EmptyQueueRunsNothing) {
  // No session is opened here, so an empty queue has to give 0 without one. The qualified call
  // runs TConvert's own Finish even where ScriptedConverter overrides it.
  ScriptedConverter conv(486);
  EXPECT_EQ(conv.TConvert::Finish(), 0);
  EXPECT_EQ(conv.TConvert::Finish(), 0);
  EXPECT_TRUE(conv.DeferredSQL.isEmpty());
}

TEST(Finish, RunsTheQueueInOrderAndEmptiesIt) {
  LedgerSession s(QStringLiteral("finish_order"));
  ASSERT_TRUE(s.connected);
  ScriptedConverter conv(486);
  conv.DeferredSQL << rename("A") << rename("B");
  EXPECT_EQ(conv.TConvert::Finish(), 0);
  EXPECT_TRUE(conv.DeferredSQL.isEmpty());
  EXPECT_EQ(nameOfCompany(s), QStringLiteral("B"));
}

// The throw leaves all three statements queued, the one already run included. The name A shows
// that the first update took effect and the third was never reached.
TEST(Finish, FailingStatementStopsTheQueueAndKeepsIt) {
  LedgerSession s(QStringLiteral("finish_fail"));
  ASSERT_TRUE(s.connected);
  ScriptedConverter conv(486);
  conv.DeferredSQL << rename("A") << QStringLiteral("update no_such_table set x = 1") << rename("C");
  EXPECT_THROW(conv.TConvert::Finish(), Exception);
  EXPECT_EQ(conv.DeferredSQL.size(), 3);
  EXPECT_EQ(nameOfCompany(s), QStringLiteral("A"));
}

TEST(Finish, CompletedFileRunsTheDeferredStatements) {
  LedgerSession s(QStringLiteral("finish_file"));
  ASSERT_TRUE(s.connected);
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("plik.rvm"));
  // A leading line break, then one record: eight characters with CR LF make the 10 given to the
  // converter below.
  ASSERT_TRUE(WriteFileBytes(path, QByteArray("\r\n12345678\r\n")));
  ScriptedConverter conv(10);
  // The test never calls Finish itself, so the name Z can only come from ConvertFile running the
  // queue.
  conv.DeferredSQL << rename("Z");
  EXPECT_EQ(conv.ConvertFile(path), 1);
  EXPECT_EQ(nameOfCompany(s), QStringLiteral("Z"));
  EXPECT_EQ(s.host.report, QStringList{QStringLiteral("   Plik ") + path + QStringLiteral(" - ok")});
}

}  // namespace
