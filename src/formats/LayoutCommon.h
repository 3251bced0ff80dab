#pragma once
// Pieces that the insert statements of formats 11 to 14 share.
#include <QString>

#include "import/Ksiega.h"

// The values after the rate values, from wartosc to trojstronna and the
// closing parenthesis.
QString TailValues(const TEntry& e);
