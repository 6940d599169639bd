/*
 * Checks play from the single frame up to whole sessions. The fixture tests prepare a Game, set
 * keys, run one NewGameSetupStep or PlayStep and look at the state left behind. The replay test
 * runs two games from one seed and compares them. Where PX_HEADLESS_BIN is defined, the end-to-end
 * tests write a script, run the headless program on it in its own directory and search the state
 * it prints. There the order of script lines matters, as each dump shows only that moment.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "crew_fixture.h"
#include "panel/status_panel.h"
#include "shell/play.h"
#include "world/map.h"

namespace px {
namespace {

using PlayTest = CrewFixture;

TEST_F(PlayTest, NewGameSetupEntersPlay) {
  g().shell.screenState = NewGameSetup;
  g().shell.playerCount = 2;
  // Leaves traces of an earlier game everywhere first, so the checks prove that setup clears them
  // and does not merely find them clear.
  g().effects.ExplosionList.push_back(t_exp());
  g().effects.AcidList.push_back(t_acid());
  g().panel.panelOpen = 1;
  g().panel.allDead = 1;
  crew(2).dead = 1;
  room(kRoom).info.door_broken[1] = 1;
  g().crew.MissionFlags[1] = 2;
  NewGameSetupStep(g());
  EXPECT_EQ(g().shell.screenState, Play);
  EXPECT_EQ(g().shell.gameInProgress, 1);
  EXPECT_TRUE(g().effects.ExplosionList.empty());
  EXPECT_TRUE(g().effects.AcidList.empty());
  EXPECT_EQ(g().panel.panelOpen, 0);
  EXPECT_EQ(g().panel.allDead, 0);
  EXPECT_EQ(crew(2).dead, 0);
  EXPECT_EQ(g().crew.ActiveCrew[2], 4);
  EXPECT_EQ(g().crew.MissionFlags[1], 0);
  EXPECT_EQ(room(kRoom).info.door_broken[1], 0);
  // Setup also writes to room 1 after clearing the doors: its wall 4 leads to the outer exit
  // through a door that counts as broken, while the door broken above is whole again.
  EXPECT_EQ(room(1).info.link[4], kOuterExit);
  EXPECT_EQ(room(1).info.door_broken[4], 1);
}

// Leaving only changes the screen state and does not cut the frame short: the flash counter still
// drops from 5 to 4. The panel stays closed, so ESC does not pass through the pause panel.
TEST_F(PlayTest, EscLeavesForTheMenuAfterTheFrame) {
  crew(1).flash = 5;
  Hit(27);
  PlayStep(g());
  EXPECT_EQ(g().shell.screenState, MainMenu);
  EXPECT_EQ(crew(1).flash, 4);   // the rest of the frame still ran
  EXPECT_EQ(g().panel.panelOpen, 0);
}

// Sets up one thing for each part of the simulation that could move: counters, a blast, a held
// direction and a shot. Any of them would change in a running frame, so unchanged values show that
// the open panel holds back both time and input.
TEST_F(PlayTest, OpenPanelStopsTheSimulation) {
  crew(1).flash = 5;
  crew(1).stamina = 100;
  t_exp blast;
  blast.room = kRoom;
  blast.life = 5;
  g().effects.ExplosionList.push_back(blast);
  OpenStatusPanel(g(), 0);
  Hold(kLeft);
  Hit(kShoot);
  PlayStep(g());
  EXPECT_EQ(crew(1).flash, 5);
  EXPECT_EQ(crew(1).stamina, 100);
  EXPECT_EQ(crew(1).aim_x, 512);
  EXPECT_EQ(crew(1).ammo, MaxAmmo);
  ASSERT_EQ(g().effects.ExplosionList.size(), 1u);
  EXPECT_EQ(g().effects.ExplosionList[0].life, 5);
}

TEST_F(PlayTest, BothPlayersControlTheirCrewInATwoPlayerGame) {
  g().shell.playerCount = 2;
  // Set by hand because this test does not run the new game setup, which would give player 2 this
  // crew member.
  g().crew.ActiveCrew[2] = 4;
  Hold(65);   // player 2 LEFT
  Hold(kRight);
  PlayStep(g());
  // Both aims start at 512 and move 14 in one frame: 512 + 14 = 526 to the right and 512 - 14 =
  // 498 to the left.
  EXPECT_EQ(crew(1).aim_x, 526);
  EXPECT_EQ(crew(4).aim_x, 498);
  EXPECT_EQ(crew(4).exerted, 1);
}

// The panel stops the simulation only from the next frame on. The frame that opens it still moves
// the aim from 512 to 498.
TEST_F(PlayTest, PauseKeyStillRunsTheRestOfTheFrame) {
  Hold(80);
  Hold(kLeft);
  PlayStep(g());
  EXPECT_EQ(g().panel.panelOpen, 1);
  EXPECT_EQ(crew(1).aim_x, 498);
}

// Returns an empty vector when the file cannot be opened; the replay test then runs without a map.
std::vector<uint8_t> ShippedMap() {
  std::ifstream in(PX_SOURCE_DIR "/data/game.map", std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The same seed and the same keys replay the same game.
TEST(PlayReplay, SameSeedSameGame) {
  std::vector<uint8_t> map = ShippedMap();
  HeadlessPlatform platform;
  auto run = [&](std::unique_ptr<Game>& g) {
    g = std::make_unique<Game>(&platform);
    g->rng.seed(1234);
    // Indexed by action from 1, so entry 0 is a filler and the loop below starts at 1.
    const int bindings[8] = {0, 37, 38, 39, 40, 163, 161, 189};
    for (int a = 1; a <= 7; ++a) g->KeyBindings[1][a] = bindings[a];
    g->Settings[2] = 1;
    g->shell.playerCount = 1;
    // The map has to be in place before the setup step, which changes rooms for the new game.
    if (!map.empty()) LoadMap(*g, map.data(), map.size());
    NewGameSetupStep(*g);
    for (int frame = 0; frame < 600; ++frame) {
      // Both inputs depend on the frame number alone, so the two runs get identical keys. Key 39
      // is held for the first 50 of every 100 frames, and 163 is hit on frames 0, 7, 14 and so on.
      g->input.KeyDownNow[39] = frame % 100 < 50;
      g->input.KeyState[163][1] = frame % 7 == 0;
      PlayStep(*g);
    }
  };
  std::unique_ptr<Game> a, b;
  run(a);
  run(b);
  for (int c = 1; c <= kCrewCount; ++c) {
    EXPECT_EQ(a->crew.CrewTable[c].view_x, b->crew.CrewTable[c].view_x);
    EXPECT_EQ(a->crew.CrewTable[c].stamina, b->crew.CrewTable[c].stamina);
    EXPECT_EQ(a->crew.CrewTable[c].ammo, b->crew.CrewTable[c].ammo);
  }
  for (int r = 1; r <= 255; ++r) {
    EXPECT_EQ(a->world.RoomTable[r].occupant.kind, b->world.RoomTable[r].occupant.kind) << r;
    EXPECT_EQ(a->world.RoomTable[r].occupant.x, b->world.RoomTable[r].occupant.x) << r;
  }
  // Draws the next random number from each game. Runs that had used the generator a different
  // number of times would almost surely differ here, even if the fields compared above still
  // agreed.
  EXPECT_EQ(a->rng(), b->rng());
  EXPECT_EQ(a->effects.ExplosionList.size(), b->effects.ExplosionList.size());
}

#ifdef PX_HEADLESS_BIN
// Runs the headless driver on a script in a fresh working directory and
// returns what it printed.
std::string RunHeadless(const std::string& script) {
  // A writable array and not a pointer to a literal, because mkdtemp replaces the X characters in
  // place.
  char dir[] = "/tmp/px719-play-XXXXXX";
  if (mkdtemp(dir) == nullptr) return "";
  std::string scriptFile = std::string(dir) + "/script.txt";
  // The temporary stream closes at the end of this statement, so the script is fully on disk
  // before the program starts.
  std::ofstream(scriptFile) << script;
  // The command changes directory first, so PX_HEADLESS_BIN needs an absolute path. The fixed seed
  // makes the printed values repeatable.
  std::string command = std::string("cd ") + dir + " && " + PX_HEADLESS_BIN + " --seed 7 script.txt";
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    pclose(pipe);
  }
  std::filesystem::remove_all(dir);
  return out;
}

const char* const kStartOnePlayerGame =
    "frame\n"
    "press 13\n"   // NEW GAME
    "frame\n"
    "press 13\n"   // ONE PLAYER
    "frame 2\n";

// The added line break keeps "screenState 1" from matching "screenState 15".
bool Printed(const std::string& out, const std::string& line) { return out.find(line + "\n") != std::string::npos; }

// From the menus into play, through room 1's door to room 2, a shot, the
// pause key, and ESC on the open panel, which does not leave play.
TEST(PlayEndToEnd, MenusDoorShotPauseAndEsc) {
  // Opened only to see whether the program has been built.
  std::ifstream bin(PX_HEADLESS_BIN);
  if (!bin) GTEST_SKIP() << "px719-headless not built";
  std::vector<uint8_t> map = ShippedMap();
  HeadlessPlatform platform;
  // A second Game in this process loads the same map just to look up the door position; the game
  // under test runs in the other process.
  auto reader = std::make_unique<Game>(&platform);
  LoadMap(*reader, map.data(), map.size());
  const RoomInfo& entry = reader->world.RoomTable[1].info;
  ASSERT_EQ(entry.link[2], 2);
  // The crosshair (screen x 512) on the middle of room 1's wall-2 door.
  int viewX = entry.door_at[2] * 52 + 78 - (512 - 122);
  const std::string script = std::string(kStartOnePlayerGame) +
      "dump screenState gameInProgress\n"
      "set CrewTable[1].view_x " + std::to_string(viewX) + "\n"
      "press 161\n"           // USE
      "dump CrewTable[1].room CrewTable[1].stamina\n"
      "press 163\n"           // SHOOT
      "dump CrewTable[1].ammo ExplosionList.count\n"
      "key down 80\n"
      "frame 3\n"
      "key up 80\n"
      "dump panelOpen\n"
      "press 27\n"            // ESC with the panel open only closes it
      "dump screenState\n";
  std::string out = RunHeadless(script);
  for (const char* line : {"screenState 4", "gameInProgress 1", "CrewTable[1].room 2", "CrewTable[1].stamina 7600",
                           "CrewTable[1].ammo 47", "ExplosionList.count 1", "panelOpen 1"})
    EXPECT_TRUE(Printed(out, line)) << line << " in:\n" << out;
  // "screenState 4" is printed twice, and the loop above is satisfied by the first. Requiring it
  // as the very last line proves that ESC did not leave play.
  EXPECT_EQ(out.rfind("screenState 4\n"), out.size() - std::string("screenState 4\n").size()) << out;
}

// The hive cleared, the company's order, the return to room 1 and the
// two report pages back to the main menu.
TEST(PlayEndToEnd, WholeMission) {
  std::ifstream bin(PX_HEADLESS_BIN);
  if (!bin) GTEST_SKIP() << "px719-headless not built";
  std::string script = kStartOnePlayerGame;
  for (int s = 1; s <= 64; ++s) script += "set RoomTable[248].slime[" + std::to_string(s) + "] 0\n";
  script +=
      "frame\n"
      "dump MissionFlags[1] panelOpen\n"
      "frame 70\n"          // panel in, the order shown, panel out
      "dump screenState panelSlide\n"
      "press 32\n"          // order read
      "frame 100\n"         // panel in and out, then the crew in room 1 opens it again
      "dump screenState MissionFlags panelSlide\n"
      "press 32\n"
      "dump screenState\n"
      "frame 40\n"
      "press 32\n"
      "frame\n"
      "dump MissionFlags[3]\n"
      "press 32\n"
      "dump screenState gameInProgress\n";
  std::string out = RunHeadless(script);
  // The lines must appear in this order, as a mission flag and the screen state are printed
  // several times with different values. A dump of MissionFlags without an index prints one line
  // for each entry.
  const char* const expected[] = {
      "MissionFlags[1] 1", "panelOpen 1",      "screenState 5",  "panelSlide 0",     "screenState 4",
      "MissionFlags[1] 2", "MissionFlags[2] 1", "panelSlide 422", "MissionFlags[3] 1", "screenState 1",
      "gameInProgress 0"};
  size_t at = 0;
  for (const char* line : expected) {
    size_t found = out.find(std::string(line) + "\n", at);
    ASSERT_NE(found, std::string::npos) << line << " in order in:\n" << out;
    // The next search starts from this match, so a line printed earlier cannot satisfy a later
    // step.
    at = found;
  }
}

TEST(PlayEndToEnd, AllCrewDead) {
  std::ifstream bin(PX_HEADLESS_BIN);
  if (!bin) GTEST_SKIP() << "px719-headless not built";
  std::string script = kStartOnePlayerGame;
  // Kills the crew by setting the flags directly; the next frame has to notice it, set allDead and
  // open the panel by itself.
  for (int c = 1; c <= 6; ++c) script += "set CrewTable[" + std::to_string(c) + "].dead 1\n";
  script +=
      "frame\n"
      "dump allDead panelOpen\n"
      "frame 40\n"
      "press 32\n"
      "dump screenState\n"
      "frame 40\n"
      "press 32\n"
      "dump screenState gameInProgress\n";
  std::string out = RunHeadless(script);
  for (const char* line : {"allDead 1", "panelOpen 1", "screenState 15", "screenState 1", "gameInProgress 0"})
    EXPECT_TRUE(Printed(out, line)) << line << " in:\n" << out;
}
#endif

}  // namespace
}  // namespace px
