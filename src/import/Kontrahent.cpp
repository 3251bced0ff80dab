/*
 * Resolves contractor texts to ids in the kontrahent table, and does the same for banks and bank
 * accounts. FindOrAdd is the centre: it asks the cache, then the database, then if allowed the
 * user, and stores each id it settles on in the cache. ConvertRecord cuts a fixed-width record
 * into fields, calls FindOrAdd without the dialog, inserts the row itself when nothing matches,
 * and then attaches the bank account. The statements are built as text with Lit around the values,
 * except the account insert, which uses parameters. DataM must already hold CountrySymbol and
 * CurrencySymbol, which EnsureCountryAndCurrency stores.
 */
#include "import/Kontrahent.h"

#include "core/Data.h"
#include "import/ImportHost.h"
#include "platform/Win1250.h"

// Null until an import run creates the resolver; RunEntryImport also deletes it at the end of the
// run.
TKontrahent* CurrentKontrahent = nullptr;

namespace {

// Entry-file texts reach us with their apostrophes already turned into
// backticks; doubling any that are left keeps every other caller's text
// inside its literal as well.
QString Lit(const QString& text) {
  QString s = text;
  s.replace(QLatin1Char('\''), QStringLiteral("''"));
  return s;
}

// Accepts only 0 to 9, whereas QChar::isDigit would also take digits of other scripts.
bool IsDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// digit, digit, "-", digit, digit, digit at index i (0-based)
bool PostalCodeAt(const QString& s, qsizetype i) {
  // The bounds test must come first, since the line below indexes up to i + 5.
  if (i < 0 || i + 6 > s.size()) return false;
  return IsDigit(s[i]) && IsDigit(s[i + 1]) && s[i + 2] == QLatin1Char('-') && IsDigit(s[i + 3]) &&
         IsDigit(s[i + 4]) && IsDigit(s[i + 5]);
}

// Cuts spaces and every control character (code 32 and below), but not a no-break space (160).
QString TrimRight(const QString& s) {
  qsizetype n = s.size();
  while (n > 0 && s[n - 1].unicode() <= 32) --n;
  return s.left(n);
}

QString TrimLeft(const QString& s) {
  qsizetype i = 0;
  while (i < s.size() && s[i].unicode() <= 32) ++i;
  return s.mid(i);
}

// Spaces go first, so that a comma in front of them is seen: "Warszawa, " becomes "Warszawa". Only
// one comma is removed, and a space in front of that comma stays.
QString TrimRightAndOneComma(const QString& s) {
  QString t = TrimRight(s);
  if (t.endsWith(QLatin1Char(','))) t.chop(1);
  return t;
}

}  // namespace

// The key is made from the full name, not from the 50 characters stored in NAZWA. Whoever calls
// Find must lower-case the name with the same function, and nipDigits must already have gone
// through NipDigits.
TKontrahentLink::TKontrahentLink(const QString& name, QString nipDigits, int id)
    : Key(LowerWin1250(name)), Nip(std::move(nipDigits)), Id(id) {}

// The two indexes resolve duplicates in opposite ways: the first id stays for a tax number, the
// latest replaces the older one for a name. If ids 5 and 9 are added with the same number and
// name, Find gives 5 by number and 9 by name alone. Both indexes read the link, so they must be
// filled before it is moved into the list.
void TKontrahentCache::push_back(std::unique_ptr<TKontrahentLink> link) {
  if (link->Id > 0 && !link->Nip.isEmpty() && !FirstByNip.contains(link->Nip)) FirstByNip.insert(link->Nip, link->Id);
  LastByKey.insert(link->Key, link->Id);
  Links.push_back(std::move(link));
}

// List and indexes are emptied together; an index left behind would keep answering with ids of
// dropped links.
void TKontrahentCache::clear() {
  Links.clear();
  FirstByNip.clear();
  LastByKey.clear();
}

int TKontrahentCache::Find(const QString& nipDigits, const QString& key) const {
  if (!nipDigits.isEmpty()) {
    const auto byNip = FirstByNip.constFind(nipDigits);
    if (byNip != FirstByNip.constEnd()) return *byNip;
  }
  // Reached also when a number was given but is not known, so the name can still match. An id of 0
  // counts as found here, while the number index never holds one.
  const auto byKey = LastByKey.constFind(key);
  return byKey != LastByKey.constEnd() && *byKey > -1 ? *byKey : -1;
}

