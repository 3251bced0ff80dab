// The PostgreSQL stand-in of the ledger server. Statements are rewritten from
// Transact-SQL; inside a transaction each one is guarded by a savepoint, so
// that a failing statement undoes only itself, as on SQL Server.
#include <QSqlDatabase>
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

class PostgresEngine : public TEngine {
public:
  ~PostgresEngine() override { Close(); }

  void Open(const ConnectionSpec& spec, int commandTimeout) override {
    Close();
    name_ = NewConnectionName();
    QString error;
    {
      QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name_);
      ServerAddress a = SplitServer(spec.server);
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
      if (!db.open()) error = db.lastError().databaseText().trimmed();
      if (error.isEmpty() && !db.isOpen()) error = db.lastError().driverText();
    }
    if (!error.isEmpty() || !QSqlDatabase::database(name_, false).isOpen()) {
      QSqlDatabase::removeDatabase(name_);
      name_.clear();
      throw EDatabaseError(error.isEmpty() ? QStringLiteral("Unable to connect") : error);
    }
    tx_ = Tx::None;
    savepoint_ = false;
  }

  void Close() override {
    if (name_.isEmpty()) return;
    {
      QSqlDatabase db = QSqlDatabase::database(name_, false);
      db.close();
    }
    QSqlDatabase::removeDatabase(name_);
    name_.clear();
    tx_ = Tx::None;
    savepoint_ = false;
  }

  bool IsOpen() const override { return !name_.isEmpty(); }

  // BEGIN travels with the first statement; a transaction without any
  // statement costs no round trip at all.
  void BeginTrans() override {
    requireOpen();
    tx_ = Tx::Pending;
    savepoint_ = false;
  }

  void CommitTrans() override { endTransaction(QStringLiteral("COMMIT")); }
  void RollbackTrans() override { endTransaction(QStringLiteral("ROLLBACK")); }

  TRecordsetPtr Execute(const QString& sql) override {
    requireOpen();
    const QStringList statements = RewriteForPostgres(sql);
    if (statements.isEmpty()) throw EDatabaseError(QStringLiteral("Command text was not set for the command object."));
    TRecordsetPtr last;
    for (const QString& statement : statements)
      if (TRecordsetPtr rs = run(statement)) last = std::move(rs);
    return last;
  }

private:
  enum class Tx { None, Pending, Active };

  void requireOpen() const {
    if (name_.isEmpty()) throw EDatabaseError(QStringLiteral("Operation is not allowed when the object is closed."));
  }

  TRecordsetPtr run(const QString& statement) {
    QSqlDatabase db = QSqlDatabase::database(name_, false);
    QSqlQuery query(db);
    if (tx_ == Tx::None) {
      if (!query.exec(statement)) ThrowSqlError(query.lastError());
      return FetchAll(query);
    }
    // One round trip: release the previous statement's savepoint, set a new
    // one and run the statement; the result is the statement's own.
    QString text;
    if (tx_ == Tx::Pending) text += QStringLiteral("BEGIN;");
    if (savepoint_) text += QStringLiteral("RELEASE SAVEPOINT ") + kSavepoint + u';';
    text += QStringLiteral("SAVEPOINT ") + kSavepoint + u';' + statement;
    tx_ = Tx::Active;
    savepoint_ = true;
    if (!query.exec(text)) {
      QSqlError error = query.lastError();
      QSqlQuery undo(db);
      undo.exec(QStringLiteral("ROLLBACK TO SAVEPOINT ") + kSavepoint);
      ThrowSqlError(error);
    }
    return FetchAll(query);
  }

  void endTransaction(const QString& verb) {
    requireOpen();
    const Tx was = tx_;
    tx_ = Tx::None;
    savepoint_ = false;
    if (was == Tx::None) throw EDatabaseError(QStringLiteral("No transaction is active."));
    if (was == Tx::Pending) return;
    QSqlQuery query(QSqlDatabase::database(name_, false));
    if (!query.exec(verb)) ThrowSqlError(query.lastError());
  }

  QString name_;
  Tx tx_ = Tx::None;
  bool savepoint_ = false;
};

}  // namespace

std::unique_ptr<TEngine> MakePostgresEngine() { return std::make_unique<PostgresEngine>(); }

}  // namespace ado
