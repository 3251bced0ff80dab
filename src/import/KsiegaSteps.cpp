// The steps of the entry import that every layout family shares: register
// choice, numbering, contractor, entry key, duplicate check, totals,
// classification, and the common pieces of the entry insert.
#include "core/Data.h"
#include "import/ImportHost.h"
#include "import/Kontrahent.h"
#include "import/Ksiega.h"
#include "platform/MessageBox.h"
#include "platform/NumberFormat.h"

namespace {

QString N(int v) { return QString::number(v); }

// Text values come from the field readers, which have turned apostrophes
// into backticks; doubling any left keeps a text inside its literal anyway.
QString Lit(const QString& text) {
  QString s = text;
  s.replace(QLatin1Char('\''), QStringLiteral("''"));
  return s;
}

bool IsAsciiLetter(QChar c) {
  return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
}

}  // namespace

// Runs one record through a fresh TEntry, with later steps building on what earlier ones stored:
// the register search needs the VAT variant, numbering needs the register, the duplicate check
// needs the contractor key, and the insert needs direction and value. Returns the new entry key,
// -1 when no key could be drawn, or the nonzero result of the duplicate check.
int TKsiega::ImportEntry(const TEntryLayout& layout, QString& sourceKey, QString& newKey) {
  TEntry e;
  SetPointSeparator(e);
  layout.Read(*this, e, sourceKey);
  LedgerColumnByKind(e);
  // An entry without VAT skips both steps, so Numbering gets registerId as it stood before, and an
  // empty vat7Variant later sends Totals to its ledger-column rule.
  if (e.noVat == 0) {
    layout.VatType(*this, e);
    RegisterChoice(e);
  }
  Numbering(e);
  Contractor(e);
  if (EntryKey(e, newKey, layout.CorrectionSlots()) == -1) return -1;
  // The contractor step has run and newKey is filled by now, so a declined record has already
  // drawn a key although no rv_zapis row is written for it.
  const int duplicate = DuplicateCheck(e);
  if (duplicate != 0) return duplicate;
  Totals(e);
  layout.AfterTotals(*this, e);
  ExecSQL(nullptr, layout.InsertStatement(*this, e));
  layout.Deferred(*this, e);
  Classify(e);
  return e.entryKey;
}

void TKsiega::RegisterChoice(TEntry& e) {
  TImportHost* host = ImportHost();
  // Outside ledger mode the register, variant and document kind selected in the host replace what
  // the record said, and no register is searched for. Variant 1 gives deduction mode 0, variant 2
  // or higher gives 1.
  if (!host->LedgerMode()) {
    e.registerId = host->SelectedRegisterId();
    const int variant = host->SelectedVatVariant();
    e.deductionMode = variant >= 2 ? 1 : 0;
    e.vat7Variant = N(variant);
    switch (host->SelectedDocumentKind()) {
      case 0:
      case 1:
      case 3:
        e.correctionFlag = 0;
        break;
      case 2:
        e.correctionFlag = 1;
        break;
      // Another kind keeps the flag as it was; a -1 then passes on to EntryKey, which settles it
      // from the signs of the net amounts.
      default:
        break;
    }
    e.ledgerColumn = 0;
    return;
  }

  int kind = 0;
  OpenQuery(nullptr, QStringLiteral("select RV_ID_RODZAJU FROM FIRMA where id_firmy = ") + N(FirmID),
            QStringLiteral("I"), &kind);

  // rodzaj_dokumentu is tested as a bit mask against the correction flag plus 1: flag 0 asks for
  // bit 1, flag 1 for bit 2. The margin flag and variant are pasted in as text, so both must hold
  // a number by this point.
  QString sql = QStringLiteral("select id,nazwa from RV_rejestr_vat where id_firmy = ") + N(FirmID) +
                QStringLiteral(" and rodzaj_dokumentu & ") + N(e.correctionFlag + 1) +
                QStringLiteral(" > 0 and isnull(marza,0)=") + e.marginFlag + QStringLiteral(" and WARIANT_VAT7 = ") +
                e.vat7Variant;
  // A mask of "0" must leave the condition out, because a bitwise AND with 0 is never above 0 and
  // would exclude every register. Company kind 3 ignores the mask as well.
  if (e.transferMask != QLatin1String("0") && kind != 3)
    sql += QStringLiteral(" and PRZENIESIENIE_ZAPISU & ") + e.transferMask + QStringLiteral("> 0");
  if (e.vat7Variant != QLatin1String("1"))
    sql += QStringLiteral(" and TRYB_ODLICZENIA & ") + N(e.deductionMode) + QStringLiteral("> 0");

  // Without a matching register the entry is still imported: the id stays 0 and the report gets a
  // line naming the document.
  e.registerId = 0;
  DataSetPtr ds = OpenQuery(nullptr, sql, QStringLiteral("I"), &e.registerId);
  if (ds) {
    int other = 0;
    // The second row goes into a separate variable, so the first id stays chosen. The query has no
    // ORDER BY, so which register comes first is up to the server.
    if (FetchNext(ds, QStringLiteral("I"), &other))
      MessageBox(QStringLiteral("Zdefiniowano więcej niż jeden rejestr do którego może zostać przypisany aktualny "
                                "wpis. Przypisanie nastąpi do jednego z nich."),
                 QStringLiteral("Uwaga!"), 0);
  } else {
    host->AddReportLine(QStringLiteral("     Błąd: Nie zdefiniowano Rejestru do którego mógłby być przypisany "
                                       "aktualny zapis wg dokumentu ") +
                        e.documentNumber);
  }
}

