#pragma once
#include <QString>

// Processes pending window messages when an event loop can run.
void ProcessMessages();
// Full path of the running executable.
QString ApplicationExeName();

// The screen cursor as the platform's 16-bit cursor id (0 default, -11 hourglass).
namespace cursor {
constexpr int Default = 0, HourGlass = -11;
}
int ScreenCursor();
void SetScreenCursor(int cursorId);
