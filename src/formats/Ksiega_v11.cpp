// Placeholder so that the tree links while the layouts are being written.
#include "import/Ksiega.h"
int TKsiega::ConvertRecordV11(QString&, QString&) { return -1; }
int TKsiega::ConvertRecordV12(QString&, QString&) { return -1; }
int TKsiega::ConvertRecordV13(QString&, QString&) { return -1; }
int TKsiega::ConvertRecordV14(QString&, QString&) { return -1; }
