// The wizard as the import engine's host: its fields, its server field and
// the dialogs the engine asks through it.
#include "Advanced.h"
#include "Kontrahentb.h"
#include "Login.h"
#include "Main.h"
#include "Message.h"
#include "Rejestrb.h"
#include "platform/Application.h"

QString TFMain::ProgramName() const { return FProgramName; }

void TFMain::SetServerText(const QString& server) { ESerwer->setText(server); }

bool TFMain::ExecuteLogin(QString& server, QString& user, QString& password) {
  return FLogin->Execute(server, user, password);
}

// TFMessage::Ask shows this text under its question and then empties it through
// SetLastErrorDetail, so no later question repeats it.
QString TFMain::LastErrorDetail() const { return FLastErrorDetail; }

void TFMain::SetLastErrorDetail(const QString& detail) { FLastErrorDetail = detail; }

// The leading :: picks the free function; without it the method would call itself without end.
void TFMain::ProcessMessages() { ::ProcessMessages(); }

int TFMain::AskContinue(const QString& message) {
  return FMessage->Ask(message);
}

int TFMain::AskContractor(int companyId, const QString& name, const QString& address, const QString& nip) {
  return FKontrahentB->Ask(companyId, name, address, nip);
}

bool TFMain::ImportMode() const { return FImportMode; }

// Raised by SetBusy(false) while FRunActive still holds; SetBusy lowers it again on its other
// path.
bool TFMain::AbortRequested() const { return FAbortRequested; }

QString TFMain::EntryFilePath() const { return EKX->text(); }

int TFMain::SelectedRegisterId() const { return FSelectedRegisterId; }

// Read from the picker itself, so the value is the one stored when BSelectClick last ran.
int TFMain::SelectedVatVariant() const {
  return FRejestrB->SelectedVatVariant;
}

int TFMain::SelectedDocumentKind() const {
  return FRejestrB->SelectedDocumentKind;
}

const TAdvancedFlags& TFMain::Advanced() const {
  return *FAdvanced;
}
