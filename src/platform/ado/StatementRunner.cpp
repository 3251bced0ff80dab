#include "platform/ado/StatementRunner.h"

#include <QRegularExpression>
#include <QSqlQuery>

#include "platform/ado/Engine.h"

namespace ado::pg {

namespace {

const QString kSavepoint = QStringLiteral("ado_statement");
const QString kNext = QStringLiteral("\n;RELEASE SAVEPOINT ") + kSavepoint + QStringLiteral(";SAVEPOINT ") + kSavepoint;
const QString kFirst = QStringLiteral("\n;BEGIN;SAVEPOINT ") + kSavepoint;

// A failure the server met while reading the EXECUTE, before anything of the
// statement ran: a literal that does not fit its parameter's type (told by a
// position into the EXECUTE's own text, which comes without the QUERY and
// CONTEXT of a function that ran), the session's prepared statements gone,
// or a plan whose result has changed shape with its tables. The literal
// statement then says what the caller gets. A failure while the statement
// ran is the statement's own, and running it again would repeat what it did
// outside the transaction (sequences, for one).
bool failedBeforeRunning(const QSqlError& error) {
  static const QRegularExpression position(QStringLiteral("\nLINE \\d+: "));
  const QString state = error.nativeErrorCode();
  if (state == QLatin1StringView("26000")) return true;
  const QString text = error.databaseText();
  if (state == QLatin1StringView("0A000") && text.contains(QLatin1StringView("cached plan must not change result type")))
    return true;
  return text.contains(position) && !text.contains(QLatin1StringView("\nQUERY:")) &&
         !text.contains(QLatin1StringView("\nCONTEXT:"));
}

bool forgetsPlans(const QString& statement) {
  const QString head = statement.left(16).trimmed().toLower();
  return head.startsWith(QLatin1StringView("deallocate")) || head.startsWith(QLatin1StringView("discard"));
}

}  // namespace

void TStatementRunner::follow(const QSqlDatabase& db) {
  if (db.connectionName() == session_) return;
  session_ = db.connectionName();
  inTransaction_ = begun_ = false;
  cache_.Clear();
}

void TStatementRunner::beginOnServer(const QSqlDatabase& db) {
  QSqlQuery query(db);
  if (!query.exec(QStringLiteral("BEGIN;SAVEPOINT ") + kSavepoint)) ThrowSqlError(query.lastError());
  begun_ = true;
}

void TStatementRunner::Begin(const QSqlDatabase& db) {
  follow(db);
  deferred_ = StatementReuse();
  begun_ = false;
  if (!deferred_) beginOnServer(db);
  inTransaction_ = true;
}

void TStatementRunner::End(const QSqlDatabase& db, bool commit) {
  follow(db);
  const bool begun = begun_;
  inTransaction_ = begun_ = false;
  if (!begun) return;
  QSqlQuery query(db);
  if (!query.exec(commit ? QStringLiteral("COMMIT") : QStringLiteral("ROLLBACK"))) ThrowSqlError(query.lastError());
}

bool TStatementRunner::runText(const QSqlDatabase& db, const QString& text, bool query, TRecordsetPtr& result,
                               QSqlError& error) {
  QSqlQuery q(db);
  bool ok;
  if (!inTransaction_) {
    ok = q.exec(text);
  } else if (!begun_ && deferred_ && query) {
    // The driver reports the first statement's result, the statement's own;
    // when it fails the rest is not run and the server has no transaction.
    ok = q.exec(text + kFirst);
    if (ok) begun_ = true;
  } else {
    if (!begun_) beginOnServer(db);
    ok = q.exec(text + kNext);
    if (!ok) {
      error = q.lastError();
      QSqlQuery undo(db);
      undo.exec(QStringLiteral("ROLLBACK TO SAVEPOINT ") + kSavepoint);
      return false;
    }
  }
  if (!ok) {
    error = q.lastError();
    return false;
  }
  result = FetchAll(q);
  return true;
}

TRecordsetPtr TStatementRunner::runLiteral(const QSqlDatabase& db, const QString& statement) {
  TRecordsetPtr result;
  QSqlError error;
  if (!runText(db, statement, IsQueryOrChange(statement), result, error)) ThrowSqlError(error);
  if (forgetsPlans(statement)) cache_.Clear();
  return result;
}

bool TStatementRunner::prepare(const QSqlDatabase& db, TPlanCache::Entry& entry, const Shape& shape) {
  const QString name = cache_.NextName();
  QSqlQuery q(db);
  if (!q.exec(PrepareText(name, shape))) {
    if (inTransaction_ && begun_) {
      QSqlQuery undo(db);
      undo.exec(QStringLiteral("ROLLBACK TO SAVEPOINT ") + kSavepoint);
    }
    return false;
  }
  cache_.CountPrepared();
  entry.name = name;
  entry.runs = 0;
  return true;
}

TRecordsetPtr TStatementRunner::Run(const QSqlDatabase& db, const QString& statement) {
  follow(db);
  if (!StatementReuse()) return runLiteral(db, statement);
  const std::optional<Shape> shape = ShapeOf(statement);
  if (!shape) return runLiteral(db, statement);
  // Literals of other types make another statement: 2.5 must not be read as
  // a parameter typed by an earlier 2.
  TPlanCache::Entry* entry = cache_.Meet(shape->types.join(u',') + u'\n' + shape->text);
  if (!entry) return runLiteral(db, statement);
  switch (entry->state) {
    case TPlanCache::State::New:
      entry->state = TPlanCache::State::SeenOnce;
      return runLiteral(db, statement);
    case TPlanCache::State::Literal:
      return runLiteral(db, statement);
    case TPlanCache::State::SeenOnce:
      if (cache_.PreparedCount() >= TPlanCache::kMaxPrepared) {
        entry->state = TPlanCache::State::Literal;
        return runLiteral(db, statement);
      }
      if (!prepare(db, *entry, *shape)) {
        entry->state = TPlanCache::State::Literal;
        return runLiteral(db, statement);
      }
      entry->state = TPlanCache::State::Prepared;
      entry->replanAt = TPlanCache::kFirstReplan;
      break;
    case TPlanCache::State::Prepared:
      if (++entry->runs >= entry->replanAt) {
        entry->replanAt *= 2;
        // The earlier statement stays in the session (dropping it could
        // fail inside the transaction); a failure keeps it in use.
        if (cache_.PreparedCount() < TPlanCache::kMaxPrepared) {
          TPlanCache::Entry fresh = *entry;
          if (prepare(db, fresh, *shape)) *entry = fresh;
        }
      }
      break;
  }

  TRecordsetPtr result;
  QSqlError error;
  if (runText(db, ExecuteText(entry->name, *shape), true, result, error)) return result;
  if (!failedBeforeRunning(error)) ThrowSqlError(error);
  if (error.nativeErrorCode() == QLatin1StringView("26000")) {
    cache_.Clear();
    return runLiteral(db, statement);
  }
  // Should the literal statement succeed, its shape is not run prepared again.
  TRecordsetPtr literal = runLiteral(db, statement);
  entry->state = TPlanCache::State::Literal;
  return literal;
}

}  // namespace ado::pg
