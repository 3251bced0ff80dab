// Placeholder so that the tree links while the entry insert is being written.
#include "import/Layout0to10.h"
QString TLayout0to10::InsertStatement(TKsiega&, TEntry&) const { return {}; }
void TLayout0to10::Deferred(TKsiega&, TEntry&) const {}