TKontrahent::TKontrahent() {
  TableCode = QStringLiteral("kt");
  // The last field ConvertRecord reads starts at 245 and takes 13 characters, so it ends at 257,
  // within the record.
  RecordSize = 260;
}

TKontrahent::~TKontrahent() = default;

// Links do not say which company they belong to, while the queries in FindOrAdd filter by FirmID.
// The cache must therefore not outlive a change of company.
void TKontrahent::Reset() { ContractorCache.clear(); }

// One record of the DOS contractor table. Records of employees (P) and
// shareholders (W) would be linked through the list of the DOS employee and
// shareholder converter, which this system does not have; they pass as 0.
int TKontrahent::ConvertRecord(QString& sourceKey, QString& newKey) {
  sourceKey = QString::number(GetInt(1, 8));
  const QString type = GetString(9, 1);
  const QString postal = GetString(10, 6);
  const QString town = GetString(16, 15);
  const QString name = GetString(31, 70);
  const QString shortName = GetString(31, 50);
  const QString street = GetString(101, 30);
  const QString phone = GetString(131, 30);
  const QString bankName = GetString(161, 30);
  const QString account = GetString(191, 30);
  GetInt(236, 9);
  const QString nip = GetString(245, 13);
  const QString digits = NipDigits(nip);

  // All fields are read before this test, so a record that is too short raises even for a type
  // that is passed over. sourceKey is set by then, newKey is not.
  if (type != QLatin1String("O") && type != QLatin1String("D") && type != QLatin1String("I")) return 0;

  const QString remark = phone.isEmpty() ? QString() : QStringLiteral("Telefon ") + phone;
  // With askUser false FindOrAdd never inserts, so -1 here means only that no contractor matched.
  // The row is then added below from the record's separate postal code, town and street, with no
  // address text to split.
  int key = FindOrAdd(name, QString(), nip, QString(), false, true, QString(), 0);
  if (key == -1) {
    // Closes one text literal and opens the next, so the first value needs its own opening quote
    // and the last its own closing one.
    const QString q = QStringLiteral("','");
    const QString values = QString::number(FirmID) + QStringLiteral(",'") + Lit(shortName) + q + Lit(name) + q +
                           Lit(nip) + q + Lit(postal) + q + Lit(town) + q + Lit(street) + q + Lit(remark) + q +
                           Lit(digits) + q + Lit(DataM->CountrySymbol) + QStringLiteral("',") +
                           QString::number(type == QLatin1String("O") ? 1 : 0) + QStringLiteral(",") +
                           QString::number(type == QLatin1String("D") ? 1 : 0) + QStringLiteral(",") +
                           QString::number(nip.isEmpty() ? 0 : 1);
    key = DataM->InsertRecord(4,
                              QStringLiteral("id_firmy, NAZWA, NAZWA_PELNA, NIP, KOD_POCZTOWY, MIEJSCOWOSC, "
                                             "ULICA_LOKAL,UWAGI, NIPl, SYM_KRAJU, ODBIORCA, DOSTAWCA, PLATNIK_VAT"),
                              values);
    if (key == -1) {
      ReportError(QStringLiteral("Błąd dodawania kontrahenta ") + name);
      newKey = QStringLiteral("-1");
      return -1;
    }
    // FindOrAdd did not store this contractor, so it is done here; a later record with the same
    // number or name then gets this key without a query.
    ContractorCache.push_back(std::make_unique<TKontrahentLink>(name, digits, key));
  }
  newKey = QString::number(key);
  const int accountId = FindOrAddBankAccount(42, key, account, bankName);
  // The condition fills in the account only where none is set, so an account chosen earlier is
  // kept. A failed account (-1) is written as 0 and does not fail the record.
  ExecSQL(&DataM->IntegratedCommand, QStringLiteral("update kontrahent set id_rachunku=") +
                                         QString::number(accountId < 0 ? 0 : accountId) +
                                         QStringLiteral(" where ID_kontrahenta=") + QString::number(key) +
                                         QStringLiteral(" and id_rachunku < 1"));
  return key;
}

// Does not look for an existing bank; the caller must have done so, or the bank is stored twice.
// An empty number gives 0, which is not an error, while -1 means the insert failed and was
// reported.
int TKontrahent::AddBank(const QString& number, const QString& name) {
  if (number.isEmpty()) return 0;
  const int id = DataM->InsertRecord(2, QStringLiteral("nazwa, numer_banku"),
                                     QStringLiteral("'") + Lit(name) + QStringLiteral("','") + Lit(number) +
                                         QStringLiteral("'"));
  if (id == -1) {
    ReportError(QStringLiteral("Błąd dodawania banku ") + name);
    return -1;
  }
  return id;
}

