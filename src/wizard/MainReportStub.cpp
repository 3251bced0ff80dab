// Stand-ins for the report pane, the rate order and the options page until
// they are built (MainReport.cpp, MainOptions.cpp replace this file).
#include "Main.h"

void TFMain::SetupImportPages() {}
void TFMain::ResetOptionsToLedgerMode() {}
void TFMain::LoadRateSettings(bool reset) {}
void TFMain::SaveRateSettings() {}

void TFMain::AppendToLastReportLine(const QString& text) {}
void TFMain::AddReportLine(const QString& text) { ProcessMessages(); }
void TFMain::StepRecordProgress(int bytes) {}
void TFMain::SetStatusText(const QString& text) {}
int TFMain::RateSlotOfRow(int row) { return row; }
bool TFMain::LedgerMode() const { return true; }
bool TFMain::NoSalesToLedger() const { return false; }
