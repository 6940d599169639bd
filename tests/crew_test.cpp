/*
 * Checks the crew rules by setting up a small situation in the fixture's Game, calling a step
 * function and comparing the crew, mission and panel tables afterwards. Keys reach SwitchCrew and
 * ControlCrew through the input tables that Hit and Hold write, while CrewUpkeep works from rooms,
 * occupants and flags. Loops that press keys begin each row with ReleaseAll or a repeated SetUp,
 * so that one row's keys do not leak into the next. The roster and speed tests need no Game.
 */
#include <gtest/gtest.h>

#include <vector>

#include "crew/crew.h"
#include "crew_fixture.h"
#include "world/map.h"

namespace px {
namespace {

using CrewTest = CrewFixture;

TEST(Crew, Roster) {
  const char* names[] = {"Tarlow", "Dessen", "Brann", "Quaile", "Moreaux", "Vorne"};
  for (int c = 1; c <= 6; ++c) EXPECT_STREQ(RosterNames[c], names[c - 1]);
}

// Each threshold is tried on both sides: 1600 still gives 14 and 1599 gives 7; 240 still gives 7
// and 239 gives 3.
TEST(Crew, SpeedThresholds) {
  struct Case { int stamina, speed; };
  const Case cases[] = {{8000, 14}, {1600, 14}, {1599, 7}, {240, 7}, {239, 3}, {0, 3}};
  for (const Case& c : cases) EXPECT_EQ(SpeedOf(c.stamina), c.speed) << c.stamina;
}

// Used-up values are written first so that the reset has something to undo. With two players, crew
// member 4 goes to player 2; the second reset, for one player, must take him away again and leave
// 0.
TEST_F(CrewTest, NewGameValues) {
  crew(3).dead = 1;
  crew(3).quadrant = 3;
  crew(3).room = kDeadRoom;
  g().crew.MissionFlags[2] = 1;
  g().crew.PlayerStats[2][5] = 900;
  ResetCrewForNewGame(g(), 2);
  for (int c = 1; c <= kCrewCount; ++c) {
    const CrewMember& m = crew(c);
    EXPECT_GE(m.view_x, 0);
    EXPECT_LE(m.view_x, 1024);
    EXPECT_EQ(m.aim_x, 512);
    EXPECT_EQ(m.aim_y, 172);
    EXPECT_EQ(m.room, 1);
    EXPECT_EQ(m.stamina, MaxStamina);
    EXPECT_EQ(m.ammo, MaxAmmo);
    EXPECT_EQ(m.dead + m.exerted + m.threatened + m.death_room + m.flash, 0);
  }
  EXPECT_EQ(crew(3).quadrant, 3);   // not reset
  EXPECT_EQ(g().crew.ActiveCrew[1], 1);
  EXPECT_EQ(g().crew.ActiveCrew[2], 4);
  EXPECT_EQ(g().crew.MissionFlags[2], 0);
  EXPECT_EQ(g().crew.PlayerStats[1][4], 1);
  EXPECT_EQ(g().crew.PlayerStats[2][4], 0);
  EXPECT_EQ(g().crew.PlayerStats[2][5], 0);
  ResetCrewForNewGame(g(), 1);
  EXPECT_EQ(g().crew.ActiveCrew[2], 0);
}

// The letter keys are initials from the roster: 84 is T for Tarlow (1), 86 is V for Vorne (6), 77
// is M for Moreaux (5). Letters apply before CHANGE CHAR, so M and CHANGE CHAR in the same frame
// go from 1 to 5 to 6.
TEST_F(CrewTest, SwitchingInAOnePlayerGame) {
  struct Case { const char* name; std::vector<int> keys; int before, after; };
  const Case cases[] = {
      {"T", {84}, 3, 1},          {"V", {86}, 1, 6},
      {"later key wins", {84, 86}, 2, 6},
      {"CHANGE CHAR", {kChange}, 2, 3},
      {"CHANGE CHAR wraps", {kChange}, 6, 1},
      {"key then CHANGE CHAR", {77, kChange}, 1, 6},
      {"player 2 keys do nothing", {kChange2}, 2, 4},   // Q selects Quaile
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReleaseAll();
    g().crew.ActiveCrew[1] = c.before;
    for (int k : c.keys) Hit(k);
    SwitchCrew(g());
    EXPECT_EQ(g().crew.ActiveCrew[1], c.after);
  }
  // A dead crew member can be selected directly.
  ReleaseAll();
  crew(2).dead = 1;
  Hit(68);
  SwitchCrew(g());
  EXPECT_EQ(g().crew.ActiveCrew[1], 2);
}

// A step lands on the next crew member not held by the other player, wrapping from 6 to 1. Player
// 1 moves first: from 3/4 with both keys pressed he skips 4 and takes 5, then player 2 finds 5
// taken and gets 6.
TEST_F(CrewTest, SwitchingInATwoPlayerGameNeverShares) {
  g().shell.playerCount = 2;
  struct Case { int p1, p2; bool hit1, hit2; int after1, after2; };
  const Case cases[] = {
      {1, 4, true, false, 2, 4}, {3, 4, true, false, 5, 4}, {6, 1, true, false, 2, 1},
      {5, 6, true, false, 1, 6}, {1, 2, false, true, 1, 3}, {1, 6, false, true, 1, 2},
      {3, 4, true, true, 5, 6},  {4, 5, true, true, 6, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.p1 << "/" << c.p2);
    ReleaseAll();
    g().crew.ActiveCrew[1] = c.p1;
    g().crew.ActiveCrew[2] = c.p2;
    if (c.hit1) Hit(kChange);
    if (c.hit2) Hit(kChange2);
    Hit(84);   // direct selection is for one-player games only
    SwitchCrew(g());
    EXPECT_EQ(g().crew.ActiveCrew[1], c.after1);
    EXPECT_EQ(g().crew.ActiveCrew[2], c.after2);
  }
  // Every start pair and every press keeps the two apart.
  for (int a = 1; a <= 6; ++a)
    for (int b = 1; b <= 6; ++b) {
      if (a == b) continue;
      // The bits of `press` pick the keys: 1 is player 1, 2 is player 2 and 3 is both in the same
      // frame.
      for (int press = 1; press <= 3; ++press) {
        ReleaseAll();
        g().crew.ActiveCrew[1] = a;
        g().crew.ActiveCrew[2] = b;
        if (press & 1) Hit(kChange);
        if (press & 2) Hit(kChange2);
        SwitchCrew(g());
        EXPECT_NE(g().crew.ActiveCrew[1], g().crew.ActiveCrew[2]) << a << " " << b << " " << press;
      }
    }
}

TEST_F(CrewTest, MovingAndTurningTheView) {
  struct Case {
    const char* name;
    std::vector<int> held;
    int stamina, aimX, aimY, viewX;
    int wantAimX, wantAimY, wantViewX;
  };
  // The crosshair is held to 148..876 across and 93..316 down. When a step would pass a side edge,
  // the view turns by the full speed even if the crosshair moved less: from 150, left ends at 148
  // while the view goes from 100 to 86. The view wraps by 3328: -377 - 14 is -391, which becomes
  // 2937.
  const Case cases[] = {
      {"left", {kLeft}, 8000, 512, 172, 0, 498, 172, 0},
      {"opposite keys cancel", {kLeft, kRight}, 8000, 512, 172, 0, 512, 172, 0},
      {"diagonal", {kUp, kRight}, 1599, 512, 172, 0, 519, 165, 0},
      {"pinned left turns the view", {kLeft}, 8000, 150, 172, 100, 148, 172, 86},
      {"pinned right turns the view", {kRight}, 239, 876, 172, 100, 876, 172, 103},
      {"y clamped at the top", {kUp}, 8000, 512, 100, 0, 512, 93, 0},
      {"y clamped at the bottom", {kDown}, 8000, 512, 310, 0, 512, 316, 0},
      {"view -390 stays", {kLeft}, 8000, 148, 172, -376, 148, 172, -390},
      {"view below -390 wraps", {kLeft}, 8000, 148, 172, -377, 148, 172, 2937},
      {"view 2938 stays", {kRight}, 8000, 876, 172, 2924, 876, 172, 2938},
      {"view above 2938 wraps", {kRight}, 8000, 876, 172, 2925, 876, 172, -389},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // gtest runs SetUp once per test, so calling it again gives each row a fresh Game. That
    // destroys the old one, so `m` must be taken afterwards.
    SetUp();
    CrewMember& m = crew(1);
    m.stamina = c.stamina;
    m.aim_x = c.aimX;
    m.aim_y = c.aimY;
    m.view_x = c.viewX;
    for (int k : c.held) Hold(k);
    ControlCrew(g(), 1);
    EXPECT_EQ(m.aim_x, c.wantAimX);
    EXPECT_EQ(m.aim_y, c.wantAimY);
    EXPECT_EQ(m.view_x, c.wantViewX);
    EXPECT_EQ(m.stamina, c.stamina - 4);   // any held direction costs 4, once
    EXPECT_EQ(m.exerted, 1);
  }
}

TEST_F(CrewTest, FullTurnsComeBackToTheStart) {
  crew(1).aim_x = 876;
  crew(1).view_x = 500;
  Hold(kRight);
  // 1664 frames of 14 px are exactly seven turns of 3328 px.
  for (int i = 0; i < 1664; ++i) {
    // Without this refill, 4 stamina a frame would bring 8000 below 1600 after 1601 frames, and
    // the last frames would turn by 7 instead of 14.
    crew(1).stamina = MaxStamina;
    ControlCrew(g(), 1);
    ASSERT_GE(crew(1).view_x, kViewMinX);
    ASSERT_LE(crew(1).view_x, kViewMaxX);
  }
  EXPECT_EQ(crew(1).view_x, 500);
}

TEST_F(CrewTest, AimAndQuadrant) {
  struct Case { int viewX, aimX, ringX, quadrant; };
  // The ring position is view_x + aim_x - 122, brought into 0..3327: 710 + 244 - 122 is 832. A
  // quadrant is 832 wide with its upper end included, so 832 is still quadrant 1 and 833 is
  // quadrant 2.
  const Case cases[] = {
      {2938, 512, 0, 1},      // 3328 reduces to 0
      {-390, 148, 2964, 4},   // below 0 adds 3328
      {710, 244, 832, 1},     {711, 244, 833, 2},   {1542, 244, 1664, 2},
      {1543, 244, 1665, 3},   {2374, 244, 2496, 3}, {2375, 244, 2497, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ringX);
    crew(1).view_x = c.viewX;
    crew(1).aim_x = c.aimX;
    ControlCrew(g(), 1);
    EXPECT_EQ(g().crew.AimX, c.ringX);
    EXPECT_EQ(g().crew.AimY, crew(1).aim_y);
    EXPECT_EQ(crew(1).quadrant, c.quadrant);
    EXPECT_EQ(crew(1).view_x, c.viewX);
  }
}

TEST_F(CrewTest, ExertionCosts) {
  struct Case { const char* name; bool move, shoot, door; int stamina, want; };
  // Costs add up: 4 for moving, 60 for a shot and 400 for a door, so all three take 5000 down to
  // 4536. With 60 left, moving and shooting would give -4, which is held at 0.
  const Case cases[] = {
      {"nothing", false, false, false, 5000, 5000},
      {"move", true, false, false, 5000, 4996},
      {"shot", false, true, false, 5000, 4940},
      {"door", false, false, true, 5000, 4600},
      {"all three", true, true, true, 5000, 4536},
      {"never below 0", true, true, false, 60, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    AimAt(1, kRoom, 300, 172);   // on the wall-1 door
    crew(1).stamina = c.stamina;
    if (c.move) {
      Hold(kUp);
      crew(1).aim_y = 93;   // pinned: no move, still a cost
    }
    if (c.shoot) Hit(kShoot);
    if (c.door) Hit(kUse);
    ControlCrew(g(), 1);
    EXPECT_EQ(crew(1).stamina, c.want);
    EXPECT_EQ(crew(1).exerted, (c.move || c.shoot || c.door) ? 1 : 0);
    EXPECT_EQ(crew(1).room, c.door ? kNorth : kRoom);
  }
}

TEST_F(CrewTest, DeadCrewMemberDoesNothing) {
  crew(1).dead = 1;
  crew(1).exerted = 1;
  // The player's exertion flag is cleared even when his crew member is dead, while the crew
  // member's own `exerted` keeps its value.
  g().crew.ExertionFlags[1] = 1;
  Hold(kLeft);
  Hit(kShoot);
  ControlCrew(g(), 1);
  EXPECT_EQ(crew(1).aim_x, 512);
  EXPECT_EQ(crew(1).ammo, MaxAmmo);
  EXPECT_EQ(crew(1).exerted, 1);
  EXPECT_EQ(g().crew.ExertionFlags[1], 0);
  EXPECT_TRUE(g().effects.ExplosionList.empty());
}

TEST_F(CrewTest, UpkeepRegenerationFlashAndSupplies) {
  crew(1).stamina = 7999;
  crew(2).stamina = 100;
  crew(2).exerted = 1;   // left by his player while moving: no regeneration
  crew(3).flash = 10;
  crew(4).room = kSupplyRoom;
  crew(4).ammo = 3;
  crew(5).room = 5;
  crew(5).ammo = 3;
  crew(6).stamina = 0;
  CrewUpkeep(g());
  EXPECT_EQ(crew(1).stamina, MaxStamina);
  EXPECT_EQ(crew(2).stamina, 100);
  EXPECT_EQ(crew(3).flash, 9);
  EXPECT_EQ(crew(4).ammo, MaxAmmo);
  EXPECT_EQ(crew(5).ammo, 3);
  EXPECT_EQ(crew(6).stamina, 3);
  int frames = 1;
  // Regeneration is 3 a frame, capped at MaxStamina, so 8000 takes 2667 calls: 2666 give 7998.
  // `frames` starts at 1 for the call already made above.
  while (crew(6).stamina < MaxStamina) {
    CrewUpkeep(g());
    ++frames;
  }
  EXPECT_EQ(frames, 2667);
}

// The 2000 goes to player 1 although it is player 2's crew member who enters. Once the room counts
// as visited, later entries pay nothing.
TEST_F(CrewTest, FirstVisitOfRoom69PaysPlayer1Once) {
  g().shell.playerCount = 2;
  g().crew.ActiveCrew[2] = 4;
  crew(4).room = kBonusRoom;
  CrewUpkeep(g());
  EXPECT_EQ(g().crew.PlayerStats[1][5], 2000);
  EXPECT_EQ(g().crew.PlayerStats[2][5], 0);
  EXPECT_EQ(room(kBonusRoom).info.visited, 1);
  crew(1).room = kBonusRoom;
  CrewUpkeep(g());
  CrewUpkeep(g());
  EXPECT_EQ(g().crew.PlayerStats[1][5], 2000);
  EXPECT_EQ(room(1).info.visited, 1);
}

TEST_F(CrewTest, ThreatAndAlertFlags) {
  struct Case { int kind; bool controlled; int threatened, alert1, alert2; };
  const Case cases[] = {
      {None, true, 0, 0, 0},     {Egg, true, 0, 0, 0},     {Warrior, true, 1, 1, 0},
      {Hugger, false, 1, 0, 1},  {Queen, true, 1, 1, 0},   {Survivor, false, 1, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    SetUp();
    // Crew member 1 belongs to player 1 and 2 has no player. AlertFlags[1] answers for the
    // controlled one and AlertFlags[2] for the other. Both flags are set to 1 beforehand, so a 0
    // shows that the upkeep cleared them.
    int who = c.controlled ? 1 : 2;
    crew(who).room = kRoom;
    if (c.kind) Place(kRoom, c.kind, 500);
    g().crew.AlertFlags[1] = g().crew.AlertFlags[2] = 1;
    CrewUpkeep(g());
    EXPECT_EQ(crew(who).threatened, c.threatened);
    EXPECT_EQ(g().crew.AlertFlags[1], c.alert1);
    EXPECT_EQ(g().crew.AlertFlags[2], c.alert2);
  }
}

TEST_F(CrewTest, DeadCrewMoveToTheDeadRoom) {
  crew(2).dead = 1;
  crew(2).room = kNorth;
  CrewUpkeep(g());
  EXPECT_EQ(crew(2).room, kDeadRoom);
  EXPECT_EQ(room(kNorth).info.visited, 1);   // the room he died in still counts as seen
  EXPECT_EQ(g().panel.panelOpen, 0);
}

TEST_F(CrewTest, AllDeadOpensThePanel) {
  for (int c = 1; c <= kCrewCount; ++c) {
    crew(c).dead = 1;
    crew(c).room = kDeadRoom;
    crew(c).flash = 5;
  }
  CrewUpkeep(g());
  EXPECT_EQ(g().panel.allDead, 1);
  EXPECT_EQ(g().panel.panelOpen, 1);
  EXPECT_EQ(crew(1).flash, 5);   // the rest of the upkeep is skipped
}

TEST_F(CrewTest, ExtractionNeedsTheAcknowledgedHiveAndEveryLivingCrewMember) {
  struct Case { const char* name; int hiveFlag; int awayCrew; bool awayDead; bool extracted; };
  // MissionFlags[1] is 1 while the hive message waits for the player and 2 once it is
  // acknowledged; extraction needs the 2. A living crew member elsewhere holds it up, a dead one
  // does not.
  const Case cases[] = {
      {"hive not cleared", 0, 0, false, false},
      {"hive message not yet acknowledged", 1, 0, false, false},
      {"all in room 1", 2, 0, false, true},
      {"one still away", 2, 3, false, false},
      {"the one away is dead", 2, 3, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    g().crew.MissionFlags[1] = c.hiveFlag;
    if (c.awayCrew) {
      crew(c.awayCrew).room = kRoom;
      crew(c.awayCrew).dead = c.awayDead ? 1 : 0;
    }
    CrewUpkeep(g());
    EXPECT_EQ(g().crew.MissionFlags[2], c.extracted ? 1 : 0);
    EXPECT_EQ(g().panel.panelOpen, c.extracted ? 1 : 0);
  }
  // A lone survivor ends it by himself.
  SetUp();
  g().crew.MissionFlags[1] = 2;
  for (int c = 2; c <= kCrewCount; ++c) {
    crew(c).dead = 1;
    crew(c).room = kRoom;
  }
  CrewUpkeep(g());
  EXPECT_EQ(g().crew.extractionCount, 1);
  EXPECT_EQ(g().crew.MissionFlags[2], 1);
}

}  // namespace
}  // namespace px
