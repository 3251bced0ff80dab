/*
 * Sets up three small input widgets; the edit reports a loss of focus through Exited, after the
 * base class has handled the event.
 */
#include "components/ZQControls.h"

#include <QApplication>
#include <QStyle>

TZQEdit::TZQEdit(QWidget* parent) : QLineEdit(parent) {}

void TZQEdit::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  emit Exited();
}

TZQComboBox::TZQComboBox(QWidget* parent) : QComboBox(parent) {
  setEditable(false);
  setMaxVisibleItems(10);
}

TZQFolderBtn::TZQFolderBtn(QWidget* parent) : QToolButton(parent) {
  setIcon(QApplication::style()->standardIcon(QStyle::SP_DirOpenIcon));
  setToolButtonStyle(Qt::ToolButtonIconOnly);
}
