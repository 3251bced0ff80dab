// The login dialog as the data module's connect operation offers it after a
// failed connection, and its own answers and keys.
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

#include "DialogHost.h"
#include "Login.h"
#include "WizardSupport.h"
#include "components/ZQControls.h"
#include "core/Data.h"
#include "fixtures/TestLedger.h"

namespace {

// A socket directory that does not exist: the server cannot be reached.
const QString kNoServer = QStringLiteral("/nonexistent-ledger-socket,5432");

TZQEdit* Edit(QWidget* f, const char* name) { return Child<TZQEdit>(f, name); }
// Null while no window of the program is active, which is why OnLogin activates the dialog before
// it runs its action.
QWidget* Focused() { return QApplication::focusWidget(); }

// Replaces an edit's text as a person does: select all, type.
void Retype(TZQEdit* edit, const QString& text) {
  // The click gives the field the focus, and Ctrl+A makes the typed text replace the old content
  // instead of being added to it.
  QTest::mouseClick(edit, Qt::LeftButton);
  QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
  // Typing an empty text sends no key at all and would leave the old content in place, so clearing
  // needs a key of its own.
  if (text.isEmpty())
    QTest::keyClick(edit, Qt::Key_Delete);
  else
    QTest::keyClicks(edit, text);
}

// Runs act on the login dialog once it is shown.
void OnLogin(std::function<void(QWidget*)> act) {
  // Call this before Execute or Connect: they return only after the dialog has closed, so the
  // action must be waiting by then. The lambda keeps its own copy of act, because OnLogin has
  // returned before the dialog is up.
  WhenModal([act](QWidget* modal) {
    // ASSERT_EQ leaves only this lambda: with another modal window the action is skipped and the
    // failure recorded, but the test itself goes on.
    ASSERT_EQ(modal, FLogin);
    // A window manager activates a new modal window; the offscreen platform leaves it to us.
    QApplication::setActiveWindow(modal);
    act(modal);
    // An action that leaves the dialog open would keep the caller waiting in the modal loop for
    // good; the failure is noted and the dialog cancelled, so that the run goes on.
    if (modal->isVisible()) {
      ADD_FAILURE() << "the login dialog is still open";
      Child<QPushButton>(modal, "BCancel")->click();
    }
  });
}

// The dialog alone, run through Execute with no connection behind it. host is declared first, so
// it outlives the form.
class LoginDialog : public ::testing::Test {
protected:
  DialogHost host;
  TFLogin form;
};

TEST_F(LoginDialog, CancellingLeavesTheArgumentsAsTheyWere) {
  struct Case {
    const char* how;
    std::function<void(QWidget*)> cancel;
  };
  const std::vector<Case> cases = {
      {"Anuluj clicked", [](QWidget* f) { QTest::mouseClick(Child<QPushButton>(f, "BCancel"), Qt::LeftButton); }},
      {"Escape", [](QWidget*) { QTest::keyClick(Focused(), Qt::Key_Escape); }},
      {"close box", [](QWidget* f) { f->close(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    // New arguments for each case, so a case that wrote into them cannot spoil the next one. The
    // form is the same throughout.
    QString server = QStringLiteral("serwer1"), user = QStringLiteral("jan"), password = QStringLiteral("stare");
    OnLogin([&](QWidget* f) {
      Retype(Edit(f, "EServer"), QStringLiteral("inny"));
      Retype(Edit(f, "EUser"), QStringLiteral("ktos"));
      Retype(Edit(f, "EPass"), QStringLiteral("tajne"));
      c.cancel(f);
    });
    EXPECT_FALSE(form.Execute(server, user, password));
    // The form's own codes are 1 for confirmed and 2 for cancelled; 2 is not QDialog::Rejected,
    // which is 0.
    EXPECT_EQ(form.result(), 2);
    EXPECT_EQ(server, QStringLiteral("serwer1"));
    EXPECT_EQ(user, QStringLiteral("jan"));
    EXPECT_EQ(password, QStringLiteral("stare"));
  }
}

// The password goes in as "stare" and comes out empty: a new form does not show the caller's
// password, and Ok hands back what the field holds.
TEST_F(LoginDialog, EnterDoesNotConfirmAndAnEmptyPasswordComesBackEmpty) {
  QString server = QStringLiteral("serwer1"), user, password = QStringLiteral("stare");
  OnLogin([&](QWidget* f) {
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Logowanie do serwera"));
    EXPECT_EQ(Focused(), Edit(f, "EUser"));
    EXPECT_EQ(Edit(f, "EServer")->text(), QStringLiteral("serwer1"));
    EXPECT_TRUE(Edit(f, "EPass")->text().isEmpty());
    EXPECT_EQ(f->size(), QSize(232, 143));
    EXPECT_EQ(Child<QLabel>(f, "Label1")->text(), QStringLiteral("Serwer"));
    EXPECT_EQ(Child<QLabel>(f, "Label2")->text(), QStringLiteral("Uzytkownik"));
    EXPECT_EQ(Child<QLabel>(f, "Label3")->text(), QStringLiteral("Hasło"));
    EXPECT_EQ(Child<QPushButton>(f, "BOk")->text(), QStringLiteral("Ok"));
    EXPECT_EQ(Child<QPushButton>(f, "BCancel")->text(), QStringLiteral("Anuluj"));
    // The tab order starts at the buttons, then the three fields.
    for (const char* next : {"EPass", "BOk", "BCancel", "EServer", "EUser"}) {
      // From EUser five Tabs go once round the ring and end in EUser again, so the name typed
      // after the loop lands there.
      QTest::keyClick(Focused(), Qt::Key_Tab);
      EXPECT_EQ(Focused(), Child<QWidget>(f, next)) << next;
    }
    QTest::keyClicks(Focused(), QStringLiteral("jan"));
    for (const char* name : {"EServer", "EUser", "EPass"}) {
      QTest::mouseClick(Edit(f, name), Qt::LeftButton);
      // Qt has separate key codes for the main Return and the keypad Enter, so both are tried in
      // each field.
      QTest::keyClick(Edit(f, name), Qt::Key_Return);
      QTest::keyClick(Edit(f, name), Qt::Key_Enter);
      // Lets a close that was only queued by the keys take effect before the check.
      QApplication::processEvents();
      EXPECT_TRUE(f->isVisible()) << name;
    }
    QTest::mouseClick(Child<QPushButton>(f, "BOk"), Qt::LeftButton);
  });
  EXPECT_TRUE(form.Execute(server, user, password));
  EXPECT_EQ(server, QStringLiteral("serwer1"));
  EXPECT_EQ(user, QStringLiteral("jan"));
  EXPECT_TRUE(password.isEmpty());
}

// Enter on a focused button presses it, as Space does; Enter in a field still
// confirms nothing (above).
TEST_F(LoginDialog, EnterPressesTheFocusedButton) {
  struct Case {
    const char* button;
    Qt::Key key;
    bool confirmed;
  } cases[] = {
      {"BOk", Qt::Key_Return, true},
      {"BOk", Qt::Key_Enter, true},
      {"BCancel", Qt::Key_Return, false},
      {"BCancel", Qt::Key_Enter, false},
  };
  bool pictured = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.button) + (c.key == Qt::Key_Enter ? " keypad Enter" : " Return"));
    QString server = QStringLiteral("serwer1"), user = QStringLiteral("jan"), password;
    OnLogin([&](QWidget* f) {
      Retype(Edit(f, "EUser"), QStringLiteral("ktos"));
      // Leaves the focus in EPass: by the tab order checked above, one Tab then reaches BOk and
      // two reach BCancel.
      Retype(Edit(f, "EPass"), QStringLiteral("tajne"));
      // To the button with the keyboard, as a user who does not reach for the mouse.
      while (Focused() != Child<QWidget>(f, c.button)) QTest::keyClick(Focused(), Qt::Key_Tab);
      if (!pictured) SaveScreenshot(f, QStringLiteral("login_ok_focused"));
      pictured = true;
      // A real keypad Enter carries the keypad modifier, so the sent key does too.
      QTest::keyClick(Focused(), c.key, c.key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
    });
    EXPECT_EQ(form.Execute(server, user, password), c.confirmed);
    EXPECT_EQ(form.result(), c.confirmed ? 1 : 2);
    EXPECT_EQ(user, c.confirmed ? QStringLiteral("ktos") : QStringLiteral("jan"));
    EXPECT_EQ(password, c.confirmed ? QStringLiteral("tajne") : QString());
  }
}

// The stand-in server with a login role of its own, dropped at the end.
class LoginThroughConnect : public ::testing::Test {
protected:
  LoginThroughConnect() {
    // Roles belong to the whole server, not to one database: one left by a run that broke off
    // would make the create below fail.
    AdminExec(QStringLiteral("postgres"), QStringLiteral("drop role if exists %1").arg(role_));
    AdminExec(QStringLiteral("postgres"),
              QStringLiteral("create role %1 login password '%2'").arg(role_, kPassword));
    DataM = &dm;
  }
  ~LoginThroughConnect() override {
    // dm is destroyed only after this body, so its connections are closed here, before the role
    // they are logged in as is dropped.
    for (ado::TADOConnection* c :
         {&dm.ADOConnection, &dm.IntegratedConnection, &dm.MaxValuesConnection, &dm.BrowseConnection}) {
      // One try for each connection: a failed close does not keep the others open, and no
      // exception leaves the destructor, which would end the program.
      try {
        c->Close();
      } catch (...) {
      }
    }
    // Otherwise the global pointer would outlive dm.
    if (DataM == &dm) DataM = nullptr;
    try {
      AdminExec(QStringLiteral("postgres"), QStringLiteral("drop role if exists %1").arg(role_));
    } catch (...) {
    }
  }
  // Asks the server itself whom the session runs as. Without a row the result is empty, which
  // cannot equal role_.
  QString CurrentUser(ado::TADOConnection& c) {
    ado::TRecordsetPtr rs = c.Execute(QStringLiteral("select current_user"));
    return rs && !rs->Rows.empty() ? rs->Rows[0][0].toString() : QString();
  }

  const QString role_ = QStringLiteral("ksiegowa_logowanie");
  const QString kPassword = QStringLiteral("Zaq1@wsx");
  // Declared before dm, so the ledger is destroyed after the connections that use it.
  TestLedger db{QStringLiteral("login")};
  DialogHost host;
  TDataM dm;
  TFLogin form;
};

TEST_F(LoginThroughConnect, ConfirmedLoginConnectsAsTheRoleAndTheCancelledOneGivesUp) {
  const QString server = db.Server().DataSource();
  // A wrong password first: the connection fails again and the dialog comes back.
  OnLogin([&](QWidget* f) {
    EXPECT_EQ(Edit(f, "EServer")->text(), kNoServer);
    EXPECT_TRUE(Edit(f, "EUser")->text().isEmpty());
    EXPECT_EQ(Focused(), Edit(f, "EUser"));
    Retype(Edit(f, "EUser"), role_);
    Retype(Edit(f, "EPass"), QStringLiteral("zle-haslo"));
    EXPECT_EQ(Edit(f, "EPass")->echoMode(), QLineEdit::Password);
    QTest::mouseClick(Edit(f, "EUser"), Qt::LeftButton);
    SaveScreenshot(f, QStringLiteral("login"));
    Retype(Edit(f, "EServer"), server);
    QTest::mouseClick(Child<QPushButton>(f, "BOk"), Qt::LeftButton);
    // Set up only after BOk was pressed in the first dialog, so it waits for the second one.
    OnLogin([&](QWidget* again) {
      EXPECT_EQ(Edit(again, "EServer")->text(), server);
      EXPECT_EQ(Edit(again, "EUser")->text(), role_);
      Retype(Edit(again, "EPass"), kPassword);
      QTest::mouseClick(Child<QPushButton>(again, "BOk"), Qt::LeftButton);
    });
  });
  ASSERT_TRUE(dm.Connect(kNoServer, db.Name()));
  // The unreachable server brings a box and the first dialog, the wrong password a box and the
  // second: two calls and two boxes.
  EXPECT_EQ(host.loginCalls, 2);
  EXPECT_EQ(host.serverText, server);
  for (ado::TADOConnection* c :
       {&dm.ADOConnection, &dm.IntegratedConnection, &dm.MaxValuesConnection, &dm.BrowseConnection})
    EXPECT_EQ(CurrentUser(*c), role_);
  ASSERT_EQ(host.boxes.size(), 2u);
  for (const auto& box : host.boxes) {
    EXPECT_EQ(box.caption, QStringLiteral("Uwaga !"));
    EXPECT_FALSE(box.text.contains(kPassword));
    EXPECT_FALSE(box.text.contains(QStringLiteral("zle-haslo")));
  }

  // The next connect starts again without a user; the field keeps the password, masked.
  host.serverText.clear();
  OnLogin([&](QWidget* f) {
    EXPECT_EQ(Edit(f, "EServer")->text(), kNoServer);
    EXPECT_TRUE(Edit(f, "EUser")->text().isEmpty());
    EXPECT_EQ(Edit(f, "EPass")->text(), kPassword);
    EXPECT_EQ(Edit(f, "EPass")->echoMode(), QLineEdit::Password);
    QTest::keyClick(Focused(), Qt::Key_Escape);
  });
  // Cancelling makes Connect give up: the count goes from 2 to 3, the cleared serverText stays
  // empty, and ADOConnection, open until now, ends closed.
  EXPECT_FALSE(dm.Connect(kNoServer, db.Name()));
  EXPECT_EQ(host.loginCalls, 3);
  EXPECT_TRUE(host.serverText.isEmpty());
  EXPECT_FALSE(dm.ADOConnection.Connected());
}

}  // namespace
