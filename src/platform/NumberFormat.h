#pragma once
#include <QChar>
#include <QString>

// The process-wide decimal separator of number formatting; a point at start.
QChar DecimalSeparator();
void SetDecimalSeparator(QChar separator);

// General float-to-text form: at most 15 significant digits, no thousands
// separators, the current decimal separator, an exponent ("1E20", "1.5E-7")
// only for very large or small values.
QString FloatToStr(double value);

// Text to double under the current decimal separator: blanks around an
// optional sign, digits with at most one separator and an optional exponent.
// Anything else, the empty text included, raises EConvertError.
double StrToFloat(const QString& text);
