// Esc presses the close button: it closes the idle wizard, and while an
// import runs it only asks the run to stop; nothing else closes a busy wizard.
#include <QApplication>
#include <QTest>

#include "Main.h"
#include "WizardFixture.h"

using KeysTest = WizardTest;

TEST_F(KeysTest, EscapeWorksAsTheCloseButton) {
  RememberServer(QStringLiteral("demo"));
  CreateForms();
  ShowWizard();
  ASSERT_TRUE(FMain->isVisible());

  FMain->SetBusy(true);
  EXPECT_EQ(FMain->BClose->text(), QStringLiteral("Przerwij"));
  QTest::keyClick(FMain, Qt::Key_Escape);
  EXPECT_TRUE(FMain->AbortRequested());
  EXPECT_TRUE(FMain->isVisible());
  // A close request from outside is refused while busy.
  FMain->close();
  EXPECT_TRUE(FMain->isVisible());
  // The second press, with no run on the way, returns to idle.
  QTest::keyClick(FMain, Qt::Key_Escape);
  EXPECT_TRUE(FMain->isVisible());
  EXPECT_EQ(FMain->BClose->text(), QStringLiteral("&Zamknij"));
  EXPECT_FALSE(FMain->AbortRequested());
  EXPECT_EQ(FMain->BCloseTag, 0);

  QTest::keyClick(FMain, Qt::Key_Escape);
  EXPECT_FALSE(FMain->isVisible());
  EXPECT_EQ(FMain->result(), QDialog::Rejected);
}

TEST_F(KeysTest, TheCloseButtonClosesTheIdleWizardOnAnyPage) {
  RememberServer(QStringLiteral("demo"));
  CreateForms();
  ShowWizard();
  QTest::mouseClick(FMain->BNext, Qt::LeftButton);
  ASSERT_EQ(FMain->PageControl->currentIndex(), 1);
  QTest::mouseClick(FMain->BClose, Qt::LeftButton);
  EXPECT_FALSE(FMain->isVisible());
}
