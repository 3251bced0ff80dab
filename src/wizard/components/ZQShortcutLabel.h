#pragma once
// A label that names the key which presses its button, and the form-wide key
// preview that looks at every key before the focused control does.
#include <QAbstractButton>
#include <QLabel>
#include <QObject>
#include <QPointer>
#include <functional>

class QKeyEvent;

// Shortcut codes: the key's virtual-key code plus 0x2000 Shift, 0x4000 Ctrl,
// 0x8000 Alt (13 Enter, 27 Esc, 121 F10, 16462 Ctrl+N, 16464 Ctrl+P, 16474 Ctrl+Z).
namespace shortcut {
constexpr int Shift = 0x2000, Ctrl = 0x4000, Alt = 0x8000;
constexpr int Enter = 13, Esc = 27, F10 = 121;
constexpr int CtrlN = Ctrl + 'N', CtrlP = Ctrl + 'P', CtrlZ = Ctrl + 'Z';
// The virtual-key code of a Qt key (0 for keys without one).
int VirtualKey(int qtKey);
// The modifier bits of a key event's modifiers.
int ShiftState(Qt::KeyboardModifiers modifiers);
}  // namespace shortcut

class TZQShortcutLabel : public QLabel {
  Q_OBJECT
  Q_PROPERTY(int ShortCut READ ShortCut WRITE SetShortCut)
public:
  explicit TZQShortcutLabel(QWidget* parent = nullptr);
  int ShortCut() const { return shortCut_; }
  void SetShortCut(int code) { shortCut_ = code; }
  QAbstractButton* FocusControl() const { return focusControl_; }
  void SetFocusControl(QAbstractButton* button) { focusControl_ = button; }

  // Clicks the button of the form's shortcut label whose code matches the key
  // and shift state, when that button is enabled; true when one was clicked.
  static bool ScanButtons(QWidget* form, int key, int shift);

private:
  int shortCut_ = 0;
  QPointer<QAbstractButton> focusControl_;
};

// Sees every key press meant for a control of the form before that control
// does (a line edit's Ctrl+Z, a dialog's Enter and Esc). The handler
// returns true when it used the key, which then goes no further.
class TKeyPreview : public QObject {
public:
  using Handler = std::function<bool(QKeyEvent*)>;
  TKeyPreview(QWidget* form, Handler handler);
  ~TKeyPreview() override;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  QWidget* form_;
  Handler handler_;
};

// Key preview that hands every key to ScanButtons for the form.
TKeyPreview* InstallShortcutLabels(QWidget* form);
