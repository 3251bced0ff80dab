#pragma once
// The whole wizard on a fresh sample ledger, started as the program is with a
// connection string on its command line (so it opens on the file and company
// page), with a data directory of its own, and driven with clicks and keys.
#include <QString>
#include <QTemporaryDir>
#include <deque>
#include <functional>
#include <vector>

#include "fixtures/EntryFileWriter.h"
#include "fixtures/TestLedger.h"

#include <ostream>
#include <QStringList>
#include <QVariant>

class TFMain;

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) {
  *os << "{";
  for (const QString& s : l) *os << "\n  \"" << s.toStdString() << "\"";
  *os << " }";
}
inline void PrintTo(const QVariant& v, std::ostream* os) { *os << v.toString().toStdString(); }

class ImportWizard {
public:
  struct Box {
    QString text, caption;
    int flags;
  };

  explicit ImportWizard(const QString& tag);
  ~ImportWizard();
  ImportWizard(const ImportWizard&) = delete;
  ImportWizard& operator=(const ImportWizard&) = delete;

  // Makes the program's forms again on the same ledger and data directory.
  void Reopen();
  // Shows the wizard; true when it stands on the file and company page.
  bool Open();
  // Closes the wizard and ends the program's forms, as at the program's end
  // (the rate settings are saved then).
  void Close();

  QString WriteEntryFile(const QString& name, const std::vector<EntryRecord>& records);
  // Types the path into the file field.
  void TypeFile(const QString& path);
  // Clicks the company's row in the company grid; false when it is not listed.
  bool ClickCompany(const QString& shortName);
  void ClickNext();
  void ClickPrev();
  void ClickClose();

  // rv_zapis rows of the imported files (document numbers IMP/...), and a condition.
  int Count(const QString& where = QString()) const;
  QString DataFile(const QString& name) const { return data.filePath(name); }

  QTemporaryDir data, files;
  TestLedger db;
  TFMain* wizard = nullptr;
  // Every message box shown, and the answers to give (default: its first button).
  std::vector<Box> boxes;
  std::deque<int> boxAnswers;
  std::function<void(const Box&)> onBox;
  QStringList BoxTexts() const;
};

// A record (document IMP/key) of format 11 or 12 (no split-payment warning) for company 1's known
// contractor, so that no contractor question comes up.
EntryRecord SaleRecord(int format, int key, double net);
