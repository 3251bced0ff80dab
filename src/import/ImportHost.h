#pragma once
// The one interface through which the import engine reaches the wizard: report
// lines, progress, the status label, questions, the contractor choice, the
// import options and the abort flag. The wizard implements it; tests implement
// it with a scripted fake (tests/fixtures/FakeHost.h). Message boxes go through
// the platform (platform/MessageBox.h).
#include <QString>

#include "core/Host.h"

// The advanced options of the conversion, in declaration order.
struct TAdvancedFlags {
  bool FUsunIDodaj = true;
  bool FPomin = false;
  bool FDodaj = false;
  bool FDodajFirme = false;
  bool FDodajKontrahenta = false;
  bool FKontynuujPlik = false;
  bool FKontynuujKonwersja = false;
  bool FKT = false;
  bool FKX = false;
  bool FVC = false;
  bool FDP = false;
  bool FPK = false;
  bool FKS = false;
  bool FRV = false;
  bool FST = false;
  bool FSJ = false;
  bool FSR = false;
  bool FSS = false;
  bool FSN = false;
  bool FKU = false;
  bool FNP = false;
};

class TImportHost : public TCoreHost {
public:
  // Report pane and progress.
  virtual void AddReportLine(const QString& text) = 0;  // also processes pending messages
  virtual void StepRecordProgress(int bytes) = 0;
  virtual void SetStatusText(const QString& text) = 0;  // the label LStatus
  virtual void ProcessMessages() = 0;
  // Called by the import run once its transaction has ended and before its
  // last report line and box: committed after a commit, false after a
  // rollback of a stopped file, so that the record bar shows the outcome
  // while the box is up. Not called when the company is refused.
  virtual void RecordProgressEnded(bool committed) { (void)committed; }

  // The rate slot (0 to 7) of a record's rate column 0 to 7.
  virtual int RateSlotOfRow(int row) = 0;

  // The question dialog: 6 "&Tak", 7 "&Nie", 10 "Tak na &wszystkie", 2 closed.
  // It shows LastErrorDetail and clears it.
  virtual int AskContinue(const QString& message) = 0;
  // The contractor dialog: the chosen contractor's key, or -1 to add a new one
  // (at once while always-add-new is on).
  virtual int AskContractor(int companyId, const QString& name, const QString& address, const QString& nip) = 0;

  // Wizard state.
  virtual bool ImportMode() const = 0;
  virtual bool AbortRequested() const = 0;
  virtual QString EntryFilePath() const = 0;         // EKX
  virtual bool LedgerMode() const = 0;               // CDoKsiegi selected
  virtual bool NoSalesToLedger() const = 0;          // CBNoKX ticked
  virtual int SelectedRegisterId() const = 0;        // register mode
  virtual int SelectedVatVariant() const = 0;        // the chosen register's WARIANT_VAT7
  virtual int SelectedDocumentKind() const = 0;      // the chosen register's Rodzaj_Dokumentu
  virtual const TAdvancedFlags& Advanced() const = 0;
};

TImportHost* ImportHost();
// Also makes the host the core host.
void SetImportHost(TImportHost* host);
