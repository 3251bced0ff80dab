#include "platform/ado/StatementRunner.h"

#include <QRegularExpression>
#include <optional>
#include <vector>

#include "platform/ado/Engine.h"

namespace ado::pg {

namespace {

const QString kNext = QStringLiteral("\n;RELEASE SAVEPOINT ado_statement;SAVEPOINT ado_statement");
const QString kFirst = QStringLiteral("\n;BEGIN;SAVEPOINT ado_statement");

// Frees a result however the function returns.
struct Result {
  PGresult* r;
  explicit Result(PGresult* result) : r(result) {}
  ~Result() { PQclear(r); }
  Result(const Result&) = delete;
  Result& operator=(const Result&) = delete;
};

// A failure the server met before anything of the statement ran: a value
// that does not fit its parameter's type (the server names the parameter in
// its context), the session's prepared statements gone, or a plan whose
// result has changed shape with its tables. The literal statement then says
// what the caller gets. A failure while the statement ran is the
// statement's own, and running it again would repeat what it did outside the
// transaction (sequences, for one).
bool failedBeforeRunning(const TFailure& f) {
  if (f.state == QLatin1StringView("26000")) return true;
  if (f.state == QLatin1StringView("0A000") && f.text.contains(QLatin1StringView("cached plan must not change result type")))
    return true;
  static const QRegularExpression parameter(QStringLiteral("(^|\\n)unnamed portal parameter \\$\\d+[^\\n]*$"));
  return f.context.contains(parameter);
}

bool forgetsPlans(const QString& statement) {
  const QString head = statement.left(16).trimmed().toLower();
  return head.startsWith(QLatin1StringView("deallocate")) || head.startsWith(QLatin1StringView("discard"));
}

Oid oidOf(const QString& type) {
  if (type == QLatin1StringView("int4")) return 23;
  if (type == QLatin1StringView("int8")) return 20;
  if (type == QLatin1StringView("numeric")) return 1700;
  return 0;  // the server infers it from the context, as for the literal
}

// The value a literal of the statement stands for.
QByteArray valueOf(const QString& literal) {
  if (!literal.startsWith(u'\'')) return literal.toUtf8();
  QString text = literal.mid(1, literal.size() - 2);
  text.replace(QStringLiteral("''"), QStringLiteral("'"));
  return text.toUtf8();
}

// Reads every result of what was sent, up to the end of its last query; the
// first result is the statement's, and the first failure is the outcome's.
// In a pipeline each query's results end with a null, and the
// synchronisation comes last.
template <typename Each>
void readResults(PGconn* conn, int queries, bool pipeline, Each&& each) {
  for (int q = 0; q < queries; ++q) {
    bool any = false;
    while (PGresult* r = PQgetResult(conn)) {
      any = true;
      Result held(r);
      if (PQresultStatus(r) == PGRES_PIPELINE_SYNC) return;
      each(q, r);
      if (PQstatus(conn) == CONNECTION_BAD) return;
    }
    if (!any && PQstatus(conn) == CONNECTION_BAD) {
      each(q, nullptr);
      return;
    }
    if (!pipeline) return;
  }
  if (pipeline) {
    while (PGresult* r = PQgetResult(conn)) {
      Result held(r);
      if (PQresultStatus(r) == PGRES_PIPELINE_SYNC || PQstatus(conn) == CONNECTION_BAD) break;
    }
  }
}

// Sends one command and reads all it gives; its first failure is the
// outcome. PQexec and its kin keep the last result instead, which after a
// session ended by the server holds only the client library's "server closed
// the connection" and not the server's reason that came before it.
template <typename Send>
std::optional<TFailure> command(PGconn* conn, Send&& send, TRecordsetPtr* result = nullptr) {
  if (!send()) return FailureOf(conn, nullptr);
  std::optional<TFailure> failure;
  bool first = true;
  readResults(conn, 1, false, [&](int, PGresult* r) {
    if (!failure && Failed(r))
      failure = FailureOf(conn, r);
    else if (first && !failure && result)
      *result = ToRecordset(r);
    first = false;
  });
  if (failure && result) result->reset();
  return failure;
}

}  // namespace

void TStatementRunner::Reset() {
  inTransaction_ = begun_ = deferred_ = false;
  cache_.Clear();
}

void TStatementRunner::beginOnServer(PGconn* conn) {
  if (auto failure = command(conn, [&] { return PQsendQuery(conn, "BEGIN;SAVEPOINT ado_statement"); }))
    Throw(*failure);
  begun_ = true;
}

void TStatementRunner::Begin(PGconn* conn) {
  deferred_ = StatementReuse();
  begun_ = false;
  if (!deferred_) beginOnServer(conn);
  inTransaction_ = true;
}

void TStatementRunner::End(PGconn* conn, bool commit) {
  const bool begun = begun_;
  inTransaction_ = begun_ = false;
  cache_.RetireAll();
  if (!begun) return;
  // The retired statements go with the end of the transaction, after it: a
  // failure of theirs is not the transaction's, and when the transaction's
  // end fails they wait for the next one.
  QByteArray text = commit ? "COMMIT" : "ROLLBACK";
  for (const QString& name : cache_.Retired()) text += ";DEALLOCATE " + name.toUtf8();
  std::optional<TFailure> failure;
  if (!PQsendQuery(conn, text.constData())) {
    failure = FailureOf(conn, nullptr);
  } else {
    bool first = true;
    readResults(conn, 1, false, [&](int, PGresult* r) {
      if (first && Failed(r)) failure = FailureOf(conn, r);
      first = false;
    });
  }
  if (failure) Throw(*failure);
  cache_.Deallocated();
}

void TStatementRunner::undoStatement(PGconn* conn) {
  command(conn, [&] { return PQsendQuery(conn, "ROLLBACK TO SAVEPOINT ado_statement"); });
}

TStatementRunner::Tail TStatementRunner::tailFor(PGconn* conn, bool query) {
  if (!inTransaction_) return Tail::None;
  if (!begun_ && deferred_ && query) return Tail::First;
  if (!begun_) beginOnServer(conn);
  return Tail::Next;
}

void TStatementRunner::settle(PGconn* conn, Tail tail, bool ok) {
  if (tail == Tail::First && ok) begun_ = true;
  // The first statement failing leaves the server without a transaction.
  if (tail == Tail::Next && !ok) undoStatement(conn);
}

TStatementRunner::Outcome TStatementRunner::runText(PGconn* conn, const QString& text, bool query) {
  const Tail tail = tailFor(conn, query);
  const QString sent = tail == Tail::Next ? text + kNext : tail == Tail::First ? text + kFirst : text;
  const QByteArray utf8 = sent.toUtf8();
  Outcome out;
  const auto failure = command(conn, [&] { return PQsendQuery(conn, utf8.constData()); }, &out.result);
  out.ok = !failure;
  if (failure) out.failure = *failure;
  settle(conn, tail, out.ok);
  return out;
}

TStatementRunner::Outcome TStatementRunner::runPrepared(PGconn* conn, const QByteArray& name,
                                                        const QByteArrayList& values) {
  std::vector<const char*> params;
  params.reserve(static_cast<size_t>(values.size()));
  for (const QByteArray& v : values) params.push_back(v.constData());
  const int n = static_cast<int>(params.size());
  // Prepared statements run only inside the server's transaction.
  const Tail tail = tailFor(conn, true);
  Outcome out;
  const char* const tailQueries[] = {"RELEASE SAVEPOINT ado_statement", "SAVEPOINT ado_statement"};
  bool sent = PQenterPipelineMode(conn) && PQsendQueryPrepared(conn, name.constData(), n, params.data(), nullptr,
                                                               nullptr, 0);
  for (const char* q : tailQueries)
    sent = sent && PQsendQueryParams(conn, q, 0, nullptr, nullptr, nullptr, nullptr, 0);
  sent = sent && PQpipelineSync(conn);
  bool failed = !sent;
  if (!sent) {
    out.failure = FailureOf(conn, nullptr);
  } else {
    readResults(conn, 3, true, [&](int query, PGresult* r) {
      if (failed) return;
      if (Failed(r)) {
        out.failure = FailureOf(conn, r);
        failed = true;
      } else if (query == 0) {
        out.result = ToRecordset(r);
      }
    });
  }
  PQexitPipelineMode(conn);
  out.ok = !failed;
  if (failed) out.result.reset();
  settle(conn, tail, out.ok);
  return out;
}

TRecordsetPtr TStatementRunner::runLiteral(PGconn* conn, const QString& statement) {
  const bool query = IsQueryOrChange(statement);
  Outcome out = runText(conn, statement, query);
  if (!out.ok) Throw(out.failure);
  if (forgetsPlans(statement))
    cache_.Clear();
  else if (!query)
    cache_.RetireAll();  // the session may have changed its own tables
  return out.result;
}

bool TStatementRunner::prepare(PGconn* conn, TPlanCache::Entry& entry, const Shape& shape) {
  const QString name = cache_.NextName();
  std::vector<Oid> types;
  types.reserve(static_cast<size_t>(shape.types.size()));
  for (const QString& t : shape.types) types.push_back(oidOf(t));
  const QByteArray nameUtf8 = name.toUtf8(), text = shape.text.toUtf8();
  const auto failure = command(conn, [&] {
    return PQsendPrepare(conn, nameUtf8.constData(), text.constData(), static_cast<int>(types.size()), types.data());
  });
  if (failure) {
    // Without its session the statement cannot run literally either, and
    // the server's reason would be lost behind "no connection".
    if (PQstatus(conn) == CONNECTION_BAD) Throw(*failure);
    if (inTransaction_ && begun_) undoStatement(conn);
    return false;
  }
  cache_.CountPrepared();
  entry.name = name;
  entry.runs = 0;
  return true;
}

TRecordsetPtr TStatementRunner::Run(PGconn* conn, const QString& statement) {
  // Outside a transaction nothing keeps a table's definition from changing
  // between two statements.
  if (!StatementReuse() || !inTransaction_) return runLiteral(conn, statement);
  // libpq sends text up to its first zero: a literal statement holding one
  // arrives cut short and fails, a value would arrive shortened.
  if (statement.contains(QChar(0))) return runLiteral(conn, statement);
  const std::optional<Shape> shape = ShapeOf(statement);
  if (!shape) return runLiteral(conn, statement);
  // Literals of other types make another statement: 2.5 must not be read as
  // a parameter typed by an earlier 2.
  TPlanCache::Entry* entry = cache_.Meet(shape->types.join(u',') + u'\n' + shape->text);
  if (!entry) return runLiteral(conn, statement);
  switch (entry->state) {
    case TPlanCache::State::New: {
      entry->state = TPlanCache::State::SeenOnce;
      TRecordsetPtr result = runLiteral(conn, statement);
      entry->held = true;
      return result;
    }
    case TPlanCache::State::Literal:
      return runLiteral(conn, statement);
    case TPlanCache::State::SeenOnce:
      // A shape is prepared once a run of it has succeeded in the server's
      // transaction: that run's locks keep its tables as the prepare sees
      // them until the transaction ends. A shape that only fails never costs
      // a prepared statement.
      if (!begun_ || !entry->held) {
        TRecordsetPtr result = runLiteral(conn, statement);
        entry->held = true;
        return result;
      }
      if (cache_.PreparedCount() >= TPlanCache::kMaxPrepared) {
        entry->state = TPlanCache::State::Literal;
        return runLiteral(conn, statement);
      }
      if (!prepare(conn, *entry, *shape)) {
        entry->state = TPlanCache::State::Literal;
        return runLiteral(conn, statement);
      }
      entry->state = TPlanCache::State::Prepared;
      entry->replanAt = TPlanCache::kFirstReplan;
      break;
    case TPlanCache::State::Prepared:
      if (++entry->runs >= entry->replanAt) {
        entry->replanAt *= 2;
        // The earlier statement is retired, to go with the transaction's
        // end; a failure keeps it in use.
        if (cache_.PreparedCount() < TPlanCache::kMaxPrepared) {
          TPlanCache::Entry fresh = *entry;
          if (prepare(conn, fresh, *shape)) {
            cache_.Retire(entry->name);
            *entry = fresh;
          }
        }
      }
      break;
  }

  QByteArrayList values;
  values.reserve(shape->literals.size());
  for (const QString& literal : shape->literals) values << valueOf(literal);
  Outcome out = runPrepared(conn, entry->name.toUtf8(), values);
  if (out.ok) return out.result;
  if (!failedBeforeRunning(out.failure)) Throw(out.failure);
  if (out.failure.state == QLatin1StringView("26000")) {
    cache_.Clear();
    return runLiteral(conn, statement);
  }
  // Should the literal statement succeed, its shape is not run prepared again.
  TRecordsetPtr literal = runLiteral(conn, statement);
  entry->state = TPlanCache::State::Literal;
  return literal;
}

}  // namespace ado::pg
