// Pre-conversion of a DOS sales export (.dbf) into an entry file (.rvd) by the
// outside converter tkonwer from the program directory.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProgressBar>

#include "Main.h"
#include "core/Data.h"
#include "core/Globals.h"
#include "platform/Process.h"

using namespace Qt::StringLiterals;

namespace {

// The directory part of a name, "" when it has none.
QString DirectoryPart(const QString& name) {
  const qsizetype slash = name.lastIndexOf(u'/');
  if (slash < 0) return QString();
  return slash == 0 ? u"/"_s : name.left(slash);
}

// The export as it lies on the disk: base + ".dbf", or the one file in its
// directory whose name differs from that only in case, as a system that
// ignores case would find it.
QString ExportName(const QString& base) {
  const QString name = base + u".dbf"_s;
  if (QFileInfo(name).isFile()) return name;
  const QFileInfo info(name);
  const QDir dir = info.dir();
  for (const QString& entry : dir.entryList(QDir::Files | QDir::Hidden))
    if (entry.compare(info.fileName(), Qt::CaseInsensitive) == 0)
      return DirectoryPart(name).isEmpty() ? entry : dir.filePath(entry);
  return name;
}

// The last line of the progress file as the converter's percentage. A file
// that does not open leaves value as it was; one that holds no line, or whose
// last line is not a number, gives 0 (no progress).
void ReadProgress(const QString& name, int& value) {
  QFile f(name);
  if (!f.open(QIODevice::ReadOnly)) return;
  QByteArray text = f.read(1000);
  value = 0;
  const qsizetype zero = text.indexOf('\0');
  if (zero >= 0) text.truncate(zero);
  if (text.isEmpty()) return;
  QList<QByteArray> lines;
  qsizetype start = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') continue;
    lines.append(text.mid(start, i - start));
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) lines.append(text.mid(start));
  if (lines.isEmpty()) return;
  bool ok = false;
  const int number = lines.last().toInt(&ok, 10);
  if (ok) value = number;
}

}  // namespace

QString TFMain::ResolvePath(const QString& name, const QString& base) {
  if (!DirectoryPart(name).isEmpty()) return name;
  return base.endsWith(u'/') ? base + name : base + u'/' + name;
}

bool TFMain::ConvertedFileIsCurrent(const QString& convertedName, const QString& exportName) {
  // A bare name is where the import run's file check and the converter found
  // it: in the current directory; a bare export name beside the converted file.
  const QString converted = ResolvePath(convertedName, QDir::currentPath());
  const QString source = ResolvePath(exportName, DirectoryPart(converted));
  if (!QFileInfo(converted).isFile()) return false;
  if (FileAge(converted) <= FileAge(source)) return false;
  QFile f(converted);
  if (!f.open(QIODevice::ReadOnly) || f.size() == 0 || !f.seek(f.size() - 1)) return false;
  char last = 0;
  return f.read(&last, 1) == 1 && static_cast<unsigned char>(last) == 0xFF;
}

bool TFMain::RunDosConverter(const QString& base, bool showProgress, double scale) {
  const QString exportName = ExportName(base);
  const QString convertedName = base + u"."_s + globals::DefaultEntryExtension;
  const QString dir = DirectoryPart(base);
  const QString progressName = (dir.isEmpty() || dir.endsWith(u'/') ? dir : dir + u'/') + u"progres.txt"_s;

  QFile::remove(progressName);
  if (!QFileInfo(exportName).isFile()) return false;
  if (ConvertedFileIsCurrent(convertedName, exportName)) return true;

  TWaitCursor wait;
  ProcessMessages();
  // The converter, still running when this call is left by an exception,
  // ends with it.
  TChildProcess ConverterProcess;
  if (!ConverterProcess.Start(GetAppDir() + u"/tkonwer"_s, {exportName})) return false;
  if (!showProgress) {
    ConverterProcess.Wait(-1);
  } else {
    int shown = 0, read = 0;
    for (;;) {
      ProcessMessages();
      if (FAbortRequested) {
        ConverterProcess.Terminate();
        return false;
      }
      ReadProgress(progressName, read);
      if (read > shown) {
        const int from = qMax(DBFProgress->value(), DBFProgress->minimum());
        DBFProgress->setValue(qMin(DBFProgress->maximum(), from + static_cast<int>((read - shown) * scale)));
        shown = read;
      }
      if (ConverterProcess.Wait(200)) break;
    }
  }
  return ConvertedFileIsCurrent(convertedName, exportName);
}
