/*
 * Turns a record with rate amounts at fixed positions into an insert statement. Read fills the
 * entry, VatType classifies it, AfterTotals adjusts what depends on netSum and vatSum, and
 * InsertStatement writes the result, so the order matters. The slot number ties together the
 * positions, the rate codes and the statement's columns.
 */
#include "formats/Layout11and13.h"

#include "formats/LayoutCommon.h"
#include "import/ImportHost.h"

namespace {

struct SlotPlace {
  int net;
  int vat;  // 0: the slot has no VAT field
  const char* code;
};

// Slot 5 takes its VAT from 393 and slot 4 from 405; the field at 417 belongs
// to no slot.
constexpr SlotPlace kSlots[14] = {
    {273, 357, "22"}, {285, 369, "5"}, {297, 381, "7"}, {309, 0, "0"},   {321, 405, "3"},
    {333, 393, "12"}, {511, 523, "5"}, {535, 547, "8"}, {559, 571, "23"}, {583, 595, "4"},
    {429, 0, "0E"},   {477, 0, "NP"},  {345, 0, "ZW"},  {678, 0, "SPZ"},
};

// Read and VatType each take this from the current record, so the record must stay the same
// between them.
bool Type7Flag(const TKsiega& k) { return k.GetString(690, 1) == QLatin1String("1"); }

}  // namespace

QString TLayout11and13::SlotCode(int slot) { return QString::fromLatin1(kSlots[slot].code); }

void TLayout11and13::Read(TKsiega& k, TEntry& e, QString& sourceKey) const {
  ReadCommonFields(k, e, sourceKey);
  for (int s = 0; s < 14; ++s) e.net[s] = k.GetFloat(kSlots[s].net, 12);
  for (int s = 0; s < 14; ++s)
    if (kSlots[s].vat) e.vat[s] = k.GetFloat(kSlots[s].vat, 12);
  // Going through an int keeps the flag a bare number, as InsertStatement writes it without
  // quotes.
  e.marginFlag = QString::number(k.GetInt(607, 1));
  e.marginSale = k.GetFloat(620, 12);
  e.marginPurchase = k.GetFloat(608, 12);
  e.correctedDocument = k.GetString(632, 20);
  e.documentSymbol = k.GetString(673, 5);
  const bool type7 = Type7Flag(k);
  if (format_ == 13) {
    e.pesel = k.GetString(691, 20);
    e.vatPayer = k.GetInt(711, 1);
  }
  const QDate payment = k.GetDate(497);
  e.incomeDate = k.GetDate(489);
  e.vatTypeCode = k.GetInt(506, 1);
  e.triangular = k.GetInt(507, 1);
  e.countryCode = k.GetString(508, 3).trimmed();
  e.mp = QString::number(k.GetInt(505, 1));

  // Payment is never earlier than issue: paid 1 March but issued 5 March gives 5 March.
  e.paymentDate = payment < e.issueDate ? e.issueDate : payment;
  if (type7) e.triangular = 0;
  e.vatMonthDate = e.receiptDate;

  // Needs the slots filled. A result of 0 or more is used as a slot index; a negative one gives
  // "*".
  const int single = TKsiega::SumSlots(e, 14, 14);
  e.rateCode = single >= 0 ? SlotCode(single) : QStringLiteral("*");
}

void TLayout11and13::VatType(TKsiega& k, TEntry& e) const {
  e.vatType = 0;
  const bool codeNotGiven = TKsiega::VatTypeFromCodeOrSymbol(e, Type7Flag(k));
  k.FinishVatType(e, codeNotGiven, kZeroESlot);
}

void TLayout11and13::AfterTotals(TKsiega&, TEntry& e) const {
  if (e.marginFlag == QLatin1String("1")) {
    if (e.marginMethod == 1) {
      e.amount = e.netSum;
    } else if (e.marginMethod == 2) {
      // A sale of 1230 with a vatSum of 230 makes both amount and value 1000; method 1 changes
      // amount alone.
      e.amount = e.marginSale - e.vatSum;
      e.value = e.amount;
    }
  }
  if (format_ == 13) {
    e.hasNipValue = true;
    // A payer with nip 123-456-78-90 gets N:1234567890; the PESEL serves only when the payer flag
    // is 0.
    if (e.vatPayer != 0)
      e.nipValue = QStringLiteral("N:") + QString(e.nip).remove(QLatin1Char('-'));
    else if (!e.pesel.isEmpty())
      e.nipValue = QStringLiteral("P:") + QString(e.pesel).remove(QLatin1Char('-'));
    else
      e.nipValue.clear();
  }
}

QString TLayout11and13::InsertStatement(TKsiega& k, TEntry& e) const {
  QString sql = TKsiega::InsertHead() +
                QStringLiteral("n22,v22,n5,v5,n7,v7,n3,v3,n12,v12,n5n,v5n,n8,v8,n23,v23,n4,v4,Marza,MarzaSprzedaz,"
                               "MarzaZakup,Sposob_Ksiegowania_Marzy"
                               ",n0,n0e,nzw,nnp,ndk,wartosc,pozostalo,nie_rozliczaj,data_platnosci,kierunek,mp,"
                               "wartosc_kolumny1,typ_vat, trojstronna)") +
                k.CommonValues(e);
  // The order follows the column list, not the slots: slot 3 has no VAT and waits for n0 below.
  for (int s : {0, 1, 2, 4, 5, 6, 7, 8, 9}) sql += TKsiega::Pair(e.net[s], e.vat[s]);
  sql += e.marginFlag + QLatin1Char(',');
  // A zero sale writes three nulls, so that the values still line up with the columns.
  if (e.marginSale != 0)
    sql += TKsiega::Num(e.marginSale) + QLatin1Char(',') + TKsiega::Num(e.marginPurchase) + QLatin1Char(',') +
           QString::number(e.marginMethod) + QLatin1Char(',');
  else
    sql += QStringLiteral("null,null,null,");
  for (int s : {3, 10, 12, 11, 13}) sql += TKsiega::Single(e.net[s]);
  return sql + TailValues(e);
}
