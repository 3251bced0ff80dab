/*
 * Swaps the screen cursor for an hourglass while a guard object lives, and defines the constant
 * texts and shared values declared in the header.
 */
#include "core/Globals.h"

#include "platform/Application.h"

using namespace Qt::StringLiterals;

// The initializer list reads the current cursor before the body replaces it; an inner guard
// therefore saves the hourglass, and only the outermost one brings back the original.
TWaitCursor::TWaitCursor() : savedCursor_(static_cast<short>(ScreenCursor())) {
  SetScreenCursor(cursor::HourGlass);
}

TWaitCursor::~TWaitCursor() { SetScreenCursor(savedCursor_); }

namespace globals {
const QStringList AdoStreamErrors = {
    u"Could not create ADO Stream object"_s,
    u"Could not create ADO Command object"_s,
    u"Query returned an empty set of data"_s,
    u"Could not allocate memory buffer"_s,
    u"ADOStream interface does not implement the _Stream interface"_s,
    u"Could not configure ADOCommand with ADOStream interface"_s,
    u"Could not create MemoryStream adapter"_s,
    u"MemoryStream interface does not implement the IUnknown interface"_s,
};
const QStringList KeyNames = {
    u"BkSp"_s, u"Tab"_s,  u"Esc"_s,  u"Enter"_s, u"Spacja"_s, u"PgUp"_s, u"PgDn"_s,   u"End"_s,   u"Home"_s,
    u"Lewo"_s, u"Góra"_s, u"Prawo"_s, u"Dół"_s,  u"Ins"_s,    u"Del"_s,  u"Shift+"_s, u"Ctrl+"_s, u"Alt+"_s,
};
const QString YearCaption = u"Rok"_s;
// The index is the month minus one: October, month 10, is entry 9, "Październik".
const QStringList MonthNames = {
    u"Styczeń"_s, u"Luty"_s,     u"Marzec"_s,    u"Kwiecień"_s,    u"Maj"_s,      u"Czerwiec"_s,
    u"Lipiec"_s,  u"Sierpień"_s, u"Wrzesień"_s, u"Październik"_s, u"Listopad"_s, u"Grudzień"_s,
};
const QString DefaultEntryExtension = u"rvd"_s;

QString EmptyTexts[9];
const QDate ReferenceDate(2006, 10, 1);
int SharedValues[2] = {0, 0};
}  // namespace globals
