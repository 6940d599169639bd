/*
 * Fires single shots at hand-built rooms and checks which one thing each shot takes: an alien,
 * slime, a door, or nothing. A test places crew and occupant, marks a key as hit, and calls
 * FireAndResolve, which spends the ammo and settles the shot at the crosshair. The result's
 * pending flag tells whether the shot is still free for something else, while the lasting effects
 * are read back from the room, crew and effects tables. Tests with several cases call SetUp again
 * for each one, because shots change that shared state.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "crew/shooting.h"
#include "crew_fixture.h"

namespace px {
namespace {

class ShotTest : public CrewFixture {
 protected:
  // One shot from crew member 1 (player 1) in room 10 at (x, y).
  ShotResult ShootAt(int x, int y) {
    // A new hit is needed for each shot, because a key that is merely held does not fire.
    Hit(kShoot);
    return FireAndResolve(g(), 1, 1, kRoom, x, y);
  }
};

TEST_F(ShotTest, FiringNeedsAmmoAndStamina) {
  struct Case { int ammo, stamina; bool fires; };
  // The limits from both sides: the last round still fires, and stamina 60 is enough where 59 is
  // not.
  const Case cases[] = {{48, 8000, true}, {1, 60, true}, {0, 8000, false}, {48, 59, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "ammo " << c.ammo << " stamina " << c.stamina);
    SetUp();
    crew(1).room = kRoom;
    crew(1).ammo = c.ammo;
    crew(1).stamina = c.stamina;
    ShotResult res = ShootAt(1000, 100);
    EXPECT_EQ(res.fired, c.fires);
    EXPECT_EQ(res.pending, c.fires);   // nothing there to take it
    EXPECT_EQ(crew(1).ammo, c.ammo - (c.fires ? 1 : 0));
    EXPECT_EQ(crew(1).flash, c.fires ? 10 : 0);
    EXPECT_EQ(g().crew.ExertionFlags[2], c.fires ? 1 : 0);
    ASSERT_EQ(g().effects.ExplosionList.size(), c.fires ? 1u : 0u);
    if (c.fires) {
      const t_exp& blast = g().effects.ExplosionList[0];
      EXPECT_EQ(blast.room, kRoom);
      EXPECT_EQ(blast.x, 1000);
      EXPECT_EQ(blast.y, 100);
      EXPECT_EQ(blast.life, 10);
      EXPECT_GE(blast.angle, 1);
      EXPECT_LE(blast.angle, 359);
    }
  }
}

TEST_F(ShotTest, ShotSoundAndBlastDraws) {
  LoadSounds();
  crew(1).room = kRoom;
  ShootAt(1000, 100);
  std::vector<std::string> log = Sounds();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].rfind("sound shoot_", 0), 0u) << log[0];
  // With sound off no sound is chosen: the blast angle is the first draw.
  SetUp();
  g().Settings[2] = 0;
  LoadSounds();
  // Seeded just before the shot, so nothing else can use up the first draw.
  g().rng.seed(77);
  std::mt19937 fresh(77);
  // Repeats the game's formula on an equal generator: a remainder of 0..358 plus 1 gives an angle
  // of 1..359.
  int firstAngle = 1 + static_cast<int>(fresh() % 359);
  crew(1).room = kRoom;
  ShootAt(1000, 100);
  EXPECT_TRUE(Sounds().empty());
  EXPECT_EQ(g().effects.ExplosionList.back().angle, firstAngle);
}

TEST_F(ShotTest, HoldingShootFiresOnce) {
  // Sets the held state without a hit, so the shot is refused although the crew member could fire.
  g().input.KeyDownNow[kShoot] = 1;   // held, not hit
  EXPECT_FALSE(FireAndResolve(g(), 1, 1, kRoom, 1000, 100).fired);
}

// Slime on every segment and a lit room unless a case says otherwise; each
// case shows what the one shot took.
TEST_F(ShotTest, OneShotTakesOneThing) {
  // SlimeCleared says only where the shot went; the alien may be provoked by the same miss, which
  // mode_after shows.
  enum Took { Nothing, Killed, Provoked, SlimeCleared };
  struct Case {
    const char* name;
    int kind, facing, mode, x;
    int aimX, aimY;
    bool dark;
    Took took;
    int mode_after;
  };
  const Case cases[] = {
      {"warrior's head before slime", Warrior, 1, Roaming, 1000, 1020, 140, false, Killed, Roaming},
      {"warrior facing 2", Warrior, 2, Roaming, 1000, 950, 140, false, Killed, Roaming},
      {"warrior's reach box", Warrior, 1, Roaming, 1000, 975, 250, false, Provoked, Attacking},
      {"hugger's kill box", Hugger, 1, Roaming, 1000, 1010, 280, false, Killed, Roaming},
      {"egg's kill box", Egg, 1, Roaming, 1000, 1000, 250, false, Killed, Roaming},
      {"roaming queen cannot be killed", Queen, 1, Roaming, 1000, 1000, 200, false, Provoked, Attacking},
      {"miss in a lit room provokes", Warrior, 1, Roaming, 1000, 2000, 100, false, SlimeCleared, Attacking},
      {"miss in a dark room does not", Warrior, 1, Roaming, 1000, 2000, 100, true, SlimeCleared, Roaming},
      {"reach box in a dark room", Warrior, 1, Roaming, 1000, 975, 250, true, Provoked, Attacking},
      {"egg is never provoked", Egg, 1, Roaming, 1000, 2000, 100, false, SlimeCleared, Roaming},
      {"slime at y 269", None, 1, 0, 0, 2000, 269, false, SlimeCleared, 0},
      {"no slime at y 270", None, 1, 0, 0, 2000, 270, false, Nothing, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    crew(1).room = kRoom;
    // With slime on all 64 segments there is always something behind the alien, so a shot that
    // passed through it would clear a segment and be noticed.
    for (int s = 1; s <= 64; ++s) room(kRoom).slime[s] = 1;
    room(kRoom).slime_count_valid = 1;
    room(kRoom).info.dark = c.dark ? 1 : 0;
    if (c.kind) Place(kRoom, c.kind, c.x, c.facing, c.mode);
    ShotResult res = ShootAt(c.aimX, c.aimY);
    const Occupant& o = room(kRoom).occupant;
    // Segments are 52 pixels wide and count from 1: x 2000 gives 38 + 1 = 39, x 1020 gives 19 + 1
    // = 20.
    int segment = c.aimX / 52 + 1;
    EXPECT_TRUE(res.fired);
    // Provoking takes the shot just as killing does; only a shot that met nothing stays pending.
    EXPECT_EQ(res.pending, c.took == Nothing);
    EXPECT_EQ(o.shot_by, c.took == Killed ? 1 : 0);
    EXPECT_EQ(o.mode, c.mode_after);
    if (c.mode_after == Attacking) {
      EXPECT_EQ(o.victim, 1);
      EXPECT_EQ(o.meter, 0);
    }
    EXPECT_EQ(room(kRoom).slime[segment], c.took == SlimeCleared ? 0 : 1);
    // Clearing a segment makes the stored slime count stale, so its valid flag drops, and the
    // player scores 5.
    EXPECT_EQ(room(kRoom).slime_count_valid, c.took == SlimeCleared ? 0 : 1);
    EXPECT_EQ(g().crew.PlayerStats[1][5], c.took == SlimeCleared ? 5 : 0);
  }
}

TEST_F(ShotTest, AKillBeforeADoorLeavesTheDoor) {
  crew(1).room = kRoom;
  Place(kRoom, Warrior, 280);   // kill box 284..334 x 120..170, inside the door zone
  // This point lies in both the warrior's kill box and the door zone, so the result shows which is
  // tried first.
  ShotResult res = ShootAt(300, 140);
  EXPECT_FALSE(res.pending);
  EXPECT_EQ(room(kRoom).occupant.shot_by, 1);
  EXPECT_EQ(room(kRoom).info.door_broken[1], 0);
  // The next shot at the same spot, with the alien gone, breaks the door.
  room(kRoom).occupant = Occupant();
  ShootAt(300, 140);
  EXPECT_EQ(room(kRoom).info.door_broken[1], 1);
  // A door belongs to two rooms: wall 1 here is wall 3 of the room to the north, and both sides
  // must break together.
  EXPECT_EQ(room(kNorth).info.door_broken[3], 1);
}

TEST_F(ShotTest, AttackBoxAtMeterZero) {
  // Warrior at x 1000: 45 x 142, top 115, left trunc(977.5) = 977; edges inclusive
  // against the 2 x 2 crosshair.
  struct Case { int aimX, aimY; bool hit; };
  // The box runs from 977 to 977 + 45 = 1022 and from 115 to 115 + 142 = 257. A crosshair at 975
  // reaches 975 + 2 = 977 and just touches; at 974 it stops one short.
  const Case cases[] = {{975, 200, true},  {974, 200, false}, {1022, 200, true}, {1023, 200, false},
                        {1000, 113, true}, {1000, 112, false}, {1000, 257, true}, {1000, 258, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.aimX << "," << c.aimY);
    SetUp();
    crew(1).room = kRoom;
    room(kRoom).info.dark = 1;
    Place(kRoom, Warrior, 1000, 1, Attacking);
    ShotResult res = ShootAt(c.aimX, c.aimY);
    EXPECT_EQ(room(kRoom).occupant.shot_by, c.hit ? 1 : 0);
    EXPECT_EQ(res.pending, !c.hit);
  }
}

TEST_F(ShotTest, AttackBoxTruncatesTowardZeroAndDoesNotWrap) {
  struct Case { int x, aimX; bool hit; };
  // Warrior at x 10: left = trunc(-12.5) = -12, so the crosshair must reach -12.
  const Case cases[] = {{10, -14, true}, {10, -15, false}, {10, 3320, false}, {3320, 2, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << " " << c.aimX);
    SetUp();
    crew(1).room = kRoom;
    Place(kRoom, Warrior, c.x, 1, Attacking);
    ShootAt(c.aimX, 200);
    EXPECT_EQ(room(kRoom).occupant.shot_by, c.hit ? 1 : 0);
  }
}

TEST_F(ShotTest, AttackBoxGrowsWithTheMeter) {
  // meter 50: scale 2.25, a hugger's box is 135 x 112 with its top at 195.
  crew(1).room = kRoom;
  Occupant& o = Place(kRoom, Hugger, 1000, 1, Attacking);
  o.meter = 50;
  // Aims just inside the lower left corner. At scale 1 the box would be 60 wide and start at 970,
  // so this shot would miss.
  ShootAt(934, 306);   // left trunc(1000 - 67.5) = 932, bottom 307
  EXPECT_EQ(o.shot_by, 1);
}

TEST_F(ShotTest, AttackingQueenNeedsFiveHits) {
  crew(1).room = kRoom;
  Occupant& q = Place(kRoom, Queen, 1000, 1, Attacking);
  q.hit_points = 5;
  // Each of the first four hits uses up the shot and one hit point, 5 down to 1, yet credits
  // nobody; shot_by is set only when the points reach 0.
  for (int shot = 1; shot <= 4; ++shot) {
    EXPECT_FALSE(ShootAt(1000, 150).pending);
    EXPECT_EQ(q.hit_points, 5 - shot);
    EXPECT_EQ(q.shot_by, 0);
  }
  ShootAt(1000, 150);
  EXPECT_EQ(q.hit_points, 0);
  EXPECT_EQ(q.shot_by, 1);
}

TEST_F(ShotTest, SecondPlayerGetsTheCredit) {
  g().shell.playerCount = 2;
  // Player 2 uses crew member 4, so a shot_by of 2 can only be the player's number.
  g().crew.ActiveCrew[2] = 4;
  crew(4).room = kRoom;
  Place(kRoom, Warrior, 1000);
  Hit(kShoot2);
  FireAndResolve(g(), 2, 4, kRoom, 1020, 140);
  EXPECT_EQ(room(kRoom).occupant.shot_by, 2);
}

TEST_F(ShotTest, AnyShotMakesTheSurvivorFlee) {
  // Player 1 uses crew member 3, so the two numbers cannot be confused in shot_by.
  g().crew.ActiveCrew[1] = 3;
  crew(3).room = kRoom;
  Place(kRoom, Survivor, 1000);
  // Segment 39 is the one under the crosshair at x 2000, far from the survivor at 1000. The shot
  // can therefore scare her and clear slime at once.
  room(kRoom).slime[39] = 1;
  g().input.KeyState[kShoot][1] = 1;
  ShotResult res = FireAndResolve(g(), 1, 3, kRoom, 2000, 100);
  EXPECT_EQ(room(kRoom).occupant.shot_by, 3);   // the crew member, not the player
  EXPECT_FALSE(res.pending);                     // the slime still took the shot
  EXPECT_EQ(room(kRoom).slime[39], 0);
}

TEST_F(ShotTest, RescueSkipsTheDoorStep) {
  struct Case { const char* name; bool shoot; int ammo, stamina; int aimX; bool rescued; };
  // The survivor stands at x 300, in front of the wall-1 door (zone 208..364).
  const Case cases[] = {
      {"USE on her", false, 48, 8000, 300, true},
      {"USE and a shot on her", true, 48, 8000, 300, true},
      {"no ammo, no stamina", false, 0, 0, 300, true},
      {"crosshair beside her", false, 48, 8000, 340, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    LoadSounds();
    crew(1).room = kRoom;
    crew(1).ammo = c.ammo;
    crew(1).stamina = c.stamina;
    Place(kRoom, Survivor, 300);
    Hit(kUse);
    if (c.shoot) Hit(kShoot);
    ShotResult res = FireAndResolve(g(), 1, 1, kRoom, c.aimX, 200);
    EXPECT_EQ(res.rescued, c.rescued);
    const Occupant& o = room(kRoom).occupant;
    EXPECT_EQ(o.kind, c.rescued ? None : Survivor);
    EXPECT_EQ(g().crew.PlayerStats[1][5], c.rescued ? 1000 : 0);
    ASSERT_EQ(g().effects.ScoreList.size(), c.rescued ? 1u : 0u);
    std::vector<std::string> log = Sounds();
    // The rescue sound is looked for at the end of the log, because the case that also shoots may
    // log a shot sound before it.
    EXPECT_EQ(!log.empty() && log.back().rfind("sound rescue", 0) == 0, c.rescued);
    if (c.rescued) {
      EXPECT_EQ(o.respawn_delay, 100);
      EXPECT_EQ(g().effects.ScoreList[0].room, kRoom);
      EXPECT_EQ(g().effects.ScoreList[0].x, 300);
      EXPECT_EQ(g().effects.ScoreList[0].age, 0);
      // The same key press must not act twice: after a rescue the door is whole and the crew
      // member has not left the room.
      EXPECT_EQ(room(kRoom).info.door_broken[1], 0);
      EXPECT_EQ(crew(1).room, kRoom);
    } else {
      EXPECT_EQ(crew(1).room, kNorth);   // the USE went to the door
    }
  }
}

}  // namespace
}  // namespace px
