#pragma once
#include <QString>
#include <QStringList>

// An ini file in Windows-1250 with the class library's semantics: a missing
// file or key gives the default, sections and keys are found without regard to
// letter case, and writing a key keeps every other line of the file as it was.
// Each write goes to the file at once, through a new file beside it that
// replaces the old one only when it is whole; a failed write leaves the old
// file and raises an Exception whose Polish text names the file and the cause.
class TIniFile {
public:
  explicit TIniFile(const QString& fileName);
  QString FileName() const { return fileName_; }

  QString ReadString(const QString& section, const QString& key, const QString& def) const;
  int ReadInteger(const QString& section, const QString& key, int def) const;
  void WriteString(const QString& section, const QString& key, const QString& value);
  void WriteInteger(const QString& section, const QString& key, int value);

private:
  QStringList load() const;
  void save(const QStringList& lines) const;
  QString fileName_;
};
