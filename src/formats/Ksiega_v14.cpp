/*
 * Imports a format 14 record; the layout's number switches on its extra fields.
 */
#include "formats/Layout12and14.h"

static const TLayout12and14 kLayout14(14);

int TKsiega::ConvertRecordV14(QString& sourceKey, QString& newKey) { return ImportEntry(kLayout14, sourceKey, newKey); }
