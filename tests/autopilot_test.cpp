// The autopilot: its crosshair model against the crew turn it predicts, the
// door and route rules it plans with, its keys on the end screens, that a
// decision never writes the game and depends on nothing else, and seeded
// games it plays to the end, for one and for two players.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "aliens/occupants.h"
#include "autopilot/aiming.h"
#include "autopilot/autopilot.h"
#include "autopilot/route.h"
#include "crew/crew.h"
#include "demo/digest.h"
#include "game.h"
#include "headless_runner.h"
#include "input/input.h"
#include "panel/status_panel.h"
#include "platform/headless/headless_platform.h"
#include "render/end_screens.h"
#include "shell/assets.h"
#include "shell/play.h"
#include "shell/program.h"
#include "state/invariants.h"
#include "world/map.h"

namespace px {
namespace {

constexpr int kLeft = 37, kUp = 38, kRight = 39, kDown = 40, kShoot = 163, kUse = 161, kChange = 189;
constexpr int kSpace = 32;
constexpr int kSelectKeys[kCrewCount + 1] = {0, 84, 68, 66, 81, 77, 86};   // T D B Q M V

// A new game on the shipped map, stepped as the main loop steps play and
// the end screens (without drawing, which the sanitizers make slow).
class AutopilotGame : public ::testing::Test {
 protected:
  void StartGame(int players, uint32_t seed) {
    game_ = std::make_unique<Game>(&platform_);
    Game& g = *game_;
    g.rng.seed(seed);
    RegisterEmbeddedFiles(g);
    InitGameTables(g);
    LoadEverything(g);
    g.Settings[1] = 0;
    g.shell.playerCount = players;
    g.shell.screenState = NewGameSetup;
    NewGameSetupStep(g);
  }

  void Step(InputFilter& pilot) {
    Game& g = *game_;
    RawInput raw;
    pilot.Filter(g, raw);
    TrackInput(g, raw);
    switch (g.shell.screenState) {
      case Play:
        if (g.panel.panelOpen) StatusPanelStep(g);
        else PlayLogic(g);
        break;
      case MissionMessage: MissionMessageStep(g); break;
      case MissionFailed: MissionFailedStep(g); break;
      default: break;
    }
  }

  Game& g() { return *game_; }

