#include <QAtomicInt>
#include <QCoreApplication>
#include <QSqlRecord>
#include <QSysInfo>

#include "platform/ado/Engine.h"

namespace ado {

ServerAddress SplitServer(const QString& dataSource) {
  ServerAddress a;
  a.host = dataSource.trimmed();
  qsizetype comma = a.host.lastIndexOf(u',');
  if (comma >= 0) {
    bool ok = false;
    int port = a.host.mid(comma + 1).trimmed().toInt(&ok);
    if (ok && port > 0 && port < 65536) {
      a.port = port;
      a.host = a.host.left(comma).trimmed();
    }
  }
  return a;
}

QString SessionMarker(const QString& appName) {
  // Put together, not formatted: the application name comes from the
  // connection string and may hold anything, "%1" included.
  QString marker = appName + QStringLiteral("##") + QString::number(QCoreApplication::applicationPid()) +
                   QLatin1Char('@') + QSysInfo::machineHostName();
  // The server keeps 63 bytes of it; cut on a character boundary.
  while (marker.toUtf8().size() > 63) marker.chop(1);
  return marker;
}

QString OdbcConnectionString(const ConnectionSpec& spec, const QString& driver) {
  ServerAddress a = SplitServer(spec.server);
  QStringList parts;
  QString braced = driver;
  braced.replace(u'}', QStringLiteral("}}"));
  parts << QStringLiteral("DRIVER={%1}").arg(braced);
  parts << QStringLiteral("SERVER=") + QuoteOdbcValue(a.host);
  if (a.port) parts << QStringLiteral("PORT=%1").arg(a.port);
  if (!spec.database.isEmpty()) parts << QStringLiteral("DATABASE=") + QuoteOdbcValue(spec.database);
  if (spec.integrated) {
    parts << QStringLiteral("Trusted_Connection=Yes");
  } else {
    parts << QStringLiteral("UID=") + QuoteOdbcValue(spec.user);
    parts << QStringLiteral("PWD=") + QuoteOdbcValue(spec.password);
  }
  if (!spec.appName.isEmpty()) parts << QStringLiteral("APP=") + QuoteOdbcValue(spec.appName);
  return parts.join(u';');
}

void TQtSqlEngine::Close() {
  if (name_.isEmpty()) return;
  {
    QSqlDatabase db = QSqlDatabase::database(name_, false);
    db.close();
  }
  QSqlDatabase::removeDatabase(name_);
  name_.clear();
  inTransaction_ = false;
}

QSqlDatabase TQtSqlEngine::database() const {
  if (name_.isEmpty()) throw EDatabaseError(QStringLiteral("Operation is not allowed when the object is closed."));
  return QSqlDatabase::database(name_, false);
}

QString NewConnectionName() {
  static QAtomicInt counter;
  return QStringLiteral("ado-%1").arg(counter.fetchAndAddRelaxed(1));
}

// libpq's whole report, as Qt's drivers hand it on too: "ERROR:  text", the
// lines that follow it (DETAIL, HINT, CONTEXT, a lost connection's further
// explanation) and the SQLSTATE in brackets. The user is shown the text and
// its detail; the rest speaks of the server's own insides.
QString ServerText(const QSqlError& error) { return ServerText(error.databaseText(), error.nativeErrorCode()); }

QString ServerText(const QString& databaseText, const QString& code) {
  QString text = databaseText;
  if (!code.isEmpty() && text.trimmed().endsWith(u'(' + code + u')')) {
    text = text.trimmed();
    text.chop(code.size() + 2);
  }
  static const QLatin1StringView severities[] = {QLatin1StringView("ERROR:"), QLatin1StringView("FATAL:"),
                                                 QLatin1StringView("PANIC:"), QLatin1StringView("WARNING:")};
  QString primary, detail;
  bool inPrimary = true;
  for (const QString& raw : text.split(u'\n')) {
    QString line = raw.trimmed();
    if (line.isEmpty()) continue;
    for (QLatin1StringView s : severities)
      if (line.startsWith(s)) line = line.mid(s.size()).trimmed();
    if (line.startsWith(QLatin1StringView("DETAIL:"))) {
      detail = line.mid(7).trimmed();
      inPrimary = false;
    } else if (line.startsWith(QLatin1StringView("HINT:")) || line.startsWith(QLatin1StringView("CONTEXT:")) ||
               line.startsWith(QLatin1StringView("LINE ")) || line.startsWith(QLatin1StringView("QUERY:"))) {
      inPrimary = false;
    } else if (inPrimary && (primary.isEmpty() || raw.front().isSpace())) {
      primary += primary.isEmpty() ? line : u' ' + line;
    } else {
      // A further message, such as the client library's own after a lost
      // connection: the server's comes first.
      inPrimary = false;
    }
  }
  if (primary.isEmpty()) return text.trimmed();
  return detail.isEmpty() ? primary : primary + u' ' + detail;
}

void ThrowSqlError(const QSqlError& error) {
  QString text = ServerText(error);
  if (text.isEmpty()) text = error.driverText().trimmed();
  if (text.isEmpty()) text = QStringLiteral("Unknown database error");
  throw EDatabaseError(text);
}

TRecordsetPtr FetchAll(QSqlQuery& query) {
  if (!query.isSelect()) return nullptr;
  auto rs = std::make_shared<TRecordset>();
  const QSqlRecord record = query.record();
  const int columns = record.count();
  for (int i = 0; i < columns; ++i) rs->Columns << record.fieldName(i);
  while (query.next()) {
    std::vector<QVariant> row;
    row.reserve(static_cast<size_t>(columns));
    for (int i = 0; i < columns; ++i) row.push_back(query.value(i));
    rs->Rows.push_back(std::move(row));
  }
  return rs;
}

}  // namespace ado
