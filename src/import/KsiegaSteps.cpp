// Placeholder so that the tree links while the shared steps are being written.
#include "import/Ksiega.h"
int TKsiega::ImportEntry(const TEntryLayout&, QString&, QString&) { return -1; }
void TKsiega::RegisterChoice(TEntry&) {}
void TKsiega::Numbering(TEntry&) {}
void TKsiega::Contractor(TEntry&) {}
int TKsiega::EntryKey(TEntry&, QString&, int) { return -1; }
int TKsiega::DuplicateCheck(TEntry&) { return 0; }
void TKsiega::Totals(TEntry&) {}
void TKsiega::Classify(TEntry&) {}
QString TKsiega::InsertHead() { return {}; }
QString TKsiega::CommonValues(const TEntry&) const { return {}; }
QString TKsiega::Pair(double, double) { return {}; }
QString TKsiega::Single(double) { return {}; }
QString TKsiega::Date(const QDate&) { return {}; }
QString TKsiega::Num(double) { return {}; }
