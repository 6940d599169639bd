// opt.dat: defaults, the 108-byte format, and every bad file.
#include "settings/settings.h"

#include <sys/stat.h>

#include "input/keys.h"
#include "shell_fixture.h"

namespace px {
namespace {

// Checks opt.dat by writing it as raw integers or bytes, reading it into a game's tables and
// looking at single entries, and the other way round for the writer. SetUp fills the settings
// first and the bindings next, so each test starts from known defaults, and a value that differs
// afterwards came from the test or from the file it read.
class SettingsTest : public testing::GameFixture {
 protected:
  void SetUp() override {
    SetDefaultSettings(*g);
    SetDefaultBindings(*g);
  }
  // Builds a valid file as 27 integers, 27 * 4 = 108 bytes: the magic 2992, Settings[1..10], then
  // player 1's eight bindings as 101..108 and player 2's as 109..116. The binding values are all
  // different, so one read into the wrong slot shows up.
  std::vector<int32_t> Full() {
    std::vector<int32_t> v{2992, 0, 1, 0, 1, 0, 6, 7, 8, 9, 10};
    for (int i = 1; i <= 16; ++i) v.push_back(100 + i);
    return v;
  }
  // Two bindings, one for each player, stand for the whole key table. A file from Full() would put
  // 105 and 115 there, so a wrongly accepted file is noticed.
  void ExpectDefaults() {
    for (int i = 1; i <= 10; ++i) EXPECT_EQ(g->Settings[i], i <= 5 ? 1 : 0) << i;
    EXPECT_EQ(g->KeyBindings[1][5], 163);
    EXPECT_EQ(g->KeyBindings[2][7], 81);
  }
};

TEST_F(SettingsTest, DefaultsAllFiveOn) {
  ExpectDefaults();
  for (int i = SetMusic; i <= SetBioTrace; ++i) EXPECT_TRUE(SettingOn(*g, i));
}

TEST_F(SettingsTest, OnlyExactlyOneIsOn) {
  const std::pair<int, bool> cases[] = {{1, true}, {0, false}, {2, false}, {-1, false}};
  for (const auto& [value, on] : cases) {
    g->Settings[SetSound] = value;
    EXPECT_EQ(SettingOn(*g, SetSound), on) << value;
  }
}

TEST_F(SettingsTest, WriteGivesTheFullFileStartingWithTheMagic) {
  g->Settings[3] = 0;
  g->KeyBindings[2][1] = 250;
  WriteSettings(*g);
  std::vector<uint8_t> bytes = testing::ReadBytes("opt.dat");
  ASSERT_EQ(bytes.size(), 108u);
  // The integers are stored low byte first: 2992 is 0x0BB0, which gives B0 0B 00 00.
  EXPECT_EQ(bytes[0], 0xB0);
  EXPECT_EQ(bytes[1], 0x0B);
  EXPECT_EQ(bytes[2], 0x00);
  EXPECT_EQ(bytes[3], 0x00);
  // Index 0 of the tables is not stored, so Settings[i] starts at byte 4 + 4 * (i - 1). Player 1's
  // bindings begin at 4 + 40 = 44 and player 2's at 44 + 32 = 76.
  EXPECT_EQ(bytes[4 + 4 * 2], 0);          // Settings[3]
  EXPECT_EQ(bytes[44 + 4 * 4], 163);       // KeyBindings[1][5]
  EXPECT_EQ(bytes[76], 250);               // KeyBindings[2][1]
}

TEST_F(SettingsTest, ReadRestoresEverythingWritten) {
  testing::WriteInts("opt.dat", Full());
  ReadSettings(*g);
  const int settings[] = {0, 0, 1, 0, 1, 0, 6, 7, 8, 9, 10};
  for (int i = 1; i <= 10; ++i) EXPECT_EQ(g->Settings[i], settings[i]) << i;
  EXPECT_EQ(g->KeyBindings[1][1], 101);
  EXPECT_EQ(g->KeyBindings[1][8], 108);
  EXPECT_EQ(g->KeyBindings[2][8], 116);
  WriteSettings(*g);
  // This game gets no default calls, and its tables are compared with those of the game that wrote
  // the file, so the test covers a full round trip through WriteSettings.
  Game again(&platform);
  ReadSettings(again);
  EXPECT_EQ(std::vector<int>(again.Settings + 1, again.Settings + 11),
            std::vector<int>(g->Settings + 1, g->Settings + 11));
}

TEST_F(SettingsTest, FilesThatLeaveTheDefaults) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  std::vector<int32_t> wrongMagic = Full();
  // The rest of the file stays valid and of full length, so the magic is the one reason to reject
  // it.
  wrongMagic[0] = 2991;
  std::vector<uint8_t> wrong;
  // Splits each integer into four bytes, lowest first, as the file stores them; 2991 becomes AF 0B
  // 00 00.
  for (int32_t v : wrongMagic)
    for (int s = 0; s < 32; s += 8) wrong.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> s));
  const Case cases[] = {
      {"empty", {}},
      {"three bytes", {0xB0, 0x0B, 0x00}},
      {"magic only", {0xB0, 0x0B, 0x00, 0x00}},
      {"wrong magic", wrong},
  };
  for (const Case& c : cases) {
    // Defaults are restored for each case, so values let in by one bad file cannot make the next
    // case fail.
    SetDefaultSettings(*g);
    SetDefaultBindings(*g);
    testing::WriteBytes("opt.dat", c.bytes);
    ReadSettings(*g);
    SCOPED_TRACE(c.what);
    ExpectDefaults();
  }
}

