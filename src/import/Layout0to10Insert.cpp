// The entry insert of formats 0 to 10 and the correction update of format 9.
#include "import/Layout0to10.h"

namespace {

// Thirteen columns, matched by the four single nets and the nine closing values in
// InsertStatement.
const QString kTail = QStringLiteral(
    ",n0,n0e,nzw,nnp,wartosc,pozostalo,nie_rozliczaj,data_platnosci,kierunek,mp,wartosc_kolumny1,typ_vat, "
    "trojstronna)");

// Gives the family's part of the column list, which follows InsertHead. A column added here needs
// its value at the same place in InsertStatement, in the branch for that format.
QString RateList(int format) {
  switch (format) {
    case 5:
    case 8:
      return QStringLiteral("n22,v22,n5,v5,n7,v7,n3,v3,n12,v12") + kTail;
    case 9:
      return QStringLiteral(
                 "n22,v22,n5,v5,n7,v7,n3,v3,n12,v12,n5n,v5n,n8,v8,n23,v23,n4,v4,Marza,MarzaSprzedaz,MarzaZakup,"
                 "Sposob_Ksiegowania_Marzy") +
             kTail;
    case 10:
      return QStringLiteral(
          "n5,v5,n22,v22,n7,v7,n3,v3,n5n,v5n,n12,v12,n8,v8,n23,v23,n0,n0e,nzw,nnp,wartosc,pozostalo,nie_rozliczaj,"
          "data_platnosci,kierunek,mp,wartosc_kolumny1,typ_vat, trojstronna)");
    default:
      return QStringLiteral("n22,v22,n12,v12,n7,v7,n3,v3,n5,v5") + kTail;
  }
}

QString Lit(const QString& text) {
  QString s = text;
  s.replace(QLatin1Char('\''), QStringLiteral("''"));
  return s;
}

}  // namespace

QString TLayout0to10::InsertStatement(TKsiega& ksiega, TEntry& e) const {
  const int f = Format();
  // Moves amounts to other columns by document type: for "EXP" slot 3 goes to n0e instead of n0,
  // for "RR" slot 5 goes to n5, v5 instead of n5n, v5n. This must precede the reading of the slots
  // below. The sums date from step 3, so the totals do not change.
  if (f == 10) {
    if (e.documentTypeCode == QLatin1String("EXP")) {
      e.expAmount = e.net[3];
      e.net[3] = 0;
    } else if (e.documentTypeCode == QLatin1String("RR")) {
      e.rrNet = e.net[5];
      e.rrVat = e.vat[5];
      e.net[5] = 0;
      e.vat[5] = 0;
    }
  }

  auto pair = [&e](int slot) { return TKsiega::Pair(e.net[slot], e.vat[slot]); };
  auto single = [&e](int slot) { return TKsiega::Single(e.net[slot]); };

  QString rates;
  if (f == 9) {
    // Slot 3 is left out here because it has only a net column, n0; it follows among the single
    // values.
    for (int slot : {0, 1, 2, 4, 5, 6, 7, 8, 9}) rates += pair(slot);
    rates += e.marginFlag + QStringLiteral(",");
    // A zero sale writes null for sale, purchase and method together. A sale of 500 with purchase
    // 300 and method 2 gives "500,300,2,".
    if (e.marginSale == 0)
      rates += QStringLiteral("null,null,null,");
    else
      rates += TKsiega::Num(e.marginSale) + QStringLiteral(",") + TKsiega::Num(e.marginPurchase) +
               QStringLiteral(",") + QString::number(e.marginMethod) + QStringLiteral(",");
    for (int slot : {3, 10, 12, 11}) rates += single(slot);
  } else if (f == 10) {
    // Null for both columns unless the type was "RR", as rrNet is then still 0; expAmount works
    // the same way for "EXP".
    rates += TKsiega::Pair(e.rrNet, e.rrVat);
    for (int slot : {0, 1, 2, 5, 4, 7, 6}) rates += pair(slot);
    rates += single(3) + TKsiega::Single(e.expAmount) + single(8) + single(9);
  } else {
    for (int slot : {0, 1, 2, 4, 5}) rates += pair(slot);
    for (int slot : {3, 6, 8, 7}) rates += single(slot);
  }

  // The same value fills wartosc and pozostalo, so a new entry starts with its whole value
  // remaining.
  const QString value = TKsiega::Num(e.value);
  return TKsiega::InsertHead() + RateList(f) + ksiega.CommonValues(e) + rates + value + QStringLiteral(",") + value +
         QStringLiteral(",1,'") + TKsiega::Date(e.paymentDate) + QStringLiteral("',") + QString::number(e.direction) +
         QStringLiteral(",") + e.mp + QStringLiteral(",") + TKsiega::Num(e.amount) + QStringLiteral(", ") +
         QString::number(e.vatType) + QStringLiteral(",") + QString::number(e.triangular) + QStringLiteral(")");
}

void TLayout0to10::Deferred(TKsiega& ksiega, TEntry& e) const {
  // Relies on the flag settled by RegisterChoice or EntryKey.
  if (Format() != 9 || e.correctionFlag == 0) return;
  // The update is only queued here, not run. The leading space separates it from the statement
  // before. Direction comes from Totals and the NIP is the one Contractor may have shortened, so
  // both must be final.
  ksiega.DeferredSQL.append(QStringLiteral(" update RV_ZAPIS set NR_DOKUMENTU_PIERWOTNEGO = '") +
                            Lit(e.documentNumber) + QStringLiteral("' where NR_DOKUMENTU = '") +
                            Lit(e.correctedDocument) + QStringLiteral("' and ID_FIRMY = ") +
                            QString::number(ksiega.FirmID) + QStringLiteral(" and Kierunek = ") +
                            QString::number(e.direction) + QStringLiteral(" and Korekta = 1 and Kontrahent_NIP = '") +
                            Lit(e.nip) + QStringLiteral("'"));
}
