#pragma once
// Qt's own dialogs (the open-file dialog, the context menus of the edits)
// speak Polish, as the platform's dialogs do on the users' systems.
void InstallPolishQtTexts();
