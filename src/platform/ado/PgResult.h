#pragma once
// Results and errors of libpq as the rest of the database layer takes them.
// Values carry the types Qt's PostgreSQL driver gives them, which the record
// sets of the ODBC engine share: int2, int4, regproc, xid and cid as int,
// int8 as qlonglong (qulonglong when not negative), numeric and floating
// types as double, date, time and timestamp as QDate, QTime and QDateTime in
// local time, bool, bytea as QByteArray, anything else (oid too) as text;
// NULL as a null value of the type.
#include <QString>
#include <libpq-fe.h>

#include "platform/ado/Ado.h"

namespace ado::pg {

// The rows part of a result; null when the result has none.
TRecordsetPtr ToRecordset(const PGresult* result);

// What a failed result (or, without one, the connection) says.
struct TFailure {
  QString text;     // the server's text and detail, as users see it
  QString state;    // SQLSTATE; empty when the client library failed
  QString context;  // the server's CONTEXT lines
};
TFailure FailureOf(PGconn* conn, const PGresult* result);
[[noreturn]] void Throw(const TFailure& failure);

// Whether the result is a failure (an error, a pipeline cut short, or none).
bool Failed(const PGresult* result);

}  // namespace ado::pg
