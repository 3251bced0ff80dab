// Until DOS exports can be converted, their preparation fails.
#include "Main.h"

bool TFMain::RunDosConverter(const QString& base, bool showProgress, double scale) {
  (void)base;
  (void)showProgress;
  (void)scale;
  return false;
}

bool TFMain::ConvertedFileIsCurrent(const QString& dbf, const QString& rvd) {
  (void)dbf;
  (void)rvd;
  return false;
}

QString TFMain::ResolvePath(const QString& name, const QString& base) {
  (void)base;
  return name;
}
