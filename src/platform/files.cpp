#include "platform/files.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace px {

namespace fs = std::filesystem;

namespace {

constexpr const char* kSettingsFiles[] = {"api.dat", "opt.dat", "display.cfg", "save.dat", "save.dat.bad"};
constexpr const char* kMusicDir = "data/music";
constexpr const char* kInstallShare = "../share/px719";
constexpr const char* kAppDir = "px719/";

bool IsDirectory(const std::string& path) {
  std::error_code ec;
  return fs::is_directory(path, ec);
}

std::string WithSeparator(std::string dir) {
  if (!dir.empty() && dir.back() != '/') dir += '/';
  return dir;
}

}  // namespace

std::string NativePath(const std::string& name) {
  std::string path = name;
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

bool PathIsRegular(const std::string& path) {
  if (path.empty()) return false;
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

bool PathRead(const std::string& path, std::vector<uint8_t>& out) {
  if (!PathIsRegular(path)) return false;
  std::ifstream in(path, std::ios::binary);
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

bool PathWrite(const std::string& path, const std::vector<uint8_t>& bytes) {
  if (path.empty()) return false;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  out.close();
  return !out.fail();
}

bool PathRemove(const std::string& path) {
  if (!PathIsRegular(path)) return false;
  std::error_code ec;
  return fs::remove(path, ec);
}

bool FileIsRegular(const std::string& name) { return PathIsRegular(NativePath(name)); }
bool FileRead(const std::string& name, std::vector<uint8_t>& out) {
  return PathRead(NativePath(name), out);
}
bool FileWrite(const std::string& name, const std::vector<uint8_t>& bytes) {
  return PathWrite(NativePath(name), bytes);
}
bool FileRemove(const std::string& name) { return PathRemove(NativePath(name)); }

bool IsSettingsFile(const std::string& name) {
  return std::find(std::begin(kSettingsFiles), std::end(kSettingsFiles), name) !=
         std::end(kSettingsFiles);
}

std::string PrefDirFromEnvironment(const char* xdgDataHome, const char* home) {
  if (xdgDataHome != nullptr && fs::path(xdgDataHome).is_absolute())
    return WithSeparator(xdgDataHome) + kAppDir;
  if (home != nullptr && fs::path(home).is_absolute())
    return WithSeparator(home) + ".local/share/" + kAppDir;
  return "";
}

FileLocations FileLocations::Detect(const std::string& baseDir, const std::string& prefDir) {
  FileLocations where;
  if (baseDir.empty()) return where;
  const std::string share = (fs::path(WithSeparator(baseDir)) / kInstallShare).lexically_normal().string();
  if (!IsDirectory(share)) return where;
  where.installed_ = true;
  if (!IsDirectory(kMusicDir)) where.musicDir_ = share + "/music";
  const bool portable = PathIsRegular("api.dat") || PathIsRegular("opt.dat");
  if (!portable) {
    where.settingsRelocated_ = true;
    where.settingsDir_ = prefDir.empty() ? "" : WithSeparator(prefDir);
  }
  return where;
}

std::string FileLocations::Resolve(const std::string& name) const {
  const std::string path = NativePath(name);
  if (settingsRelocated_ && IsSettingsFile(path))
    return settingsDir_.empty() ? "" : settingsDir_ + path;
  const std::string music = std::string(kMusicDir) + "/";
  if (!musicDir_.empty() && path.compare(0, music.size(), music) == 0)
    return musicDir_ + "/" + path.substr(music.size());
  return path;
}

bool FileLocations::PrepareWrite(const std::string& name) const {
  if (!settingsRelocated_ || !IsSettingsFile(NativePath(name))) return true;
  if (settingsDir_.empty()) return false;
  std::error_code ec;
  fs::create_directories(settingsDir_, ec);
  return IsDirectory(settingsDir_);
}

}  // namespace px
