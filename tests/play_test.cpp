#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "crew/play.h"
#include "crew/status_panel.h"
#include "crew_fixture.h"
#include "world/map.h"

namespace px {
namespace {

using PlayTest = CrewFixture;

TEST_F(PlayTest, NewGameSetupEntersPlay) {
  g().shell.screenState = NewGameSetup;
  g().shell.playerCount = 2;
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
  EXPECT_EQ(room(1).info.link[4], kOuterExit);
  EXPECT_EQ(room(1).info.door_broken[4], 1);
}

TEST_F(PlayTest, EscLeavesForTheMenuAfterTheFrame) {
  crew(1).flash = 5;
  Hit(27);
  PlayStep(g());
  EXPECT_EQ(g().shell.screenState, MainMenu);
  EXPECT_EQ(crew(1).flash, 4);   // the rest of the frame still ran
  EXPECT_EQ(g().panel.panelOpen, 0);
}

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
  g().crew.ActiveCrew[2] = 4;
  Hold(65);   // player 2 LEFT
  Hold(kRight);
  PlayStep(g());
  EXPECT_EQ(crew(1).aim_x, 526);
  EXPECT_EQ(crew(4).aim_x, 498);
  EXPECT_EQ(crew(4).exerted, 1);
}

TEST_F(PlayTest, PauseKeyStillRunsTheRestOfTheFrame) {
  Hold(80);
  Hold(kLeft);
  PlayStep(g());
  EXPECT_EQ(g().panel.panelOpen, 1);
  EXPECT_EQ(crew(1).aim_x, 498);
}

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
    const int bindings[8] = {0, 37, 38, 39, 40, 163, 161, 189};
    for (int a = 1; a <= 7; ++a) g->KeyBindings[1][a] = bindings[a];
    g->Settings[2] = 1;
    g->shell.playerCount = 1;
    if (!map.empty()) LoadMap(*g, map.data(), map.size());
    NewGameSetupStep(*g);
    for (int frame = 0; frame < 600; ++frame) {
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
  EXPECT_EQ(a->rng(), b->rng());
  EXPECT_EQ(a->effects.ExplosionList.size(), b->effects.ExplosionList.size());
}

#ifdef PX_HEADLESS_BIN
// Runs the headless driver on a script in a fresh working directory and
// returns what it printed.
std::string RunHeadless(const std::string& script) {
  char dir[] = "/tmp/px719-play-XXXXXX";
  if (mkdtemp(dir) == nullptr) return "";
  std::string scriptFile = std::string(dir) + "/script.txt";
  std::ofstream(scriptFile) << script;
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

// From the menus into play, through room 1's door to room 2, a shot, the
// pause key and ESC back to the main menu.
TEST(PlayEndToEnd, MenusDoorShotPauseAndEsc) {
  std::ifstream bin(PX_HEADLESS_BIN);
  if (!bin) GTEST_SKIP() << "px719-headless not built";
  const std::string script =
      "frame\n"
      "press 13\n"            // NEW GAME
      "frame\n"
      "press 13\n"            // ONE PLAYER
      "frame 2\n"
      "dump screenState gameInProgress\n"
      "set CrewTable[1].view_x 910\n"   // crosshair at ring x 1300, on the wall-2 door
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
  for (const char* line : {"screenState 4\n", "gameInProgress 1\n", "CrewTable[1].room 2\n",
                           "CrewTable[1].stamina 7600\n", "CrewTable[1].ammo 47\n",
                           "ExplosionList.count 1\n", "panelOpen 1\n"})
    EXPECT_NE(out.find(line), std::string::npos) << line << "in:\n" << out;
  EXPECT_EQ(out.rfind("screenState 4\n"), out.size() - std::string("screenState 4\n").size()) << out;
}
#endif

}  // namespace
}  // namespace px
