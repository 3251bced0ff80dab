#pragma once
// Helpers of the wizard's widget tests: pictures of windows for doc/screenshots,
// and a way to act on a modal window that the code under test opens.
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>

class TZQDBGrid;

// Saves a picture of the window as doc/screenshots/<name>.png in the source
// tree and returns its path. The window is shown and laid out first.
QString SaveScreenshot(QWidget* window, const QString& name);
// The same, with the visible popups (windows of their own, such as a
// completion list) drawn where they stand over the window.
QString SaveScreenshot(QWidget* window, const QString& name, const QList<QWidget*>& popups);

// Runs action on the next modal window that appears (the active modal widget
// other than the one active now), from the event loop of that window's exec().
// Fails the test when none appears within timeoutMs.
void WhenModal(std::function<void(QWidget*)> action, int timeoutMs = 10000);

// Runs the event loop until condition holds or timeoutMs passes; true when it holds.
bool WaitFor(const std::function<bool()>& condition, int timeoutMs = 10000);

// The grid's row whose first column reads name, or -1.
int RowNamed(const TZQDBGrid* grid, const QString& name);

// Whether a tkonwer process runs on this export (the paths of the tests are
// their own, so no other process matches).
bool ConverterRunsOn(const QString& exportPath);

// An environment variable set for the lifetime of the object.
class ScopedEnv {
public:
  ScopedEnv(const char* name, const QByteArray& value) : name_(name) { qputenv(name, value); }
  ~ScopedEnv() { qunsetenv(name_); }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
  const char* name_;
};
