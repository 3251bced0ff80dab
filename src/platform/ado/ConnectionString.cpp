/*
 * Reads connection strings into key/value pairs, quotes values for writing them back, and folds
 * the pairs into one ConnectionSpec. Both parsers walk the text with a single index that the
 * helpers advance by reference: a key up to its '=', then a delimited or plain value up to the
 * ';'. ParseConnectionSpec runs the OLE DB parser first and, for an MSDASQL provider, passes the
 * extended properties to the ODBC parser, whose values replace the outer ones. No state is kept
 * between calls.
 */
#include "platform/ado/Ado.h"

namespace ado {

namespace {

const QString kMalformed = QStringLiteral("Format of the initialization string is not valid.");

// Blanks at either end force quoting because unquotedValue trims them away. An empty value stays
// bare, since "Key=" already reads back as empty.
bool needsQuoting(const QString& v, QStringView specials) {
  if (v.isEmpty()) return false;
  if (v.front().isSpace() || v.back().isSpace()) return true;
  for (QChar c : v)
    if (specials.contains(c)) return true;
  return false;
}

void skipBlanks(const QString& s, qsizetype& i) {
  while (i < s.size() && s[i].isSpace()) ++i;
}

// "key" up to the '='; in OLE DB strings "==" stands for a '=' in the key.
// Returns false for a segment without '=' (i then stands on the ';' or end).
bool readKey(const QString& s, qsizetype& i, QString& key, bool doubledEquals) {
  key.clear();
  while (i < s.size()) {
    QChar c = s[i];
    if (c == u'=') {
      // With doubledEquals, "a==b=c" gives the key "a=b" and the value "c"; without it the key is
      // "a" and the value "=b=c".
      if (doubledEquals && i + 1 < s.size() && s[i + 1] == u'=') {
        key += u'=';
        i += 2;
        continue;
      }
      ++i;
      key = key.trimmed().toLower();
      return true;
    }
    if (c == u';') return false;
    key += c;
    ++i;
  }
  return false;
}

QString unquotedValue(const QString& s, qsizetype& i) {
  qsizetype start = i;
  while (i < s.size() && s[i] != u';') ++i;
  return s.mid(start, i - start).trimmed();
}

}  // namespace

// Reads a value up to its closing character, which stands doubled inside it;
// i starts behind the opening one. False when the text ends first.
static bool readDelimited(const QString& s, qsizetype& i, QChar close, QString& value) {
  while (i < s.size()) {
    if (s[i] == close) {
      // A doubled closing character adds one to the value and reading goes on: behind an opening
      // quote, a""b" yields a"b.
      if (i + 1 < s.size() && s[i + 1] == close) {
        value += close;
        i += 2;
        continue;
      }
      ++i;
      return true;
    }
    value += s[i++];
  }
  return false;
}

QList<QPair<QString, QString>> ParseConnectionString(const QString& s) {
  QList<QPair<QString, QString>> out;
  qsizetype i = 0;
  while (true) {
    while (i < s.size() && (s[i] == u';' || s[i].isSpace())) ++i;
    if (i >= s.size()) break;
    QString key;
    if (!readKey(s, i, key, true) || key.isEmpty()) throw EDatabaseError(kMalformed);
    skipBlanks(s, i);
    QString value;
    if (i < s.size() && (s[i] == u'"' || s[i] == u'\'')) {
      // The quote that opened the value must also close it; the other kind is ordinary text
      // inside.
      const QChar q = s[i++];
      const bool closed = readDelimited(s, i, q, value);
      skipBlanks(s, i);
      // Only blanks may stand between the closing quote and the next ';' or the end.
      if (!closed || (i < s.size() && s[i] != u';')) throw EDatabaseError(kMalformed);
    } else {
      value = unquotedValue(s, i);
    }
    // Repeated keys all stay in the list, in text order, so the caller decides which one counts.
    out.append({key, value});
  }
  return out;
}

QList<QPair<QString, QString>> ParseOdbcAttributes(const QString& s) {
  QList<QPair<QString, QString>> out;
  qsizetype i = 0;
  while (true) {
    while (i < s.size() && (s[i] == u';' || s[i].isSpace())) ++i;
    if (i >= s.size()) break;
    QString key;
    if (!readKey(s, i, key, false)) {
      // A word without '=' names no attribute; ODBC drivers pass over it.
      while (i < s.size() && s[i] != u';') ++i;
      continue;
    }
    skipBlanks(s, i);
    QString value;
    // A brace delimits only as the value's first character; further in, it is plain text.
    if (i < s.size() && s[i] == u'{') {
      ++i;
      const bool closed = readDelimited(s, i, u'}', value);
      skipBlanks(s, i);
      if (!closed || (i < s.size() && s[i] != u';'))
        throw EDatabaseError(QStringLiteral("Invalid connection string attribute"));
    } else {
      value = unquotedValue(s, i);
    }
    out.append({key, value});
  }
  return out;
}

QString QuoteConnectionValue(const QString& value) {
  // '=' counts as special because a bare value "=x" would give "Key==x", which readKey takes as
  // part of the key.
  if (!needsQuoting(value, u";=\"'")) return value;
  if (!value.contains(u'"')) return u'"' + value + u'"';
  if (!value.contains(u'\'')) return u'\'' + value + u'\'';
  // With both kinds of quote present, doubling is needed: a"b'c becomes "a""b'c".
  QString doubled = value;
  doubled.replace(u'"', QStringLiteral("\"\""));
  return u'"' + doubled + u'"';
}

QString QuoteOdbcValue(const QString& value) {
  if (!needsQuoting(value, u";={}\"'")) return value;
  QString doubled = value;
  // Only '}' is doubled, as readDelimited gives '{' no meaning inside: a}b becomes {a}}b}.
  doubled.replace(u'}', QStringLiteral("}}"));
  return u'{' + doubled + u'}';
}

ConnectionSpec ParseConnectionSpec(const QString& text) {
  if (text.trimmed().isEmpty()) throw EDatabaseError(QStringLiteral("The connection string is empty."));
  ConnectionSpec spec;
  QString integrated, timeout, extended;
  // A later pair overwrites an earlier one for the same field, and unknown keys are ignored.
  for (const auto& [key, value] : ParseConnectionString(text)) {
    if (key == u"provider")
      spec.provider = value;
    else if (key == u"data source" || key == u"server" || key == u"address" || key == u"network address")
      spec.server = value;
    else if (key == u"initial catalog" || key == u"database")
      spec.database = value;
    else if (key == u"user id" || key == u"uid")
      spec.user = value;
    else if (key == u"password" || key == u"pwd")
      spec.password = value;
    else if (key == u"integrated security" || key == u"trusted_connection")
      integrated = value;
    else if (key == u"connect timeout" || key == u"connection timeout")
      timeout = value;
    else if (key == u"application name" || key == u"app")
      spec.appName = value;
    else if (key == u"extended properties")
      extended = value;
  }
  // This waits until the loop is done because the provider may stand after the extended properties
  // in the text.
  if (spec.provider.startsWith(QLatin1StringView("msdasql"), Qt::CaseInsensitive)) {
    for (const auto& [key, value] : ParseOdbcAttributes(extended)) {
      if (key == u"server")
        spec.server = value;
      else if (key == u"database")
        spec.database = value;
      else if (key == u"uid")
        spec.user = value;
      else if (key == u"pwd")
        spec.password = value;
      else if (key == u"app")
        spec.appName = value;
      else if (key == u"trusted_connection")
        integrated = value;
    }
  }
  const QString flag = integrated.trimmed().toLower();
  // A user name from either string outweighs the integrated flag.
  spec.integrated = (flag == u"sspi" || flag == u"true" || flag == u"yes") && spec.user.isEmpty();
  bool ok = false;
  int seconds = timeout.trimmed().toInt(&ok);
  // Missing, non-numeric or negative text leaves the default of 15; 0 is accepted.
  if (ok && seconds >= 0) spec.connectTimeout = seconds;
  return spec;
}

}  // namespace ado
