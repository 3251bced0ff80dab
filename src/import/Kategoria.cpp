// Placeholder so that the tree links while the resolver is being written.
#include "import/Kategoria.h"
TKategoria* CurrentKategoria = nullptr;
TKategoria::TKategoria() = default;
TKategoria::~TKategoria() = default;
int TKategoria::ConvertRecord(QString&, QString&) { return -1; }
int TKategoria::FindGroupId(int) const { return -1; }
int TKategoria::GetCategoryId(const QString&, int&) { return -1; }
