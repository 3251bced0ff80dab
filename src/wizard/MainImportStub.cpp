// Stand-in for the import run until it is built (MainImport.cpp replaces
// this file).
#include "Main.h"

void TFMain::RunImport() {}

void TFMain::SetBusy(bool busy) {
  BCloseTag = busy ? 666 : 0;
  BClose->setText(busy ? QStringLiteral("Przerwij") : QStringLiteral("&Zamknij"));
  BPrev->setEnabled(!busy);
  BNext->setEnabled(!busy);
  BAdvanced->setEnabled(!busy);
  FAbortRequested = false;
}
