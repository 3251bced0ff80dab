// When Windows authentication fails the wizard offers the login dialog; a
// confirmed login connects with the server, user and password typed there,
// and the password stays in memory only.
#include <QApplication>
#include <QDirIterator>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <unistd.h>

#include "Login.h"
#include "Main.h"
#include "WizardFixture.h"
#include "WizardSupport.h"
#include "core/Data.h"

namespace {

// Nothing listens at this path, so the first connection attempt fails and the login dialog is
// offered.
const QString kDeadServer = QStringLiteral("/nie/ma/serwera,1");

// Searches the whole tree, hidden files included, for the exact bytes, so the caller has to pass
// the text in the encoding a file would hold. Files that cannot be opened are skipped.
bool AnyFileContains(const QString& dir, const QByteArray& text) {
  QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    QFile f(it.next());
    if (f.open(QIODevice::ReadOnly) && f.readAll().contains(text)) return true;
  }
  return false;
}

// Finds the dialog's controls by object name. The pointers belong to the dialog, so make a new
// LoginFields for each showing and do not keep it longer than the dialog.
struct LoginFields {
  explicit LoginFields(QWidget* dialog)
      : EServer(dialog->findChild<QLineEdit*>(QStringLiteral("EServer"))),
        EUser(dialog->findChild<QLineEdit*>(QStringLiteral("EUser"))),
        EPass(dialog->findChild<QLineEdit*>(QStringLiteral("EPass"))),
        BOk(dialog->findChild<QPushButton*>(QStringLiteral("BOk"))),
        BCancel(dialog->findChild<QPushButton*>(QStringLiteral("BCancel"))) {
    EXPECT_TRUE(EServer && EUser && EPass && BOk && BCancel);
  }
  QLineEdit *EServer, *EUser, *EPass;
  QPushButton *BOk, *BCancel;
};

// The server refuses two grants on one table at the same moment ("tuple
// concurrently updated"), and the login tests run side by side: each change of
// the registry's rights waits for the others.
void ChangeRegistryRight(const QString& sql) {
  // The advisory lock is freed when its transaction ends, so it protects the change only if both
  // run in one transaction; that is why they are sent as a single string. Each caller must use the
  // same lock number to wait for the others.
  AdminExec(QStringLiteral("master"), QStringLiteral("select pg_advisory_xact_lock(7101); ") + sql);
}

}  // namespace

class LoginTest : public WizardTest {
protected:
  void SetUp() override {
    WizardTest::SetUp();
    // The process id keeps the role names of tests running side by side apart.
    role = QStringLiteral("wizard_login_%1").arg(getpid());
    AdminExec(QStringLiteral("postgres"), QStringLiteral("create role %1 login password '%2'").arg(role, password));
    ChangeRegistryRight(QStringLiteral("grant select on oskanodbreg to %1").arg(role));
    // The ini file names the dead server, so each test starts with a failed connection and has to
    // type the real server into the dialog.
    WriteDataFile(QStringLiteral("Admin_init.ini"),
                  QStringLiteral("[DATABASE]\nActivate=1\nServer=%1\nDBName=demo\n").arg(kDeadServer));
    loginExpected = true;
  }
  void TearDown() override {
    WizardTest::TearDown();
    // PostgreSQL refuses to drop a role that still holds a right on a table, so the revoke has to
    // come first. Revoking a right that a test already took away does no harm.
    ChangeRegistryRight(QStringLiteral("revoke select on oskanodbreg from %1").arg(role));
    AdminExec(QStringLiteral("postgres"), QStringLiteral("drop role %1").arg(role));
  }
  QString role;
  const QString password = QStringLiteral("Tajne-haslo-7");
};

TEST_F(LoginTest, AFailedWindowsLoginOffersTheDialogAndItsLoginConnects) {
  const QString registered = Ledger().Name();
  CreateForms();
  ShowWizard();
  ClickNext();
  ASSERT_EQ(Page(), 1);
  // The checks on the dialog run only if it appears; without this flag a wizard that never offered
  // it would skip them unnoticed.
  bool offered = false;
  // This has to be set up before the second ClickNext, which does not return until the dialog is
  // closed.
  WhenModal([&](QWidget* modal) {
    ASSERT_EQ(modal, FLogin);
    offered = true;
    const LoginFields ui(FLogin);
    EXPECT_EQ(FLogin->windowTitle(), QStringLiteral("Logowanie do serwera"));
    EXPECT_EQ(ui.EServer->text(), kDeadServer);
    EXPECT_TRUE(ui.EUser->text().isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), ui.EUser);
    QTest::keyClicks(ui.EUser, role);
    QTest::keyClicks(ui.EPass, password);
    // The server field already holds the dead server, so its text is selected and typing replaces
    // it; the user field starts empty and needs no such step.
    ui.EServer->selectAll();
    QTest::keyClicks(ui.EServer, DataSource());
    EXPECT_EQ(ui.EPass->echoMode(), QLineEdit::Password);
    ui.EUser->setFocus();
    SaveScreenshot(FLogin, QStringLiteral("login_dialog"));
    QTest::mouseClick(ui.BOk, Qt::LeftButton);
  });
  ClickNext();
  EXPECT_TRUE(offered);
  // The single box comes from the failed first attempt; the login from the dialog adds none.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(boxes[0].text.startsWith(QStringLiteral("Wystąpił błąd podczas próby połączenia :\n")));
  // Connected as the user typed in the dialog, to the server typed there.
  ASSERT_EQ(Page(), 2);
  EXPECT_EQ(FMain->ESerwer->text(), DataSource());
  // findText gives -1 for a missing entry, so this proves that the role could read the registry
  // and found this ledger there.
  EXPECT_GE(FMain->EBaza->findText(registered), 0);
  // The forms are ended before the search, so that files written while they close are searched
  // too.
  DestroyForms();
  EXPECT_FALSE(AnyFileContains(dataDir.path(), password.toUtf8()));
  EXPECT_FALSE(AnyFileContains(workDir.path(), password.toUtf8()));
}

