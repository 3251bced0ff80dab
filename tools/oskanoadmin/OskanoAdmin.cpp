// Stand-in for the maker's administration library: its one export tells the
// program its data directory. The directory comes from the environment
// variable OSKANO_DATA_PATH, or else from DataPath= in OskanoAdmin.ini beside
// the library (UTF-8, as file names are here), and is handed over in
// Windows-1250; without either the buffer is left empty.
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

// The characters of bytes 0x80 to 0xFF in Windows-1250; 0 where none.
constexpr char32_t kUpperHalf[128] = {
    0x20AC, 0x0000, 0x201A, 0x0000, 0x201E, 0x2026, 0x2020, 0x2021,
    0x0000, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179,
    0x0000, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0000, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A,
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7,
    0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7,
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C,
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
};

// The path as the library's callers read it, Windows-1250, from the UTF-8
// of the file system; false when a character has no byte there, since a path
// with a character left out or replaced names another directory.
bool toWin1250(const std::string& utf8, std::string& out) {
  out.clear();
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    const int extra = lead < 0x80             ? 0
                      : (lead & 0xE0) == 0xC0 ? 1
                      : (lead & 0xF0) == 0xE0 ? 2
                      : (lead & 0xF8) == 0xF0 ? 3
                                              : -1;
    if (extra < 0 || i + extra >= utf8.size()) return false;
    char32_t c = extra == 0 ? lead : lead & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(utf8[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      c = (c << 6) | (next & 0x3F);
    }
    i += extra + 1;
    if (c < 0x80) {
      out += static_cast<char>(c);
      continue;
    }
    int byte = -1;
    for (int b = 0; b < 128; ++b)
      if (kUpperHalf[b] == c) byte = 0x80 + b;
    if (byte < 0) return false;
    out += static_cast<char>(byte);
  }
  return true;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int GetDataPath(int, int, char* buffer) {
  if (!buffer) return 0;
  const char* fromEnvironment = std::getenv("OSKANO_DATA_PATH");
  const std::string named = fromEnvironment && *fromEnvironment ? std::string(fromEnvironment) : fromIni();
  std::string path;
  if (!toWin1250(named, path)) {
    buffer[0] = '\0';
    return 0;
  }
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
