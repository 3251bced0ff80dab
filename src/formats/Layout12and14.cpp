/*
 * Turns a record whose eight rate columns have a configurable order into an insert statement. Read
 * asks the import host where each column belongs, and from then on the code works by slot. VatType
 * and InsertStatement may still clear or move slot amounts according to the document-type code,
 * after Read has chosen the rate code.
 */
#include "formats/Layout12and14.h"

#include "formats/LayoutCommon.h"
#include "import/ImportHost.h"
#include "platform/Errors.h"

namespace {

constexpr const char* kCodes[14] = {"22", "7", "3", "0", "12", "5", "23", "8", "", "", "", "NP", "ZW", ""};

// 1999-12-31 gives the fallback and 2000-01-01 stays; a null date has year 0, so it gives the
// fallback too.
QDate NotBefore2000(const QDate& d, const QDate& fallback) { return d.year() < 2000 ? fallback : d; }

}  // namespace

QString TLayout12and14::SlotCode(int slot) { return QString::fromLatin1(kCodes[slot]); }

void TLayout12and14::Read(TKsiega& k, TEntry& e, QString& sourceKey) const {
  ReadCommonFields(k, e, sourceKey);
  if (format_ == 14) {
    e.pesel = k.GetString(556, 12);
    e.vatPayer = k.GetInt(555, 1);
  }

  // Column 2, for example, reads its net at 297 and its VAT at 405. The host must give each column
  // its own slot, or a later column overwrites an earlier one.
  for (int column = 0; column < 8; ++column) {
    const int slot = ImportHost()->RateSlotOfRow(column);
    // Any slot but 0 to 7 would lose the column's amounts or write past the
    // entry's slots: the record fails instead.
    if (slot < 0 || slot > 7)
      throw ERangeError(QStringLiteral("Nieprawidłowa kolejność stawek VAT (kolumna %1, stawka %2)")
                            .arg(column + 1)
                            .arg(slot));
    e.net[slot] = k.GetFloat(273 + 12 * column, 12);
    e.vat[slot] = k.GetFloat(381 + 12 * column, 12);
  }
  e.net[12] = k.GetFloat(489, 12);
  e.net[11] = k.GetFloat(369, 12);
  e.net[13] = k.GetFloat(543, 12);
  e.incomeDate = k.GetDate(525);

  // Step 3: slot 13 counts only for the no-VAT flag.
  const int single = TKsiega::SumSlots(e, 13, 14);
  e.rateCode = single >= 0 ? SlotCode(single) : QStringLiteral("*");

  // Must come before paymentDate and vatMonthDate are copied from these dates below.
  e.receiptDate = NotBefore2000(e.receiptDate, e.entryDate);
  e.issueDate = NotBefore2000(e.issueDate, e.entryDate);
  e.documentTypeCode = k.GetString(537, 3);
  e.countryCode = k.GetString(540, 3);
  e.paymentDate = e.issueDate;
  e.vatMonthDate = e.receiptDate;
  e.mp = QStringLiteral("0");
  e.marginFlag = QStringLiteral("0");
}

void TLayout12and14::VatType(TKsiega& k, TEntry& e) const {
  const QString& code = e.documentTypeCode;
  e.vatType = 0;
  e.vatTypeCode = -1;
  // Every other nonempty code goes through VatTypeFromDocumentType, which stands before the FVK
  // test so that it is not limited to FVK.
  if (code == QLatin1String("FWV")) {
    e.vatTypeCode = 0;
    e.vatType = 7;
    e.vat7Variant = QStringLiteral("5");
    e.net[13] = 0;
  } else if (!code.isEmpty() && k.VatTypeFromDocumentType(e) && code == QLatin1String("FVK") && e.net[13] != 0) {
    // Slot 13 alone keeps its amount: with 100 there, the amounts in slots 0 to 12 are dropped.
    e.rateCode = QStringLiteral("SPZ");
    for (int s = 0; s <= 12; ++s) e.net[s] = e.vat[s] = 0;
  }
  k.FinishVatType(e, code.isEmpty(), kZeroESlot);
}

void TLayout12and14::AfterTotals(TKsiega&, TEntry& e) const {
  if (format_ != 14) return;
  e.hasNipValue = true;
  e.nipValue = e.vatPayer != 0 ? QStringLiteral("N:") + e.nip : QStringLiteral("P:") + e.pesel;
}

QString TLayout12and14::InsertStatement(TKsiega& k, TEntry& e) const {
  if (e.documentTypeCode == QLatin1String("EXP")) {
    e.net[3] = 0;
  } else if (e.documentTypeCode == QLatin1String("RR")) {
    // With 100 and 5 in this slot, n5,v5 get 100 and 5. Clearing the slot keeps n5n,v5n from
    // repeating them.
    e.rrNet = e.net[kRrSlot];
    e.rrVat = e.vat[kRrSlot];
    e.net[kRrSlot] = e.vat[kRrSlot] = 0;
  }

  QString sql = TKsiega::InsertHead() +
                QStringLiteral("n5,v5,n22,v22,n7,v7,n3,v3,n5n,v5n,n12,v12,n8,v8,n23,v23,n0,n0e,nzw,nnp,ndk,wartosc,"
                               "pozostalo,nie_rozliczaj,data_platnosci,kierunek,mp,wartosc_kolumny1,typ_vat, "
                               "trojstronna)") +
                k.CommonValues(e) + TKsiega::Pair(e.rrNet, e.rrVat);
  // Column order again: slot 5 goes before 4 and slot 7 before 6, to match n5n, n12, n8, n23.
  for (int s : {0, 1, 2, 5, 4, 7, 6}) sql += TKsiega::Pair(e.net[s], e.vat[s]);
  for (int s : {3, 10, 12, 11, 13}) sql += TKsiega::Single(e.net[s]);
  return sql + TailValues(e);
}
