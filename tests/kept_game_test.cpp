// A game kept across runs of the headless driver: quit in the middle of a
// mission, start again, CONTINUE GAME, and the state is the one of a
// program that went to the main menu and continued without quitting, also
// after a further minute of scripted play. NEW GAME and a game that ends
// take save.dat away; a file that cannot be continued is set aside as
// save.dat.bad and the game starts as if nothing was kept.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "aliens/occupants.h"
#include "demo/digest.h"
#include "game.h"
#include "headless_runner.h"
#include "panel/status_panel.h"
#include "platform/headless/headless_platform.h"
#include "shell/assets.h"
#include "shell/kept_game.h"
#include "shell/play.h"
#include "shell/program.h"
#include "state/state_codec.h"
#include "ui/menus.h"
#include "world/map.h"

namespace px {
namespace {

namespace fs = std::filesystem;
using testing::HeadlessRun;
using testing::RunHeadless;

constexpr int kEnter = 13, kEsc = 27, kUp = 38, kDown = 40;

std::string Press(int key) { return "press " + std::to_string(key) + "\n"; }

// From the first main-menu pass: NEW GAME, ONE or TWO PLAYERS, into play.
std::string NewGame(int players) {
  return "frame\n" + Press(kEnter) + "frame\n" + (players == 2 ? Press(kDown) : "") + Press(kEnter) + "frame\n";
}

// From play: ESC to the main menu and a few passes there.
const std::string kToMenu = Press(kEsc) + "frame 3\n";
// From the main menu: CONTINUE GAME (NEW GAME is selected on entry).
const std::string kContinue = Press(kDown) + Press(kEnter);
// From the main menu: QUIT (up from NEW GAME wraps to it).
const std::string kQuit = Press(kUp) + Press(kEnter);

// A minute of play for both players: walking, turning, shooting, doors, a
// crew change, in bursts.
std::string ScriptedMinute() {
  const int keys[][2] = {{39, 68}, {38, 87}, {37, 65}, {163, 220}, {40, 83}, {161, 9}, {189, 81}, {39, 87}};
  std::ostringstream s;
  for (int block = 0; block < 24; ++block) {
    const auto& k = keys[block % 8];
    s << "key down " << k[0] << " " << k[1] << "\nframe " << 100 + 10 * (block % 5) << "\n";
    s << "key up " << k[0] << " " << k[1] << "\nframe " << 150 - 10 * (block % 5) - 100 << "\n";
  }
  return s.str();   // 24 x 150 = 3600 frames
}

// The dumps of a run: each starts with its screenState line.
std::vector<std::vector<std::string>> Dumps(const HeadlessRun& run) {
  std::vector<std::vector<std::string>> dumps;
  for (const std::string& l : run.out) {
    if (l.rfind("screenState ", 0) == 0) dumps.emplace_back();
    if (!dumps.empty() && l.rfind("exit ", 0) != 0) dumps.back().push_back(l);
  }
  return dumps;
}

// The machine's, not the game's: the frame-rate counter and clock, and the
// channels the sound back end gave the alert loops.
bool MachineField(const std::string& line) {
  for (const char* path : {"fps ", "frameCounter ", "fpsClock ", "highAlertChannel ", "lowAlertChannel "})
    if (line.rfind(path, 0) == 0) return true;
  return false;
}

std::string FirstDifference(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  size_t i = 0, j = 0;
  while (i < a.size() || j < b.size()) {
    if (i < a.size() && MachineField(a[i])) { ++i; continue; }
    if (j < b.size() && MachineField(b[j])) { ++j; continue; }
    if (i >= a.size() || j >= b.size()) return "lengths differ";
    if (a[i] != b[j]) return a[i] + "  /  " + b[j];
    ++i, ++j;
  }
  return "";
}

struct Situation {
  const char* name;
  int players;
  std::string play;   // from the first frame of play to the moment of leaving
  std::string check;  // dump prefixes and the lines they give right before leaving
  std::vector<std::string> holds;
};

void PrintTo(const Situation& s, std::ostream* os) { *os << s.name; }

std::vector<Situation> Situations() {
  return {
      {"OnePlayer", 1, "key down 39\nframe 200\nkey up 39\n" + Press(163) + "frame 100\n", "playerCount",
       {"playerCount 1"}},
      {"TwoPlayers", 2, "key down 39 68\nframe 200\nkey up 39 68\n" + Press(220) + "frame 100\n", "playerCount",
       {"playerCount 2"}},
      // Two waves raised by the score; each opens the status panel, which
      // SPACE closes once its tallies are done.
      {"AfterAttackWaves", 1,
       "set PlayerStats[1][5] 2000\nframe 200\npress 32\nframe 100\nset PlayerStats[1][5] 4000\nframe 200\n"
       "press 32\nframe 100\n",
       "PlayerStats[1][4] panelOpen", {"PlayerStats[1][4] 3", "panelOpen 0"}},
      // Wave 4 with the power room slimed: the blackout falls a few frames on.
      {"DuringABlackout", 2,
       "set PlayerStats[1][4] 4\nset PlayerStats[2][4] 3\nset PlayerStats[1][5] 6000\nset blackoutDelay 500\n"
       "set blackoutCount 490\nframe 40\n",
       "blackoutCount", {"blackoutCount 500"}},
      // A warrior in crew member 1's room, attacking him.
      {"WhileAnAlienAttacks", 1,
       "set CrewTable[1].room 4\nset RoomTable[4].occupant.kind 1\nset RoomTable[4].occupant.x 1200\n"
       "set RoomTable[4].occupant.facing 1\nset RoomTable[4].occupant.mode 2\nset RoomTable[4].occupant.meter 10\n"
       "set RoomTable[4].occupant.victim 1\nframe 20\n",
       "RoomTable[4].occupant.mode CrewTable[1].dead", {"RoomTable[4].occupant.mode 2", "CrewTable[1].dead 0"}},
  };
}

class KeptGameRun : public ::testing::TestWithParam<Situation> {
 protected:
  testing::TempWorkDir dir;
};

TEST_P(KeptGameRun, ContinuesAsAProgramThatNeverQuit) {
  const Situation& s = GetParam();
  const std::string played = NewGame(s.players) + s.play + "dump " + s.check + "\n" + kToMenu;
  const std::string after = "frame 2\ndump\n" + ScriptedMinute() + "dump\n";
  fs::create_directories("reference");
  fs::create_directories("kept");

  fs::current_path("reference");
  const HeadlessRun reference = RunHeadless(played + kContinue + after);
  fs::current_path("../kept");
  const HeadlessRun quit = RunHeadless(played + kQuit);
  ASSERT_TRUE(quit.Has("exit 0")) << quit.err;
  ASSERT_TRUE(fs::is_regular_file("save.dat"));
  const HeadlessRun continued = RunHeadless("frame\ndump gameInProgress screenState\n" + kContinue + after);
  fs::current_path("..");

  EXPECT_EQ(continued.err, "");
  const auto want = Dumps(reference), got = Dumps(continued);
  ASSERT_EQ(want.size(), 2u);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0], (std::vector<std::string>{"screenState 1", "gameInProgress 1"}))
      << "the main menu offers CONTINUE GAME";
  EXPECT_EQ(FirstDifference(got[1], want[0]), "") << "right after CONTINUE GAME";
  EXPECT_EQ(FirstDifference(got[2], want[1]), "") << "after a further minute";
  for (const std::string& line : s.holds) EXPECT_TRUE(reference.Has(line)) << line;
  EXPECT_EQ(want[0][0], "screenState 4");
  EXPECT_EQ(want[1][0], "screenState 4");
}

