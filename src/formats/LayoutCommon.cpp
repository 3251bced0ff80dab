/*
 * Reads the fields with shared positions and writes the shared end of the statement. The layouts
 * call ReadCommonFields first, because their own date rules use the dates it sets.
 */
#include "formats/LayoutCommon.h"

void ReadCommonFields(const TKsiega& k, TEntry& e, QString& sourceKey) {
  // Passing through a number drops leading zeros: 00000123 gives the key 123.
  sourceKey = QString::number(k.GetInt(1, 8));
  e.contractorName = k.GetString(54, 70);
  e.description = k.GetString(174, 40);
  e.documentNumber = k.GetString(34, 20);
  e.ledgerColumn = k.GetInt(214, 2);
  e.entryDate = k.GetDate(10);
  e.receiptDate = k.GetDate(18);
  e.issueDate = k.GetDate(26);
  e.amount = k.GetFloat(225, 12);
  // Stored one lower than in the record: 1 becomes 0, 2 becomes 1.
  e.correctionFlag = k.GetInt(257, 1) - 1;
  e.deductionMode = k.GetInt(271, 1);
  e.remarks = k.GetString(237, 20);
  e.nip = k.GetString(258, 13);
  e.contractorAddress = k.GetString(124, 50);
}

QString TailValues(const TEntry& e) {
  // The value goes out twice, for wartosc and pozostalo.
  return TKsiega::Num(e.value) + QLatin1Char(',') + TKsiega::Num(e.value) + QStringLiteral(",1,'") +
         TKsiega::Date(e.paymentDate) + QStringLiteral("',") + QString::number(e.direction) + QLatin1Char(',') + e.mp +
         QLatin1Char(',') + TKsiega::Num(e.amount) + QStringLiteral(", ") + QString::number(e.vatType) +
         QLatin1Char(',') + QString::number(e.triangular) + QLatin1Char(')');
}
