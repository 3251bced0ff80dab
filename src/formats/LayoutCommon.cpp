#include "formats/LayoutCommon.h"

void ReadCommonFields(const TKsiega& k, TEntry& e, QString& sourceKey) {
  sourceKey = QString::number(k.GetInt(1, 8));
  e.contractorName = k.GetString(54, 70);
  e.description = k.GetString(174, 40);
  e.documentNumber = k.GetString(34, 20);
  e.ledgerColumn = k.GetInt(214, 2);
  e.entryDate = k.GetDate(10);
  e.receiptDate = k.GetDate(18);
  e.issueDate = k.GetDate(26);
  e.amount = k.GetFloat(225, 12);
  e.correctionFlag = k.GetInt(257, 1) - 1;
  e.deductionMode = k.GetInt(271, 1);
  e.remarks = k.GetString(237, 20);
  e.nip = k.GetString(258, 13);
  e.contractorAddress = k.GetString(124, 50);
}

bool OneOf(const QString& text, std::initializer_list<const char*> texts) {
  for (const char* t : texts)
    if (text == QLatin1String(t)) return true;
  return false;
}

int SumSlots(TEntry& e, int sumSlots, int flagSlots) {
  e.netSum = e.vatSum = 0;
  e.noVat = 1;
  int found = -1, count = 0;
  for (int s = 0; s < sumSlots; ++s) {
    if (e.net[s] != 0) {
      found = s;
      ++count;
    }
    e.netSum += e.net[s];
    e.vatSum += e.vat[s];
  }
  for (int s = 0; s < flagSlots; ++s)
    if (e.net[s] != 0 || e.vat[s] != 0) e.noVat = 0;
  return count == 1 ? found : -1;
}

bool VatTypeFromCodeOrSymbol(TEntry& e, bool type7) {
  const QString five = QStringLiteral("5");
  if (e.correctionFlag == 0) {
    switch (e.vatTypeCode) {
      case 1:
        e.vatType = type7 ? 7 : 4;
        if (type7) e.vat7Variant = five;
        return false;
      case 2:
        e.vatType = 5;
        e.vat7Variant = five;
        return false;
      case 3: e.vatType = 1; return false;
      case 4: e.vatType = 2; return false;
      case 5: e.vatType = 3; return false;
      default:
        e.vatTypeCode = -1;
        return true;
    }
  }
  const QString& s = e.documentSymbol;
  if (OneOf(s, {"FV", "FVk", "RZ", "PR", "PRk", "DRS", "FM", "FMk"})) {
    e.vatType = 1;
  } else if (OneOf(s, {"FW"})) {
    e.vatType = 3;
  } else if (OneOf(s, {"FZ"})) {
    e.vatType = type7 ? 7 : 4;
  } else if (OneOf(s, {"FZk", "FR"})) {
    e.vatType = 4;
  } else if (OneOf(s, {"FRk", "FZUE", "FN"})) {
    e.vatType = 5;
    e.vat7Variant = five;
  } else if (OneOf(s, {"FUE"})) {
    e.vatType = 2;
  }
  return false;
}

QString TailValues(const TEntry& e) {
  return TKsiega::Num(e.value) + QLatin1Char(',') + TKsiega::Num(e.value) + QStringLiteral(",1,'") +
         TKsiega::Date(e.paymentDate) + QStringLiteral("',") + QString::number(e.direction) + QLatin1Char(',') + e.mp +
         QLatin1Char(',') + TKsiega::Num(e.amount) + QStringLiteral(", ") + QString::number(e.vatType) +
         QLatin1Char(',') + QString::number(e.triangular) + QLatin1Char(')');
}
