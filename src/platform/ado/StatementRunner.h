#pragma once
// How the PostgreSQL engine runs statements on its session: transactions with
// SQL Server's statement-level rollback, and plans kept for statements that
// come again.
//
// Inside a transaction a savepoint is always open on the server: each
// statement travels as "<statement>;RELEASE SAVEPOINT ..;SAVEPOINT .." in one
// round trip, and a failing one is undone by returning to the savepoint set
// before it. The server's transaction starts with the first statement, which
// travels as "<statement>;BEGIN;SAVEPOINT ..": the server makes the statement
// part of the transaction that BEGIN opens, and when it fails there is
// nothing to undo. A transaction with one statement (a key counter's) thus
// costs two round trips, one without any costs none.
#include <QSqlDatabase>
#include <QSqlError>

#include "platform/ado/Ado.h"
#include "platform/ado/PlanCache.h"

namespace ado::pg {

class TStatementRunner {
public:
  // Each takes the session's open connection; a connection of another name
  // than before is a new session, with nothing prepared and no transaction.
  void Begin(const QSqlDatabase& db);
  // Commits or rolls back; raises EDatabaseError with the server's text.
  void End(const QSqlDatabase& db, bool commit);
  // One rewritten statement; its result set, or null when it has none.
  TRecordsetPtr Run(const QSqlDatabase& db, const QString& statement);

private:
  void follow(const QSqlDatabase& db);
  void beginOnServer(const QSqlDatabase& db);
  // Runs text as one statement of the session's transaction state; false
  // with the error when it failed (and was undone).
  bool runText(const QSqlDatabase& db, const QString& text, bool query, TRecordsetPtr& result, QSqlError& error);
  TRecordsetPtr runLiteral(const QSqlDatabase& db, const QString& statement);
  // Prepares the shape under a new name, which the entry then holds.
  bool prepare(const QSqlDatabase& db, TPlanCache::Entry& entry, const Shape& shape);

  QString session_;
  bool inTransaction_ = false;
  bool begun_ = false;     // the server's transaction is open
  bool deferred_ = false;  // this transaction begins with its first statement
  TPlanCache cache_;
};

}  // namespace ado::pg
