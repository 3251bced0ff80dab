// Placeholder so that the tree links while the converter is being written.
#include "import/Ksiega.h"
#include <stdexcept>

TKsiega* CurrentKsiega = nullptr;

TKsiega::TKsiega(int companyId) { FirmID = companyId; throw std::logic_error("TKsiega not built yet"); }
TKsiega::~TKsiega() = default;
void TKsiega::ReadHeader(int) {}
int TKsiega::ConvertRecord(QString&, QString&) { return -1; }
bool TKsiega::IsEuCountry(const QString&) { return false; }
void TKsiega::SetPointSeparator(TEntry&) {}
void TKsiega::LedgerColumnByKind(TEntry&) {}
void TKsiega::VatTypeFromVariant(TEntry&, int) const {}
void TKsiega::ZeroEMove(TEntry&, int) const {}
void TKsiega::Init() {}
