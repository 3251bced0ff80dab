#pragma once
// The database layer: connection, command and dataset in the roles the
// program's units expect of ADO. Statements are Transact-SQL as the ledger
// server speaks it; the engine behind a connection (the PostgreSQL stand-in,
// or SQL Server through ODBC and FreeTDS) is chosen by the engine setting of
// the program directory (see EngineSettings below).
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "platform/Errors.h"

namespace ado {

// Every failure of the server or the driver; the message is the server's or
// the driver's own text.
class EDatabaseError : public Exception {
public:
  using Exception::Exception;
};

// The server closed the session (it stopped, or the session was ended): the
// connection is closed, and nothing more is sent on it.
class EConnectionLost : public EDatabaseError {
public:
  using EDatabaseError::EDatabaseError;
};

// One result set, fetched whole.
struct TRecordset {
  QStringList Columns;
  std::vector<std::vector<QVariant>> Rows;
};
using TRecordsetPtr = std::shared_ptr<TRecordset>;

// A field of the current row. NULL gives the empty text, 0, 0.0, false and an
// invalid date-time. A text that is not a number raises EConvertError.
class TField {
public:
  TField() = default;
  TField(QString name, QVariant value) : name_(std::move(name)), value_(std::move(value)) {}
  const QString& FieldName() const { return name_; }
  bool IsNull() const;
  QVariant Value() const { return value_; }
  QString AsString() const;
  int AsInteger() const;
  double AsFloat() const;
  QDateTime AsDateTime() const;
  bool AsBoolean() const;

private:
  QString name_;
  QVariant value_;
};

struct TParameter {
  QString Name;
  QVariant Value;  // an invalid or null QVariant is sent as NULL
};

// Named parameters of a command or dataset (":name" in the text).
class TParameters {
public:
  // Replaces the list by the names that occur in text outside string
  // literals, quoted names and comments (":name", never "::").
  void ParseSQL(const QString& text);
  TParameter* FindParam(const QString& name);
  TParameter& ParamByName(const QString& name);  // raises EDatabaseError when missing
  TParameter& AddParameter(const QString& name);
  int Count() const { return static_cast<int>(params_.size()); }
  TParameter& operator[](int i) { return params_[static_cast<size_t>(i)]; }
  void Clear() { params_.clear(); }
  // The text with every parameter replaced by its value as an SQL literal.
  QString Substitute(const QString& text) const;

private:
  std::deque<TParameter> params_;  // references stay valid as parameters are added
};

class TEngine;

// Which engine a connection opens.
struct EngineSettings {
  enum Kind { PostgreSql, Odbc };
  Kind kind = PostgreSql;
  QString odbcDriver = QStringLiteral("FreeTDS");
  // Reads "Engine.ini" in the program directory, section [Engine]:
  // Kind=postgresql|odbc (default postgresql), OdbcDriver=<driver name>.
  static EngineSettings FromProgramDirectory();
  // The same from a given file; a missing file gives the defaults.
  static EngineSettings FromFile(const QString& path);
};
// Tests and tools may fix the engine for the process; null resets to the file.
void OverrideEngineSettings(const EngineSettings* settings);
EngineSettings CurrentEngineSettings();

// Sees every statement and transaction call of every connection, with the
// time it took; for the benchmark and for diagnostics. Costs one test per
// call when no observer is set.
struct StatementEvent {
  enum Kind { Execute, Begin, Commit, Rollback };
  const class TADOConnection* connection;
  Kind kind;
  QString sql;  // the statement as the caller gave it (Execute only)
  qint64 nanoseconds;
  bool failed;
};
using StatementObserver = std::function<void(const StatementEvent&)>;
void SetStatementObserver(StatementObserver observer);

class TADOConnection {
public:
  TADOConnection();
  ~TADOConnection();
  TADOConnection(const TADOConnection&) = delete;
  TADOConnection& operator=(const TADOConnection&) = delete;

  QString ConnectionString;
  QString Provider;
  int CommandTimeout = 6;

