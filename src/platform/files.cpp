/*
 * Reads, replaces and removes files on native paths, and works out which folder a game file name
 * stands for. The calls that take a game name turn its separators and hand over to the ones that
 * take a path. A write runs in a fixed order: follow a link to its target, refuse anything that is
 * not a regular file, fill and flush a temporary file, then rename it. Detect probes the disk and
 * stores folders in a FileLocations; Resolve and PrepareWrite then work from those stored folders.
 */
#include "platform/files.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <utility>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

namespace px {

namespace fs = std::filesystem;

namespace {

constexpr const char* kSettingsFiles[] = {"api.dat", "opt.dat", "display.cfg", "server.cfg", "save.dat", "save.dat.bad"};
constexpr const char* kMusicDir = "data/music";
constexpr const char* kDemoDir = "data/demos";
constexpr const char* kInstallShare = "../share/px719";
constexpr const char* kAppDir = "px719/";
// Beside the file it replaces, so that the rename stays on one filesystem.
constexpr const char* kTemporarySuffix = ".tmp";

bool IsDirectory(const std::string& path) {
  std::error_code ec;
  return fs::is_directory(path, ec);
}

// An empty folder stays empty: adding the separator to it would turn "unknown" into the root
// directory.
std::string WithSeparator(std::string dir) {
  if (!dir.empty() && dir.back() != '/') dir += '/';
  return dir;
}

// `path` with the folder `from` replaced by `to`, or "" when it is not in
// `from` or there is no `to`.
std::string MovedFolder(const std::string& path, const std::string& from, const std::string& to) {
  // The slash belongs to the prefix, so "data/musicbox/a.ogg" is not taken for something inside
  // "data/music".
  const std::string prefix = from + "/";
  if (to.empty() || path.compare(0, prefix.size(), prefix) != 0) return "";
  return to + "/" + path.substr(prefix.size());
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
  // The last read usually comes up short and fails, but gcount still tells how many bytes arrived.
  // A file of 70000 bytes gives 65536, then 4464 with the end reached, and the loop stops.
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    bytes.insert(bytes.end(), buffer, buffer + in.gcount());
    if (in.eof()) break;
  }
  if (in.bad()) return false;
  // `out` is assigned only after the whole file was read, so a failed read leaves the caller's
  // bytes alone.
  out = std::move(bytes);
  return true;
}

namespace {

std::string TemporaryPath(const std::string& path) { return path + kTemporarySuffix; }

#ifdef _WIN32

std::string LastError() {
  char text[256] = "";
  FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, GetLastError(), 0, text,
                 sizeof text, nullptr);
  std::string message = text;
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == '.'))
    message.pop_back();
  return message;
}

// Writes the whole temporary file and flushes it; the error text or "".
std::string WriteTemporary(const std::string& temporary, const std::string&, const std::vector<uint8_t>& bytes) {
  // CREATE_NEW fails on an existing file, so a leftover temporary file has to go first.
  DeleteFileA(temporary.c_str());
  HANDLE file = CreateFileA(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return "cannot create " + temporary + ": " + LastError();
  std::string error;
  size_t done = 0;
  while (error.empty() && done < bytes.size()) {
    // WriteFile counts in 32 bits, so the bytes go out in pieces of at most 1 MiB.
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 20));
    DWORD wrote = 0;
    if (!::WriteFile(file, bytes.data() + done, chunk, &wrote, nullptr) || wrote == 0)
      error = "cannot write " + temporary + ": " + LastError();
    done += wrote;
  }
  if (error.empty() && !FlushFileBuffers(file)) error = "cannot flush " + temporary + ": " + LastError();
  if (!CloseHandle(file) && error.empty()) error = "cannot close " + temporary + ": " + LastError();
  return error;
}

std::string ReplaceWith(const std::string& temporary, const std::string& path) {
  if (MoveFileExA(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return "";
  return "cannot replace " + path + ": " + LastError();
}

void RemoveTemporary(const std::string& temporary) { DeleteFileA(temporary.c_str()); }

#else

std::string Errno() { return std::strerror(errno); }

// A variable so that ReplaceFlushCall can swap it. The directory flush in ReplaceWith calls fsync
// directly and does not pass through here.
FlushCall flushCall = ::fsync;

// Writes the whole temporary file and flushes it to the disk; the error text
// or "". A file left by an earlier crash (or a link put in its place) is
// removed first, so the new one is always this program's own. It takes the
// old file's permissions.
std::string WriteTemporary(const std::string& temporary, const std::string& path,
                           const std::vector<uint8_t>& bytes) {
  ::unlink(temporary.c_str());
  // O_EXCL makes the open fail if the name has come back since the unlink, and it does not follow
  // a link placed there.
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return "cannot create " + temporary + ": " + Errno();
  std::string error;
  struct stat old {};
  // fchmod is not narrowed by the umask, so the old mode carries over exactly; the mask drops the
  // file type bits. With no old file the mode stays 0666 less the umask.
  if (::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode)) ::fchmod(fd, old.st_mode & 07777);
  size_t done = 0;
  while (error.empty() && done < bytes.size()) {
    // write may take fewer bytes than asked, so `done` moves by what was taken and the loop offers
    // the rest. An interrupted call is simply repeated.
    const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0)
      error = "cannot write " + temporary + ": " + (wrote < 0 ? Errno() : std::string("nothing written"));
    else
      done += static_cast<size_t>(wrote);
  }
  // The flush must come before the rename; otherwise a crash could leave the new name on disk
  // without its bytes.
  if (error.empty() && flushCall(fd) != 0) error = "cannot flush " + temporary + ": " + Errno();
  if (::close(fd) != 0 && error.empty()) error = "cannot close " + temporary + ": " + Errno();
  return error;
}