INSTANTIATE_TEST_SUITE_P(Situations, KeptGameRun, ::testing::ValuesIn(Situations()),
                         [](const ::testing::TestParamInfo<Situation>& info) { return info.param.name; });


// ---------------------------------------------------------------- a new game, a game that ends

class KeptGameFile : public ::testing::Test {
 protected:
  testing::TempWorkDir dir;

  // A one-player game with 1500 points, left through the menu.
  void KeepAGame() {
    const HeadlessRun run = RunHeadless(NewGame(1) + "set PlayerStats[1][5] 1500\nframe 10\n" + kToMenu + kQuit);
    ASSERT_TRUE(run.Has("exit 0")) << run.err;
    ASSERT_TRUE(fs::is_regular_file("save.dat"));
  }
};

TEST_F(KeptGameFile, NewGameDiscardsTheKeptGameOnceItBegins) {
  KeepAGame();
  const std::vector<uint8_t> kept = testing::ReadBytes("save.dat");
  // The new-game menu and back: the kept game stays.
  RunHeadless("frame\n" + Press(kEnter) + "frame\n" + Press(kEsc) + "frame\n");
  ASSERT_EQ(testing::ReadBytes("save.dat"), kept);
  // ONE PLAYER: the new game begins and the file is gone, before any quit.
  const HeadlessRun fresh = RunHeadless(NewGame(1) + "frame 10\ndump PlayerStats[1][5]\n");
  EXPECT_TRUE(fresh.Has("PlayerStats[1][5] 0"));
  EXPECT_FALSE(fs::exists("save.dat"));
  // The new game, left and quit, is the one kept now.
  RunHeadless(NewGame(1) + "set PlayerStats[1][5] 700\nframe 10\n" + kToMenu + kQuit);
  const HeadlessRun next = RunHeadless("frame\n" + kContinue + "dump PlayerStats[1][5]\n");
  EXPECT_TRUE(next.Has("PlayerStats[1][5] 700"));
}

