#pragma once
#include <QByteArray>
#include <QString>

// Windows-1250 text, one byte to one character both ways. Bytes the code page
// leaves undefined map to the C1 control of the same value, so every byte
// survives a round trip and field positions never move.
QString FromWin1250(const QByteArray& bytes);
QString FromWin1250(const char* data, qsizetype size);
// Characters outside the code page become '?'.
QByteArray ToWin1250(const QString& text);
// Locale-aware lower and upper case as the code page knows them.
QString LowerWin1250(const QString& text);
QString UpperWin1250(const QString& text);
