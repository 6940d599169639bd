// Shared fixture of the shell, input, menu and launcher tests: a Game on the
// headless platform, run in a fresh temporary working directory.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "game.h"
#include "platform/headless/headless_platform.h"

namespace px::testing {

// A fresh directory that is the working directory while the object lives.
class TempWorkDir {
 public:
  // The old directory is saved before the switch. mkdtemp writes the final name into pattern,
  // which therefore has to be a modifiable array.
  TempWorkDir() : old_(std::filesystem::current_path()) {
    char pattern[] = "/tmp/px719-test-XXXXXX";
    path_ = mkdtemp(pattern);
    std::filesystem::current_path(path_);
  }
  ~TempWorkDir() {
    // Leaves the directory before deleting it. Owner rights are restored so that a directory a
    // test made read-only can be emptied, and the error_code forms keep the destructor from
    // throwing when the directory is already gone.
    std::filesystem::current_path(old_);
    std::error_code ec;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }

 private:
  std::filesystem::path old_;
  std::string path_;
};

inline void WriteBytes(const std::string& name, const std::vector<uint8_t>& bytes) {
  std::ofstream out(name, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Writes the low byte first whatever the host's byte order. The cast to unsigned keeps the shift
// plain for negatives: -7 becomes F9 FF FF FF.
inline void WriteInts(const std::string& name, const std::vector<int32_t>& ints) {
  std::vector<uint8_t> bytes;
  for (int32_t v : ints)
    for (int s = 0; s < 32; s += 8) bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> s));
  WriteBytes(name, bytes);
}

// A missing file gives an empty vector, just as an empty file does.
inline std::vector<uint8_t> ReadBytes(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Keeps the order of the lines; an empty part matches each of them.
inline std::vector<std::string> Matching(const std::vector<std::string>& lines, const std::string& part) {
  std::vector<std::string> out;
  std::copy_if(lines.begin(), lines.end(), std::back_inserter(out),
               [&](const std::string& l) { return l.find(part) != std::string::npos; });
  return out;
}

class GameFixture : public ::testing::Test {
 protected:
  GameFixture() : g(std::make_unique<Game>(&platform)) {}

  // The order counts: the directory is entered before the platform and game exist, and g, which
  // points at platform, is destroyed before it.
  TempWorkDir dir;
  HeadlessPlatform platform;
  std::unique_ptr<Game> g;
};

}  // namespace px::testing
