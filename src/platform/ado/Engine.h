#pragma once
// The engines behind a TADOConnection: one server session each.
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <memory>

#include "platform/ado/Ado.h"

namespace ado {

class TEngine {
public:
  virtual ~TEngine() = default;
  // Raises EDatabaseError with the server's or driver's message.
  virtual void Open(const ConnectionSpec& spec, int commandTimeout) = 0;
  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;
  virtual void BeginTrans() = 0;
  virtual void CommitTrans() = 0;
  virtual void RollbackTrans() = 0;
  virtual TRecordsetPtr Execute(const QString& sql) = 0;
  // False once the server has closed the session; asks the client library
  // only, never the server.
  virtual bool Alive() const { return IsOpen(); }
};

// An engine that keeps a Qt SQL connection by its name (the ODBC one).
class TQtSqlEngine : public TEngine {
public:
  ~TQtSqlEngine() override { TQtSqlEngine::Close(); }
  void Close() override;
  bool IsOpen() const override { return !name_.isEmpty(); }

protected:
  // The open connection; raises EDatabaseError when it is closed.
  QSqlDatabase database() const;
  QString name_;
  bool inTransaction_ = false;
};

std::unique_ptr<TEngine> MakePostgresEngine();
std::unique_ptr<TEngine> MakeOdbcEngine(const QString& driver);

// The server part of a Data Source: "host", "host,port", "/socket/dir,port".
struct ServerAddress {
  QString host;
  int port = 0;  // 0: the engine's default
};
ServerAddress SplitServer(const QString& dataSource);

// What the PostgreSQL engine announces as application_name: the application
// name, the client process id and the host name, at most 63 bytes.
QString SessionMarker(const QString& appName);

// The ODBC connection string for a spec.
QString OdbcConnectionString(const ConnectionSpec& spec, const QString& driver);

// Helpers shared by the engines.
QString NewConnectionName();
// The server's text of an error without the driver's decorations; empty when
// the server gave none.
QString ServerText(const QSqlError& error);
// The same of a report as the client library writes it, with its SQLSTATE.
QString ServerText(const QString& databaseText, const QString& code);
[[noreturn]] void ThrowSqlError(const QSqlError& error);
// The current result of an executed query, whole; null when it has no rows
// part (an insert, update, ...).
TRecordsetPtr FetchAll(QSqlQuery& query);

}  // namespace ado
