/*
 * Keeps one global host pointer and shares it with the core.
 */
#include "import/ImportHost.h"

namespace {
TImportHost* g_importHost = nullptr;
}

TImportHost* ImportHost() { return g_importHost; }

void SetImportHost(TImportHost* host) {
  g_importHost = host;
  SetCoreHost(host);
}