namespace {

// What differs between the account tables: table and ownerColumn build the lookup, statement and
// parameter the insert.
struct AccountOwner {
  int kind;
  const char* table;
  const char* ownerColumn;
  const char* parameter;
  const char* statement;
};

// Each parameter name must occur in its own statement, because it is set by name; the other four
// parameters are named alike in every row. The closing select returns the identity of the new row
// and so has to stay in the same batch as the insert.
const AccountOwner kAccountOwners[] = {
    {41, "rachunek_firmy", "id_firmy", "parID_Firmy",
     "insert into rachunek_firmy (ID_FIRMY, ID_BANKU, SYM_WALUTY, NUMER_RACHUNKU, AKTYWNY, KOD_RACHUNKU, NAZWA,LK) "
     "values( :parID_Firmy, :parID_Banku, :parSym_Waluty, :parNumer_rachunku, 1, 0, :parNazwa, :parLK) select "
     "@@identity"},
    {42, "rachunek_kontrahenta", "id_kontrahenta", "parID_Kontrahenta",
     "insert into rachunek_kontrahenta (ID_KONTRAHENTA, ID_BANKU, SYM_WALUTY, NUMER_RACHUNKU, AKTYWNY, NAZWA,LK) "
     "values( :parID_Kontrahenta, :parID_Banku, :parSym_Waluty, :parNumer_rachunku, 1, :parNazwa, :parLK) select "
     "@@identity"},
    {43, "rv_rachunek_udzialowca", "id_udzialowca", "parID_Udzialowca",
     "insert into rv_rachunek_udzialowca (ID_UDZIALOWCA, ID_BANKU, SYM_WALUTY, NUMER_RACHUNKU, AKTYWNY, KOD_RACHUNKU, "
     "NAZWA,LK) values( :parID_Udzialowca, :parID_Banku, :parSym_Waluty, :parNumer_rachunku, 1, 0, :parNazwa, "
     ":parLK) select @@identity"},
    {44, "rachunek_urzedu", "id_urzedu", "parID_Urzedu",
     "insert into rachunek_urzedu (ID_URZEDU, ID_BANKU, SYM_WALUTY, NUMER_RACHUNKU, AKTYWNY, NAZWA,LK) values( "
     ":parID_Urzedu, :parID_Banku, :parSym_Waluty, :parNumer_rachunku, 1, :parNazwa, :parLK) select @@identity"},
    {46, "rachunek_pracownika", "id_pracownika", "parID_Pracownika",
     "insert into rachunek_pracownika (ID_PRACOWNIKA, ID_BANKU, SYM_WALUTY, NUMER_RACHUNKU, AKTYWNY, NAZWA,LK) "
     "values( :parID_Pracownika, :parID_Banku, :parSym_Waluty, :parNumer_rachunku, 1, :parNazwa, :parLK) select "
     "@@identity"},
};

}  // namespace

