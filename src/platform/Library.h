#pragma once
// Loading a shared library by name and resolving its exports, as the program
// loads the administration library: the program directory first (where
// Windows looks first), then the system's library search.
#include <QString>

class TSharedLibrary {
public:
  // name is the library's base name ("OskanoAdmin" for libOskanoAdmin.so).
  TSharedLibrary(const QString& name, const QString& programDir);
  ~TSharedLibrary();
  TSharedLibrary(const TSharedLibrary&) = delete;
  TSharedLibrary& operator=(const TSharedLibrary&) = delete;

  bool IsLoaded() const { return handle_ != nullptr; }
  // The export's address, or null when the library or the export is missing.
  void* Resolve(const char* symbol) const;
  // Unloads the library; exports resolved before become invalid.
  void Free();

private:
  void* handle_ = nullptr;
};

// Copies a file only when the target does not exist yet; an existing target
// is never touched. True when a copy was made.
bool CopyFileNoOverwrite(const QString& source, const QString& target);
