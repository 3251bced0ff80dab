// Placeholder so that the tree links while the layouts are being written.
#include "import/Layout0to10.h"
QString TLayout0to10::SlotCode(int) const { return {}; }
void TLayout0to10::Read(TKsiega&, TEntry&, QString&) const {}
void TLayout0to10::VatType(TKsiega&, TEntry&) const {}
