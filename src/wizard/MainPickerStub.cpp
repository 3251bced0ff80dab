// Until the register picker exists, its button picks nothing.
#include "Main.h"

void TFMain::BRejestrClick() { BNext->setEnabled(false); }
