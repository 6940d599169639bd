// The headless driver's contract: commands, state paths, errors.
#include "headless_runner.h"

namespace px {
namespace {

using testing::RunHeadless;

// Each test gets its own working directory, which the driver inherits, so relative files such as a
// screenshot land there. Each run is a new process, so no state carries over from one script to
// the next.
class HeadlessDriver : public ::testing::Test {
 protected:
  testing::TempWorkDir dir;
};

TEST_F(HeadlessDriver, UnknownCommandsPathsAndValuesExitWithTwo) {
  // Beyond unknown names, these cover values that would look valid if cut to 32 bits: 4294967297
  // is 2^32 + 1 and would become 1, 4294967323 would become key 27. The first script fails only on
  // its second line, after a good command.
  const char* scripts[] = {
      "frame\nexplode\n",
      "set noSuchField 3\n",
      "set screenState notanumber\n",
      "set RoomTable[301].info.dark 1\n",
      "add FooList room=1\n",
      "add ExplosionList colour=3\n",
      "key sideways 13\n",
      "frame x\n",
      "frame 4294967297\n",
      "key down 4294967323\n",
      "set ExplosionList.count 2000000000\n",
  };
  for (const char* s : scripts) {
    auto run = RunHeadless(s);
    // A run that ends by a signal is reported as -1, so a crash can't pass for a refused script.
    EXPECT_EQ(run.status, 2) << s;
    EXPECT_FALSE(run.err.empty()) << s;
  }
}

TEST_F(HeadlessDriver, CommentsAndBlankLinesAreSkipped) {
  // A hash also ends a line that began with a command. The spaces-only line counts as blank.
  auto run = RunHeadless("# a comment\n\n   \nframe # one pass\ndump screenState # after boot\n");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, (std::vector<std::string>{"screenState 1"}));
}

// The dump lists values in the state's own order, not in the order asked for or set. Text comes
// back in quotes, and 1.23456 is printed with four decimals as 1.2346.
TEST_F(HeadlessDriver, SetAndDumpUseOneBasedNamedPaths) {
  auto run = RunHeadless(
      "set RoomTable[248].info.link[1] 77\n"
      "set CrewTable[2].stamina 1234\n"
      "set KeyBindings[2][5] 99\n"
      "set BioTraces[2][185] 5\n"
      "set panelSpeed 1.23456\n"
      "set MenuTitle \"HELLO THERE\"\n"
      "dump RoomTable[248].info.link[1] CrewTable[2].stamina KeyBindings[2][5] BioTraces[2][185] panelSpeed MenuTitle\n");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, (std::vector<std::string>{"MenuTitle \"HELLO THERE\"", "KeyBindings[2][5] 99",
                                               "RoomTable[248].info.link[1] 77", "CrewTable[2].stamina 1234",
                                               "panelSpeed 1.2346", "BioTraces[2][185] 5"}));
}

TEST_F(HeadlessDriver, AddAppendsEffectObjectsWithTheirFields) {
  auto run = RunHeadless(
      "add ExplosionList room=5 x=100 life=3\n"
      "add DeathList room=2 drop=1.5 scale=0.25 kind=3\n"
      "dump ExplosionList DeathList.count DeathList[1].drop DeathList[1].scale\n");
  ASSERT_EQ(run.status, 0) << run.err;
  // Asking for a list by its bare name prints its count and the fields of its items.
  EXPECT_TRUE(run.Has("ExplosionList.count 1"));
  EXPECT_TRUE(run.Has("ExplosionList[1].room 5"));
  EXPECT_TRUE(run.Has("ExplosionList[1].x 100"));
  EXPECT_TRUE(run.Has("ExplosionList[1].life 3"));
  // Not named in the add command, so it starts at 0.
  EXPECT_TRUE(run.Has("ExplosionList[1].angle 0"));
  EXPECT_TRUE(run.Has("DeathList.count 1"));
  EXPECT_TRUE(run.Has("DeathList[1].drop 1.5"));
  EXPECT_TRUE(run.Has("DeathList[1].scale 0.25"));
}