TEST_F(SettingsTest, MissingFileAndDirectoryLeaveTheDefaults) {
  ReadSettings(*g);
  ExpectDefaults();
  // A directory with the file's name exists but cannot be read as a file, which is a different
  // failure from the missing file above.
  mkdir("opt.dat", 0755);
  ReadSettings(*g);
  ExpectDefaults();
  WriteSettings(*g);   // fails silently
  struct stat st {};
  ASSERT_EQ(stat("opt.dat", &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
}

TEST_F(SettingsTest, ShortFileSetsWhatItHoldsAndKeepsTheRest) {
  std::vector<int32_t> v = Full();
  // 14 integers remain, so the file ends after KeyBindings[1][3]. The next binding keeps its
  // default 40 instead of the 104 that Full() holds.
  v.resize(1 + 10 + 3);   // settings and three bindings of player 1
  testing::WriteInts("opt.dat", v);
  ReadSettings(*g);
  EXPECT_EQ(g->Settings[1], 0);
  EXPECT_EQ(g->KeyBindings[1][3], 103);
  EXPECT_EQ(g->KeyBindings[1][4], 40);
  EXPECT_EQ(g->KeyBindings[2][5], 220);
}

TEST_F(SettingsTest, OversizedFileReadsTheFirst27Integers) {
  std::vector<int32_t> v = Full();
  v.insert(v.end(), {555, 666, 777});
  testing::WriteInts("opt.dat", v);
  ReadSettings(*g);
  // The last binding is integer 26 counting from 0; the three extra values follow it and must not
  // shift or replace it.
  EXPECT_EQ(g->KeyBindings[2][8], 116);
}

TEST_F(SettingsTest, OutOfRangeBindingsAreKeptButActAsNoKey) {
  std::vector<int32_t> v = Full();
  // Index 11 holds KeyBindings[1][1], so 11 + 4 is [1][5]; player 2 starts eight integers later,
  // at 19.
  v[11 + 4] = 9999;       // KeyBindings[1][5]
  v[19 + 0] = -7;         // KeyBindings[2][1]
  testing::WriteInts("opt.dat", v);
  ReadSettings(*g);
  EXPECT_EQ(g->KeyBindings[1][5], 9999);
  // The raw number stays in the table, and BoundKey turns it into 0 when the binding is looked up.
  EXPECT_EQ(BoundKey(*g, 1, 5), 0);
  EXPECT_EQ(BoundKey(*g, 2, 1), 0);
  EXPECT_EQ(KeyName(g->KeyBindings[1][5]), "");
}

// A working directory removed under the game takes no new file from anyone,
// root included.
TEST_F(SettingsTest, UnwritableDirectoryFailsSilently) {
  // rmdir succeeds only on an empty directory, so nothing may create a file here before this line.
  ASSERT_EQ(rmdir(dir.path().c_str()), 0);
  g->Settings[SetSound] = 0;
  WriteSettings(*g);
  EXPECT_EQ(g->Settings[SetSound], 0) << "the tables stay as they were";
  EXPECT_FALSE(std::filesystem::exists(dir.path()));
}

// A working directory that refuses every write, whoever runs the tests.
class ReadOnlyPlatform : public HeadlessPlatform {
 public:
  bool WriteFile(const std::string&, const std::vector<uint8_t>&) override { return false; }
  bool RemoveFile(const std::string&) override { return false; }
};

TEST(SettingsWrite, RefusedWriteKeepsTheTablesAndTheOldFile) {
  testing::TempWorkDir dir;
  std::vector<int32_t> old{2992, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  // Pads the 11 integers to the full 27, with 5 for all 16 bindings.
  old.resize(27, 5);
  testing::WriteInts("opt.dat", old);
  ReadOnlyPlatform platform;
  Game g(&platform);
  SetDefaultSettings(g);
  SetDefaultBindings(g);
  g.Settings[4] = 0;
  WriteSettings(g);
  EXPECT_EQ(g.Settings[4], 0);
  EXPECT_EQ(g.KeyBindings[1][1], 37);
  EXPECT_EQ(testing::ReadBytes("opt.dat").size(), 108u);
  // Byte 4 is the low byte of Settings[1]: 0 in the old file but 1 in the defaults now in memory,
  // so a write that got through would show here. The size alone would not tell, as both files have
  // 108 bytes.
  EXPECT_EQ(testing::ReadBytes("opt.dat")[4], 0) << "the old file is still there";
}

}  // namespace
}  // namespace px
