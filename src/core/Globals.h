#pragma once
// The wait-cursor guard and the constant texts shared by the program's units.
#include <QDate>
#include <QString>
#include <QStringList>

// Shows the hourglass for the lifetime of the object and then restores the
// cursor that was shown before it; guards nest.
class TWaitCursor {
public:
  TWaitCursor();
  ~TWaitCursor();
  TWaitCursor(const TWaitCursor&) = delete;
  TWaitCursor& operator=(const TWaitCursor&) = delete;

private:
  short savedCursor_;
};

namespace globals {
// Error texts of the ADO stream helpers.
extern const QStringList AdoStreamErrors;
// Names of keys as the ledger product's shortcut labels show them.
extern const QStringList KeyNames;
extern const QString YearCaption;     // "Rok"
extern const QStringList MonthNames;  // "Styczeń" .. "Grudzień"
// The default extension of entry files.
extern const QString DefaultEntryExtension;  // "rvd"
// Kept for the ledger product's units; this program reads none of them.
extern QString EmptyTexts[9];
extern const QDate ReferenceDate;  // 2006-10-01
extern int SharedValues[2];
}  // namespace globals
