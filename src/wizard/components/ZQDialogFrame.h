#pragma once
// Window frame and placement shared by the pick dialogs.
#include <QAbstractButton>
#include <QWidget>

// A dialog border without border icons: a title, no close box.
void SetDialogBorderWithoutIcons(QWidget* form);
// Centres the form over the program's main window (a visible top-level
// QMainWindow), or on the screen when there is none.
void CenterOnMainForm(QWidget* form);
void CenterOnScreen(QWidget* form);
// Shows text as the caption of a flat button: ampersands shown as they are,
// and a text wider than maxWidth cut with an ellipsis.
void SetFlatCaption(QAbstractButton* button, const QString& text, int maxWidth);
