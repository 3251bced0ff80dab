/*
 * Gives each test a wizard in surroundings of its own and puts the process back afterwards. SetUp
 * changes the working directory and routes message boxes into a list, answered from a script; a
 * test then writes its ini files, calls CreateForms and ShowWizard, and drives the pages by mouse
 * clicks. The forms, DataPath and the environment variable are global to the process, so
 * DestroyForms must come before a second CreateForms.
 */
#include "WizardFixture.h"

#include <QApplication>
#include <QFile>
#include <QTest>

#include "Advanced.h"
#include "Firmab.h"
#include "Kontrahentb.h"
#include "Login.h"
#include "Main.h"
#include "Message.h"
#include "Rejestrb.h"
#include "Master.h"
#include "ProgramForms.h"
#include "core/Data.h"
#include "platform/MessageBox.h"
#include "platform/Win1250.h"

void WizardTest::SetUp() {
  ASSERT_TRUE(dataDir.isValid() && workDir.isValid());
  previousDir = QDir::currentPath();
  QDir::setCurrent(workDir.path());
  SetMessageBoxHandler([this](const QString& text, const QString& caption, int flags) {
    boxes.push_back({text, caption, flags});
    if (!answers.empty()) {
      const int answer = answers.front();
      answers.pop_front();
      return answer;
    }
    // The low four bits of the flags choose the buttons, and 4 means Yes and No. Unscripted, 0x34
    // is therefore answered with 6 (Yes) and 0x10 with 1 (OK).
    return (flags & 0x0F) == 4 ? 6 : 1;
  });
}

void WizardTest::TearDown() {
  // The forms go first: closing them may still show boxes, write settings or use the ledger's
  // database.
  DestroyForms();
  SetMessageBoxHandler(nullptr);
  QDir::setCurrent(previousDir);
  qunsetenv("OSKANO_DATA_PATH");
  ledger.reset();
}

TestLedger& WizardTest::Ledger() {
  if (!ledger) {
    ledger = std::make_unique<TestLedger>(QStringLiteral("wizard"));
    QFile demo(QStringLiteral(LEDGER_SOURCE_DIR "/db/demo.sql"));
    EXPECT_TRUE(demo.open(QIODevice::ReadOnly));
    ledger->Exec(QString::fromUtf8(demo.readAll()));
  }
  return *ledger;
}

void WizardTest::CreateForms(bool dataDirectory) {
  if (dataDirectory)
    qputenv("OSKANO_DATA_PATH", QFile::encodeName(dataDir.path()));
  else
    qunsetenv("OSKANO_DATA_PATH");
  // These globals outlive the forms, so values left by an earlier wizard are replaced before the
  // new one reads them.
  DataPath.clear();
  FirstActivation = 1;
  CreateProgramForms();
  formsCreated = true;
  watchdog = std::make_unique<QTimer>();
  watchdog->setInterval(50);
  // An unexpected login dialog would hold the test in its own event loop for good. The timer keeps
  // firing inside that loop and can close it.
  QObject::connect(watchdog.get(), &QTimer::timeout, [this] {
    if (!loginExpected && FLogin && QApplication::activeModalWidget() == FLogin) {
      ADD_FAILURE() << "the login dialog appeared";
      FLogin->done(2);
    }
  });
  watchdog->start();
}

void WizardTest::ShowWizard(const QStringList& commandLine) {
  FMain->CommandLine = commandLine;
  FMain->show();
  // The show handler runs from the event loop.
  QApplication::processEvents();
  QApplication::processEvents();
}

void WizardTest::DestroyForms() {
  if (!formsCreated) return;
  formsCreated = false;
  // The timer's action reads FLogin, so it must stop before the forms are deleted.
  watchdog.reset();
  if (DataM) {
    for (ado::TADOConnection* c : {&DataM->ADOConnection, &DataM->IntegratedConnection,
                                    &DataM->MaxValuesConnection, &DataM->BrowseConnection}) {
      // An error from one connection must not keep the others open or the forms undeleted.
      try {
        c->Close();
      } catch (...) {
      }
    }
  }
  DestroyProgramForms();
  DataPath.clear();
}

void WizardTest::WriteDataFile(const QString& name, const QString& text) {
  QFile f(dataDir.filePath(name));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  // Expects text with bare LF; a CR LF passed in would be written as CR CR LF.
  f.write(ToWin1250(QString(text).replace(QStringLiteral("\n"), QStringLiteral("\r\n"))));
}

QString WizardTest::ReadDataFile(const QString& name) const {
  QFile f(dataDir.filePath(name));
  // A missing file reads as empty text, so callers cannot tell the two apart.
  if (!f.open(QIODevice::ReadOnly)) return QString();
  return FromWin1250(f.readAll()).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

QByteArray WizardTest::ReadDataBytes(const QString& name) const {
  QFile f(dataDir.filePath(name));
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString WizardTest::DataSource() const { return StandIn::Get().DataSource(); }

void WizardTest::RememberServer(const QString& database) {
  WriteDataFile(QStringLiteral("Admin_init.ini"),
                QStringLiteral("[DATABASE]\nActivate=1\nServer=%1\nDBName=%2\n").arg(DataSource(), database));
}

int WizardTest::Page() const { return FMain->PageControl->currentIndex(); }

void WizardTest::ClickNext() { QTest::mouseClick(FMain->BNext, Qt::LeftButton); }

void WizardTest::ClickPrev() { QTest::mouseClick(FMain->BPrev, Qt::LeftButton); }
