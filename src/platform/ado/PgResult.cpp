/*
 * Turns libpq results in text format into record sets of typed values, and failed results into an
 * error that can be thrown. The type oid of a column decides how each of its cells is parsed, and
 * which type a null in it carries. The parsing counts on ISO dates and UTF-8 text, which the
 * PostgreSQL engine asks for when it connects. Nothing here clears a result or keeps a pointer
 * into one.
 */
#include "platform/ado/PgResult.h"

#include <QByteArray>
#include <QDateTime>
#include <QRegularExpression>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "platform/ado/Engine.h"

namespace ado::pg {

namespace {

// Type oids of the server's catalogue (pg_type.dat).
enum : Oid {
  kBool = 16,
  kBytea = 17,
  kInt8 = 20,
  kInt2 = 21,
  kInt4 = 23,
  kRegproc = 24,
  kXid = 28,
  kCid = 29,
  kFloat4 = 700,
  kFloat8 = 701,
  kDate = 1082,
  kTime = 1083,
  kTimestamp = 1114,
  kTimestampTz = 1184,
  kTimeTz = 1266,
  kNumeric = 1700,
};

// Gives the type of a null, so a type added here needs its case in valueOf as well. For int8 the
// two differ: a null is a qlonglong, a value that is not negative a qulonglong.
QMetaType metaTypeOf(Oid type) {
  switch (type) {
    case kBool: return QMetaType(QMetaType::Bool);
    case kBytea: return QMetaType(QMetaType::QByteArray);
    case kInt8: return QMetaType(QMetaType::LongLong);
    case kInt2:
    case kInt4:
    case kRegproc:
    case kXid:
    case kCid: return QMetaType(QMetaType::Int);
    case kFloat4:
    case kFloat8:
    case kNumeric: return QMetaType(QMetaType::Double);
    case kDate: return QMetaType(QMetaType::QDate);
    case kTime:
    case kTimeTz: return QMetaType(QMetaType::QTime);
    case kTimestamp:
    case kTimestampTz: return QMetaType(QMetaType::QDateTime);
    default: return QMetaType(QMetaType::QString);
  }
}

// A text without a zone is taken as local time as it stands; one with a zone is parsed with its
// offset and then converted to local time.
QDateTime dateTimeOf(const char* text, bool withZone) {
  QString s = QString::fromLatin1(text);
  if (!withZone) return QDateTime::fromString(s, Qt::ISODate);
  // The server writes its offset as "+02" when it has no minutes.
  static const QRegularExpression hoursOnly(QStringLiteral("[+-]\\d\\d$"));
  // The pattern looks at the last three characters: "+02" becomes "+02:00", while "+05:30" ends in
  // ":30" and stays as it is.
  if (s.contains(hoursOnly)) s += QStringLiteral(":00");
  return QDateTime::fromString(s, Qt::ISODate).toLocalTime();
}

QVariant valueOf(const PGresult* r, int row, int column, Oid type) {
  // Has to come first: PQgetvalue gives an empty string for a null, which would otherwise be
  // parsed as a value.
  if (PQgetisnull(r, row, column)) return QVariant(metaTypeOf(type));
  const char* v = PQgetvalue(r, row, column);
  switch (type) {
    case kBool: return QVariant(v[0] == 't');
    case kBytea: {
      size_t n = 0;
      // libpq allocates this buffer, and returns null when it cannot. The QByteArray below makes
      // its own copy, so the buffer is freed before returning.
      unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(v), &n);
      if (!bytes) return QVariant(metaTypeOf(type));
      QByteArray out(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(n));
      PQfreemem(bytes);
      return out;
    }
    case kInt8: {
      // Wraps the text inside the result without copying it, which holds because the number is
      // read before this function returns.
      const QByteArray digits = QByteArray::fromRawData(v, static_cast<qsizetype>(qstrlen(v)));
      if (v[0] == '-') return digits.toLongLong();
      return digits.toULongLong();
    }
    case kInt2:
    case kInt4:
    case kRegproc:
    case kXid:
    case kCid: return QVariant(std::atoi(v));  // as Qt's driver reads them, a function's name as 0
    case kFloat4:
    case kFloat8:
    case kNumeric: {
      bool ok = false;
      const double d = QByteArray::fromRawData(v, static_cast<qsizetype>(qstrlen(v))).toDouble(&ok);
      if (ok) return d;
      if (qstricmp(v, "NaN") == 0) return std::numeric_limits<double>::quiet_NaN();
      if (qstricmp(v, "Infinity") == 0) return std::numeric_limits<double>::infinity();
      if (qstricmp(v, "-Infinity") == 0) return -std::numeric_limits<double>::infinity();
      return QVariant();
    }
    case kDate: return QDate::fromString(QString::fromLatin1(v), Qt::ISODate);
    case kTime:
    case kTimeTz: return QTime::fromString(QString::fromLatin1(v), Qt::ISODate);
    case kTimestamp: return dateTimeOf(v, false);
    case kTimestampTz: return dateTimeOf(v, true);
    default: return QString::fromUtf8(v);
  }
}

}  // namespace

