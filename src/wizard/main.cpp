// The program: the main window, the wizard, the data module and the dialogs,
// created in this order and destroyed in reverse; one run of the wizard.
#include <QApplication>
#include <QStringList>

#include "Advanced.h"
#include "Firmab.h"
#include "Guard.h"
#include "Kontrahentb.h"
#include "Login.h"
#include "Main.h"
#include "Master.h"
#include "Message.h"
#include "Rejestrb.h"
#include "Translations.h"
#include "core/Data.h"

int main(int argc, char** argv) {
  // QApplication takes its own options out of argv; the wizard's arguments
  // keep the positions the user gave them.
  QStringList arguments;
  for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);

  QApplication app(argc, argv);
  app.setApplicationName(ApplicationTitle());
  InstallPolishQtTexts();
  Guarded([&] {
    new TFMaster;
    new TFMain;
    FMain->CommandLine = arguments;
    DataM = new TDataM;
    new TFKontrahentB;
    new TFMessage;
    new TFLogin;
    new TFFirmaB;
    new TFAdvanced;
    new TFRejestrB;
    FMaster->showMaximized();
    app.exec();
  });
  Guarded([] {
    delete FRejestrB;
    delete FAdvanced;
    delete FFirmaB;
    delete FLogin;
    delete FMessage;
    delete FKontrahentB;
    delete DataM;
    delete FMain;
    delete FMaster;
  });
  return 0;
}
