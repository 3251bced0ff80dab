// Stand-in for the maker's database administration program. It makes a ledger
// database ready on the stand-in server and records it as the default one in
// the data directory's Admin_init.ini, so that the wizard's next start finds
// it:
//   Administrator.exe [--server DATASOURCE] [--database NAME]
// DATASOURCE is "socketdir,port" (default: LEDGER_SOCKET and LEDGER_PORT, else
// the Server of Admin_init.ini); NAME defaults to "demo". A database that is
// missing is created from the ledger template with the demo data and
// registered; an existing one is registered when it is not yet. The data
// directory is the one the administration library reports.
#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QUuid>

#include <cstdio>
#include <stdexcept>

#include "platform/IniFile.h"
#include "platform/Library.h"
#include "platform/Win1250.h"

namespace {

using GetDataPathFn = int (*)(int, int, char*);

// An empty result means that the library function was not found or reported no path; run ends with
// 1 on it.
QString dataDirectory() {
  TSharedLibrary library(QStringLiteral("OskanoAdmin"), QCoreApplication::applicationDirPath());
  auto getDataPath = reinterpret_cast<GetDataPathFn>(library.Resolve("GetDataPath"));
  if (!getDataPath) return {};
  char buffer[260] = {};
  getDataPath(2, 2, buffer);
  // Terminated by force, so that qstrlen stays inside the buffer even when all 260 bytes were
  // filled.
  buffer[sizeof buffer - 1] = '\0';
  return FromWin1250(buffer, qstrlen(buffer));
}

// One named connection to one database, open for the life of the object. Failures to connect or to
// run a statement are thrown as std::runtime_error and reach main. A query returned by Run must be
// gone before its Session; run ensures this by declaring its queries after the session in the same
// block.
class Session {
public:
  Session(const QString& dataSource, const QString& database)
      : name_(QStringLiteral("administrator-") + QUuid::createUuid().toString(QUuid::Id128)) {
    // The last comma separates the port, so a directory may itself contain commas: "/run/a,b,5433"
    // gives the host /run/a,b and port 5433. Without a comma the whole text is the host and the
    // driver's default port applies.
    const qsizetype comma = dataSource.lastIndexOf(QLatin1Char(','));
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name_);
    db.setHostName(comma < 0 ? dataSource : dataSource.left(comma));
    if (comma >= 0) db.setPort(dataSource.mid(comma + 1).toInt());
    db.setDatabaseName(database);
    if (!db.open()) throw std::runtime_error(("cannot reach the server: " + db.lastError().text()).toStdString());
  }
  ~Session() { QSqlDatabase::removeDatabase(name_); }
  QSqlQuery Run(const QString& sql, const QVariantList& values = {}) {
    QSqlQuery q(QSqlDatabase::database(name_));
    bool ok;
    // Statements without values are sent directly, because a PostgreSQL prepared statement holds a
    // single command and a script such as the demo data may have several.
    if (values.isEmpty()) {
      ok = q.exec(sql);
    } else {
      q.prepare(sql);
      for (const QVariant& v : values) q.addBindValue(v);
      ok = q.exec();
    }
    if (!ok) throw std::runtime_error(q.lastError().text().toStdString());
    return q;
  }

private:
  QString name_;
};

// Returns 0 when done, 2 when the arguments are malformed or no server is known, and 1 when there
// is no data directory.
int run(const QStringList& args) {
  QString server, database = QStringLiteral("demo");
  for (qsizetype i = 0; i < args.size(); ++i) {
    // An option counts only with a value after it; a final --server on its own falls through to
    // the usage message.
    if (args[i] == QLatin1String("--server") && i + 1 < args.size()) server = args[++i];
    else if (args[i] == QLatin1String("--database") && i + 1 < args.size()) database = args[++i];
    else {
      std::fprintf(stderr, "usage: Administrator.exe [--server SOCKETDIR,PORT] [--database NAME]\n");
      return 2;
    }
  }
  // The name is later put into the create database statement as text, since PostgreSQL takes no
  // bound parameter there. A leading digit is refused: ledger_2 passes, 2ledger does not.
  if (!QRegularExpression(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$")).match(database).hasMatch()) {
    std::fprintf(stderr, "Administrator: a ledger database name is letters, digits and _\n");
    return 2;
  }
  const QString dataDir = dataDirectory();
  if (dataDir.isEmpty()) {
    std::fprintf(stderr, "Administrator: no data directory (set OSKANO_DATA_PATH)\n");
    return 1;
  }
  TIniFile adminIni(dataDir + QStringLiteral("/Admin_init.ini"));
  if (server.isEmpty() && qEnvironmentVariableIsSet("LEDGER_SOCKET"))
    server = qEnvironmentVariable("LEDGER_SOCKET") + QLatin1Char(',') + qEnvironmentVariable("LEDGER_PORT");
  if (server.isEmpty()) server = adminIni.ReadString(QStringLiteral("DATABASE"), QStringLiteral("Server"), {});
  if (server.isEmpty()) {
    std::fprintf(stderr, "Administrator: no server given\n");
    return 2;
  }

  bool created = false;
  {
    Session postgres(server, QStringLiteral("postgres"));
    QSqlQuery found = postgres.Run(QStringLiteral("select 1 from pg_database where datname = ?"), {database});
    if (!found.next()) {
      postgres.Run(QStringLiteral("create database \"%1\" template ledger_template").arg(database));
      created = true;
    }
  }
  // The demo data goes only into a database created in this run, so running the program again does
  // not insert it into an existing ledger.
  if (created) {
    QFile demo(QStringLiteral(":/db/demo.sql"));
    if (!demo.open(QIODevice::ReadOnly)) throw std::runtime_error("the demo data is missing");
    Session ledger(server, database);
    ledger.Run(QString::fromUtf8(demo.readAll()));
  }
  {
    Session master(server, QStringLiteral("master"));
    QSqlQuery registered = master.Run(QStringLiteral("select 1 from oskanodbreg where dbnazwa = ?"), {database});
    if (!registered.next()) master.Run(QStringLiteral("insert into oskanodbreg (dbnazwa) values (?)"), {database});
  }
  // Written last: an exception in the database steps above leaves the previous default in place.
  adminIni.WriteString(QStringLiteral("DATABASE"), QStringLiteral("Server"), server);
  adminIni.WriteString(QStringLiteral("DATABASE"), QStringLiteral("DBName"), database);
  adminIni.WriteString(QStringLiteral("DATABASE"), QStringLiteral("Activate"), QStringLiteral("1"));
  std::printf("ledger database %s %s and recorded as the default in %s\n", qPrintable(database),
              created ? "created with the demo data" : "registered", qPrintable(adminIni.FileName()));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  try {
    return run(app.arguments().mid(1));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "Administrator: %s\n", e.what());
    return 1;
  }
}
