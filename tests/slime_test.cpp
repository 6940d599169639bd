// Slime seeding, counting, growth, the power room's light, and eggs.
#include <gtest/gtest.h>

#include <set>

#include "aliens/effects.h"
#include "aliens/occupants.h"
#include "aliens/slime.h"
#include "aliens_fixture.h"

namespace px {
namespace {

// Slime entries are 0 or 1, so the sum in Slimed is the number of slimed segments. The tests
// compare this direct count with the cached slime_count.
class Slime : public AliensFixture {
 protected:
  int Slimed(int r) {
    int n = 0;
    for (int s = 1; s <= kSegments; ++s) n += room(r).slime[s];
    return n;
  }
  // The band 1..4 a room's slime makes up, 0 if it is not exactly one band.
  int OnlyBand(int r) {
    // Segment s lies in band (s - 1) / 16 + 1, so 16 is in band 1 and 17 in band 2. All segments
    // must agree, so a partial wall, or two walls at once, gives 0.
    for (int b = 1; b <= 4; ++b) {
      bool match = true;
      for (int s = 1; s <= kSegments; ++s) match &= room(r).slime[s] == ((s - 1) / 16 + 1 == b ? 1 : 0);
      if (match) return b;
    }
    return 0;
  }
};

TEST_F(Slime, HiveStartsFullAndPowerRoomWithItsFirstWall) {
  SeedHiveAndPowerRoom(g());
  EXPECT_EQ(Slimed(248), 64);
  EXPECT_EQ(OnlyBand(174), 1);
  CountSlime(g());
  EXPECT_EQ(room(248).slime_count, 64);
  EXPECT_EQ(room(174).slime_count, 16);
}

TEST_F(Slime, ScatterGivesSeventyFiveDifferentRoomsOneWallEach) {
  for (int seed = 1; seed <= 20; ++seed) {
    // A fresh setup for each seed, or the walls of earlier seeds would be counted again.
    SetUp();
    g().rng.seed(seed);
    ScatterSlime(g());
    int rooms = 0;
    for (int r = 1; r <= 255; ++r) {
      if (Slimed(r) == 0) continue;
      ++rooms;
      EXPECT_TRUE(r >= 4 && r != 174 && r != 248) << "room " << r;
      EXPECT_NE(OnlyBand(r), 0) << "room " << r;
    }
    EXPECT_EQ(rooms, 75);
  }
}

TEST_F(Slime, CountOnlyRecountsRoomsMarkedInvalid) {
  room(20).slime[3] = room(20).slime[4] = 1;
  room(20).slime_count_valid = 0;
  room(21).slime[3] = 1;
  room(21).slime_count = 9;   // marked up to date: left alone
  CountSlime(g());
  EXPECT_EQ(room(20).slime_count, 2);
  EXPECT_EQ(room(20).slime_count_valid, 1);
  EXPECT_EQ(room(21).slime_count, 9);
}

TEST_F(Slime, CleanPowerRoomLightsEveryRoomButTheAlwaysDark) {
  SeedHiveAndPowerRoom(g());
  // Every room starts dark, so a room found lit later must have been lit by CountSlime.
  for (int r = 1; r <= 255; ++r) room(r).info.dark = 1;
  room(77).info.always_dark = 1;
  CountSlime(g());
  EXPECT_EQ(g().aliens.powerRoomSlime, 16);
  EXPECT_EQ(room(5).info.dark, 1);
  // slime_count_valid is not cleared here, yet the next count must still bring powerRoomSlime to
  // 0.
  for (int s = 1; s <= 16; ++s) room(174).slime[s] = 0;
  CountSlime(g());
  EXPECT_EQ(g().aliens.powerRoomSlime, 0);
  for (int r = 1; r <= 255; ++r) EXPECT_EQ(room(r).info.dark, r == 77 ? 1 : 0) << "room " << r;
}

TEST_F(Slime, GrowthRangeShrinksWithTheWaveDownTo850) {
  // The values follow 1100 - 50 x wave, held at 850: wave 4 gives 900, wave 5 exactly 850, and
  // wave 6 would give 800 without the limit.
  const int ranges[][2] = {{1, 1050}, {2, 1000}, {4, 900}, {5, 850}, {6, 850}, {50, 850}};
  for (const auto& k : ranges) EXPECT_EQ(GrowthRange(k[0]), k[1]) << "wave " << k[0];
}

TEST_F(Slime, TickCountsOnlyWhereItGrowsAndNoPlayerWatches) {
  crew(1).room = 40;   // player 1's crew member stops it
  crew(2).room = 41;   // an uncontrolled one does not
  // One frame short of the wrap: the 60th call below takes room 41 from 59 back to 0.
  for (int frame = 0; frame < 59; ++frame) GrowSlime(g());
  EXPECT_EQ(room(40).info.slime_tick, 0);
  EXPECT_EQ(room(41).info.slime_tick, 59);
  for (int r : {1, 2, 3, 174, 248}) EXPECT_EQ(room(r).info.slime_tick, 0) << "room " << r;
  GrowSlime(g());
  EXPECT_EQ(room(41).info.slime_tick, 0);
}

TEST_F(Slime, GrowthAddsWholeWallsAtAboutOneInKChances) {
  ClearCrew();
  g().rng.seed(11);
  stats(1, 4) = 5;   // K = 850
  int grown = 0;
  for (int frame = 0; frame < 60 * 100; ++frame) GrowSlime(g());
  // 100 chances in each of 247 rooms: about 29 growths.
  for (int r = 1; r <= 255; ++r) {
    if (Slimed(r) == 0) continue;
    ++grown;
    // Growth has to clear the flag, or CountSlime would skip the room and keep its old count.
    EXPECT_EQ(room(r).slime_count_valid, 0);
    EXPECT_EQ(Slimed(r) % 16, 0);
    EXPECT_EQ(g().aliens.SlimeGrows[r], 1);
  }
  // The bounds lie about three standard deviations or more from 29, as the square root of 29 is
  // about 5.4.
  EXPECT_GT(grown, 12);
  EXPECT_LT(grown, 50);
}

// ---------------------------------------------------------------- eggs

using Eggs = Slime;

TEST_F(Eggs, HatchAt1200IntoAHuggerLeavingAShell) {
  ClearCrew();
  // The first update makes the age 1199 and changes nothing; the second reaches 1200 and hatches
  // it.
  Put(60, Egg, 800, 1).age = 1198;
  UpdateOccupants(g());
  EXPECT_EQ(occ(60).kind, Egg);
  EXPECT_TRUE(g().effects.CorpseList.empty());
  UpdateOccupants(g());
  const Occupant& o = occ(60);
  EXPECT_EQ(o.kind, Hugger);
  EXPECT_EQ(o.x, 800);
  EXPECT_EQ(o.mode, Roaming);
  // Hatching reuses the room's occupant slot, so the egg's age and other counters must not carry
  // over to the hugger.
  EXPECT_EQ(o.age + o.meter + o.victim + o.shot_by + o.respawn_delay, 0);
  EXPECT_TRUE(o.facing == 1 || o.facing == 2);
  ASSERT_EQ(g().effects.CorpseList.size(), 1u);
  const t_cor& shell = g().effects.CorpseList[0];
  EXPECT_EQ(shell.kind, Egg);
  EXPECT_EQ(shell.facing, 1);
  EXPECT_EQ(shell.x, 800);
  EXPECT_EQ(shell.room, 60);
}

TEST_F(Eggs, ShotInTheFrameOfHatchingIsLost) {
  ClearCrew();
  Occupant& o = Put(60, Egg, 800, 1);
  // This update brings the age to 1200 while the shot is still pending. Hatching wins: player 1
  // gets neither points nor a kill, and only one shell is left.
  o.age = 1199;
  o.shot_by = 1;
  UpdateOccupants(g());
  EXPECT_EQ(occ(60).kind, Hugger);
  EXPECT_EQ(stats(1, 5), 0);
  EXPECT_EQ(stats(1, 2), 0);
  EXPECT_EQ(g().effects.CorpseList.size(), 1u);
}

TEST_F(Eggs, ShotEggGivesTenPointsAndItsShell) {
  ClearCrew();
  Occupant& o = Put(60, Egg, 800, 1);
  o.age = 500;
  // Player 2 fired, so the ten points go to entry 5 of that player's stats and the kill to entry
  // 2.
  o.shot_by = 2;
  UpdateOccupants(g());
  EXPECT_EQ(occ(60).kind, None);
  EXPECT_EQ(occ(60).respawn_delay, kRespawnDelay);
  EXPECT_EQ(stats(2, 5), 10);
  EXPECT_EQ(stats(2, 2), 1);
  ASSERT_EQ(g().effects.CorpseList.size(), 1u);
  EXPECT_EQ(g().effects.CorpseList[0].kind, Egg);
}

}  // namespace
}  // namespace px
