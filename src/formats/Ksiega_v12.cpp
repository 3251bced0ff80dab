/*
 * Imports a format 12 record through the layout shared with format 14.
 */
#include "formats/Layout12and14.h"

static const TLayout12and14 kLayout12(12);

int TKsiega::ConvertRecordV12(QString& sourceKey, QString& newKey) { return ImportEntry(kLayout12, sourceKey, newKey); }
