/*
 * Lets a key pressed anywhere in a form click the button tied to a shortcut label. An
 * application-wide filter sees the key before the focused control, turns it into a key code with
 * shift bits and looks for a label with that ShortCut; a key that clicked a button goes no
 * further.
 */
#include "components/ZQShortcutLabel.h"

#include <QApplication>
#include <QKeyEvent>

#include "Guard.h"

namespace shortcut {
// F5 gives 112 + 4 = 116. A key outside these cases gives 0, which ScanButtons refuses.
int VirtualKey(int qtKey) {
  if (qtKey == Qt::Key_Return || qtKey == Qt::Key_Enter) return 13;
  if (qtKey == Qt::Key_Escape) return 27;
  if (qtKey == Qt::Key_Tab) return 9;
  if (qtKey == Qt::Key_Space) return 32;
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return 112 + (qtKey - Qt::Key_F1);
  if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return 'A' + (qtKey - Qt::Key_A);
  if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return '0' + (qtKey - Qt::Key_0);
  return 0;
}

int ShiftState(Qt::KeyboardModifiers modifiers) {
  int state = 0;
  if (modifiers & Qt::ShiftModifier) state |= Shift;
  if (modifiers & Qt::ControlModifier) state |= Ctrl;
  if (modifiers & Qt::AltModifier) state |= Alt;
  return state;
}
}  // namespace shortcut

TZQShortcutLabel::TZQShortcutLabel(QWidget* parent) : QLabel(parent) {}

bool TZQShortcutLabel::ScanButtons(QWidget* form, int key, int shift) {
  if (!form || key == 0) return false;
  const int code = key | shift;
  for (TZQShortcutLabel* label : form->findChildren<TZQShortcutLabel*>()) {
    QAbstractButton* button = label->FocusControl();
    if (label->ShortCut() != code || !button) continue;
    // A matching button that is disabled or hidden ends the search, and the key goes on to the
    // focused control.
    if (!button->isEnabled() || !button->isVisibleTo(form)) return false;
    button->click();
    return true;
  }
  return false;
}

TKeyPreview::TKeyPreview(QWidget* form, Handler handler) : QObject(form), form_(form), handler_(std::move(handler)) {
  qApp->installEventFilter(this);
}

TKeyPreview::~TKeyPreview() {
  if (qApp) qApp->removeEventFilter(this);
}

bool TKeyPreview::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  auto* widget = qobject_cast<QWidget*>(watched);
  // Keys of other windows, a dialog opened over this form included, are left alone.
  if (!widget || widget->window() != form_ || !form_->isVisible()) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  bool used = false;
  Guarded([&] { used = handler_(key); });
  if (used) key->accept();
  return used;
}

// The preview is a child of the form and goes with it, so the captured pointer stays valid.
TKeyPreview* InstallShortcutLabels(QWidget* form) {
  return new TKeyPreview(form, [form](QKeyEvent* key) {
    return TZQShortcutLabel::ScanButtons(form, shortcut::VirtualKey(key->key()),
                                         shortcut::ShiftState(key->modifiers()));
  });
}
