// The program: the main window, the wizard, the data module and the dialogs,
// created in this order and destroyed in reverse; one run of the wizard.
#include <QApplication>
#include <QStringList>

#include "Guard.h"
#include "Main.h"
#include "Master.h"
#include "ProgramForms.h"
#include "Translations.h"

int main(int argc, char** argv) {
  // QApplication takes its own options out of argv; the wizard's arguments
  // keep the positions the user gave them.
  QStringList arguments;
  for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);

  QApplication app(argc, argv);
  app.setApplicationName(ApplicationTitle());
  InstallPolishQtTexts();
  Guarded([&] {
    CreateProgramForms();
    FMain->CommandLine = arguments;
    FMaster->showMaximized();
    app.exec();
  });
  Guarded([] { DestroyProgramForms(); });
  return 0;
}
