#pragma once
// The contractor resolver: turns an entry's contractor texts into the
// id_kontrahenta of a contractor of the target company (run cache, lookups by
// tax number, PESEL and name, the contractor dialog, or a new row). All its
// statements run on IntegratedConnection, outside the import transaction.
// It is also the converter of the DOS contractor table ("kt", 260 bytes).
#include <QHash>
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

// The run's resolutions in the order they were made. Beside the list it
// keeps, per tax number and per name, the one link a walk over the list from
// its start would answer with, so that a look-up costs the same however many
// contractors the run has resolved. Links are not changed once added.
class TKontrahentCache {
public:
  using List = std::vector<std::unique_ptr<TKontrahentLink>>;

  void push_back(std::unique_ptr<TKontrahentLink> link);
  void clear();
  bool empty() const { return Links.empty(); }
  size_t size() const { return Links.size(); }
  List::const_iterator begin() const { return Links.begin(); }
  List::const_iterator end() const { return Links.end(); }

  // The id of the first link with these digits (when not empty) and an id
  // above 0; else the id of the last link with this lower-cased name when
  // that id is above -1; else -1.
  int Find(const QString& nipDigits, const QString& key) const;

private:
  List Links;
  QHash<QString, int> FirstByNip;  // only links whose id is above 0
  QHash<QString, int> LastByKey;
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

  TKontrahentCache ContractorCache;
};

extern TKontrahent* CurrentKontrahent;