// Returns the id of the owner's account, 0 when no account was given, or -1 when the owner kind is
// unknown or a row could not be added. The number is first brought to one form, then looked up,
// and only inserted when the owner does not have it yet.
int TKontrahent::FindOrAddBankAccount(int ownerKind, int ownerId, QString account, const QString& bankName) {
  if (account.isEmpty()) return 0;

  // 1-based positions of the first and second characters that are not digits.
  qsizetype c = 0, s = 0;
  // Only the first two separators matter. In "12-12345678-99" they are at c = 3 and s = 12; with
  // digits only both stay 0 and the number is left whole.
  for (qsizetype i = 0; i < account.size(); ++i) {
    if (IsDigit(account[i])) continue;
    if (c == 0) {
      c = i + 1;
    } else {
      s = i + 1;
      break;
    }
  }
  QString lk, bankNumber;
  // Two digits before the first separator are taken as the control digits lk and cut off. The next
  // eight are the bank number only if at least eight characters stand before a second separator:
  // 12 - 3 = 9 passes the test.
  if (c == 3) {
    lk = account.left(2);
    if (s - c > 8) bankNumber = account.mid(3, 8);
    account = account.mid(3);
  } else if (c == 11) {
    lk = account.left(2);
    bankNumber = account.mid(2, 8);
    account = account.mid(2);
  } else if (c > 0 && c < 10) {
    bankNumber = account.left(c - 1);
  } else if (c >= 10) {
    bankNumber = account.left(8);
    account = account.left(8) + QLatin1Char('-') + account.mid(8);
  }

  const AccountOwner* owner = nullptr;
  for (const AccountOwner& o : kAccountOwners)
    if (o.kind == ownerKind) owner = &o;
  // No statement for any other owner kind: nothing can be written.
  if (!owner) return -1;

  ado::TADODataSet& ds = DataM->IntegratedInsertDS;
  // The data set belongs to DataM and is used again for each insert, so it is closed before it
  // gets another statement and its parameters.
  ds.Close();
  ds.SetCommandText(QString::fromLatin1(owner->statement));
  ds.Parameters.ParamByName(QString::fromLatin1(owner->parameter)).Value = ownerId;

  int found = 0;
  // Compares the number in the form produced above, which is also the form stored. Changing the
  // splitting rules would make accounts already stored look new.
  if (OpenQuery(&DataM->IntegratedCommand,
                QStringLiteral("select id_rachunku from ") + QLatin1String(owner->table) + QStringLiteral(" where ") +
                    QLatin1String(owner->ownerColumn) + QStringLiteral(" = ") + QString::number(ownerId) +
                    QStringLiteral(" and numer_rachunku = '") + Lit(account) + QStringLiteral("'"),
                QStringLiteral("i"), &found))
    return found;

  int bank = 0;
  if (!OpenQuery(&DataM->IntegratedCommand,
                 QStringLiteral("select id_banku from banki where numer_banku = '") + Lit(bankNumber) +
                     QStringLiteral("'"),
                 QStringLiteral("i"), &bank)) {
    // When no bank number was recognised and no such bank exists, AddBank returns 0 and the
    // account is stored with bank 0; only -1 stops it.
    bank = AddBank(bankNumber, bankName);
    if (bank == -1) return -1;
  }

  ds.Parameters.ParamByName(QStringLiteral("parID_Banku")).Value = bank;
  ds.Parameters.ParamByName(QStringLiteral("parSym_Waluty")).Value = DataM->CurrencySymbol;
  ds.Parameters.ParamByName(QStringLiteral("parNumer_rachunku")).Value = account;
  ds.Parameters.ParamByName(QStringLiteral("parNazwa")).Value = QString();
  ds.Parameters.ParamByName(QStringLiteral("parLK")).Value = lk;
  return DataM->ExecInsertDataSet(ds, QStringLiteral("rachunku ") + account);
}

// Keeps the first ten digits and drops everything else: "PL 123-456-78-90" gives "1234567890". The
// cache and the nipl column both hold this form, so numbers match however they were punctuated.
QString TKontrahent::NipDigits(const QString& nip) {
  QString digits;
  for (QChar c : nip) {
    if (digits.size() >= 10) break;
    if (IsDigit(c)) digits += c;
  }
  return digits;
}

// Splits on a postal code first and on a street marker second. "ul. Polna 5, 00-950 Warszawa" has
// its code in the middle: street "ul. Polna 5", town "Warszawa". "00-950 Warszawa, ul. Polna 5"
// starts with it, so the rest is split at "ul.". With neither, the whole text becomes the street
// and the town stays empty.
void TKontrahent::SplitAddress(const QString& address, QString& postalCode, QString& town, QString& street) {
  postalCode.clear();
  town.clear();
  street.clear();
  QString work = address;
  const qsizetype len = address.size();
  if (len >= 6) {
    if (PostalCodeAt(address, 0)) {
      postalCode = address.left(6);
      work = TrimLeft(address.mid(6));
    } else {
      // 1-based positions 2 to length - 5
      for (qsizetype i = 1; i <= len - 6; ++i) {
        if (PostalCodeAt(address, i)) {
          postalCode = address.mid(i, 6);
          street = TrimRightAndOneComma(address.left(i));
          town = address.mid(i + 6).trimmed();
          return;
        }
      }
    }
  }
  // Positions found in the lower-cased copy are applied to work, so lower-casing must not change
  // the length of the text.
  const QString lower = LowerWin1250(work);
  static const QString markers[] = {QStringLiteral("ul."), QStringLiteral("al."), QStringLiteral("pl."),
                                    QStringLiteral("os."), QStringLiteral("oś.")};
  // The order of the markers decides, not their place in the text: "ul." wins even when "os."
  // stands before it.
  for (const QString& m : markers) {
    const qsizetype at = lower.indexOf(m);
    if (at >= 0) {
      town = TrimRightAndOneComma(work.left(at));
      street = work.mid(at);
      return;
    }
  }
  street = work;
}

