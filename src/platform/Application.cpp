/*
 * Gives the program its message pump, executable path and screen cursor, each usable with or
 * without a Qt application object; the cursor id lives in one process-wide variable.
 */
#include "platform/Application.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QCursor>
#include <QGuiApplication>

namespace {
int g_cursor = cursor::Default;
}

void ProcessMessages() {
  if (QCoreApplication::instance()) QCoreApplication::processEvents();
}

QString ApplicationExeName() {
  if (QCoreApplication::instance()) return QCoreApplication::applicationFilePath();
  return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

int ScreenCursor() { return g_cursor; }

void SetScreenCursor(int cursorId) {
  if (cursorId == g_cursor) return;
  const bool gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
  // Qt stacks override cursors, so leaving the hourglass pops the entry pushed below; the early
  // return keeps a repeated hourglass from pushing a second one.
  if (gui && g_cursor == cursor::HourGlass) QGuiApplication::restoreOverrideCursor();
  g_cursor = cursorId;
  if (gui && cursorId == cursor::HourGlass) QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}