  HeadlessPlatform platform_;
  std::unique_ptr<Game> game_;
};

// ---------------------------------------------------------------- aiming

struct AimCase {
  const char* name;
  int viewX, aimX, aimY, stamina;
  autopilot::Steer steer;
};

TEST_F(AutopilotGame, PredictedCrosshairIsWhereTheCrewTurnPutsIt) {
  const AimCase cases[] = {
      {"free move right and up", 500, 400, 200, 8000, {1, -1}},
      {"pinned at the left edge turns the view", 500, 150, 200, 8000, {-1, 0}},
      {"pinned at the right edge turns the view", 500, 870, 200, 8000, {1, 1}},
      {"view wraps below its range", -385, 150, 200, 8000, {-1, 0}},
      {"view wraps above its range", 2935, 870, 200, 8000, {1, 0}},
      {"crosshair clamped at the top", 500, 400, 95, 8000, {0, -1}},
      {"crosshair clamped at the bottom", 500, 400, 310, 8000, {0, 1}},
      {"tired: half speed", 500, 150, 200, 1000, {-1, 1}},
      {"exhausted: slowest", 500, 870, 200, 100, {1, -1}},
      {"no keys", 500, 400, 200, 8000, {0, 0}},
  };
  StartGame(1, 1);
  for (const AimCase& k : cases) {
    SCOPED_TRACE(k.name);
    CrewMember& m = g().crew.CrewTable[1];
    m.view_x = k.viewX, m.aim_x = k.aimX, m.aim_y = k.aimY, m.stamina = k.stamina;
    const autopilot::Crosshair predicted =
        autopilot::Predict(autopilot::CrosshairOf(m), k.steer, SpeedOf(k.stamina));
    RawInput raw;
    raw.keys[kLeft] = k.steer.dx < 0, raw.keys[kRight] = k.steer.dx > 0;
    raw.keys[kUp] = k.steer.dy < 0, raw.keys[kDown] = k.steer.dy > 0;
    TrackInput(g(), raw);
    ControlCrew(g(), 1);
    EXPECT_EQ(predicted.viewX, m.view_x);
    EXPECT_EQ(predicted.aimX, m.aim_x);
    EXPECT_EQ(predicted.aimY, m.aim_y);
    EXPECT_EQ(predicted.RingX(), g().crew.AimX);
  }
}

TEST(AutopilotAiming, SteersTheShortWayRoundTheRing) {
  const autopilot::Crosshair at{-378, 500, 200};   // ring x 0
  EXPECT_EQ(autopilot::SteerTowards(at, 14, 3300, 200).dx, -1);
  EXPECT_EQ(autopilot::SteerTowards(at, 14, 40, 200).dx, 1);
  EXPECT_EQ(autopilot::SteerTowards(at, 14, 5, 200).dx, 0);   // nearer than a step
  EXPECT_EQ(autopilot::SteerTowards(at, 14, 0, 150).dy, -1);
}

TEST(AutopilotAiming, ReachablePartOfABoxNeverWrapsTheRing) {
  EXPECT_TRUE(autopilot::Reachable({3320, 100, 40, 20, false}).w == 7);   // 3320..3327
  EXPECT_TRUE(autopilot::Reachable({3330, 100, 40, 20, false}).empty);    // wholly past the seam
  EXPECT_TRUE(autopilot::Reachable({-30, 100, 40, 20, false}).left == 0);
  EXPECT_TRUE(autopilot::Reachable({100, 320, 40, 20, false}).empty);     // below the crosshair's range
}

// ---------------------------------------------------------------- doors and routes

TEST_F(AutopilotGame, ShotsToOpenADoor) {
  StartGame(1, 1);
  // Room 1: its wall-2 door leads to room 2, its wall-4 door is the outer exit.
  const int o = g().world.RoomTable[1].info.door_at[2];
  struct Case {
    const char* name;
    void (*setup)(Game&, int o);
    int room, wall, shots;
  };
  const Case cases[] = {
      {"clean door", [](Game&, int) {}, 1, 2, 0},
      {"two body segments slimed", [](Game& g, int o) { g.world.RoomTable[1].slime[o + 1] = g.world.RoomTable[1].slime[o + 3] = 1; }, 1, 2, 2},
      {"panel slime blocks an intact door", [](Game& g, int o) { g.world.RoomTable[1].slime[o + 4] = 1; }, 1, 2, 1},
      {"panel slime does not block a broken door",
       [](Game& g, int o) { g.world.RoomTable[1].slime[o + 4] = 1, g.world.RoomTable[1].info.door_broken[2] = 1; }, 1, 2, 0},
      {"destroyed panel: the door must be shot", [](Game& g, int) { g.world.RoomTable[1].info.panel_broken[2] = 1; }, 1, 2, 1},
      {"acid in the doorway", [](Game& g, int) { g.effects.AcidList.push_back(t_acid{1, 0, 0, 2, 0, 0}); }, 1, 2, -1},
      {"the outer exit", [](Game&, int) {}, 1, 4, -1},
      {"no door", [](Game&, int) {}, 1, 1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartGame(1, 1);
    c.setup(g(), o);
    EXPECT_EQ(autopilot::ShotsToOpen(g(), c.room, c.wall), c.shots);
  }
}

TEST_F(AutopilotGame, RoutesKeepTheirShotsWithinTheAmmunition) {
  StartGame(1, 1);
  const int x = g().crew.AimX;
  EXPECT_EQ(autopilot::PlanRoute(g(), 1, x, 2, 0).wall, 2);
  const autopilot::Route toHive = autopilot::PlanRoute(g(), 1, x, kHiveRoom, MaxAmmo);
  EXPECT_EQ(toHive.wall, 2);   // room 1's only way in
  EXPECT_GT(toHive.cost, 0);
  // Room 1's one door slimed all over: four shots, so no way with three.
  const int o = g().world.RoomTable[1].info.door_at[2];
  for (int s = o + 1; s <= o + 4; ++s) g().world.RoomTable[1].slime[s] = 1;
  EXPECT_EQ(autopilot::PlanRoute(g(), 1, x, 2, 3).wall, 0);
  EXPECT_EQ(autopilot::PlanRoute(g(), 1, x, 2, 4).wall, 2);
  EXPECT_EQ(autopilot::PlanRoute(g(), 1, x, 2, 4).shots, 4);
  // Acid closes it whatever the ammunition.
  g().effects.AcidList.push_back(t_acid{1, 0, 0, 2, 0, 0});
  EXPECT_EQ(autopilot::PlanRoute(g(), 1, x, kHiveRoom, MaxAmmo).wall, 0);
}

// ---------------------------------------------------------------- keys

TEST_F(AutopilotGame, LeavesTheMenusAlone) {
  StartGame(1, 1);
  g().shell.screenState = MainMenu;
  Autopilot pilot(1);
  RawInput raw;
  raw.keys[kSpace] = true;
  raw.keys[kLeft] = true;
  pilot.Filter(g(), raw);
  EXPECT_TRUE(raw.keys[kSpace]);
  EXPECT_TRUE(raw.keys[kLeft]);
}

TEST_F(AutopilotGame, PagesThroughTheReportToTheMainMenu) {
  StartGame(1, 1);
  g().shell.screenState = MissionMessage;
  g().crew.MissionFlags[1] = 2;
  g().crew.MissionFlags[2] = 1;
  g().panel.panelOpen = 1;
  g().panel.panelClosing = 1;
  g().panel.panelSlide = 0;
  Autopilot pilot(1);
  for (int f = 0; f < 20 && g().shell.screenState != MainMenu; ++f) Step(pilot);
  EXPECT_EQ(g().shell.screenState, MainMenu);
  EXPECT_EQ(g().crew.MissionFlags[3], 2);
  EXPECT_EQ(g().shell.gameInProgress, 0);
}

TEST_F(AutopilotGame, ClosesTheStatusPanelOnceItHasCounted) {
  StartGame(2, 1);
  g().crew.PlayerStats[1][1] = 5;
  OpenStatusPanel(g(), 0);
  Autopilot pilot(2);
  int f = 0;
  for (; f < 200 && g().panel.panelOpen == 1; ++f) Step(pilot);
  EXPECT_EQ(g().panel.panelOpen, 0);
  EXPECT_EQ(g().shell.screenState, Play);
  EXPECT_GT(f, 5);   // not before the counters were shown
}

TEST_F(AutopilotGame, TakesOverALivingCrewMemberAfterADeath) {
  for (int players = 1; players <= 2; ++players) {
    SCOPED_TRACE(players);
    StartGame(players, 1);
    CrewMember& m = g().crew.CrewTable[1];
    m.dead = 1, m.room = kDeadRoom;
    Autopilot pilot(players);
    RawInput up;   // every key seen up once: the next press hits
    TrackInput(g(), up);
    RawInput raw;
    pilot.Filter(g(), raw);
    // One player: a living crew member by his direct-selection key; two
    // players: the next crew member by CHANGE CHAR.
    if (players == 1) {
      int selected = 0;
      for (int c = 1; c <= kCrewCount; ++c)
        if (raw.keys[kSelectKeys[c]]) selected = selected == 0 ? c : -1;
      EXPECT_GE(selected, 2);
    }
    EXPECT_EQ(raw.keys[kChange], players == 2);
  }
}

// ---------------------------------------------------------------- whole games

TEST_F(AutopilotGame, DecidesFromTheStateAloneAndNeverWritesIt) {
  StartGame(2, 7);
  Autopilot pilot(2);
  for (int f = 1; f <= 3000; ++f) {
    if (f % 250 == 0) {
      // A copy of the pilot's plans decides the same keys, and deciding
      // leaves every field of the game as it was.
      Autopilot twin = pilot;
      const uint64_t before = StateDigest(g());
      RawInput a, b;
      pilot.Filter(g(), a);
      twin.Filter(g(), b);
      EXPECT_EQ(StateDigest(g()), before) << "frame " << f;
      for (int k = 1; k <= kKeyCount; ++k) ASSERT_EQ(a.keys[k], b.keys[k]) << "frame " << f << " key " << k;
    }
    Step(pilot);
  }
}

// Short of ammunition, a crew member next to the supply room goes in, is
// refilled there, and goes back out towards the hive.
TEST_F(AutopilotGame, ARefilledCrewMemberGoesBackToWork) {
  StartGame(1, 1);
  const RoomInfo& supply = g().world.RoomTable[kSupplyRoom].info;
  int next = 0;
  for (int d = 1; d <= 4 && next == 0; ++d)
    if (supply.link[d] >= kFirstRoom && supply.link[d] <= kLastRoom) next = supply.link[d];
  ASSERT_NE(next, 0);
  for (int r : {next, kSupplyRoom}) {
    g().world.RoomTable[r].occupant = Occupant{};
    g().world.RoomTable[r].occupant.respawn_delay = 1 << 20;
    for (int& slime : g().world.RoomTable[r].slime) slime = 0;
  }
  CrewMember& m = g().crew.CrewTable[1];
  m.room = next;
  m.ammo = 2;
  Autopilot pilot(1);
  long refilledAt = -1, leftAt = -1;
  for (long f = 0; f < 6000 && leftAt < 0; ++f) {
    Step(pilot);
    if (refilledAt < 0 && m.room == kSupplyRoom && m.ammo == MaxAmmo) refilledAt = f;
    if (refilledAt >= 0 && m.room != kSupplyRoom) leftAt = f;
  }
  ASSERT_GE(refilledAt, 0) << "never refilled";
  EXPECT_GE(leftAt, 0) << "still in the supply room " << 6000 - refilledAt << " frames after the refill";
  EXPECT_EQ(m.dead, 0);
}

// One seeded game for each player count, played to the report pages and
// back to the main menu, every invariant sampled on the way. (The table of
// seeds that the autopilot wins is scripts/autopilot's; these two are games
// it wins, and a change that loses them is worth a look.)
TEST_F(AutopilotGame, AccomplishesTheMission) {
  constexpr long kFrameLimit = 108000;
  const uint32_t seeds[3] = {0, 1, 3};
  for (int players = 1; players <= 2; ++players) {
    SCOPED_TRACE(players);
    StartGame(players, seeds[players]);
    Autopilot pilot(players);
    long f = 0;
    for (; f < kFrameLimit && g().shell.screenState != MainMenu; ++f) {
      Step(pilot);
      InvariantChecker check(g());
      check.CheckFrame(f % 64 == 0);
      ASSERT_TRUE(check.ok()) << "frame " << f << ": " << check.errors();
    }
    EXPECT_EQ(g().shell.screenState, MainMenu) << "still playing after " << f << " frames";
    EXPECT_EQ(g().crew.MissionFlags[3], 2);   // both report pages read
    EXPECT_EQ(g().panel.allDead, 0);
    for (int c = 1; c <= kCrewCount; ++c) {
      const CrewMember& m = g().crew.CrewTable[c];
      EXPECT_TRUE(m.dead == 1 || m.room == kEntryRoom) << "crew " << c << " in room " << m.room;
    }
  }
}

// ---------------------------------------------------------------- the headless mode

TEST(AutopilotRun, CommandLine) {
  struct Case {
    const char* args;
    int status;
    const char* last;   // the last line of output, "" for none
  };
  const Case cases[] = {
      {"--seed 3 --autopilot 1 --frames 30", 0, "autopilot: timeout frames=30 score=0"},
      {"--autopilot 2 --frames 1", 0, "autopilot: timeout frames=1 score=0"},
      {"--autopilot 3", 2, ""},
      {"--autopilot 1 --frames 0", 2, ""},
      {"--autopilot 1 --frames", 2, ""},
      {"--autopilot 1 --bogus 1", 2, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    testing::TempWorkDir dir;
    const std::string cmd = std::string(PX_HEADLESS_BIN) + " " + c.args + " 2>/dev/null";
    FILE* pipe = popen(cmd.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string text;
    char buf[512];
    for (size_t n; (n = fread(buf, 1, sizeof buf, pipe)) > 0;) text.append(buf, n);
    const int raw = pclose(pipe);
    EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, c.status);
    EXPECT_EQ(text, std::string(c.last) + (c.last[0] ? "\n" : ""));
  }
}

}  // namespace
}  // namespace px