// Returns 0 when name, address and number are all empty, and -1 when nothing matched and askUser
// is false or when the insert failed. countryCode, isEu and vatPayer are used only for a new row;
// they neither narrow the search nor change a contractor that is found.
int TKontrahent::FindOrAdd(const QString& name, const QString& address, const QString& nip, QString countryCode,
                           bool isEu, bool askUser, const QString& pesel, int vatPayer) {
  if (countryCode.isEmpty()) countryCode = DataM->CountrySymbol;
  if (name.isEmpty() && address.isEmpty() && nip.isEmpty()) return 0;

  const QString digits = NipDigits(nip);
  const QString key = LowerWin1250(name);

  const int cached = ContractorCache.Find(digits, key);
  if (cached > -1) return cached;

  const QString head = QStringLiteral("select id_kontrahenta from kontrahent where id_firmy = ") + QString::number(FirmID);
  // Each condition makes a query of its own, from the strongest to the weakest, and the first hit
  // wins. The name is cut to 50 characters because NAZWA is filled that way; a 60-character name
  // compared whole would not match its own row.
  QStringList conditions;
  if (!digits.isEmpty()) conditions << QStringLiteral(" and nipl = '") + Lit(digits) + QStringLiteral("'");
  if (!pesel.isEmpty()) conditions << QStringLiteral(" and PESEL = '") + Lit(pesel) + QStringLiteral("'");
  conditions << QStringLiteral(" and nazwa = '") + Lit(name.left(50)) + QStringLiteral("'");
  for (const QString& condition : conditions) {
    int id = 0;
    DataSetPtr ds = OpenQuery(&DataM->IntegratedCommand, head + condition, QStringLiteral("i"), &id);
    if (ds) {
      // Stored under the texts of this entry, which may differ from those in the row found, so the
      // same spelling is answered from the cache next time.
      ContractorCache.push_back(std::make_unique<TKontrahentLink>(name, digits, id));
      return id;
    }
  }

  if (!askUser) return -1;

  const int chosen = ImportHost()->AskContractor(FirmID, name, address, nip);
  if (chosen != -1) {
    // Remembers the user's choice, so the same number or name does not bring up the dialog again.
    ContractorCache.push_back(std::make_unique<TKontrahentLink>(name, digits, chosen));
    return chosen;
  }

  QString postal, town, street;
  SplitAddress(address, postal, town, street);
  const QString columns = QStringLiteral(
      "id_firmy, ID_RACHUNKU, NAZWA, NAZWA_PELNA, NIP,KOD_POCZTOWY, MIEJSCOWOSC, ULICA_LOKAL, NIPl, SYM_KRAJU, "
      "PLATNIK_VAT, UWAGI, ODBIORCA, DOSTAWCA,KontrahentUE, PESEL");
  const QString q = QStringLiteral("','");
  // Both ODBIORCA and DOSTAWCA are set to 1, unlike in ConvertRecord, where the record type
  // decides. ID_RACHUNKU starts at 0, which lets ConvertRecord fill in an account later. The
  // address also goes whole into UWAGI, so nothing is lost if the split put a part in the wrong
  // column.
  const QString values = QString::number(FirmID) + QStringLiteral(",0,'") + Lit(name.left(50)) + q + Lit(name) + q +
                         Lit(nip) + q + Lit(postal) + q + Lit(town) + q + Lit(street) + q + Lit(digits) + q +
                         Lit(countryCode) + QStringLiteral("',") + QString::number(vatPayer) +
                         QStringLiteral(",'Adres: ") + Lit(address) + QStringLiteral("', 1, 1,") +
                         QString::number(isEu ? 1 : 0) + QStringLiteral(",'") + Lit(pesel) + QStringLiteral("'");
  const int id = DataM->InsertRecord(4, columns, values);
  // A failure is not cached, so the next entry with this contractor tries again.
  if (id == -1) {
    ReportError(QStringLiteral("Błąd dodawania kontrahenta ") + name);
    return -1;
  }
  ContractorCache.push_back(std::make_unique<TKontrahentLink>(name, digits, id));
  return id;
}
