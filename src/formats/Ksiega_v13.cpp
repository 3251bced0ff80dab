/*
 * Imports a format 13 record; the layout's number switches on its extra fields.
 */
#include "formats/Layout11and13.h"

static const TLayout11and13 kLayout13(13);

int TKsiega::ConvertRecordV13(QString& sourceKey, QString& newKey) { return ImportEntry(kLayout13, sourceKey, newKey); }
