#pragma once
#include <QByteArray>
#include <QString>

// Code page 852 ("DOS Latin 2"), in which DOS programs in Poland write text.
QString FromCp852(const QByteArray& bytes);
// Characters outside the code page become '?'.
QByteArray ToCp852(const QString& text);
