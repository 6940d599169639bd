// Files in the working directory, shared by both platform implementations.
// Game file names use backslash separators ("data\music\track0.ogg"); they
// are read as '/' here. Nothing throws: failures return false.
//
// FileLocations moves the game's files out of the working directory for an
// installed game: the music and the shipped demos come from the install's
// share/px719/music and share/px719/demos, and the settings files go to the
// user's data directory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace px {

std::string NativePath(const std::string& name);
bool FileIsRegular(const std::string& name);
bool FileRead(const std::string& name, std::vector<uint8_t>& out);
bool FileWrite(const std::string& name, const std::vector<uint8_t>& bytes);
bool FileRemove(const std::string& name);

// The same on native paths, used as given (no separator translation). An
// empty path names no file.
bool PathIsRegular(const std::string& path);
bool PathRead(const std::string& path, std::vector<uint8_t>& out);
// A write never leaves a short file: the bytes go to PATH.tmp in the same
// directory, are flushed to the disk and the temporary file is then renamed
// over PATH (on Windows a replacing move written through to the disk). A
// symbolic link has its target replaced; anything but a regular file
// (a directory, a device, a pipe) is left alone and the write fails. On any
// failure PATH keeps its old bytes, the temporary file is removed and
// `failure`, when given, says what failed.
bool PathWrite(const std::string& path, const std::vector<uint8_t>& bytes, std::string* failure = nullptr);
#ifndef _WIN32
// The call that flushes the temporary file to the disk before the rename
// (::fsync); a seam for the tests, which watch it. Returns the call it replaces.
using FlushCall = int (*)(int fd);
FlushCall ReplaceFlushCall(FlushCall flush);
#endif
bool PathRemove(const std::string& path);

// The settings files the game reads and writes: api.dat, opt.dat, display.cfg,
// server.cfg (the online server),
// and the kept game, save.dat (save.dat.bad when it was refused).
bool IsSettingsFile(const std::string& name);

// The user's data directory for the game, "$XDG_DATA_HOME/px719/" or
// "$HOME/.local/share/px719/" (the place SDL's pref path names on Linux),
// from the two variables' values (nullptr when unset). A relative or empty
// XDG_DATA_HOME is ignored, as the XDG rules say; "" when neither gives an
// absolute directory.
std::string PrefDirFromEnvironment(const char* xdgDataHome, const char* home);

class FileLocations {
 public:
  // Every file in the working directory (the headless platform, tests).
  FileLocations() = default;

  // Decides where files live for an executable in `baseDir` (ending in a
  // separator, "" when unknown), probing the working directory. The game is
  // installed when `baseDir` has "../share/px719" beside it; then music and
  // demos come from there unless the working directory holds data/music or
  // data/demos, and settings go to `prefDir` unless the working directory
  // holds api.dat or opt.dat.
  static FileLocations Detect(const std::string& baseDir, const std::string& prefDir);

  // The native path of a game file name. For a settings file with no usable
  // user directory this is "", which reads and writes nothing.
  std::string Resolve(const std::string& name) const;

  // Creates the user directory before a settings file is written into it;
  // false when it cannot be made (the write will fail too).
  bool PrepareWrite(const std::string& name) const;

  bool installed() const { return installed_; }
  // "" means the working directory ("data/music" and "." respectively).
  const std::string& musicDir() const { return musicDir_; }
  const std::string& settingsDir() const { return settingsDir_; }
  bool settingsRelocated() const { return settingsRelocated_; }

 private:
  bool installed_ = false;
  bool settingsRelocated_ = false;
  std::string musicDir_;
  std::string demoDir_;
  std::string settingsDir_;
};

}  // namespace px
