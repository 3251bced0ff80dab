#pragma once
#include <QString>
#include <functional>
#include <vector>

// Message boxes of the application object. Flags and results are the
// platform's values: MB_OK 0, MB_OKCANCEL 1, MB_YESNOCANCEL 3, MB_YESNO 4,
// MB_ICONHAND 0x10, MB_ICONQUESTION 0x20, MB_ICONEXCLAMATION 0x30,
// MB_ICONASTERISK 0x40; IDOK 1, IDCANCEL 2, IDYES 6, IDNO 7.
namespace mb {
constexpr int OK = 0, OKCANCEL = 1, YESNOCANCEL = 3, YESNO = 4;
constexpr int ICONSTOP = 0x10, ICONQUESTION = 0x20, ICONEXCLAMATION = 0x30, ICONINFORMATION = 0x40;
constexpr int IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7;
}  // namespace mb

using MessageBoxHandler = std::function<int(const QString& text, const QString& caption, int flags)>;

// Shows a modal box and returns the button pressed. Without a handler of its
// own it uses a QMessageBox when a QApplication runs, and answers the box's
// first button otherwise.
int MessageBox(const QString& text, const QString& caption, int flags);
// A box's buttons in the platform's order: the answer each gives and its
// caption, '&' marking the access key.
struct MessageBoxButton {
  int id;
  QString caption;
};
std::vector<MessageBoxButton> MessageBoxButtons(int flags);
// The answer of the box's default button (MB_DEFBUTTON2 0x100, MB_DEFBUTTON3 0x200).
int MessageBoxDefaultAnswer(int flags);
// Replaces the box (tests script the answers); returns the previous handler.
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);