TRecordsetPtr ToRecordset(const PGresult* result) {
  // A query that finds no rows still has this status and gives a record set with columns only. A
  // statement without rows and a failed one both give null, so callers need Failed to tell them
  // apart.
  if (!result || PQresultStatus(result) != PGRES_TUPLES_OK) return nullptr;
  auto rs = std::make_shared<TRecordset>();
  const int columns = PQnfields(result);
  const int rows = PQntuples(result);
  std::vector<Oid> types(static_cast<size_t>(columns));
  for (int i = 0; i < columns; ++i) {
    rs->Columns << QString::fromUtf8(PQfname(result, i));
    types[static_cast<size_t>(i)] = PQftype(result, i);
  }
  rs->Rows.reserve(static_cast<size_t>(rows));
  for (int row = 0; row < rows; ++row) {
    std::vector<QVariant> values;
    values.reserve(static_cast<size_t>(columns));
    for (int i = 0; i < columns; ++i) values.push_back(valueOf(result, row, i, types[static_cast<size_t>(i)]));
    rs->Rows.push_back(std::move(values));
  }
  return rs;
}

bool Failed(const PGresult* result) {
  // libpq hands back a null result when it could not send the command or ran out of memory.
  if (!result) return true;
  switch (PQresultStatus(result)) {
    case PGRES_FATAL_ERROR:
    case PGRES_BAD_RESPONSE:
    case PGRES_NONFATAL_ERROR:
    case PGRES_PIPELINE_ABORTED: return true;
    default: return false;
  }
}

TFailure FailureOf(PGconn* conn, const PGresult* result) {
  TFailure f;
  QString message;
  // A result cut short by an earlier error in the pipeline has no message of its own, so the
  // connection's message is used and state and context stay empty.
  if (result && PQresultStatus(result) != PGRES_PIPELINE_ABORTED) {
    message = QString::fromUtf8(PQresultErrorMessage(result));
    if (const char* s = PQresultErrorField(result, PG_DIAG_SQLSTATE)) f.state = QString::fromLatin1(s);
    if (const char* c = PQresultErrorField(result, PG_DIAG_CONTEXT)) f.context = QString::fromUtf8(c);
  }
  if (message.trimmed().isEmpty() && conn) message = QString::fromUtf8(PQerrorMessage(conn));
  f.text = ServerText(message, f.state);
  if (f.text.isEmpty()) f.text = QStringLiteral("Unknown database error");
  return f;
}

// The exception carries the text alone; a caller that needs the state or context must read them
// from the failure before this call.
void Throw(const TFailure& failure) { throw EDatabaseError(failure.text); }

}  // namespace ado::pg
