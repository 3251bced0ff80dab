// Placeholder so that the tree links while the resolver is being written.
#include "import/Kontrahent.h"
TKontrahent* CurrentKontrahent = nullptr;
TKontrahentLink::TKontrahentLink(const QString& name, QString nipDigits, int id) : Key(name), Nip(std::move(nipDigits)), Id(id) {}
TKontrahent::TKontrahent() = default;
TKontrahent::~TKontrahent() = default;
void TKontrahent::Reset() {}
int TKontrahent::ConvertRecord(QString&, QString&) { return 0; }
int TKontrahent::FindOrAdd(const QString&, const QString&, const QString&, QString, bool, bool, const QString&, int) { return -1; }
QString TKontrahent::NipDigits(const QString&) { return {}; }
void TKontrahent::SplitAddress(const QString&, QString&, QString&, QString&) {}
