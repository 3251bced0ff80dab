// The PostgreSQL stand-in of the ledger server, spoken to through libpq.
// Statements are rewritten from Transact-SQL and run by the session's
// statement runner (StatementRunner.h).
#include <libpq-fe.h>
#include <pwd.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "platform/ado/Engine.h"
#include "platform/ado/StatementRunner.h"

namespace ado {

namespace {

QString osUserName() {
  if (const passwd* pw = getpwuid(geteuid())) return QString::fromLocal8Bit(pw->pw_name);
  return qEnvironmentVariable("USER");
}

// The server's notices are not for users; libpq would write them to standard error.
void ignoreNotice(void*, const char*) {}

class PostgresEngine : public TEngine {
public:
  ~PostgresEngine() override { PostgresEngine::Close(); }

  void Open(const ConnectionSpec& spec, int commandTimeout) override {
    Close();
    ServerAddress a = SplitServer(spec.server);
    // libpq reads a comma in the host as a list of servers to try.
    if (a.host.contains(u','))
      throw EDatabaseError(QStringLiteral("Nieprawidłowa nazwa serwera \"%1\"").arg(spec.server));
    // Each value is passed on its own, never as part of a connection text, so
    // that whatever it holds stays that value.
    std::vector<std::pair<QByteArray, QByteArray>> params;
    if (!a.host.isEmpty()) params.emplace_back("host", a.host.toUtf8());
    if (a.port) params.emplace_back("port", QByteArray::number(a.port));
    if (!spec.database.isEmpty()) params.emplace_back("dbname", spec.database.toUtf8());
    const QString user = spec.integrated ? osUserName() : spec.user;
    if (!user.isEmpty()) params.emplace_back("user", user.toUtf8());
    if (!spec.integrated && !spec.password.isEmpty()) params.emplace_back("password", spec.password.toUtf8());
    params.emplace_back("connect_timeout", QByteArray::number(spec.connectTimeout));
    params.emplace_back("application_name", SessionMarker(spec.appName).toUtf8());
    params.emplace_back("client_encoding", "UTF8");
    // Qt's driver set these too; bytea_output shows in bytea cast to text.
    // The tokenizer, and the values taken out of a statement's texts, read a
    // backslash in '...' as an ordinary character, as the server does only
    // with standard_conforming_strings on.
    QByteArray options = "-c DateStyle=ISO -c bytea_output=escape -c standard_conforming_strings=on";
    if (commandTimeout > 0) options += " -c statement_timeout=" + QByteArray::number(commandTimeout * 1000);
    params.emplace_back("options", options);
    std::vector<const char*> keys, values;
    for (const auto& [k, v] : params) {
      keys.push_back(k.constData());
      values.push_back(v.constData());
    }
    keys.push_back(nullptr);
    values.push_back(nullptr);
    PGconn* conn = PQconnectdbParams(keys.data(), values.data(), 0);
    if (!conn) throw EDatabaseError(QStringLiteral("Nie można połączyć się z serwerem bazy danych"));
    if (PQstatus(conn) != CONNECTION_OK) {
      QString error = ServerText(QString::fromUtf8(PQerrorMessage(conn)), QString());
      PQfinish(conn);
      throw EDatabaseError(error.isEmpty() ? QStringLiteral("Nie można połączyć się z serwerem bazy danych") : error);
    }
    // A server, or something between it and us, may not take the option.
    // The setting's text belongs to the session and goes with it.
    const char* reported = PQparameterStatus(conn, "standard_conforming_strings");
    const QString conforming = QString::fromUtf8(reported ? reported : "");
    if (conforming != QLatin1StringView("on")) {
      PQfinish(conn);
      throw EDatabaseError(
          QStringLiteral("Sesja serwera bazy danych ma standard_conforming_strings \"%1\" zamiast \"on\": "
                         "ukośniki w tekstach nie byłyby odczytane tak, jak czyta je program")
              .arg(conforming));
    }
    PQsetNoticeProcessor(conn, ignoreNotice, nullptr);
    conn_ = conn;
    runner_.Reset();
  }

  void Close() override {
    if (!conn_) return;
    PQfinish(conn_);
    conn_ = nullptr;
    runner_.Reset();
  }

  bool IsOpen() const override { return conn_ != nullptr; }

  bool Alive() const override { return conn_ != nullptr && PQstatus(conn_) == CONNECTION_OK; }

  void BeginTrans() override { runner_.Begin(connection()); }

  void CommitTrans() override { endTransaction(true); }
  void RollbackTrans() override { endTransaction(false); }

  TRecordsetPtr Execute(const QString& sql) override {
    PGconn* conn = connection();
    const QStringList statements = RewriteForPostgres(sql);
    if (statements.isEmpty()) throw EDatabaseError(QStringLiteral("Command text was not set for the command object."));
    TRecordsetPtr last;
    for (const QString& statement : statements)
      if (TRecordsetPtr rs = runner_.Run(conn, statement)) last = std::move(rs);
    return last;
  }

private:
  PGconn* connection() const {
    if (!conn_) throw EDatabaseError(QStringLiteral("Operation is not allowed when the object is closed."));
    return conn_;
  }

  void endTransaction(bool commit) {
    PGconn* conn = connection();
    if (!runner_.InTransaction()) throw EDatabaseError(QStringLiteral("No transaction is active."));
    runner_.End(conn, commit);
  }

  PGconn* conn_ = nullptr;
  pg::TStatementRunner runner_;
};

}  // namespace

std::unique_ptr<TEngine> MakePostgresEngine() { return std::make_unique<PostgresEngine>(); }

}  // namespace ado
