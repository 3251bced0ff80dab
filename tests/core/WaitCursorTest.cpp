/*
 * Checks that TWaitCursor shows the hourglass while it is in scope and then puts back the cursor
 * it found, also when guards are nested or an exception ends the scope.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "core/Globals.h"
#include "platform/Application.h"

namespace {

class WaitCursor : public ::testing::Test {
protected:
  // The cursor is state shared between tests, so it is reset on both sides.
  void SetUp() override { SetScreenCursor(cursor::Default); }
  void TearDown() override { SetScreenCursor(cursor::Default); }
};

TEST_F(WaitCursor, ShowsTheHourglassAndRestoresTheCursorBefore) {
  SetScreenCursor(-21);  // any other cursor the program showed
  {
    TWaitCursor wait;
    EXPECT_EQ(ScreenCursor(), cursor::HourGlass);
  }
  EXPECT_EQ(ScreenCursor(), -21);
}

TEST_F(WaitCursor, NestedGuardsRestoreInTurn) {
  {
    TWaitCursor outer;
    {
      TWaitCursor inner;
      EXPECT_EQ(ScreenCursor(), cursor::HourGlass);
    }
    // The inner guard found the hourglass and so restores that, not the default.
    EXPECT_EQ(ScreenCursor(), cursor::HourGlass);
  }
  EXPECT_EQ(ScreenCursor(), cursor::Default);
}

TEST_F(WaitCursor, RestoresWhenAnExceptionLeavesItsScope) {
  try {
    TWaitCursor outer;
    TWaitCursor inner;
    throw std::runtime_error("interrupted");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(ScreenCursor(), cursor::Default);
}

}  // namespace
