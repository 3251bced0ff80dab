/*
 * Wraps a dynamically loaded library whose handle the object owns and closes on destruction, and
 * adds a file copy that leaves an existing target alone.
 */
#include "platform/Library.h"

#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>

TSharedLibrary::TSharedLibrary(const QString& name, const QString& programDir) {
  const QString fileName = QStringLiteral("lib") + name + QStringLiteral(".so");
  if (!programDir.isEmpty()) {
    const QString besideProgram = programDir + QLatin1Char('/') + fileName;
    // RTLD_NOW binds the library's functions while loading, so an unresolvable one fails here and
    // the search below still gets its turn.
    if (QFileInfo::exists(besideProgram)) handle_ = dlopen(QFile::encodeName(besideProgram).constData(), RTLD_NOW);
  }
  if (!handle_) handle_ = dlopen(QFile::encodeName(fileName).constData(), RTLD_NOW);
}

TSharedLibrary::~TSharedLibrary() { Free(); }

void* TSharedLibrary::Resolve(const char* symbol) const {
  return handle_ ? dlsym(handle_, symbol) : nullptr;
}

void TSharedLibrary::Free() {
  if (handle_) dlclose(handle_);
  // Clearing the handle lets the destructor follow an explicit Free() without closing twice.
  handle_ = nullptr;
}

bool CopyFileNoOverwrite(const QString& source, const QString& target) {
  if (QFileInfo::exists(target) || !QFileInfo(source).isFile()) return false;
  // QFile::copy refuses an existing target, so a file that appears in the
  // meantime is not overwritten either.
  return QFile::copy(source, target);
}
