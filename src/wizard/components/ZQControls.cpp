#include "components/ZQControls.h"

#include <QApplication>
#include <QFocusEvent>
#include <QStyle>

TZQEdit::TZQEdit(QWidget* parent) : QLineEdit(parent) {}

void TZQEdit::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  // The edit is left when another control of its window takes the focus. A
  // popup (the edit's own context menu) or another window taking it is no
  // leaving: the focus comes back to the edit as it was.
  if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason) return;
  const QWidget* next = QApplication::focusWidget();
  if (!next || next->window() != window()) return;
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
