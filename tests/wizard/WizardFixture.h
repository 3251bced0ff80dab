#pragma once
// The wizard as the program creates it (every form, in the program's order),
// with a data directory and a working directory of its own, the stand-in
// ledger with the sample data, and the message boxes recorded and answered
// from a script.
#include <QDir>
#include <QTemporaryDir>
#include <QTimer>
#include <deque>
#include <gtest/gtest.h>
#include <memory>

#include "fixtures/TestLedger.h"

struct ShownBox {
  QString text, caption;
  int flags = 0;
};

class WizardTest : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  // A ledger database with the sample companies, registered in master.
  TestLedger& Ledger();
  // Creates the nine forms; the data directory is given to the
  // administration library unless dataDirectory is false.
  void CreateForms(bool dataDirectory = true);
  // Shows the wizard as the main window does and lets its show handler run.
  void ShowWizard(const QStringList& commandLine = {});
  void DestroyForms();

  // An ini file of the data directory (CR LF lines, Windows-1250).
  void WriteDataFile(const QString& name, const QString& text);
  QString ReadDataFile(const QString& name) const;
  QByteArray ReadDataBytes(const QString& name) const;
  QString DataSource() const;
  // Admin_init.ini remembering the stand-in server and the database.
  void RememberServer(const QString& database);

  int Page() const;
  void ClickNext();
  void ClickPrev();

  QTemporaryDir dataDir, workDir;
  std::vector<ShownBox> boxes;
  std::deque<int> answers;  // answers of the next boxes; then OK / Yes
  std::unique_ptr<TestLedger> ledger;
  QString previousDir;
  bool formsCreated = false;
  // The login dialog appears only where a test expects it; anywhere else it
  // is cancelled and the test fails.
  bool loginExpected = false;
  std::unique_ptr<QTimer> watchdog;
};
