#include "platform/files.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace px {

namespace fs = std::filesystem;

std::string NativePath(const std::string& name) {
  std::string path = name;
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

bool FileIsRegular(const std::string& name) {
  std::error_code ec;
  return fs::is_regular_file(NativePath(name), ec);
}

bool FileRead(const std::string& name, std::vector<uint8_t>& out) {
  if (!FileIsRegular(name)) return false;
  std::ifstream in(NativePath(name), std::ios::binary);
  if (!in) return false;
  std::vector<uint8_t> bytes;
  char buffer[65536];
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    bytes.insert(bytes.end(), buffer, buffer + in.gcount());
    if (in.eof()) break;
  }
  if (in.bad()) return false;
  out = std::move(bytes);
  return true;
}

bool FileWrite(const std::string& name, const std::vector<uint8_t>& bytes) {
  std::ofstream out(NativePath(name), std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  out.close();
  return !out.fail();
}

bool FileRemove(const std::string& name) {
  std::error_code ec;
  if (!fs::is_regular_file(NativePath(name), ec)) return false;
  return fs::remove(NativePath(name), ec);
}

}  // namespace px
