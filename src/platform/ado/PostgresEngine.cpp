// The PostgreSQL stand-in of the ledger server. Statements are rewritten from
// Transact-SQL and run by the session's statement runner (StatementRunner.h).
#include <QSqlDatabase>
#include <QSqlDriver>
#include <libpq-fe.h>
#include <pwd.h>
#include <unistd.h>

#include "platform/ado/Engine.h"
#include "platform/ado/StatementRunner.h"

namespace ado {

namespace {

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
    runner_.Begin(database());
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
  TRecordsetPtr run(const QString& statement) { return runner_.Run(database(), statement); }

  void endTransaction(const QString& verb) {
    QSqlDatabase db = database();
    const bool was = inTransaction_;
    inTransaction_ = false;
    if (!was) throw EDatabaseError(QStringLiteral("No transaction is active."));
    runner_.End(db, verb == QLatin1StringView("COMMIT"));
  }

  pg::TStatementRunner runner_;
};

}  // namespace

std::unique_ptr<TEngine> MakePostgresEngine() { return std::make_unique<PostgresEngine>(); }

}  // namespace ado
