/*
 * Runs one file import as a single transaction and seeds the country and currency symbols in
 * DataM. RunEntryImport creates the ledger converter, then the contractor converter, as globals,
 * hands control to ConvertFile and turns its result into a commit or a rollback with matching
 * messages. The symbols have to be set before a run, because new contractors and bank accounts are
 * written with them.
 */
#include "import/ImportRun.h"

#include "core/Data.h"
#include "import/ImportHost.h"
#include "import/Kontrahent.h"
#include "import/Ksiega.h"
#include "platform/MessageBox.h"

namespace {

// Deleting null does nothing, so this also serves a run that failed before either converter
// existed.
void DeleteConverters() {
  delete CurrentKontrahent;
  CurrentKontrahent = nullptr;
  delete CurrentKsiega;
  CurrentKsiega = nullptr;
}

void RollbackIfOpen() {
  if (DataM->ADOConnection.InTransaction()) DataM->ADOConnection.RollbackTrans();
}

// The country symbol comes from the database and may hold an apostrophe.
QString Quoted(QString text) { return text.replace(QLatin1Char('\''), QStringLiteral("''")); }

}  // namespace

void EnsureCountryAndCurrency() {
  ado::TADOCommand* cmd = &DataM->IntegratedCommand;
  QString country;
  if (OpenQuery(cmd, QStringLiteral("select sym_kraju from kraje where sym_kraju = 'PL' or Nazwa = 'Polska'"),
                QStringLiteral("S"), &country)) {
    // A row matched by name may carry a symbol other than PL; that stored symbol then drives the
    // currency lookup too.
    DataM->CountrySymbol = country;
  } else {
    ExecSQL(cmd, QStringLiteral("insert into kraje (SYM_KRAJU, NAZWA) values ( 'PL', 'Polska')"));
    DataM->CountrySymbol = QStringLiteral("PL");
  }

  QString currency;
  if (OpenQuery(cmd,
                QStringLiteral("select sym_waluty from waluty where sym_waluty = 'PLN' or SYM_Kraju = '") +
                    Quoted(DataM->CountrySymbol) + QStringLiteral("' or Nazwa = 'Polski złoty'"),
                QStringLiteral("S"), &currency)) {
    DataM->CurrencySymbol = currency;
  } else {
    ExecSQL(cmd, QStringLiteral("insert into waluty (SYM_WALUTY, SYM_KRAJU, NAZWA, MNOZNIK_WALUTY) values ( 'PLN', '") +
                     Quoted(DataM->CountrySymbol) + QStringLiteral("', 'Polski złoty', 1)"));
    DataM->CurrencySymbol = QStringLiteral("PLN");
  }
}

bool RunEntryImport(int companyId, const QString& fileName, TImportOutcome* outcome) {
  TImportHost* host = ImportHost();
  TImportOutcome result = TImportOutcome::Stopped;
  // Set before anything can throw, so after an exception the caller still reads Stopped.
  if (outcome) *outcome = result;
  DataM->ADOConnection.BeginTrans();
  try {
    // The constructor may already insert the category, so it has to come after BeginTrans for a
    // rollback to undo that row.
    CurrentKsiega = new TKsiega(companyId);
    if (CurrentKsiega->LedgerKind == 0) {
      MessageBox(QStringLiteral("Wybrana firma nie ma ustalonego rodzaju ewidencji "), QStringLiteral("Uwaga"), 0x30);
      RollbackIfOpen();
      result = TImportOutcome::Refused;
    } else {
      CurrentKontrahent = new TKontrahent;
      CurrentKontrahent->FirmID = companyId;
      // Every import starts from the advanced options, so that "Tak na
      // wszystkie" answered in one import does not carry over into the next.
      ContinueOnConversionError = host->Advanced().FKontynuujKonwersja;
      ContinueOnFileError = host->Advanced().FKontynuujPlik;
      if (CurrentKsiega->ConvertFile(fileName) == -1) {
        RollbackIfOpen();
        host->RecordProgressEnded(false);
        host->AddReportLine(QStringLiteral("Konwersja została przerwana"));
      } else {
        // The commit precedes the message box, so the transaction is not held open while the user
        // reads it.
        if (DataM->ADOConnection.InTransaction()) DataM->ADOConnection.CommitTrans();
        result = TImportOutcome::Committed;
        host->RecordProgressEnded(true);
        host->AddReportLine(QStringLiteral("Konwersja zakończyła się pomyślnie"));
        MessageBox(QStringLiteral("Konwersja zakończyła się pomyślnie"), QStringLiteral("Informacja"), 0x40);
      }
    }
  } catch (...) {
    // Whatever went wrong, the run must not leave its transaction open or its
    // converters behind; the caller shows the error.
    try {
      // A rollback that fails is swallowed here, so the cleanup still runs and the rethrow passes
      // on the original error.
      RollbackIfOpen();
    } catch (...) {
    }
    DeleteConverters();
    host->RecordProgressEnded(false);
    host->AddReportLine(QStringLiteral("Konwersja została przerwana"));
    throw;
  }
  DeleteConverters();
  if (outcome) *outcome = result;
  return result == TImportOutcome::Committed;
}
