#include "Placement.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QWidget>

void CentreDialog(QWidget* dialog, const QWidget* over) {
  QRect area;
  if (over && over != dialog && over->isVisible())
    area = over->frameGeometry();
  else if (QScreen* screen = dialog->screen() ? dialog->screen() : QGuiApplication::primaryScreen())
    area = screen->availableGeometry();
  if (area.isEmpty()) return;
  QRect frame = dialog->frameGeometry();
  frame.moveCenter(area.center());
  dialog->move(frame.topLeft());
}

bool PressFocusedButton(const QWidget* dialog, const QKeyEvent* event) {
  if ((event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) ||
      (event->modifiers() & ~Qt::KeypadModifier))
    return false;
  auto* button = qobject_cast<QPushButton*>(dialog->focusWidget());
  if (!button || !button->isEnabled()) return false;
  button->click();
  return true;
}
