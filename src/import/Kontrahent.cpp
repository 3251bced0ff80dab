#include "import/Kontrahent.h"

#include "core/Data.h"
#include "import/ImportHost.h"
#include "platform/Win1250.h"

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

bool IsDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// digit, digit, "-", digit, digit, digit at index i (0-based)
bool PostalCodeAt(const QString& s, qsizetype i) {
  if (i < 0 || i + 6 > s.size()) return false;
  return IsDigit(s[i]) && IsDigit(s[i + 1]) && s[i + 2] == QLatin1Char('-') && IsDigit(s[i + 3]) &&
         IsDigit(s[i + 4]) && IsDigit(s[i + 5]);
}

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

QString TrimRightAndOneComma(const QString& s) {
  QString t = TrimRight(s);
  if (t.endsWith(QLatin1Char(','))) t.chop(1);
  return t;
}

}  // namespace

TKontrahentLink::TKontrahentLink(const QString& name, QString nipDigits, int id)
    : Key(LowerWin1250(name)), Nip(std::move(nipDigits)), Id(id) {}

TKontrahent::TKontrahent() {
  TableCode = QStringLiteral("kt");
  RecordSize = 260;
}

TKontrahent::~TKontrahent() = default;

void TKontrahent::Reset() { ContractorCache.clear(); }

int TKontrahent::ConvertRecord(QString&, QString&) { return 0; }

QString TKontrahent::NipDigits(const QString& nip) {
  QString digits;
  for (QChar c : nip) {
    if (digits.size() >= 10) break;
    if (IsDigit(c)) digits += c;
  }
  return digits;
}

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
  const QString lower = LowerWin1250(work);
  static const QString markers[] = {QStringLiteral("ul."), QStringLiteral("al."), QStringLiteral("pl."),
                                    QStringLiteral("os."), QStringLiteral("oś.")};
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

int TKontrahent::FindOrAdd(const QString& name, const QString& address, const QString& nip, QString countryCode,
                           bool isEu, bool askUser, const QString& pesel, int vatPayer) {
  if (countryCode.isEmpty()) countryCode = DataM->CountrySymbol;
  if (name.isEmpty() && address.isEmpty() && nip.isEmpty()) return 0;

  const QString digits = NipDigits(nip);
  const QString key = LowerWin1250(name);

  int byNip = -1, byName = -1;
  for (const auto& link : ContractorCache) {
    if (!digits.isEmpty() && link->Nip == digits) byNip = link->Id;
    if (link->Key == key) byName = link->Id;
    if (byNip > 0) return byNip;
  }
  if (byName > -1) return byName;

  const QString head = QStringLiteral("select id_kontrahenta from kontrahent where id_firmy = ") + QString::number(FirmID);
  QStringList conditions;
  if (!digits.isEmpty()) conditions << QStringLiteral(" and nipl = '") + Lit(digits) + QStringLiteral("'");
  if (!pesel.isEmpty()) conditions << QStringLiteral(" and PESEL = '") + Lit(pesel) + QStringLiteral("'");
  conditions << QStringLiteral(" and nazwa = '") + Lit(name.left(50)) + QStringLiteral("'");
  for (const QString& condition : conditions) {
    int id = 0;
    DataSetPtr ds = OpenQuery(&DataM->IntegratedCommand, head + condition, QStringLiteral("i"), &id);
    if (ds) {
      ContractorCache.push_back(std::make_unique<TKontrahentLink>(name, digits, id));
      return id;
    }
  }

  if (!askUser) return -1;

  const int chosen = ImportHost()->AskContractor(FirmID, name, address, nip);
  if (chosen != -1) {
    ContractorCache.push_back(std::make_unique<TKontrahentLink>(name, digits, chosen));
    return chosen;
  }

  QString postal, town, street;
  SplitAddress(address, postal, town, street);
  const QString columns = QStringLiteral(
      "id_firmy, ID_RACHUNKU, NAZWA, NAZWA_PELNA, NIP,KOD_POCZTOWY, MIEJSCOWOSC, ULICA_LOKAL, NIPl, SYM_KRAJU, "
      "PLATNIK_VAT, UWAGI, ODBIORCA, DOSTAWCA,KontrahentUE, PESEL");
  const QString q = QStringLiteral("','");
  const QString values = QString::number(FirmID) + QStringLiteral(",0,'") + Lit(name.left(50)) + q + Lit(name) + q +
                         Lit(nip) + q + Lit(postal) + q + Lit(town) + q + Lit(street) + q + Lit(digits) + q +
                         Lit(countryCode) + QStringLiteral("',") + QString::number(vatPayer) +
                         QStringLiteral(",'Adres: ") + Lit(address) + QStringLiteral("', 1, 1,") +
                         QString::number(isEu ? 1 : 0) + QStringLiteral(",'") + Lit(pesel) + QStringLiteral("'");
  const int id = DataM->InsertRecord(4, columns, values);
  if (id == -1) {
    ReportError(QStringLiteral("Błąd dodawania kontrahenta ") + name);
    return -1;
  }
  ContractorCache.push_back(std::make_unique<TKontrahentLink>(name, digits, id));
  return id;
}