TEST_F(LoginTest, CancellingTheDialogStaysOnTheServerPage) {
  CreateForms();
  ShowWizard();
  ClickNext();
  struct Case {
    const char* how;
    bool escape;
  } cases[] = {{"the cancel button", false}, {"Escape", true}};
  // Both cases use the same wizard: cancelling leaves it on page 1, so the next ClickNext makes
  // the same failing attempt again. The boxes are cleared so that each case counts only its own.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    boxes.clear();
    bool offered = false;
    WhenModal([&](QWidget* modal) {
      ASSERT_EQ(modal, FLogin);
      offered = true;
      const LoginFields ui(FLogin);
      QTest::keyClicks(ui.EUser, role);
      if (c.escape)
        QTest::keyClick(ui.EUser, Qt::Key_Escape);
      else
        QTest::mouseClick(ui.BCancel, Qt::LeftButton);
    });
    ClickNext();
    EXPECT_TRUE(offered);
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(Page(), 1);
    EXPECT_EQ(FMain->ESerwer->text(), kDeadServer);
    // Giving up must leave neither connection open, not just keep the page unchanged.
    EXPECT_FALSE(DataM->ADOConnection.Connected());
    EXPECT_FALSE(DataM->IntegratedConnection.Connected());
  }
}

TEST_F(LoginTest, AnErrorOfTheDatabaseListIsShownAndTheWizardStaysOnTheServerPage) {
  // The login may connect but not read the registry of ledger databases.
  ChangeRegistryRight(QStringLiteral("revoke select on oskanodbreg from %1").arg(role));
  CreateForms();
  ShowWizard();
  ClickNext();
  WhenModal([&](QWidget* modal) {
    const LoginFields ui(modal);
    ui.EServer->selectAll();
    QTest::keyClicks(ui.EServer, DataSource());
    QTest::keyClicks(ui.EUser, role);
    QTest::keyClicks(ui.EPass, password);
    QTest::mouseClick(ui.BOk, Qt::LeftButton);
  });
  ClickNext();
  // The first box reports the dead server. The second comes after the login has connected, when
  // reading the registry is refused.
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1].caption, QStringLiteral("Konwerter ZQ-Rovel"));
  EXPECT_FALSE(boxes[1].text.isEmpty());
  EXPECT_EQ(Page(), 1);
  EXPECT_TRUE(FMain->isVisible());
}

TEST_F(LoginTest, AWrongPasswordIsNeitherShownNorWritten) {
  const QString wrong = QStringLiteral("Zle-haslo-3");
  CreateForms();
  ShowWizard();
  ClickNext();
  ASSERT_EQ(Page(), 1);
  int offered = 0;
  WhenModal([&](QWidget*) {
    ++offered;
    const LoginFields ui(FLogin);
    ui.EServer->selectAll();
    QTest::keyClicks(ui.EServer, DataSource());
    QTest::keyClicks(ui.EUser, role);
    QTest::keyClicks(ui.EPass, wrong);
    QTest::mouseClick(ui.BOk, Qt::LeftButton);
    // The login is refused, and the dialog is offered again.
    WhenModal([&](QWidget*) {
      // This callback is set up inside the first one, after Ok is clicked, so it meets the dialog
      // offered again after the refusal. Cancelling there ends the attempt, which makes two offers
      // in all.
      ++offered;
      const LoginFields again(FLogin);
      EXPECT_EQ(again.EServer->text(), DataSource());
      EXPECT_EQ(again.EUser->text(), role);
      EXPECT_EQ(again.EPass->echoMode(), QLineEdit::Password);
      QTest::mouseClick(again.BCancel, Qt::LeftButton);
    });
  });
  ClickNext();
  EXPECT_EQ(offered, 2);
  // One box is for the dead server and one for the refused password; neither text may contain the
  // password that was typed.
  ASSERT_EQ(boxes.size(), 2u);
  for (const ShownBox& box : boxes) {
    EXPECT_TRUE(box.text.startsWith(QStringLiteral("Wystąpił błąd podczas próby połączenia :\n")));
    EXPECT_FALSE(box.text.contains(wrong)) << box.text.toStdString();
  }
  EXPECT_EQ(Page(), 1);
  EXPECT_FALSE(DataM->ADOConnection.Connected());
  DestroyForms();
  EXPECT_FALSE(AnyFileContains(dataDir.path(), wrong.toUtf8()));
  EXPECT_FALSE(AnyFileContains(workDir.path(), wrong.toUtf8()));
}
