/*
 * Gives dialogs their frame, place and flat captions; placement works on the frame's rectangle,
 * borders included, so the window as seen is what gets centred.
 */
#include "components/ZQDialogFrame.h"

#include <QApplication>
#include <QMainWindow>
#include <QScreen>

void SetDialogBorderWithoutIcons(QWidget* form) {
  // setWindowFlags hides a visible widget, so this belongs before the dialog is shown.
  form->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
}

namespace {
void CenterOn(QWidget* form, const QRect& area) {
  QRect frame = form->frameGeometry();
  frame.moveCenter(area.center());
  form->move(frame.topLeft());
}
}  // namespace

void CenterOnMainForm(QWidget* form) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w != form && w->isVisible() && qobject_cast<QMainWindow*>(w)) {
      CenterOn(form, w->frameGeometry());
      return;
    }
  CenterOnScreen(form);
}

void CenterOnScreen(QWidget* form) {
  QScreen* screen = form->screen() ? form->screen() : QGuiApplication::primaryScreen();
  if (screen) CenterOn(form, screen->availableGeometry());
}

void SetFlatCaption(QAbstractButton* button, const QString& text, int maxWidth) {
  // Cut first, doubled after: a doubled ampersand is drawn as one and must not count twice towards
  // maxWidth.
  QString caption = button->fontMetrics().elidedText(text, Qt::ElideRight, maxWidth);
  button->setText(caption.replace(QLatin1Char('&'), QStringLiteral("&&")));
}
