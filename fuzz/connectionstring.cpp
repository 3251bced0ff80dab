// The connection-string readers over any text. Besides the sanitizers'
// findings it stops when a value quoted for a connection string does not come
// back as the very same value, or adds an attribute of its own.
#include <QString>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "platform/ado/Ado.h"

namespace {

[[noreturn]] void Broken(const char* what, const QString& value) {
  std::fprintf(stderr, "connection string: %s: [%s]\n", what, value.toUtf8().constData());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  try {
    ado::ParseConnectionSpec(text);
  } catch (const ado::EDatabaseError&) {
  }
  try {
    ado::ParseOdbcAttributes(text);
  } catch (const ado::EDatabaseError&) {
  }

  // The same text as a value a person typed.
  const QString oleDb = QStringLiteral("Provider=SQLOLEDB.1;Password=") + ado::QuoteConnectionValue(text) +
                        QStringLiteral(";User ID=u;Initial Catalog=") + ado::QuoteConnectionValue(text) +
                        QStringLiteral(";Data Source=s");
  const auto pairs = ado::ParseConnectionString(oleDb);
  if (pairs.size() != 5) Broken("a quoted value added or lost attributes", text);
  const ado::ConnectionSpec spec = ado::ParseConnectionSpec(oleDb);
  // Unquoted values lose their outer blanks, so the quoting must keep them.
  if (spec.password != text || spec.database != text || spec.user != QLatin1String("u"))
    Broken("a quoted value came back changed", text);

  const QString odbc = QStringLiteral("SERVER=s;UID=") + ado::QuoteOdbcValue(text) + QStringLiteral(";PWD=p");
  const auto attributes = ado::ParseOdbcAttributes(odbc);
  if (attributes.size() != 3 || attributes[1].second != text) Broken("a quoted ODBC value came back changed", text);
  return 0;
}
