#pragma once
// The contractor resolver: turns an entry's contractor texts into the
// id_kontrahenta of a contractor of the target company (run cache, lookups by
// tax number, PESEL and name, the contractor dialog, or a new row). All its
// statements run on IntegratedConnection, outside the import transaction.
// It is also the converter of the DOS contractor table ("kt", 260 bytes).
#include <QString>
#include <memory>
#include <vector>

#include "import/Convert.h"

class TKontrahentLink {
public:
  TKontrahentLink(const QString& name, QString nipDigits, int id);
  QString Key;  // the name lower-cased
  QString Nip;  // the tax number's digits
  int Id;
};

class TKontrahent : public TConvert {
public:
  TKontrahent();
  ~TKontrahent() override;

  void Reset() override;
  int ConvertRecord(QString& sourceKey, QString& newKey) override;

  int FindOrAdd(const QString& name, const QString& address, const QString& nip, QString countryCode, bool isEu,
                bool askUser, const QString& pesel, int vatPayer);

  // Banks and bank accounts (owner kinds: 41 company, 42 contractor, 43
  // shareholder, 44 tax office, 46 employee).
  int AddBank(const QString& number, const QString& name);
  int FindOrAddBankAccount(int ownerKind, int ownerId, QString account, const QString& bankName);

  static QString NipDigits(const QString& nip);
  static void SplitAddress(const QString& address, QString& postalCode, QString& town, QString& street);

  std::vector<std::unique_ptr<TKontrahentLink>> ContractorCache;
};

extern TKontrahent* CurrentKontrahent;
