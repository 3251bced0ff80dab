#pragma once
// The import of one entry file into one company, as the wizard's import run
// does it around the file loop; shared by the wizard and the developer tools.
#include <QString>

// Makes sure the ledger holds Poland and the złoty (on IntegratedConnection)
// and stores their symbols in DataM->CountrySymbol and CurrencySymbol.
void EnsureCountryAndCurrency();

// Imports fileName into the company in one transaction on
// DataM->ADOConnection: creates CurrentKsiega and CurrentKontrahent, runs the
// file loop, commits when it went through and rolls back when it was stopped
// or the company has no ledger kind. The two continue flags are preset from
// the host's advanced options; the other run flags, the wizard's options and
// the host must be set before. True when the file was committed. An exception
// that escapes the converters still ends the transaction and deletes both
// converters before it is passed on. When outcome is given it tells a
// refused company apart from a stopped file.
enum class TImportOutcome { Committed, Stopped, Refused };
bool RunEntryImport(int companyId, const QString& fileName, TImportOutcome* outcome = nullptr);
