// The PostgreSQL stand-in of the ledger server. Statements are rewritten from
// Transact-SQL; inside a transaction each one is guarded by a savepoint, so
// that a failing statement undoes only itself, as on SQL Server.
#include <QSqlDatabase>
#include <QSqlDriver>
#include <libpq-fe.h>
#include <pwd.h>
#include <unistd.h>

#include "platform/ado/Engine.h"

namespace ado {

namespace {

const QString kSavepoint = QStringLiteral("ado_statement");

QString osUserName() {
  if (const passwd* pw = getpwuid(geteuid())) return QString::fromLocal8Bit(pw->pw_name);
  return qEnvironmentVariable("USER");
}

// A value in libpq's conninfo syntax.
QString conninfoValue(const QString& v) {
  QString out = v;
  out.replace(u'\\', QStringLiteral("\\\\"));
  out.replace(u'\'', QStringLiteral("\\'"));
  return u'\'' + out + u'\'';
}

class PostgresEngine : public TQtSqlEngine {
public:

  void Open(const ConnectionSpec& spec, int commandTimeout) override {
    Close();
    ServerAddress a = SplitServer(spec.server);
    // libpq reads a comma in the host as a list of servers to try.
    if (a.host.contains(u','))
      throw EDatabaseError(QStringLiteral("The server name \"%1\" is not valid").arg(spec.server));
    name_ = NewConnectionName();
    QString error;
    {
      QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name_);
      db.setHostName(a.host);
      if (a.port) db.setPort(a.port);
      db.setDatabaseName(spec.database);
      if (spec.integrated) {
        db.setUserName(osUserName());
      } else {
        db.setUserName(spec.user);
        db.setPassword(spec.password);
      }
      // Qt turns ';' into blanks; values are quoted, so they stay values.
      QStringList options;
      options << QStringLiteral("connect_timeout=%1").arg(spec.connectTimeout);
      options << QStringLiteral("application_name=") + conninfoValue(SessionMarker(spec.appName));
      if (commandTimeout > 0)
        options << QStringLiteral("options=") +
                       conninfoValue(QStringLiteral("-c statement_timeout=%1").arg(commandTimeout * 1000));
      db.setConnectOptions(options.join(u';'));
      if (!db.open()) error = ServerText(db.lastError());
      if (error.isEmpty() && !db.isOpen()) error = db.lastError().driverText();
    }
    if (!error.isEmpty() || !QSqlDatabase::database(name_, false).isOpen()) {
      QSqlDatabase::removeDatabase(name_);
      name_.clear();
      throw EDatabaseError(error.isEmpty() ? QStringLiteral("Unable to connect") : error);
    }
    inTransaction_ = false;
  }

  bool Alive() const override {
    if (name_.isEmpty()) return false;
    const QVariant handle = QSqlDatabase::database(name_, false).driver()->handle();
    // Qt registers the handle under the struct's own name.
    if (!handle.isValid() || (qstrcmp(handle.typeName(), "PGconn*") != 0 && qstrcmp(handle.typeName(), "pg_conn*") != 0))
      return true;
    const PGconn* conn = *static_cast<PGconn* const*>(handle.constData());
    return conn != nullptr && PQstatus(conn) == CONNECTION_OK;
  }

  void BeginTrans() override {
    QSqlQuery query(database());
    if (!query.exec(QStringLiteral("BEGIN;SAVEPOINT ") + kSavepoint)) ThrowSqlError(query.lastError());
    inTransaction_ = true;
  }

  void CommitTrans() override { endTransaction(QStringLiteral("COMMIT")); }
  void RollbackTrans() override { endTransaction(QStringLiteral("ROLLBACK")); }

  TRecordsetPtr Execute(const QString& sql) override {
    database();
    const QStringList statements = RewriteForPostgres(sql);
    if (statements.isEmpty()) throw EDatabaseError(QStringLiteral("Command text was not set for the command object."));
    TRecordsetPtr last;
    for (const QString& statement : statements)
      if (TRecordsetPtr rs = run(statement)) last = std::move(rs);
    return last;
  }

private:
  TRecordsetPtr run(const QString& statement) {
    QSqlDatabase db = database();
    QSqlQuery query(db);
    if (!inTransaction_) {
      if (!query.exec(statement)) ThrowSqlError(query.lastError());
      return FetchAll(query);
    }
    // One round trip: the statement, then the savepoint for the next one.
    // The driver reports the first statement's result, which is the
    // statement's own; when it fails the rest is not run and the savepoint
    // set before it is still there to return to.
    if (!query.exec(statement + QStringLiteral("\n;RELEASE SAVEPOINT ") + kSavepoint + QStringLiteral(";SAVEPOINT ") +
                    kSavepoint)) {
      QSqlError error = query.lastError();
      QSqlQuery undo(db);
      undo.exec(QStringLiteral("ROLLBACK TO SAVEPOINT ") + kSavepoint);
      ThrowSqlError(error);
    }
    return FetchAll(query);
  }

  void endTransaction(const QString& verb) {
    QSqlDatabase db = database();
    const bool was = inTransaction_;
    inTransaction_ = false;
    if (!was) throw EDatabaseError(QStringLiteral("No transaction is active."));
    QSqlQuery query(db);
    if (!query.exec(verb)) ThrowSqlError(query.lastError());
  }
};

}  // namespace

std::unique_ptr<TEngine> MakePostgresEngine() { return std::make_unique<PostgresEngine>(); }

}  // namespace ado
