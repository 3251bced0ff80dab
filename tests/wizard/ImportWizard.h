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

class TFMain;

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

  int Count(const QString& where = QString()) const;  // rv_zapis rows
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

// A record of format 11 (no split-payment warning) for company 1's known
// contractor, so that no contractor question comes up.
EntryRecord SaleRecord(int format, int key, double net);
