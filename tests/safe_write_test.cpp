// Writes that fail part way - a full disk, a directory in the file's place, a
// directory that is not there - leave the old file byte for byte and no
// temporary file behind; a write that succeeds replaces the whole file.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include "platform/files.h"
#include "settings/settings.h"
#include "shell_fixture.h"

namespace px {
namespace {

namespace fs = std::filesystem;

// Every file this process writes is cut short at `limit` bytes while the
// object lives, as on a disk that fills up during the write. The signal a
// too-long write raises is ignored, so the write fails with EFBIG instead.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t limit) {
    getrlimit(RLIMIT_FSIZE, &old_);
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit cut = old_;
    cut.rlim_cur = limit;
    setrlimit(RLIMIT_FSIZE, &cut);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, oldHandler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit old_{};
  void (*oldHandler_)(int) = nullptr;
};

const std::vector<uint8_t> kOld = {0xB0, 0x0B, 0, 0, 1, 0, 0, 0, 7, 7, 7};

std::vector<std::string> Entries(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class SafeWrite : public ::testing::Test {
 protected:
  testing::TempWorkDir dir;
};

TEST_F(SafeWrite, DiskFullPartWayKeepsTheOldBytesAndNoTemporaryFile) {
  testing::WriteBytes("opt.dat", kOld);
  const std::vector<uint8_t> large(256 * 1024, 0x5A);
  std::string failure;
  bool written = true;
  {
    FileSizeLimit limit(4096);
    written = PathWrite("opt.dat", large, &failure);
  }
  EXPECT_FALSE(written);
  EXPECT_EQ(testing::ReadBytes("opt.dat"), kOld);
  EXPECT_EQ(Entries("."), std::vector<std::string>{"opt.dat"});
  EXPECT_NE(failure.find("cannot write opt.dat.tmp"), std::string::npos) << failure;
  EXPECT_NE(failure.find("opt.dat is left as it was"), std::string::npos) << failure;
}

// Through the game's own settings writer and the platform: the old settings
// survive a save that runs out of room.
TEST_F(SafeWrite, SettingsSaveOnAFullDiskKeepsThePlayersSettings) {
  std::vector<int32_t> saved{2992, 0, 0, 1, 0, 2, 7, 0, 0, 0, 9};
  saved.resize(27, 65);
  testing::WriteInts("opt.dat", saved);
  const std::vector<uint8_t> before = testing::ReadBytes("opt.dat");
  HeadlessPlatform platform;
  Game g(&platform);
  ReadSettings(g);
  g.Settings[1] = 1;
  {
    FileSizeLimit limit(50);  // opt.dat is 108 bytes
    WriteSettings(g);
  }
  EXPECT_EQ(testing::ReadBytes("opt.dat"), before);
  EXPECT_EQ(Entries("."), std::vector<std::string>{"opt.dat"});
  WriteSettings(g);  // room again: the change is saved
  EXPECT_EQ(testing::ReadBytes("opt.dat").size(), 108u);
  EXPECT_NE(testing::ReadBytes("opt.dat"), before);
}

TEST_F(SafeWrite, FailuresBeforeTheRenameLeaveNoTrace) {
  struct Case {
    const char* what;
    std::string path;
    std::function<void()> prepare;
    const char* says;
  };
  const Case cases[] = {
      {"a directory where the file goes", "opt.dat", [] { fs::create_directory("opt.dat"); },
       "cannot replace opt.dat: not a regular file"},
      {"a named pipe where the file goes", "game.dem", [] { ASSERT_EQ(mkfifo("game.dem", 0644), 0); },
       "cannot replace game.dem: not a regular file"},
      {"a regular file where its directory goes", "blocker/api.dat",
       [] { testing::WriteBytes("blocker", kOld); }, "cannot create blocker/api.dat.tmp"},
      {"no such directory", "gone/display.cfg", [] {}, "cannot create gone/display.cfg.tmp"},
  };
  for (const Case& c : cases) {
    testing::TempWorkDir fresh;
    c.prepare();
    const std::vector<std::string> before = Entries(".");
    std::string failure;
    EXPECT_FALSE(PathWrite(c.path, {1, 2, 3}, &failure)) << c.what;
    EXPECT_EQ(Entries("."), before) << c.what;
    EXPECT_EQ(failure.rfind(c.says, 0), 0u) << c.what << ": " << failure;
  }
  EXPECT_FALSE(PathWrite("", {1}));
}

TEST_F(SafeWrite, ReplacesTheWholeFileWithItsPermissionsAndLinks) {
  testing::WriteBytes("api.dat", kOld);
  chmod("api.dat", 0600);
  // A temporary file left by a crash, and a link in its place, are not written through.
  testing::WriteBytes("victim", {9, 9});
  fs::create_symlink("victim", "api.dat.tmp");
  ASSERT_TRUE(PathWrite("api.dat", {0xE1, 0x10}));
  EXPECT_EQ(testing::ReadBytes("api.dat"), (std::vector<uint8_t>{0xE1, 0x10}));
  EXPECT_EQ(fs::status("api.dat").permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(testing::ReadBytes("victim"), (std::vector<uint8_t>{9, 9}));
  EXPECT_EQ(Entries("."), (std::vector<std::string>{"api.dat", "victim"}));


  // A link to the file: the file is replaced, the link stays.
  fs::create_directory("kept");
  testing::WriteBytes("kept/opt.dat", kOld);
  fs::create_symlink("kept/opt.dat", "opt.dat");
  ASSERT_TRUE(PathWrite("opt.dat", {1, 2, 3, 4}));
  EXPECT_TRUE(fs::is_symlink("opt.dat"));
  EXPECT_EQ(testing::ReadBytes("kept/opt.dat"), (std::vector<uint8_t>{1, 2, 3, 4}));
  EXPECT_EQ(Entries("kept"), std::vector<std::string>{"opt.dat"});

  ASSERT_TRUE(PathWrite("new.dem", {}));  // a new, empty file
  EXPECT_TRUE(fs::is_regular_file("new.dem"));
  EXPECT_EQ(fs::file_size("new.dem"), 0u);
}

}  // namespace
}  // namespace px
