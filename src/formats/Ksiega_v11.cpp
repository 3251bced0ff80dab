/*
 * Imports a format 11 record through the layout shared with format 13.
 */
#include "formats/Layout11and13.h"

static const TLayout11and13 kLayout11(11);

int TKsiega::ConvertRecordV11(QString& sourceKey, QString& newKey) { return ImportEntry(kLayout11, sourceKey, newKey); }
