#pragma once
// The category resolver: finds or creates the company's classification group
// and the classification named after the entry file.
#include <QString>
#include <memory>
#include <vector>

#include "import/Convert.h"

struct TKategoriaLink {
  int FirmID;
  int GroupId;
};

class TKategoria : public TConvert {
public:
  TKategoria();
  ~TKategoria() override;

  int ConvertRecord(QString& sourceKey, QString& newKey) override;

  int FindGroupId(int companyId) const;
  int GetCategoryId(const QString& name, int& groupId);

  std::vector<TKategoriaLink> GroupCache;
};

extern TKategoria* CurrentKategoria;