TEST_F(KeptGameFile, AGameThatEndsTakesItsFileAway) {
  KeepAGame();
  std::string allDead;
  for (int m = 1; m <= kCrewCount; ++m) allDead += "set CrewTable[" + std::to_string(m) + "].dead 1\n";
  // The failure screen: the game is over, and its file goes at once.
  const HeadlessRun failed = RunHeadless("frame\n" + kContinue + allDead + "frame 300\npress 32\nframe 10\ndump screenState\n");
  EXPECT_TRUE(failed.Has("screenState 15"));
  EXPECT_FALSE(fs::exists("save.dat"));
  // Confirmed back to the main menu: nothing to continue, ESC quits, nothing kept.
  KeepAGame();
  const HeadlessRun over = RunHeadless("frame\n" + kContinue + allDead + "frame 300\npress 32\nframe 100\npress 32\n" +
                                       "frame 3\ndump gameInProgress\n" + Press(kEsc));
  EXPECT_TRUE(over.Has("gameInProgress 0"));
  EXPECT_TRUE(over.Has("exit 0"));
  EXPECT_FALSE(fs::exists("save.dat"));
}

TEST_F(KeptGameFile, RecordingAContinuedGameIsRefusedWithALine) {
  KeepAGame();
  const HeadlessRun run = RunHeadless("frame\n" + kContinue + "frame 20\n", "--record demo.dem");
  EXPECT_NE(run.err.find("px719: demo.dem: a continued game is not recorded; recording starts with the next new game"),
            std::string::npos)
      << run.err;
  EXPECT_FALSE(fs::exists("demo.dem"));
}

TEST_F(KeptGameFile, TheAutopilotLeavesTheKeptGameAlone) {
  KeepAGame();
  const std::vector<uint8_t> kept = testing::ReadBytes("save.dat");
  RunHeadless("", "--autopilot 1 --frames 200");
  EXPECT_EQ(testing::ReadBytes("save.dat"), kept);
}

// ---------------------------------------------------------------- refusals

std::unique_ptr<Game> GameOnTheMap(HeadlessPlatform& platform, int players) {
  auto g = std::make_unique<Game>(&platform);
  RegisterEmbeddedFiles(*g);
  InitGameTables(*g);
  const RegisteredFile* map = FindFile(*g, "game.map");
  if (map != nullptr) LoadMap(*g, map->bytes, map->size);
  if (players == 0) return g;
  g->shell.playerCount = players;
  NewGameSetupStep(*g);
  return g;
}

