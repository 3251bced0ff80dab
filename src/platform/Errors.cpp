/*
 * Maps an errno value to a short lower-case Polish phrase that a caller can put after a colon, as
 * TIniFile::save does behind the file's name.
 */
#include "platform/Errors.h"

#include <cerrno>
#include <cstring>

QString SystemErrorText(int error) {
  switch (error) {
    case EACCES:
    case EPERM: return QStringLiteral("brak uprawnień");
    case ENOENT: return QStringLiteral("nie ma takiego pliku ani folderu");
    case ENOTDIR: return QStringLiteral("część ścieżki nie jest folderem");
    case EISDIR: return QStringLiteral("w tym miejscu jest folder");
    case ENOSPC: return QStringLiteral("brak miejsca na dysku");
    case EDQUOT: return QStringLiteral("przekroczony przydział miejsca na dysku");
    case EFBIG: return QStringLiteral("przekroczony dopuszczalny rozmiar pliku");
    case EROFS: return QStringLiteral("dysk jest tylko do odczytu");
    case ENAMETOOLONG: return QStringLiteral("zbyt długa nazwa pliku");
    case EMFILE:
    case ENFILE: return QStringLiteral("zbyt wiele otwartych plików");
    case EIO: return QStringLiteral("błąd wejścia/wyjścia");
    // strerror answers in the locale's encoding, so the bytes are decoded as such; the QString is
    // a copy that outlasts strerror's own buffer.
    default: return QString::fromLocal8Bit(std::strerror(error));
  }
}
