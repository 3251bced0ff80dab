/*
 * Loads Qt's Polish texts into the application once; a call before the application object exists
 * does nothing, so a later call can still install them.
 */
#include "Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

void InstallPolishQtTexts() {
  static QTranslator* translator = nullptr;
  if (translator || !QCoreApplication::instance()) return;
  translator = new QTranslator(QCoreApplication::instance());
  if (translator->load(QStringLiteral("qtbase_pl"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QCoreApplication::installTranslator(translator);
}
