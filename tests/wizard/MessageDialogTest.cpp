// The question after a failed file or record: its answers, its keys, and the
// error detail that it shows once.
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <gtest/gtest.h>

#include <functional>

#include "Message.h"
#include "WizardSupport.h"
#include "DialogHost.h"

namespace {

// The host is declared before the form, so it is there when the form is constructed and outlives
// it. Tests hand the dialog its error detail through host.lastErrorDetail.
class QuestionDialog : public ::testing::Test {
protected:
  FakeHost host;
  TFMessage form;

  // Asks, running act on the shown dialog; the dialog must have closed by then.
  int AskWith(const QString& message, std::function<void(TFMessage*)> act) {
    bool acted = false;
    // Ask does not return until the dialog is closed, so the callback is set up first and runs
    // inside Ask. The locals it captures by reference are therefore still alive.
    WhenModal([&](QWidget* modal) {
      // A failed ASSERT leaves only this lambda, not the test. The acted flag then stays false and
      // is reported after Ask returns.
      ASSERT_EQ(modal, &form);
      // A window manager activates a new modal window; the offscreen platform leaves it to us.
      QApplication::setActiveWindow(&form);
      act(&form);
      acted = true;
      // A dialog left open would keep Ask from returning, so the failure is recorded and Button1
      // is clicked to end it.
      if (form.isVisible()) {
        ADD_FAILURE() << "the dialog is still open";
        Child<QPushButton>(&form, "Button1")->click();
      }
    });
    const int answer = form.Ask(message);
    EXPECT_TRUE(acted);
    return answer;
  }
  static QWidget* Focused() { return QApplication::focusWidget(); }
};

struct Answer {
  const char* how;
  std::function<void(TFMessage*)> act;
  int result;
};

TEST_F(QuestionDialog, EveryWayOfAnsweringGivesItsResult) {
  // The results are 7 for Nie, 6 for Tak, 10 for Tak na wszystkie and 2 for the close box. Enter
  // pressed at once gives 7 because Nie has the focus when the dialog opens, and one Tab moves it
  // to Tak, so Enter then gives 6.
  const std::vector<Answer> cases = {
      {"Nie clicked", [](TFMessage* f) { QTest::mouseClick(Child<QPushButton>(f, "Button2"), Qt::LeftButton); }, 7},
      {"Tak clicked", [](TFMessage* f) { QTest::mouseClick(Child<QPushButton>(f, "Button1"), Qt::LeftButton); }, 6},
      {"Tak na wszystkie clicked", [](TFMessage* f) { QTest::mouseClick(Child<QPushButton>(f, "Button3"), Qt::LeftButton); }, 10},
      {"Enter at once", [](TFMessage*) { QTest::keyClick(Focused(), Qt::Key_Return); }, 7},
      {"keypad Enter at once", [](TFMessage*) { QTest::keyClick(Focused(), Qt::Key_Enter); }, 7},
      {"Tab to Tak, then Enter",
       [](TFMessage*) {
         QTest::keyClick(Focused(), Qt::Key_Tab);
         QTest::keyClick(Focused(), Qt::Key_Return);
       },
       6},
      {"close box", [](TFMessage* f) { f->close(); }, 2},
  };
  for (const Answer& c : cases) {
    SCOPED_TRACE(c.how);
    // The detail is set again in each round because every answer, the close box included, must
    // leave it empty.
    host.lastErrorDetail = QStringLiteral("Zły format kwoty");
    EXPECT_EQ(AskWith(QStringLiteral("Błąd konwersji pliku /dane/Sprzedaz 03.rvm"), c.act), c.result);
    EXPECT_TRUE(host.lastErrorDetail.isEmpty());
  }
}

TEST_F(QuestionDialog, EscapeDoesNothing) {
  const int answer = AskWith(QStringLiteral("Brak pliku /dane/Sprzedaz 03.rvm"), [](TFMessage* f) {
    QTest::keyClick(Focused(), Qt::Key_Escape);
    // A close that Escape had only queued would take effect here, before the visibility check. The
    // focus must not move either.
    QApplication::processEvents();
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(Focused(), Child<QPushButton>(f, "Button2"));
    QTest::mouseClick(Child<QPushButton>(f, "Button1"), Qt::LeftButton);
  });
  // The 6 comes from the click on Tak, which shows that Escape left no result of its own behind.
  EXPECT_EQ(answer, 6);
}

TEST_F(QuestionDialog, DetailIsShownOnceAndTheQuestionWithoutOneHasNoMemo) {
  const QString detail = QStringLiteral(
      "Nie zdefiniowano Rejestru do którego mógłby być przypisany aktualny zapis wg dokumentu FV 12/2024\n"
      "Zapis nr 12");
  host.lastErrorDetail = detail;
  EXPECT_EQ(AskWith(QStringLiteral("Błąd konwersji pliku /dane/Sprzedaz 03.rvm"),
                    [&](TFMessage* f) {
                      EXPECT_EQ(f->windowTitle(), QStringLiteral("Uwaga"));
                      EXPECT_EQ(f->size(), QSize(398, 166));
                      EXPECT_TRUE(Child<QPlainTextEdit>(f, "Memo")->isVisible());
                      EXPECT_TRUE(Child<QPlainTextEdit>(f, "Memo")->isReadOnly());
                      EXPECT_EQ(Child<QPlainTextEdit>(f, "Memo")->toPlainText(), detail);
                      EXPECT_EQ(Child<QLabel>(f, "Label")->text(), QStringLiteral("Błąd konwersji pliku /dane/Sprzedaz 03.rvm"));
                      EXPECT_EQ(Child<QLabel>(f, "Label2")->text(), QStringLiteral("Czy chcesz kontynuować konwersję ?"));
                      EXPECT_EQ(Child<QPushButton>(f, "Button2")->text(), QStringLiteral("&Nie"));
                      EXPECT_EQ(Child<QPushButton>(f, "Button1")->text(), QStringLiteral("&Tak"));
                      EXPECT_EQ(Child<QPushButton>(f, "Button3")->text(), QStringLiteral("Tak na &wszystkie"));
                      // Positions are compared rather than fixed: from left to right the order
                      // must be Nie, Tak, Tak na wszystkie.
                      EXPECT_LT(Child<QPushButton>(f, "Button2")->x(), Child<QPushButton>(f, "Button1")->x());
                      EXPECT_LT(Child<QPushButton>(f, "Button1")->x(), Child<QPushButton>(f, "Button3")->x());
                      // Nie is both the default button and the focused one, so a hasty Enter stops
                      // the conversion instead of continuing it.
                      EXPECT_TRUE(Child<QPushButton>(f, "Button2")->isDefault());
                      EXPECT_EQ(Focused(), Child<QPushButton>(f, "Button2"));
                      EXPECT_FALSE(Child<QLabel>(f, "Image1")->pixmap().isNull());
                      SaveScreenshot(f, QStringLiteral("question-with-detail"));
                      QTest::mouseClick(Child<QPushButton>(f, "Button1"), Qt::LeftButton);
                    }),
            6);
  // The detail has been used up by this first question, so the second one below starts without
  // any, although nothing here resets it.
  EXPECT_TRUE(host.lastErrorDetail.isEmpty());

  // The next question has no detail: the memo is hidden, the labels stay where they were.
  const QPoint questionAt = Child<QLabel>(&form, "Label2")->pos();
  // The same form is asked again, so questionAt, read after the first answer, is where the label
  // stood with the memo shown. An equal position and size now mean that hiding the memo shifts
  // nothing.
  EXPECT_EQ(AskWith(QStringLiteral("Brak pliku /dane/Zakup 03.rvm"),
                    [&](TFMessage* f) {
                      EXPECT_FALSE(Child<QPlainTextEdit>(f, "Memo")->isVisible());
                      EXPECT_EQ(Child<QLabel>(f, "Label")->text(), QStringLiteral("Brak pliku /dane/Zakup 03.rvm"));
                      EXPECT_TRUE(Child<QLabel>(f, "Label2")->isVisible());
                      EXPECT_EQ(Child<QLabel>(f, "Label2")->pos(), questionAt);
                      EXPECT_EQ(f->size(), QSize(398, 166));
                      EXPECT_EQ(Focused(), Child<QPushButton>(f, "Button2"));
                      SaveScreenshot(f, QStringLiteral("question-without-detail"));
                      QTest::keyClick(Focused(), Qt::Key_Return);
                    }),
            7);
}

TEST_F(QuestionDialog, LongDetailIsShownWholeWithAScrollBar) {
  struct Case {
    int lines;
    bool scrolls;
  };
  // One line fits the memo and twelve do not. The scroll bar is visible both times, but its
  // maximum is above zero only when there is text to scroll to.
  for (const Case c : {Case{1, false}, Case{12, true}}) {
    SCOPED_TRACE(c.lines);
    QStringList lines;
    // For twelve lines this makes "Linia 1 opisu błędu" up to "Linia 12 opisu błędu", so each line
    // can be told from the others by its number.
    for (int i = 1; i <= c.lines; ++i) lines << QStringLiteral("Linia %1 opisu błędu").arg(i);
    host.lastErrorDetail = lines.join(QLatin1Char('\n'));
    AskWith(QStringLiteral("Krytyczny błąd konwersji pliku a.rvm"), [&](TFMessage* f) {
      EXPECT_EQ(Child<QPlainTextEdit>(f, "Memo")->toPlainText(), lines.join(QLatin1Char('\n')));
      QScrollBar* bar = Child<QPlainTextEdit>(f, "Memo")->verticalScrollBar();
      EXPECT_TRUE(bar->isVisible());
      EXPECT_EQ(bar->maximum() > 0, c.scrolls);
      if (c.scrolls) {
        bar->setValue(bar->maximum());
        EXPECT_TRUE(Child<QPlainTextEdit>(f, "Memo")->cursorForPosition(QPoint(4, Child<QPlainTextEdit>(f, "Memo")->viewport()->height() - 8))
                        .block()
                        .text()
                        .startsWith(QStringLiteral("Linia %1").arg(c.lines)));
      }
      QTest::mouseClick(Child<QPushButton>(f, "Button2"), Qt::LeftButton);
    });
  }
}

}  // namespace