TEST_F(KeptGameFile, AFileThatCannotBeContinuedIsSetAsideAndTheGameStartsAfresh) {
  HeadlessPlatform platform;
  const std::vector<uint8_t> good = EncodeState(*GameOnTheMap(platform, 1));
  const size_t body = 8 + 4 + 1 + good[12] + 4;
  const auto changed = [&](const std::function<void(std::vector<uint8_t>&)>& change) {
    std::vector<uint8_t> b = good;
    change(b);
    return b;
  };
  const auto made = [&](const std::function<void(Game&)>& change) {
    auto g = GameOnTheMap(platform, 1);
    change(*g);
    return EncodeState(*g);
  };
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
    std::string why;
  } cases[] = {
      {"not a kept game", {'h', 'e', 'l', 'l', 'o'}, "not a game state"},
      {"another format version", changed([](std::vector<uint8_t>& b) { b[8] = 9; }), "format version 9"},
      {"another game version", changed([](std::vector<uint8_t>& b) { b[13] ^= 1; }), "made by version"},
      {"damaged", changed([&](std::vector<uint8_t>& b) { b[body + 4000] ^= 1; }), "damaged"},
      {"truncated", changed([](std::vector<uint8_t>& b) { b.resize(b.size() / 2); }), "wrong size"},
      {"wrong size", changed([](std::vector<uint8_t>& b) { b.push_back(0); }), "wrong size"},
      {"failing invariants", made([](Game& g) { g.crew.CrewTable[3].ammo = 99; }),
       "a broken invariant: CrewTable[3].ammo = 99"},
      {"no game in progress", [&] {
         auto g = GameOnTheMap(platform, 0);
         g->shell.screenState = MainMenu;
         return EncodeState(*g);
       }(),
       "no game in progress"},
  };
  for (const auto& c : cases) {
    testing::WriteBytes("save.dat", c.bytes);
    const HeadlessRun run = RunHeadless("frame\ndump gameInProgress screenState\n" + kContinue + "dump screenState\n");
    EXPECT_TRUE(run.Has("gameInProgress 0")) << c.what;
    EXPECT_FALSE(run.Has("screenState 4")) << c.what << ": CONTINUE GAME is not offered";
    EXPECT_NE(run.err.find("save.dat: not continued (" + c.why), std::string::npos) << c.what << ": " << run.err;
    EXPECT_NE(run.err.find("); set aside as save.dat.bad\n"), std::string::npos) << c.what << ": " << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << c.what << ": one line";
    EXPECT_FALSE(fs::exists("save.dat")) << c.what;
    EXPECT_EQ(testing::ReadBytes("save.dat.bad"), c.bytes) << c.what;
  }
  // The good one continues.
  testing::WriteBytes("save.dat", good);
  const HeadlessRun run = RunHeadless("frame\n" + kContinue + "dump screenState\n");
  EXPECT_TRUE(run.Has("screenState 4"));
  EXPECT_EQ(run.err, "");
}

// The program ended on the company's message after the hive was cleared
// (the system ended it there): the kept game goes back to that message,
// once; the next CONTINUE GAME is play.
TEST_F(KeptGameFile, AGameLeftOnTheHiveMessageGoesBackToIt) {
  HeadlessPlatform platform;
  auto g = GameOnTheMap(platform, 1);
  for (int seg = 1; seg <= kSegments; ++seg) g->world.RoomTable[kHiveRoom].slime[seg] = 0;
  for (int f = 0; f < 200 && g->shell.screenState == Play; ++f) {
    if (g->panel.panelOpen) StatusPanelStep(*g);
    else PlayLogic(*g);
  }
  ASSERT_EQ(g->shell.screenState, MissionMessage);
  ASSERT_EQ(g->crew.MissionFlags[1], 1);
  px::KeptGame(true, nullptr).AtEnd(*g);
  ASSERT_TRUE(fs::exists("save.dat"));

  HeadlessPlatform again;
  auto next = GameOnTheMap(again, 0);
  next->shell.screenState = Boot;
  ASSERT_TRUE(px::KeptGame(true, nullptr).Load(*next));
  EXPECT_EQ(next->shell.screenState, Boot) << "the program shows its own screens first";
  EXPECT_EQ(next->shell.gameInProgress, 1);
  next->shell.screenState = ContinueScreen(*next);
  EXPECT_EQ(next->shell.screenState, MissionMessage);
  next->input = g->input;
  EXPECT_EQ(EncodeState(*next), EncodeState(*g));
  EXPECT_EQ(ContinueScreen(*next), Play) << "only the first CONTINUE GAME goes back to the message";
}

