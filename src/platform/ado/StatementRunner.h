#pragma once
// How the PostgreSQL engine runs statements on its session: transactions with
// SQL Server's statement-level rollback, and plans kept for statements that
// come again.
//
// Inside a transaction a savepoint is always open on the server: each
// statement travels together with "RELEASE SAVEPOINT ..; SAVEPOINT .." in one
// round trip, and a failing one is undone by returning to the savepoint set
// before it. The server's transaction starts with the first statement, which
// travels with "BEGIN; SAVEPOINT ..": the server makes the statement part of
// the transaction that BEGIN opens, and when it fails there is nothing to
// undo. A transaction with one statement (a key counter's) thus costs two
// round trips, one without any costs none.
//
// A statement run literally travels as one query text; a prepared one as
// libpq's pipeline of the prepared statement with its values and the
// savepoint commands, ended by one synchronisation. Plans are kept only
// inside a transaction, whose locks keep the definitions of the tables they
// use fixed, and only until it ends or the session runs a statement that is
// not a query or data change; outside a transaction statements run
// literally.
#include <QByteArrayList>
#include <libpq-fe.h>

#include "platform/ado/Ado.h"
#include "platform/ado/PgResult.h"
#include "platform/ado/PlanCache.h"

namespace ado::pg {

class TStatementRunner {
public:
  // A new session: nothing prepared, no transaction.
  void Reset();
  void Begin(PGconn* conn);
  // Commits or rolls back, deallocating the transaction's prepared
  // statements with it; raises EDatabaseError with the server's text.
  void End(PGconn* conn, bool commit);
  bool InTransaction() const { return inTransaction_; }
  // One rewritten statement; its result set, or null when it has none.
  TRecordsetPtr Run(PGconn* conn, const QString& statement);

private:
  struct Outcome {
    bool ok = false;
    TRecordsetPtr result;
    TFailure failure;
  };
  enum class Tail { None, Next, First };

  void beginOnServer(PGconn* conn);
  // What travels after a statement of this kind, beginning the server's
  // transaction first where the statement cannot begin it.
  Tail tailFor(PGconn* conn, bool query);
  // Bookkeeping after a statement with its tail: the transaction begun, or a
  // failed statement undone.
  void settle(PGconn* conn, Tail tail, bool ok);
  Outcome runText(PGconn* conn, const QString& text, bool query);
  Outcome runPrepared(PGconn* conn, const QByteArray& name, const QByteArrayList& values);
  TRecordsetPtr runLiteral(PGconn* conn, const QString& statement);
  // Prepares the shape under a new name, which the entry then holds.
  bool prepare(PGconn* conn, TPlanCache::Entry& entry, const Shape& shape);
  void undoStatement(PGconn* conn);

  bool inTransaction_ = false;
  bool begun_ = false;     // the server's transaction is open
  bool deferred_ = false;  // this transaction begins with its first statement
  TPlanCache cache_;
};

}  // namespace ado::pg
