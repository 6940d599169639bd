// Where the game's files live: the working directory for a build tree or a
// portable copy, the install's share directory and the user's data directory
// for an installed game.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/files.h"

namespace fs = std::filesystem;

namespace {

// tmp/inst/bin is the executable's directory, tmp/inst/share/px719 the
// install's data, tmp/work the working directory, tmp/home/px719 the user's
// data directory (not made until a settings file is written).
class FileLocationsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = fs::current_path();
    root_ = fs::temp_directory_path() /
            ("px719_locations_" + std::to_string(getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(root_ / "inst/bin");
    fs::create_directories(root_ / "work");
    fs::current_path(root_ / "work");
  }
  void TearDown() override {
    fs::current_path(old_);
    fs::remove_all(root_);
  }
  void Install() { fs::create_directories(root_ / "inst/share/px719/music"); }
  std::string Base() const { return (root_ / "inst/bin/").string(); }
  std::string Pref() const { return (root_ / "home/px719/").string(); }
  std::string Share(const std::string& rest) const {
    return (root_ / "inst/share/px719" / rest).string();
  }

  fs::path old_, root_;
};

const char* const kSettings[] = {"api.dat", "opt.dat", "display.cfg", "save.dat", "save.dat.bad"};

TEST_F(FileLocationsTest, BuildTreeKeepsEveryFileInTheWorkingDirectory) {
  for (const std::string& base : {Base(), std::string()}) {
    const px::FileLocations where = px::FileLocations::Detect(base, Pref());
    EXPECT_FALSE(where.installed());
    for (const char* name : kSettings) EXPECT_EQ(where.Resolve(name), name);
    EXPECT_EQ(where.Resolve("data\\music\\track0.ogg"), "data/music/track0.ogg");
  }
  // the default (headless) locations likewise
  EXPECT_EQ(px::FileLocations().Resolve("opt.dat"), "opt.dat");
}

TEST_F(FileLocationsTest, InstalledGameReadsShareMusicAndKeepsSettingsInTheUserDirectory) {
  Install();
  const px::FileLocations where = px::FileLocations::Detect(Base(), Pref());
  EXPECT_TRUE(where.installed());
  EXPECT_TRUE(where.settingsRelocated());
  EXPECT_EQ(where.Resolve("data\\music\\track0.ogg"), Share("music/track0.ogg"));
  EXPECT_EQ(where.Resolve("data\\music\\track1.ogg"), Share("music/track1.ogg"));
  for (const char* name : kSettings) EXPECT_EQ(where.Resolve(name), Pref() + name);
  // only the settings files move: other names, and names that merely look alike, stay
  for (const char* name : {"data\\musicx\\track0.ogg", "shot.png", "xopt.dat", "data\\opt.dat"})
    EXPECT_EQ(where.Resolve(name), px::NativePath(name)) << name;
}

TEST_F(FileLocationsTest, WorkingDirectoryFilesWinOverTheInstall) {
  Install();
  fs::create_directories("data/music");
  px::FileLocations where = px::FileLocations::Detect(Base(), Pref());
  EXPECT_EQ(where.Resolve("data\\music\\track0.ogg"), "data/music/track0.ogg");
  EXPECT_EQ(where.Resolve("opt.dat"), Pref() + "opt.dat");

  // api.dat or opt.dat in the working directory mean portable use: all three stay
  for (const char* marker : {"api.dat", "opt.dat"}) {
    std::ofstream(marker) << "x";
    where = px::FileLocations::Detect(Base(), Pref());
    EXPECT_FALSE(where.settingsRelocated()) << marker;
    for (const char* name : kSettings) EXPECT_EQ(where.Resolve(name), name) << marker;
    fs::remove(marker);
  }
  // display.cfg alone, or a directory named opt.dat, is not a portable copy
  std::ofstream("display.cfg") << "x";
  fs::create_directories("opt.dat");
  where = px::FileLocations::Detect(Base(), Pref());
  EXPECT_EQ(where.Resolve("api.dat"), Pref() + "api.dat");
}

TEST_F(FileLocationsTest, UserDirectoryIsMadeOnlyWhenASettingsFileIsWritten) {
  Install();
  const px::FileLocations where = px::FileLocations::Detect(Base(), Pref());
  std::vector<uint8_t> bytes;
  EXPECT_FALSE(px::PathIsRegular(where.Resolve("opt.dat")));
  EXPECT_FALSE(px::PathRead(where.Resolve("opt.dat"), bytes));
  EXPECT_TRUE(where.PrepareWrite("data\\music\\track0.ogg"));  // not a settings file
  EXPECT_FALSE(fs::exists(root_ / "home"));

  ASSERT_TRUE(where.PrepareWrite("opt.dat"));
  EXPECT_TRUE(fs::is_directory(root_ / "home/px719"));
  ASSERT_TRUE(px::PathWrite(where.Resolve("opt.dat"), {1, 2, 3}));
  ASSERT_TRUE(px::PathRead(where.Resolve("opt.dat"), bytes));
  EXPECT_EQ(bytes, (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_FALSE(fs::exists("opt.dat"));  // nothing in the working directory
  EXPECT_TRUE(px::PathRemove(where.Resolve("opt.dat")));
}

TEST_F(FileLocationsTest, UnusableUserDirectoryReadsAndWritesNothing) {
  Install();
  std::ofstream((root_ / "blocker").string()) << "a file where a directory is needed";
  const std::string blocked = (root_ / "blocker/px719/").string();
  for (const std::string& pref : {blocked, std::string()}) {
    const px::FileLocations where = px::FileLocations::Detect(Base(), pref);
    std::vector<uint8_t> bytes = {7};
    EXPECT_FALSE(where.PrepareWrite("api.dat")) << pref;
    EXPECT_FALSE(px::PathWrite(where.Resolve("api.dat"), {1})) << pref;
    EXPECT_FALSE(px::PathRead(where.Resolve("api.dat"), bytes)) << pref;
    EXPECT_EQ(bytes, std::vector<uint8_t>{7});
    EXPECT_FALSE(px::PathRemove(where.Resolve("api.dat"))) << pref;
  }
  EXPECT_FALSE(fs::exists("api.dat"));  // never falls back to the working directory
}

TEST(PrefDirFromEnvironment, XdgDataHomeThenHomeAbsoluteOnly) {
  const struct {
    const char* xdg;
    const char* home;
    const char* dir;
  } cases[] = {
      {"/x/data", "/home/u", "/x/data/px719/"},
      {"/x/data/", "/home/u", "/x/data/px719/"},
      {nullptr, "/home/u", "/home/u/.local/share/px719/"},
      {"", "/home/u/", "/home/u/.local/share/px719/"},
      {"relative/data", "/home/u", "/home/u/.local/share/px719/"},
      {"/dir with space/$(x);`y`", nullptr, "/dir with space/$(x);`y`/px719/"},
      {nullptr, nullptr, ""},
      {nullptr, "", ""},
      {"rel", "rel", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(px::PrefDirFromEnvironment(c.xdg, c.home), c.dir)
        << (c.xdg ? c.xdg : "(unset)") << " " << (c.home ? c.home : "(unset)");
}

}  // namespace