// A game kept while play goes on (a browser page hidden, then shown again):
// the file is the game in progress from then on, so a new game or the end
// of the game takes it away as it does for a game loaded from it.
TEST_F(KeptGameFile, AGameKeptWhilePlayGoesOnIsTakenAwayByANewGameOrItsEnd) {
  const struct {
    const char* what;
    std::function<void(Game&)> next;
  } cases[] = {
      {"a new game", [](Game& g) { g.shell.pendingState = NewGameSetup; }},
      {"the game over", [](Game& g) { g.shell.screenState = MissionFailed; }},
  };
  for (const auto& c : cases) {
    HeadlessPlatform platform;
    auto g = GameOnTheMap(platform, 1);
    px::KeptGame kept(true, nullptr);
    kept.AtEnd(*g);
    ASSERT_TRUE(fs::exists("save.dat")) << c.what;
    kept.AfterPass(*g);
    ASSERT_TRUE(fs::exists("save.dat")) << c.what << ": play goes on, the file stays";
    c.next(*g);
    kept.AfterPass(*g);
    EXPECT_FALSE(fs::exists("save.dat")) << c.what;
  }
}

// ---------------------------------------------------------------- games that are not kept

TEST_F(KeptGameFile, AGameMarkedNotKeptIsNotWritten) {
  HeadlessPlatform platform;
  auto g = GameOnTheMap(platform, 2);
  px::KeptGame kept(true, nullptr);
  g->kept.notKept = 1;   // an online game, or attract mode's
  kept.AtEnd(*g);
  EXPECT_FALSE(fs::exists("save.dat"));
  g->kept.notKept = 0;
  kept.AtEnd(*g);
  ASSERT_TRUE(fs::exists("save.dat"));
  EXPECT_EQ(testing::ReadBytes("save.dat"), EncodeState(*g));
  // A disabled one (demo playback) neither writes nor loads.
  fs::remove("save.dat");
  px::KeptGame off(false, nullptr);
  off.AtEnd(*g);
  EXPECT_FALSE(fs::exists("save.dat"));
}

// ---------------------------------------------------------------- files kept by this version

// save.dat files written by this version (one and two players, after attack
// waves), each with the dump of its game two frames after CONTINUE GAME:
// every field that is not zero, the fixed walls and grids and the machine's
// own fields left out. A change to the state's encoding or to its fields
// that loses a kept game fails here, naming the first field that differs.
bool KeptDumpLine(const std::string& line) {
  if (MachineField(line) || line.rfind("MapGrid[", 0) == 0 || line.rfind("MinimapGrid[", 0) == 0) return false;
  if (line.find(".wall[") != std::string::npos || line.rfind("exit ", 0) == 0) return false;
  const std::string value = line.substr(line.find(' ') + 1);
  return value != "0" && value != "\"\"";
}

std::vector<std::string> SortedKeptDump(std::vector<std::string> lines) {
  lines.erase(std::remove_if(lines.begin(), lines.end(), [](const std::string& l) { return !KeptDumpLine(l); }),
              lines.end());
  std::sort(lines.begin(), lines.end());
  return lines;
}

std::vector<std::string> ReadLines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

class KeptGameFixture : public ::testing::TestWithParam<const char*> {
 protected:
  testing::TempWorkDir dir;
};

TEST_P(KeptGameFixture, LoadsAndGivesTheSameDump) {
  const std::string base = std::string(PX_SOURCE_DIR "/tests/fixtures/kept_games/") + GetParam();
  testing::WriteBytes("save.dat", testing::ReadBytes(base + ".dat"));
  const HeadlessRun run = RunHeadless("frame\n" + kContinue + "frame 2\ndump\n");
  EXPECT_EQ(run.err, "");
  const std::vector<std::string> want = SortedKeptDump(ReadLines(base + ".dump"));
  const std::vector<std::string> got = SortedKeptDump(run.out);
  ASSERT_GT(want.size(), 1000u) << "the fixture's dump is there";
  std::vector<std::string> missing, extra;
  std::set_difference(want.begin(), want.end(), got.begin(), got.end(), std::back_inserter(missing));
  std::set_difference(got.begin(), got.end(), want.begin(), want.end(), std::back_inserter(extra));
  EXPECT_TRUE(missing.empty()) << "expected: " << missing.front() << " (" << missing.size() << " lines)";
  EXPECT_TRUE(extra.empty()) << "got: " << extra.front() << " (" << extra.size() << " lines)";
}

INSTANTIATE_TEST_SUITE_P(ThisVersion, KeptGameFixture,
                         ::testing::Values("one_player", "two_players", "two_players_waves"));

}  // namespace
}  // namespace px
