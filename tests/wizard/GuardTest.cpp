// An exception that a handler lets escape is shown in a box and stops there.
#include <gtest/gtest.h>

#include "Guard.h"
#include "platform/Errors.h"
#include "platform/MessageBox.h"

TEST(Guard, ShowsTheMessageOfAnEscapedErrorAndStops) {
  QString shown, caption;
  auto previous = SetMessageBoxHandler([&](const QString& text, const QString& cap, int) {
    shown = text;
    caption = cap;
    return 1;
  });
  Guarded([] { throw Exception(QStringLiteral("Błąd połączenia")); });
  EXPECT_EQ(shown, QStringLiteral("Błąd połączenia"));
  EXPECT_EQ(caption, QStringLiteral("Konwerter ZQ-Rovel"));
  Guarded([] { throw std::runtime_error("other"); });
  EXPECT_EQ(shown, QStringLiteral("other"));
  SetMessageBoxHandler(previous);
}
