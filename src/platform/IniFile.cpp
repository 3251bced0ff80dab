#include "platform/IniFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>

#include "platform/Errors.h"
#include "platform/Win1250.h"

namespace {

bool isSectionLine(const QString& trimmed) { return trimmed.startsWith(QLatin1Char('[')); }

QString sectionName(const QString& trimmed) {
  // In "[Main]" the bracket is at 5, so 4 characters from position 1 are taken; without a closing
  // bracket the length -1 takes the rest of the line.
  qsizetype end = trimmed.indexOf(QLatin1Char(']'));
  return trimmed.mid(1, end < 0 ? -1 : end - 1).trimmed();
}

bool sameName(const QString& a, const QString& b) {
  return LowerWin1250(a) == LowerWin1250(b);
}

// The key of a "key=value" line, or a null text when the line holds none.
QString keyOf(const QString& line) {
  const QString trimmed = line.trimmed();
  if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char(';'))) return QString();
  qsizetype eq = line.indexOf(QLatin1Char('='));
  if (eq < 0) return QString();
  return line.left(eq).trimmed();
}

// Index range [first, end) of the lines inside a section, after its header;
// first is -1 when the file has no such section.
struct SectionRange {
  qsizetype header = -1, first = -1, end = -1;
};

SectionRange findSection(const QStringList& lines, const QString& section) {
  SectionRange r;
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const QString t = lines.at(i).trimmed();
    if (!isSectionLine(t)) continue;
    // The next header of whatever name closes the range, so of two sections with the same name
    // only the first is searched.
    if (r.first >= 0) {
      r.end = i;
      return r;
    }
    if (sameName(sectionName(t), section)) {
      r.header = i;
      r.first = i + 1;
    }
  }
  if (r.first >= 0) r.end = lines.size();
  return r;
}

qsizetype findKey(const QStringList& lines, const SectionRange& r, const QString& key) {
  // A missing section has first -1, which ends the loop at once. Of duplicate keys the first one
  // counts.
  for (qsizetype i = r.first; i >= 0 && i < r.end; ++i) {
    const QString k = keyOf(lines.at(i));
    if (!k.isNull() && sameName(k, key)) return i;
  }
  return -1;
}

}  // namespace

TIniFile::TIniFile(const QString& fileName) : fileName_(fileName) {}

QStringList TIniFile::load() const {
  QFile f(fileName_);
  if (!f.open(QIODevice::ReadOnly)) return {};
  QString text = FromWin1250(f.readAll());
  // The pair goes first; replacing lone CRs before it would turn each CR LF into two line breaks.
  text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  QStringList lines = text.split(QLatin1Char('\n'));
  // A final line break leaves an empty last element. Dropping it keeps save(), which ends each
  // line with a break, from adding a blank line at every write.
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

void TIniFile::save(const QStringList& lines) const {
  QByteArray bytes;
  for (const QString& line : lines) bytes += ToWin1250(line) + "\r\n";
  // The new text goes to a file beside the old one and takes its place only
  // when it is whole: a full disk or a kill on the way leaves the old file.
  QSaveFile f(fileName_);
  // A directory that takes no new file but holds a writable one (a shared
  // data directory set up so) is written in place, as it always was.
  f.setDirectWriteFallback(true);
  errno = 0;
  // commit() does not see a failure of the flush it makes itself.
  const bool written = f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.flush() && f.commit();
  if (written) return;
  int error = errno;
  // The checks QSaveFile makes before it touches the disk leave no error code.
  if (error == 0) {
    const QFileInfo info(fileName_);
    if (info.isDir())
      error = EISDIR;
    else if (info.exists() && !info.isWritable())
      error = EACCES;
  }
  // A name that cannot be made in its directory means the directory is not there.
  const QString reason = error == ENOENT ? QStringLiteral("folder nie istnieje")
                         : error != 0    ? SystemErrorText(error)
                                         : f.errorString();
  throw Exception(QStringLiteral("Nie można zapisać pliku %1: %2").arg(fileName_, reason));
}

QString TIniFile::ReadString(const QString& section, const QString& key, const QString& def) const {
  const QStringList lines = load();
  const qsizetype i = findKey(lines, findSection(lines, section), key);
  if (i < 0) return def;
  const QString& line = lines.at(i);
  // Only the first '=' separates, so a value may itself contain that character.
  return line.mid(line.indexOf(QLatin1Char('=')) + 1).trimmed();
}

int TIniFile::ReadInteger(const QString& section, const QString& key, int def) const {
  // The null default does not convert, so a missing key, an empty value and a non-number all end
  // in def.
  const QString text = ReadString(section, key, QString());
  bool ok = false;
  const int value = text.toInt(&ok, 10);
  return ok ? value : def;
}

void TIniFile::WriteString(const QString& section, const QString& key, const QString& value) {
  QStringList lines = load();
  const QString entry = key + QLatin1Char('=') + value;
  const SectionRange r = findSection(lines, section);
  if (r.first < 0) {
    lines << QLatin1Char('[') + section + QLatin1Char(']') << entry;
  } else if (const qsizetype i = findKey(lines, r, key); i >= 0) {
    lines[i] = entry;
  } else {
    // After the section's last non-blank line, so a blank separator line
    // before the next section stays where it was.
    qsizetype at = r.end;
    while (at > r.first && lines.at(at - 1).trimmed().isEmpty()) --at;
    lines.insert(at, entry);
  }
  save(lines);
}

void TIniFile::WriteInteger(const QString& section, const QString& key, int value) {
  WriteString(section, key, QString::number(value));
}