void TKsiega::Numbering(TEntry& e) {
  const QString q = QStringLiteral("','");
  // The register id and all four dates go to the procedure, so the date fallbacks and the register
  // choice must be finished before this call.
  const QString sql = QStringLiteral("RV_NrKsiegowaniaPobierz ") + N(FirmID) + QStringLiteral(",") + N(e.registerId) +
                      QStringLiteral(",") + QStringLiteral("0") + QStringLiteral(",'") + Date(e.entryDate) + q +
                      Date(e.issueDate) + q + Date(e.incomeDate) + q + Date(e.vatMonthDate) + QStringLiteral("'");
  OpenDataSet(nullptr, sql, QStringLiteral("II"), &e.ledgerNumber, &e.registerNumber);

  TImportHost* host = ImportHost();
  // A ledger number is kept for an entry without VAT in every mode, otherwise only when importing
  // in ledger mode. With NoSalesToLedger on, variant "1" loses its ledger number and column but
  // keeps its register number.
  const bool keep =
      (host->ImportMode() && host->LedgerMode() && (!host->NoSalesToLedger() || e.vat7Variant != QLatin1String("1"))) ||
      e.noVat == 1;
  if (!keep) {
    e.ledgerNumber = 0;
    e.ledgerColumn = 0;
  }
}

void TKsiega::Contractor(TEntry& e) {
  // Splits a country prefix off an EU number: "PL 1234567890" becomes "1234567890" with country
  // "PL". A country code already read from the record wins, but the prefix is cut all the same.
  // The shortened NIP is what the later steps use.
  if (e.eu && e.nip.size() > 3 && IsAsciiLetter(e.nip[0]) && IsAsciiLetter(e.nip[1]) &&
      e.nip[2] == QLatin1Char(' ')) {
    if (e.countryCode.isEmpty()) e.countryCode = e.nip.left(2);
    e.nip = e.nip.mid(3);
  }
  e.contractorKey = CurrentKontrahent->FindOrAdd(e.contractorName, e.contractorAddress, e.nip, e.countryCode, e.eu,
                                                 true, e.pesel, e.vatPayer);
}

int TKsiega::EntryKey(TEntry& e, QString& newKey, int correctionSlots) {
  const int counter = DataM->GetNextID(8);
  // A counter that cannot be read answers 0, which would hand out the key 1
  // again and again; such a record must fail instead.
  if (DataM->NextIDFailed) {
    ReportError(QStringLiteral("Błąd dodawania zapisu, numer dowodu księgowego ") + e.documentNumber);
    return -1;
  }
  e.entryKey = counter + 1;
  newKey = N(e.entryKey);
  // A flag still at -1 means that neither the record nor the register choice settled it. One
  // negative net within the family's slots then makes the entry a correction: nets of 100 and -20
  // give 1. VAT amounts are not looked at.
  if (e.correctionFlag == -1) {
    e.correctionFlag = 0;
    for (int i = 0; i < correctionSlots && i < TEntry::kSlots; ++i) {
      if (e.net[i] < 0) {
        e.correctionFlag = 1;
        break;
      }
    }
  }
  return e.entryKey;
}

