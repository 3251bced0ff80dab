#pragma once
// Every Qt slot and event handler of the wizard is the boundary at which an
// exception stops: Qt's event loop must never see one. The handler catches it
// and shows its message as the application object would, and the window goes
// on where it was.
#include <QString>
#include <exception>
#include <utility>

// The caption of the box that shows an escaped error: the program's own name.
QString ApplicationTitle();
// Shows the message of the exception being handled (call inside a catch).
void ShowCurrentException();

template <typename F>
void Guarded(F&& f) noexcept {
  try {
    std::forward<F>(f)();
  } catch (...) {
    ShowCurrentException();
  }
}
