#pragma once
// Helpers of the wizard's widget tests: pictures of windows for doc/screenshots,
// and a way to act on a modal window that the code under test opens.
#include <QString>
#include <QWidget>
#include <functional>

// Saves a picture of the window as doc/screenshots/<name>.png in the source
// tree and returns its path. The window is shown and laid out first.
QString SaveScreenshot(QWidget* window, const QString& name);

// Runs action on the next modal window that appears (the active modal widget
// other than the one active now), from the event loop of that window's exec().
// Fails the test when none appears within timeoutMs.
void WhenModal(std::function<void(QWidget*)> action, int timeoutMs = 10000);

// Runs the event loop until condition holds or timeoutMs passes; true when it holds.
bool WaitFor(const std::function<bool()>& condition, int timeoutMs = 10000);
