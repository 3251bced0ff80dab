/*
 * Converts between double and text around one process-wide decimal separator. Formatting lets the
 * C library round to 15 digits and then lays them out itself; parsing checks the text against its
 * own grammar while building a copy for the C library to convert. Both read the separator at call
 * time, so text written under one separator may be refused under another.
 */
#include "platform/NumberFormat.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/Errors.h"

namespace {
QChar g_separator = QLatin1Char('.');
}

QChar DecimalSeparator() { return g_separator; }
void SetDecimalSeparator(QChar separator) { g_separator = separator; }

QString FloatToStr(double value) {
  if (std::isnan(value)) return QStringLiteral("NAN");
  if (std::isinf(value)) return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
  // Negative zero compares equal as well, so "-0" never comes out.
  if (value == 0) return QStringLiteral("0");

  // 15 significant digits: d.dddddddddddddde±x, rounded by the C library.
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.14e", value);
  const std::string s(buf);
  const bool negative = s[0] == '-';
  const size_t start = negative ? 1 : 0;
  const size_t e = s.find('e');
  // Joins the digit before the point with those after it, stepping over the point itself. For 1250
  // this gives 125000000000000 with exponent 3, trimmed below to 125.
  std::string digits = s.substr(start, 1) + s.substr(start + 2, e - start - 2);
  const int exponent = std::atoi(s.c_str() + e + 1);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

  QString out;
  if (negative) out += QLatin1Char('-');
  // 1E15 is the first power of ten written with an exponent; 0.00001 (exponent -5) is still
  // written out, and 1E-6 is not.
  if (exponent >= 15 || exponent < -5) {
    out += QLatin1Char(digits[0]);
    if (digits.size() > 1) out += g_separator + QString::fromLatin1(digits.substr(1));
    out += QLatin1Char('E') + QString::number(exponent);
  } else if (exponent < 0) {
    // Exponent -5 puts four zeros between the separator and the first digit.
    out += QLatin1Char('0') + QString(g_separator) + QString(-exponent - 1, QLatin1Char('0')) +
           QString::fromLatin1(digits);
  } else {
    const size_t intDigits = static_cast<size_t>(exponent) + 1;
    // Digits 125 with exponent 3 need four places and get one zero, 1250; with exponent 1 they
    // split into 12 and 5.
    if (digits.size() <= intDigits) {
      out += QString::fromLatin1(digits) + QString(static_cast<qsizetype>(intDigits - digits.size()), QLatin1Char('0'));
    } else {
      out += QString::fromLatin1(digits.substr(0, intDigits)) + g_separator +
             QString::fromLatin1(digits.substr(intDigits));
    }
  }
  return out;
}

double StrToFloat(const QString& text) {
  const auto fail = [&text]() -> double {
    throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
  };
  const qsizetype n = text.size();
  qsizetype i = 0;
  std::string c;  // the number in the C library's own form
  const auto isDigit = [&](qsizetype k) { return k < n && text.at(k) >= QLatin1Char('0') && text.at(k) <= QLatin1Char('9'); };

  while (i < n && text.at(i) == QLatin1Char(' ')) ++i;
  if (i < n && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-'))) c += char(text.at(i++).unicode());
  int mantissaDigits = 0;
  while (isDigit(i)) c += char(text.at(i++).unicode()), ++mantissaDigits;
  if (i < n && text.at(i) == g_separator) {
    c += '.';
    ++i;
    while (isDigit(i)) c += char(text.at(i++).unicode()), ++mantissaDigits;
  }
  // Digits may stand on just one side of the separator, but a lone sign, a lone separator or an
  // empty text fails here.
  if (mantissaDigits == 0) return fail();
  if (i < n && (text.at(i) == QLatin1Char('E') || text.at(i) == QLatin1Char('e'))) {
    c += 'e';
    ++i;
    if (i < n && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-'))) c += char(text.at(i++).unicode());
    if (!isDigit(i)) return fail();
    while (isDigit(i)) c += char(text.at(i++).unicode());
  }
  while (i < n && text.at(i) == QLatin1Char(' ')) ++i;
  if (i != n) return fail();

  const double value = std::strtod(c.c_str(), nullptr);
  // A well-formed number too large for a double, such as 1E999, becomes infinity and is refused.
  if (std::isinf(value)) return fail();
  return value;
}