// Looks for an entry of the same company with the same document number, contractor and year of
// entry date; the same number in another year is no duplicate. Without a match the record goes on
// unasked.
int TKsiega::DuplicateCheck(TEntry& e) {
  const QString sql = QStringLiteral("select top 1 ID from rv_zapis with (nolock) where ID_Firmy = ") + N(FirmID) +
                      QStringLiteral(" and NR_DOKUMENTU = '") + Lit(e.documentNumber) +
                      QStringLiteral("' and id_kontrahenta = ") + N(e.contractorKey) +
                      QStringLiteral(" and  year(data_zapisu) = ") + e.entryDate.toString(QStringLiteral("yyyy"));
  int id = 0;
  DataSetPtr ds = OpenQuery(nullptr, sql, QStringLiteral("I"), &id);
  if (!ds) return 0;
  // Releases the result set before the message box waits for an answer.
  ds.reset();
  const int answer = MessageBox(QStringLiteral("Dokument o numerze ") + e.documentNumber +
                                    QStringLiteral(" już istnieje w systemie !\nCzy na pewno chcesz go dodać ?"),
                                QStringLiteral("Uwaga !"), 0x33);
  if (answer == mb::IDCANCEL) return -2;
  if (answer == mb::IDNO) return 1;
  return 0;
}

void TKsiega::Totals(TEntry& e) {
  // The VAT variant has the first say on direction: "1" gives 1, any other nonzero variant gives
  // 2. Only without a variant does an entry without VAT go by its ledger column; for ledger kind
  // 1, column 9 gives 1 and column 10 gives 2.
  if (!e.vat7Variant.isEmpty() && e.vat7Variant != QLatin1String("0")) {
    e.direction = e.vat7Variant == QLatin1String("1") ? 1 : 2;
  } else if (e.noVat == 1) {
    // Other ledger kinds leave the direction as it started.
    switch (LedgerKind) {
      case 1:
        e.direction = e.ledgerColumn >= 10 ? 2 : 1;
        break;
      case 2:
        e.direction = e.ledgerColumn >= 2 ? 2 : 1;
        break;
      case 3:
        e.direction = 1;
        break;
      default:
        break;
    }
  } else {
    e.direction = 2;
  }

  e.value = e.netSum + e.vatSum;
  // When the sums come to nothing, as for an entry without rate amounts, the amount read from the
  // record stands in as the value.
  if (e.value == 0) e.value = e.amount;

  e.netGross = 0;
  // Tells which sum the amount equals. With net 100 and VAT 23, an amount of 100 gives 2, 123
  // gives 3 and 120 leaves 0. The gross test comes last, so with no VAT, where both match, the
  // result is 3.
  if (e.netSum == e.amount) e.netGross = 2;
  if (e.netSum + e.vatSum == e.amount) e.netGross = 3;

  e.marginMethod = 0;
  OpenQuery(nullptr,
            QStringLiteral("select RV_SPOSOB_KSIEGOWANIA_MARZY from FIRMA with (nolock) where ID_FIRMY=") + N(FirmID),
            QStringLiteral("I"), &e.marginMethod);
}

void TKsiega::Classify(TEntry& e) {
  // Puts back the separator that SetPointSeparator saved. The insert statement is already built,
  // and the two statements below hold only whole numbers.
  SetDecimalSeparator(e.savedSeparator);
  const QString head = QStringLiteral("insert into rv_klasyfikacja_zapisu (id, id_klasyfikacji) values (");
  // The group is stored under its negated id and the category under its own, both in one column:
  // group 7 and category 12 give the rows -7 and 12.
  ExecSQL(nullptr, head + N(e.entryKey) + QStringLiteral(",-") + N(CategoryGroupId) + QStringLiteral(")"));
  ExecSQL(nullptr, head + N(e.entryKey) + QStringLiteral(",") + N(CategoryId) + QStringLiteral(")"));
}

