#include "formats/LayoutCommon.h"

QString TailValues(const TEntry& e) {
  return TKsiega::Num(e.value) + QLatin1Char(',') + TKsiega::Num(e.value) + QStringLiteral(",1,'") +
         TKsiega::Date(e.paymentDate) + QStringLiteral("',") + QString::number(e.direction) + QLatin1Char(',') + e.mp +
         QLatin1Char(',') + TKsiega::Num(e.amount) + QStringLiteral(", ") + QString::number(e.vatType) +
         QLatin1Char(',') + QString::number(e.triangular) + QLatin1Char(')');
}
