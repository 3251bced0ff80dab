#include "components/ZQDialogFrame.h"

#include <QApplication>
#include <QMainWindow>

#include "Placement.h"

void SetDialogBorderWithoutIcons(QWidget* form) {
  form->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
}

void CenterOnMainForm(QWidget* form) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w != form && w->isVisible() && qobject_cast<QMainWindow*>(w)) {
      CentreDialog(form, w);
      return;
    }
  CenterOnScreen(form);
}

void CenterOnScreen(QWidget* form) { CentreDialog(form, nullptr); }

void SetFlatCaption(QAbstractButton* button, const QString& text, int maxWidth) {
  QString caption = button->fontMetrics().elidedText(text, Qt::ElideRight, maxWidth);
  button->setText(caption.replace(QLatin1Char('&'), QStringLiteral("&&")));
}
