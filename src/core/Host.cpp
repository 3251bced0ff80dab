/*
 * Keeps one host pointer without owning it; errors reported while it is null are dropped.
 */
#include "core/Host.h"

namespace {
TCoreHost* g_host = nullptr;
}

TCoreHost* CoreHost() { return g_host; }
void SetCoreHost(TCoreHost* host) { g_host = host; }

void ReportError(const QString& message) {
  if (!g_host) return;
  g_host->SetLastErrorDetail(message);
  g_host->AppendToLastReportLine(message + QLatin1Char('\n'));
}