TEST_F(HeadlessDriver, DumpWithoutPrefixCoversTheWholeState) {
  auto run = RunHeadless("dump\n");
  ASSERT_EQ(run.status, 0) << run.err;
  // The high indexes, such as RoomTable[300], show that arrays are printed that far and not just
  // at their start. Value returns an empty string for a path that is absent, which is what the
  // check looks for.
  for (const char* path : {"screenState", "launcherChoice", "LauncherHover[5]", "KeyState[250][2]",
                           "MouseState[3][1]", "Settings[10]", "KeyBindings[2][8]", "MapGrid[26][51][100]",
                           "RoomTable[300].occupant.hit_points", "RoomTable[1].wall[64]", "RoomTable[1].slime_count",
                           "CrewTable[6].death_room", "ActiveCrew[2]", "PlayerStats[2][5]", "ShownStats[2][4]",
                           "MissionFlags[3]", "ExertionFlags[3]", "AlertFlags[2]", "panelOpen", "allDead",
                           "alertLevel", "waveQueenDue", "blackoutCount", "SlimeGrows[300]", "WaveThreshold[50]",
                           "ExplosionList.count", "ScoreList.count", "BioTrace[190]", "traceDivider",
                           "StaticNoise[500][3]", "walkPhase", "bindingsPlayer", "captureRow", "TickSound"})
    EXPECT_FALSE(run.Value(path).empty()) << path;
}

TEST_F(HeadlessDriver, ScriptFromStandardInput) {
  // The dash makes the driver read its script from standard input. Quoting the first EOF keeps the
  // shell from expanding anything in the script.
  std::string cmd = std::string(PX_HEADLESS_BIN) + " - <<'EOF'\nframe\ndump screenState\nEOF\n";
  FILE* pipe = popen(cmd.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  char buf[256] = {};
  size_t n = fread(buf, 1, sizeof buf - 1, pipe);
  // pclose gives the wait status, which is 0 only for a normal exit with code 0.
  EXPECT_EQ(pclose(pipe), 0);
  EXPECT_EQ(std::string(buf, n), "screenState 1\n");
}

TEST_F(HeadlessDriver, ScreenshotWritesAPng) {
  auto run = RunHeadless("frame\nscreenshot menu.png\n");
  ASSERT_EQ(run.status, 0) << run.err;
  std::vector<uint8_t> png = testing::ReadBytes("menu.png");
  // Has to stop the test when it fails, since the next lines index into the bytes.
  ASSERT_GT(png.size(), 8u);
  EXPECT_EQ(png[1], 'P');
  EXPECT_EQ(png[2], 'N');
}

TEST_F(HeadlessDriver, KeyAndButtonStatesHoldUntilReleased) {
  // One key command may name several keys. Only 37 is released later, so 38 must still read as
  // down one frame on without being pressed again.
  auto run = RunHeadless(
      "frame\nkey down 37 38\nbutton 3 down\nmouse 10 20\nframe\n"
      "dump KeyDownNow[37] KeyDownNow[38] MouseState[3][1] lastMouseX lastMouseY\n"
      "key up 37\nframe\ndump KeyDownNow[37] KeyDownNow[38]\n");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, (std::vector<std::string>{"MouseState[3][1] 1", "KeyDownNow[37] 1", "KeyDownNow[38] 1",
                                               "lastMouseX 10", "lastMouseY 20", "KeyDownNow[37] 0",
                                               "KeyDownNow[38] 1"}));
}

TEST_F(HeadlessDriver, LauncherDragWithThePointerAtTheEndsOfInt) {
  // Desktop positions (window + pointer) and the drag arithmetic stay in
  // range however far off the script puts the pointer.
  auto run = RunHeadless(
      "mouse 2147483647 -2147483648\nframe\nbutton 1 down\nframe 3\n"
      "mouse -2147483648 2147483647\nframe 3\nbutton 1 up\nframe\ndump dragging\n",
      "--launcher");
  ASSERT_EQ(run.status, 0) << run.err;
  // The drag must also end when the button is released, not just survive the jump.
  EXPECT_EQ(run.out, (std::vector<std::string>{"dragging 0"}));
}

}  // namespace
}  // namespace px