  // Each open connection is a server session of its own.
  void Open();
  void Close();
  bool Connected() const;

  void BeginTrans();
  void CommitTrans();
  void RollbackTrans();
  bool InTransaction() const;

  // Runs a statement or batch; the result is the last result set it returned
  // (null when it returned none). A failing statement inside a transaction
  // undoes that statement only; the transaction stays usable.
  TRecordsetPtr Execute(const QString& sql);

private:
  // Refuses work on a closed or lost connection without sending anything.
  void checkOpen() const;
  // After a failed call: when the server has closed the session, the
  // connection is closed and the failure becomes EConnectionLost.
  void checkLost(const EDatabaseError& error);
  // One observed call of the engine, with checkLost after a failure.
  template <typename Call>
  auto engineCall(StatementEvent::Kind kind, const QString& sql, Call call);
  std::unique_ptr<TEngine> engine_;
  bool inTransaction_ = false;
  QString lost_;  // the server's text when it closed the session
};

class TADOCommand {
public:
  TADOConnection* Connection = nullptr;
  int CommandTimeout = 6;
  bool ParamCheck = true;
  TParameters Parameters;

  // With ParamCheck on, setting the text parses its parameters.
  void SetCommandText(const QString& text);
  const QString& CommandText() const { return text_; }
  TRecordsetPtr Execute();

private:
  QString text_;
};

class TADODataSet {
public:
  TADOConnection* Connection = nullptr;
  bool Prepared = false;
  bool ParamCheck = true;
  TParameters Parameters;

  void SetCommandText(const QString& text);
  const QString& CommandText() const { return text_; }

  // Runs the text on the connection and stands on the first row.
  void Open();
  void Close();
  bool Active() const { return active_; }
  // Takes a result that a command returned, as when a recordset is handed over.
  void SetRecordset(TRecordsetPtr recordset);

  bool Eof() const;
  void First();
  void Next();
  int RecordCount() const;
  int FieldCount() const;
  // Raises EListError for an index beyond the row's last column, and
  // EDatabaseError when there is no current row.
  TField Fields(int index) const;
  TField FieldByName(const QString& name) const;

private:
  QString text_;
  TRecordsetPtr rs_;
  size_t row_ = 0;
  bool active_ = false;
};

// ---------------------------------------------------------------------------
// Connection strings.

// Key/value pairs of an OLE DB connection string; keys lower-cased, values
// unquoted. Quoted values ("..." or '...' with the quote doubled inside) may
// hold ';', '=' and quotes.
QList<QPair<QString, QString>> ParseConnectionString(const QString& text);
// Pairs of an ODBC attribute string; keys lower-cased, values may be wrapped
// in {} with '}' doubled.
QList<QPair<QString, QString>> ParseOdbcAttributes(const QString& text);
// The value as it must stand after "Key=" so that it stays one value.
QString QuoteConnectionValue(const QString& value);
QString QuoteOdbcValue(const QString& value);

// What a connection string asks for, whatever its form.
struct ConnectionSpec {
  QString server;       // Data Source / SERVER: "host", "host,port", or a socket directory
  QString database;     // Initial Catalog / DATABASE
  QString user;         // User ID / UID
  QString password;     // Password / PWD
  bool integrated = false;  // Integrated Security=SSPI (and no user name)
  QString appName;      // Application Name / APP
  int connectTimeout = 15;
  QString provider;     // SQLOLEDB.1, MSDASQL.1, ...
};
// Raises EDatabaseError for a text that is not a connection string.
ConnectionSpec ParseConnectionSpec(const QString& text);

// ---------------------------------------------------------------------------
// Transact-SQL on PostgreSQL: the statements of one batch, rewritten on tokens
// (never inside string literals): table hints dropped, "top N" turned into
// "limit N" (also in subqueries), bare and "exec" procedure calls into
// "select * from proc(args)", "kill N", "@@spid", "@@identity" after an insert
// of the same batch, and "master.dbo." names.
QStringList RewriteForPostgres(const QString& tsql);

}  // namespace ado
