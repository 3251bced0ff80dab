// Stand-in for the maker's administration library: its one export tells the
// program its data directory. The directory comes from the environment
// variable OSKANO_DATA_PATH, or else from DataPath= in OskanoAdmin.ini beside
// the library; without either the buffer is left empty.
#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace {

constexpr std::size_t kBufferSize = 260;

std::string besideLibrary(const char* fileName) {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&besideLibrary), &info) || !info.dli_fname) return {};
  std::string path = info.dli_fname;
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string(fileName) : path.substr(0, slash + 1) + fileName;
}

std::string fromIni() {
  std::ifstream in(besideLibrary("OskanoAdmin.ini"));
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string key = "DataPath=";
    if (line.compare(0, key.size(), key) == 0) return line.substr(key.size());
  }
  return {};
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int GetDataPath(int, int, char* buffer) {
  if (!buffer) return 0;
  const char* fromEnvironment = std::getenv("OSKANO_DATA_PATH");
  const std::string path = fromEnvironment && *fromEnvironment ? std::string(fromEnvironment) : fromIni();
  // The caller's buffer holds 259 bytes and the terminating NUL. A longer
  // path is not cut, since its beginning would name another directory.
  if (path.size() >= kBufferSize) {
    buffer[0] = '\0';
    return 0;
  }
  std::memcpy(buffer, path.data(), path.size());
  buffer[path.size()] = '\0';
  return 1;
}
