#pragma once
class QKeyEvent;
class QWidget;

// Puts the dialog in the middle of the given window, or of the screen when
// there is none; dialogs without a parent are not placed by Qt itself.
void CentreDialog(QWidget* dialog, const QWidget* over);

// Enter (on the keypad too) on a focused, enabled push button presses it, as
// Space does; true when it did. In a field Enter presses nothing, since the
// program's dialogs have no default button.
bool PressFocusedButton(const QWidget* dialog, const QKeyEvent* event);