// The rename, then the directory flushed so that the new name reaches the
// disk too.
std::string ReplaceWith(const std::string& temporary, const std::string& path) {
  if (::rename(temporary.c_str(), path.c_str()) != 0) return "cannot replace " + path + ": " + Errno();
  // A bare name such as "api.dat" has an empty parent, which stands for the working directory.
  const std::string dir = fs::path(path).parent_path().string();
  const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
  // The rename has already taken effect here, so trouble with flushing the directory is not
  // reported as a failed write.
  return "";
}

void RemoveTemporary(const std::string& temporary) { ::unlink(temporary.c_str()); }

#endif

// The file a write replaces: for a symbolic link its target, so that the
// link stays.
std::string WriteTarget(const std::string& path) {
  std::error_code ec;
  if (!fs::is_symlink(path, ec)) return path;
  // weakly_canonical accepts a target that does not exist yet. If resolving fails, the link's own
  // path is returned and ReplaceableOrAbsent then refuses it, since that check does not follow
  // links.
  const fs::path target = fs::weakly_canonical(path, ec);
  return ec ? path : target.string();
}

// Only a regular file is replaced: a rename over a directory, a device or a
// pipe would put a file where something else belongs.
bool ReplaceableOrAbsent(const std::string& target) {
  std::error_code ec;
  const fs::file_status status = fs::symlink_status(target, ec);
  return !fs::exists(status) || fs::is_regular_file(status);
}

}  // namespace

bool PathWrite(const std::string& path, const std::vector<uint8_t>& bytes, std::string* failure) {
  if (path.empty()) return false;
  const std::string target = WriteTarget(path);
  std::string error;
  if (!ReplaceableOrAbsent(target)) {
    error = "cannot replace " + path + ": not a regular file";
  } else {
    // Named after the target, not the link: a link may point to another filesystem, and a rename
    // cannot cross over to it.
    const std::string temporary = TemporaryPath(target);
    error = WriteTemporary(temporary, target, bytes);
    if (error.empty()) error = ReplaceWith(temporary, target);
    if (error.empty()) return true;
    RemoveTemporary(temporary);
  }
  if (failure != nullptr) *failure = error + "; " + path + " is left as it was";
  return false;
}

#ifndef _WIN32
// Hands back the previous call so that a test can put it back afterwards.
FlushCall ReplaceFlushCall(FlushCall flush) {
  const FlushCall old = flushCall;
  flushCall = flush;
  return old;
}
#endif

bool PathRemove(const std::string& path) {
  if (!PathIsRegular(path)) return false;
  std::error_code ec;
  // The check above follows links but remove does not: for a link to a regular file the link goes
  // and its target stays.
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
  // Whole names are compared, so "data/api.dat" is not a settings file.
  return std::find(std::begin(kSettingsFiles), std::end(kSettingsFiles), name) !=
         std::end(kSettingsFiles);
}

// An empty value is not an absolute path, so it falls through like an unset one. With
// XDG_DATA_HOME "/data" the result is "/data/px719/".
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
  // The ".." is folded as text, without asking the disk: "/usr/bin/" gives "/usr/share/px719".
  const std::string share = (fs::path(WithSeparator(baseDir)) / kInstallShare).lexically_normal().string();
  if (!IsDirectory(share)) return where;
  where.installed_ = true;
  // These paths are relative, so they probe the working directory. A folder found there leaves the
  // member empty, and Resolve then keeps the name as it is.
  if (!IsDirectory(kMusicDir)) where.musicDir_ = share + "/music";
  if (!IsDirectory(kDemoDir)) where.demoDir_ = share + "/demos";
  const bool portable = PathIsRegular("api.dat") || PathIsRegular("opt.dat");
  if (!portable) {
    where.settingsRelocated_ = true;
    where.settingsDir_ = prefDir.empty() ? "" : WithSeparator(prefDir);
  }
  return where;
}

std::string FileLocations::Resolve(const std::string& name) const {
  const std::string path = NativePath(name);
  // An empty result must not fall back to the plain name, or settings would land in the working
  // directory after all.
  if (settingsRelocated_ && IsSettingsFile(path))
    return settingsDir_.empty() ? "" : settingsDir_ + path;
  // With musicDir_ "/usr/share/px719/music", "data\music\track0.ogg" becomes
  // "/usr/share/px719/music/track0.ogg".
  for (const auto& [from, to] : {std::make_pair(kMusicDir, &musicDir_), std::make_pair(kDemoDir, &demoDir_)}) {
    const std::string moved = MovedFolder(path, from, *to);
    if (!moved.empty()) return moved;
  }
  return path;
}

bool FileLocations::PrepareWrite(const std::string& name) const {
  if (!settingsRelocated_ || !IsSettingsFile(NativePath(name))) return true;
  if (settingsDir_.empty()) return false;
  std::error_code ec;
  fs::create_directories(settingsDir_, ec);
  // create_directories also returns false when the folder was already there, so the answer comes
  // from looking at the folder itself.
  return IsDirectory(settingsDir_);
}

}  // namespace px
