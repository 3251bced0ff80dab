#pragma once
// Plan reuse on the PostgreSQL stand-in. A statement's literals are taken out
// of its text, leaving a shape that the server prepares once per session and
// then runs with each statement's own literals, which travel as literals in
// the EXECUTE's argument list: a value stays a value, whatever it holds.
#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

namespace ado::pg {

struct Shape {
  QString text;          // the statement with $1, $2, ... for its literals
  QStringList types;     // the literals' own types: int4, int8, numeric, unknown
  QStringList literals;  // the literals as the statement writes them
};

// The shape of one rewritten statement, or nothing when the statement is not
// one to prepare (not a query or data change, or a form whose literals cannot
// all be told apart from the text around them).
std::optional<Shape> ShapeOf(const QString& statement);

// Whether the statement is a query or data change (select, insert, update,
// delete, with, values) with nothing left open at its end.
bool IsQueryOrChange(const QString& statement);

// "PREPARE name (types) AS text" and "EXECUTE name (literals)".
QString PrepareText(const QString& name, const Shape& shape);
QString ExecuteText(const QString& name, const Shape& shape);

// The shapes one transaction has met. A shape is prepared the second time it
// is seen, so that statements run once never pay for a prepare. A prepared
// statement keeps the parameter types the server gave it at the time, which
// only the transaction's own locks keep true of its tables: the shapes are
// forgotten when the transaction ends, and their statements retired, to be
// deallocated with the transaction's end. The server plans a prepared
// statement for its tables' size at the time, and a long import makes them
// grow inside its own transaction, where no statistics follow: a shape is
// therefore prepared anew each time its executions double.
class TPlanCache {
public:
  enum class State { New, SeenOnce, Prepared, Literal };
  struct Entry {
    State state = State::New;
    QString name;
    int runs = 0;       // executions of the current prepared statement
    int replanAt = 0;   // when it is prepared anew
    bool held = false;  // a run of the shape has succeeded in the transaction
  };

  // The shape's entry. Null when the cache is full and the shape is new: it
  // then runs literally.
  Entry* Meet(const QString& key);
  // A name for a shape about to be prepared.
  QString NextName();
  // A prepared statement no longer used, still on the server.
  void Retire(const QString& name);
  // Forgets every shape and retires its prepared statement.
  void RetireAll();
  const QStringList& Retired() const { return retired_; }
  // The retired statements are gone from the server.
  void Deallocated();
  // Forgets everything; the server has dropped the session's statements.
  void Clear();
  // The session's prepared statements on the server, retired ones included.
  int PreparedCount() const { return prepared_; }
  void CountPrepared() { ++prepared_; }

  static constexpr int kMaxShapes = 2000;
  static constexpr int kMaxPrepared = 500;
  static constexpr int kFirstReplan = 16;

private:
  QHash<QString, Entry> entries_;
  QStringList retired_;
  int prepared_ = 0;
  int serial_ = 0;
};

// Whether the PostgreSQL engine reuses plans and begins a transaction on the
// server with its first statement (on by default). Off, every statement is
// sent literally and a transaction is begun at once, as a baseline for the
// benchmark.
void SetStatementReuse(bool on);
bool StatementReuse();

}  // namespace ado::pg