// The columns must stay in the order in which CommonValues writes its values. The text ends in a
// comma because the family's own column list follows directly.
QString TKsiega::InsertHead() {
  return QStringLiteral(
      "insert into rv_zapis (ID, ID_KONTRAHENTA, ID_FIRMY,OPIS_ZDARZENIA, ID_REJESTRU_VAT, DATA_ZAPISU, "
      "DATA_ODBIORU_FAKTURY, DATA_NALICZENIA_VAT, DATA_WYSTAWIENIA_FAKTURY,"
      "NR_DOKUMENTU, MIESIAC_ODLICZENIA_VAT, KOLUMNA, NR_ZAPISU_KSIEGI, NR_ZAPISU_REJESTRU, KOD_STAWKI, "
      "WARTOSC_NETTO, WARTOSC_VAT, Przeliczaj, KWOTA_ZAPISU, KOREKTA, ODLICZENIE_VAT, NETTOBRUTTO, UWAGI, "
      "Kontrahent_Nip, Kontrahent_Nazwa, Kontrahent_Adres,ID_Samochodu,Bez_VAT,Data_Uzyskania_Przychodu,"
      "Zakup_Paliwa,Tax_Free,Typ_Kontrahenta,");
}

QString TKsiega::CommonValues(const TEntry& e) const {
  const QString q = QStringLiteral("','");
  // DATA_NALICZENIA_VAT takes the issue date for direction 1 and the receipt date otherwise, so
  // Totals must have run before this.
  const QDate& vatDate = e.direction == 1 ? e.issueDate : e.receiptDate;
  // The flag, not the text, decides, so a family can also have an empty Kontrahent_Nip written.
  const QString& nipValue = e.hasNipValue ? e.nipValue : e.nip;
  return QStringLiteral("values (") + N(e.entryKey) + QStringLiteral(",") + N(e.contractorKey) + QStringLiteral(",") +
         N(FirmID) + QStringLiteral(",'") + Lit(e.description) + QStringLiteral("',") + N(e.registerId) +
         QStringLiteral(",'") + Date(e.entryDate) + q + Date(e.receiptDate) + q + Date(vatDate) + q +
         Date(e.issueDate) + q + Lit(e.documentNumber) + q + Date(e.vatMonthDate) + QStringLiteral("',") +
         N(e.ledgerColumn) + QStringLiteral(",") + N(e.ledgerNumber) + QStringLiteral(",") + N(e.registerNumber) +
         QStringLiteral(",'") + Lit(e.rateCode) + QStringLiteral("',") + Num(e.netSum) + QStringLiteral(",") +
         Num(e.vatSum) + QStringLiteral(",1,") + Num(e.amount) + QStringLiteral(",") + N(e.correctionFlag) +
         QStringLiteral(",") + N(e.deductionMode) + QStringLiteral(",") + N(e.netGross) + QStringLiteral(",'") +
         Lit(e.remarks) + q + Lit(nipValue) + q + Lit(e.contractorName) + q + Lit(e.contractorAddress) +
         QStringLiteral("',0,") + N(e.noVat) + QStringLiteral(",'") + Date(e.incomeDate) +
         QStringLiteral("',0,0,'K',");
}

QString TKsiega::Pair(double net, double vat) {
  // The net alone decides: a zero net writes both columns as null, whatever the VAT. Both
  // placeholders are needed to keep the following values under their columns.
  if (net == 0) return QStringLiteral("null,null,");
  return Num(net) + QStringLiteral(",") + Num(vat) + QStringLiteral(",");
}

QString TKsiega::Single(double net) {
  if (net == 0) return QStringLiteral("null,");
  return Num(net) + QStringLiteral(",");
}

// An invalid date gives an empty text.
QString TKsiega::Date(const QDate& d) { return d.toString(QStringLiteral("yyyyMMdd")); }

QString TKsiega::Num(double v) {
  // FloatToStr follows the global separator; with a comma, 12.5 would become "12,5" and count as
  // two SQL values. The previous separator is put back, so callers see no change.
  const QChar previous = DecimalSeparator();
  if (previous == QLatin1Char('.')) return FloatToStr(v);
  SetDecimalSeparator(QLatin1Char('.'));
  const QString text = FloatToStr(v);
  SetDecimalSeparator(previous);
  return text;
}
