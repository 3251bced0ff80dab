/*
 * Creates and deletes the forms and the data module that the program reaches through global
 * pointers. Form constructors register themselves, so their new results are dropped, while DataM
 * is assigned and cleared here.
 */
#include "ProgramForms.h"

#include "Advanced.h"
#include "Firmab.h"
#include "Kontrahentb.h"
#include "Login.h"
#include "Main.h"
#include "Master.h"
#include "Message.h"
#include "Rejestrb.h"
#include "core/Data.h"

void CreateProgramForms() {
  new TFMaster;
  new TFMain;
  DataM = new TDataM;
  new TFKontrahentB;
  new TFMessage;
  new TFLogin;
  new TFFirmaB;
  new TFAdvanced;
  new TFRejestrB;
}

void DestroyProgramForms() {
  delete FRejestrB;
  delete FAdvanced;
  delete FFirmaB;
  delete FLogin;
  delete FMessage;
  delete FKontrahentB;
  delete DataM;
  DataM = nullptr;
  delete FMain;
  delete FMaster;
}
