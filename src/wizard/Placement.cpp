/*
 * Centres a dialog on another visible window's frame, or else on a screen's available area; if
 * neither gives an area, the dialog stays where it is.
 */
#include "Placement.h"

#include <QGuiApplication>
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
