#pragma once
class QWidget;

// Puts the dialog in the middle of the given window, or of the screen when
// there is none; dialogs without a parent are not placed by Qt itself.
void CentreDialog(QWidget* dialog, const QWidget* over);
