// Occupant tables, the spawn roll, kills, the survivor and random placement.
#include <gtest/gtest.h>

#include <algorithm>

#include "aliens/effects.h"
#include "aliens/occupants.h"
#include "aliens_fixture.h"

namespace px {
namespace {

using OccupantTables = AliensFixture;

// The loop runs past both ends of the real rooms, to 0 and to 256 through 300, so those table
// entries must exist and hold 0 as well.
TEST_F(OccupantTables, SlimeGrowsEverywhereButTheFixedRoomsAndThresholdsStepBy2000) {
  for (int r = 0; r <= 300; ++r) {
    bool fixed = r == 1 || r == 2 || r == 3 || r == 174 || r == 248;
    int expected = (r >= 1 && r <= 255 && !fixed) ? 1 : 0;
    EXPECT_EQ(g().aliens.SlimeGrows[r], expected) << "room " << r;
  }
  for (int n = 1; n <= 50; ++n) EXPECT_EQ(g().aliens.WaveThreshold[n], 2000 * n);
  // Indexed by the kind's number; entry 0 is only a filler, since the loop below starts at 1.
  const int points[6] = {0, 100, 100, 600, 10, 0};
  for (int k = 1; k <= 5; ++k) EXPECT_EQ(KindPoints[k], points[k]);
}

// Every room first gets a queen with non-zero state, so a field that the reset forgets shows up.
// The hit points are the exception: they must still be the queen's once the room is empty.
TEST_F(OccupantTables, NewGameResetEmptiesRoomsButKeepsHitPoints) {
  for (int r = 1; r <= 255; ++r) {
    Put(r, Queen, 5, 2, Attacking).meter = 40;
    occ(r).respawn_delay = 50;
  }
  ResetOccupantsForNewGame(g());
  for (int r = 1; r <= 255; ++r) {
    const Occupant& o = occ(r);
    EXPECT_EQ(o.kind, None);
    EXPECT_GE(o.x, 0);
    EXPECT_LE(o.x, kRingLength);
    EXPECT_TRUE(o.facing == 1 || o.facing == 2);
    // One sum stands for six checks; it shows that each field is 0 as long as none of them is
    // negative.
    EXPECT_EQ(o.mode + o.meter + o.victim + o.shot_by + o.respawn_delay + o.age, 0);
    EXPECT_EQ(o.hit_points, kQueenHitPoints);
  }
}

TEST_F(OccupantTables, DarkRoomsAvoidTheFirstRoomsTheSupplyRoomAndTheHive) {
  // Counted over all seeds: 40 games of 250 eligible rooms make 10000 chances, so about 100 dark
  // rooms are expected and the limits of 40 and 200 leave wide room for luck.
  int dark = 0;
  for (int seed = 1; seed <= 40; ++seed) {
    g().rng.seed(seed);
    // Both flags are cleared before each seed, so that a room darkened in one game is not counted
    // again in the next.
    for (int r = 1; r <= 255; ++r) room(r).info.dark = room(r).info.always_dark = 0;
    MakeDarkRooms(g());
    for (int r = 1; r <= 255; ++r) {
      EXPECT_EQ(room(r).info.dark, room(r).info.always_dark);
      if (!room(r).info.dark) continue;
      ++dark;
      EXPECT_TRUE(r >= 4 && r != 28 && r != 248) << "room " << r;
    }
  }
  // About one room in a hundred of the 250 eligible ones, over 40 games.
  EXPECT_GT(dark, 40);
  EXPECT_LT(dark, 200);
}

// ---------------------------------------------------------------- spawn roll

using Spawning = AliensFixture;

// A slime count and the number of leading entries, out of 100, that must be eggs; the rest must be
// warriors.
struct SpawnTableCase {
  int slime;
  int eggs;
};

// The cases sit on both sides of the step between 16 and 17. From 17 up the expected eggs fit 25 +
// 2 * slime, so 20 gives 65 and 30 gives 85; 64 would give 153 but stays at 85.
TEST_F(Spawning, SpawnTableFollowsTheSlimeCount) {
  const SpawnTableCase cases[] = {{0, 0}, {16, 0}, {17, 59}, {20, 65}, {30, 85}, {64, 85}};
  room(10).info.spawn_weight = 100000;   // always spawns
  // This entry of the stats is the wave. At wave 4 SpawnDivisor is 1, so the room's weight counts
  // in full.
  stats(1, 4) = 4;
  for (const SpawnTableCase& c : cases) {
    room(10).slime_count = c.slime;
    // The previous case's roll filled the room, so it is emptied again before the next one.
    Put(10, None, 0);
    SpawnRoll(g(), 10);
    for (int i = 1; i <= 100; ++i)
      EXPECT_EQ(g().aliens.SpawnTable[i], i <= c.eggs ? Egg : Warrior) << "slime " << c.slime << " entry " << i;
  }
}

// Rolls room r n times from empty and returns how many spawns happened; every
// spawned kind is recorded.
int RollMany(Game& g, int r, int n, std::vector<int>* kinds = nullptr) {
  int spawns = 0;
  for (int i = 0; i < n; ++i) {
    // Only the kind is cleared, so the other fields keep what the last spawn wrote. Calling
    // SpawnRoll directly also leaves out the respawn wait that UpdateOccupants counts down.
    g.world.RoomTable[r].occupant.kind = None;
    SpawnRoll(g, r);
    int kind = g.world.RoomTable[r].occupant.kind;
    if (kind == None) continue;
    ++spawns;
    if (kinds) kinds->push_back(kind);
  }
  return spawns;
}

TEST_F(Spawning, HiveRollsOnlyQueensAtTheLowRateHoweverSlimedItIs) {
  g().rng.seed(7);
  room(248).slime_count = 64;
  room(248).info.spawn_weight = 170;
  stats(1, 4) = 4;
  std::vector<int> kinds;
  int spawns = RollMany(g(), 248, 200000, &kinds);
  // 170 in 100000 gives about 340; the slimy rate of 170 in 20000 would give 1700.
  EXPECT_GT(spawns, 250);
  EXPECT_LT(spawns, 450);
  for (int k : kinds) EXPECT_EQ(k, Queen);
  // The last roll has most likely left the room empty, but RollMany clears only the kind, so the
  // hit points of the last queen can still be read.
  EXPECT_EQ(occ(248).hit_points, kQueenHitPoints);
}

// With 40 slime an ordinary room would roll at the fast rate and mostly eggs. The crew member in
// the room must undo both: about 340 spawns in 200000 rolls, none of them an egg.
TEST_F(Spawning, RoomOfAPlayersCrewRollsOnlyWarriorsAtTheLowRate) {
  g().rng.seed(8);
  crew(1).room = 20;
  room(20).slime_count = 40;
  room(20).info.spawn_weight = 170;
  stats(1, 4) = 4;
  std::vector<int> kinds;
  int spawns = RollMany(g(), 20, 200000, &kinds);
  EXPECT_GT(spawns, 250);
  EXPECT_LT(spawns, 450);
  for (int k : kinds) EXPECT_EQ(k, Warrior);
}

TEST_F(Spawning, UncontrolledCrewDoesNotStopEggs) {
  g().rng.seed(9);
  crew(3).room = 20;
  room(20).slime_count = 40;
  room(20).info.spawn_weight = 170;
  stats(1, 4) = 4;
  std::vector<int> kinds;
  int spawns = RollMany(g(), 20, 100000, &kinds);
  EXPECT_GT(spawns, 600);   // 170 in 20000: about 850
  // The table holds 85 eggs in 100 at this much slime, so half is a loose lower limit.
  EXPECT_GT(std::count(kinds.begin(), kinds.end(), Egg), spawns / 2);
}

// The expected values fit 5 - wave, held at 1 from wave 4 on; without that floor wave 5 would give
// a divisor of 0.
TEST_F(Spawning, DivisorFallsWithTheWaveAndReachesOneAtWaveFour) {
  const int divisors[][2] = {{1, 4}, {2, 3}, {3, 2}, {4, 1}, {5, 1}, {50, 1}};
  for (const auto& d : divisors) EXPECT_EQ(SpawnDivisor(d[0]), d[1]) << "wave " << d[0];
}

// The weight is divided in whole numbers: 3 / 4 is 0 at wave 1, so no roll can succeed, while 3 /
// 3 is 1 at wave 2, which gives about 15 spawns in 300000 rolls.
TEST_F(Spawning, WeightThreeNeverSpawnsAtWaveOneButDoesAtWaveTwo) {
  room(30).slime_count = 30;   // the fast rate, 1 in 20000 per unit of weight
  room(30).info.spawn_weight = 3;
  stats(1, 4) = 1;
  EXPECT_EQ(RollMany(g(), 30, 300000), 0);
  stats(1, 4) = 2;
  EXPECT_GT(RollMany(g(), 30, 300000), 0);
}

TEST_F(Spawning, SpawnedOccupantsStartRoamingWithTheirHitPoints) {
  g().rng.seed(3);
  stats(1, 4) = 4;
  bool sawEgg = false, sawWarrior = false;
  for (int r = 4; r <= 200; ++r) {
    room(r).slime_count = 30;
    room(r).info.spawn_weight = 100000;   // always spawns
    // Stale hit points and a stale age are planted so that the checks below prove the spawn
    // overwrites them.
    Put(r, None, 0).hit_points = 5;
    occ(r).age = 77;
    SpawnRoll(g(), r);
    const Occupant& o = occ(r);
    ASSERT_TRUE(o.kind == Egg || o.kind == Warrior);
    EXPECT_EQ(o.mode, Roaming);
    EXPECT_EQ(o.hit_points, 0);
    EXPECT_EQ(o.meter + o.victim + o.shot_by + o.respawn_delay + o.age, 0);
    EXPECT_GE(o.x, 0);
    EXPECT_LE(o.x, kRingLength);
    if (o.kind == Egg) {
      sawEgg = true;
      EXPECT_EQ(o.facing, 1);
    } else {
      sawWarrior = true;
    }
  }
  EXPECT_TRUE(sawEgg && sawWarrior);
}

TEST_F(Spawning, RoomsOneToThreeNeverRoll) {
  stats(1, 4) = 4;
  // Rooms 4 to 6 get the same weight as a control: they must fill in the same update that leaves 1
  // to 3 empty.
  for (int r = 1; r <= 6; ++r) room(r).info.spawn_weight = 100000;
  UpdateOccupants(g());
  for (int r = 1; r <= 3; ++r) EXPECT_EQ(occ(r).kind, None) << "room " << r;
  for (int r = 4; r <= 6; ++r) EXPECT_NE(occ(r).kind, None) << "room " << r;
}

TEST_F(Spawning, KilledRoomWaitsOneHundredFramesAndRollsAtTheNext) {
  ClearCrew();
  stats(1, 4) = 4;
  room(40).info.spawn_weight = 100000;
  Put(40, Warrior, 1000).shot_by = 1;
  UpdateOccupants(g());
  ASSERT_EQ(occ(40).kind, None);
  EXPECT_EQ(occ(40).respawn_delay, kRespawnDelay);
  // The delay runs down to 0 within these 100 updates, and the update that reaches 0 does not roll
  // yet; the spawn comes one update later.
  for (int frame = 1; frame <= 100; ++frame) {
    UpdateOccupants(g());
    ASSERT_EQ(occ(40).kind, None) << "frame " << frame;
  }
  EXPECT_EQ(occ(40).respawn_delay, 0);
  UpdateOccupants(g());
  EXPECT_EQ(occ(40).kind, Warrior);
}

// ---------------------------------------------------------------- kills

using Kills = AliensFixture;

struct KillCase {
  int kind;
  int mode;
  int player;
  // The kill counter, 1 to 3 in the player's stats, that must go up by one; the points are read
  // from entry 5.
  int column;
  int points;
  bool corpse;   // else a death animation
};

TEST_F(Kills, CreditPointsAndRemainsByKindAndMode) {
  const KillCase cases[] = {
      {Warrior, Roaming, 1, 1, 100, true},   {Hugger, Roaming, 2, 2, 100, true},
      {Egg, Roaming, 1, 2, 10, true},        {Warrior, Attacking, 2, 1, 100, false},
      {Hugger, Attacking, 1, 2, 100, false}, {Queen, Attacking, 1, 3, 600, false},
  };
  for (const KillCase& k : cases) {
    // Starts each case from a fresh game, because the scores and the two effect lists would
    // otherwise add up from case to case.
    SetUp();
    ClearCrew();
    crew(2).room = 50;   // an attacking alien keeps its victim
    Occupant& o = Put(50, k.kind, 700, 2, k.mode);
    o.victim = 2;
    o.shot_by = k.player;
    UpdateOccupants(g());
    SCOPED_TRACE(testing::Message() << "kind " << k.kind << " mode " << k.mode);
    EXPECT_EQ(occ(50).kind, None);
    EXPECT_EQ(occ(50).respawn_delay, kRespawnDelay);
    EXPECT_EQ(occ(50).shot_by, 0);
    EXPECT_EQ(stats(k.player, 5), k.points);
    for (int col = 1; col <= 3; ++col) EXPECT_EQ(stats(k.player, col), col == k.column ? 1 : 0);
    // 3 - player is the other player, who must get nothing.
    EXPECT_EQ(stats(3 - k.player, 5), 0);
    const EffectState& e = g().effects;
    ASSERT_EQ(e.CorpseList.size(), k.corpse ? 1u : 0u);
    ASSERT_EQ(e.DeathList.size(), k.corpse ? 0u : 1u);
    if (k.corpse) {
      EXPECT_EQ(e.CorpseList[0].kind, k.kind);
      EXPECT_EQ(e.CorpseList[0].facing, 2);
      EXPECT_EQ(e.CorpseList[0].room, 50);
    } else {
      EXPECT_EQ(e.DeathList[0].kind, k.kind);
      EXPECT_EQ(e.DeathList[0].x, 700);
    }
  }
}

TEST_F(Kills, CreditOutsideThePlayersKillsWithoutIndexingPastTheStats) {
  ClearCrew();
  // Neither number is a player's: the alien must still die and leave its corpse, but no score may
  // change.
  for (int shooter : {3, 250}) {
    Put(50, Warrior, 700).shot_by = shooter;   // e.g. written by the state driver
    UpdateOccupants(g());
    EXPECT_EQ(occ(50).kind, None) << "shot_by " << shooter;
  }
  EXPECT_EQ(stats(1, 5) + stats(2, 5), 0);
  EXPECT_EQ(g().effects.CorpseList.size(), 2u);
}

// ---------------------------------------------------------------- survivor

using SurvivorLife = AliensFixture;

TEST_F(SurvivorLife, NewGamePlacementAvoidsTheEntryRoomAndTheHive) {
  for (int seed = 1; seed <= 300; ++seed) {
    g().rng.seed(seed);
    // Removes the survivor placed for the previous seed; otherwise more than one could be found.
    ResetOccupantsForNewGame(g());
    PlaceSurvivor(g());
    int found = 0;
    for (int r = 1; r <= 255; ++r) {
      if (occ(r).kind != Survivor) continue;
      ++found;
      EXPECT_TRUE(r != 1 && r != 248);
      EXPECT_EQ(occ(r).facing, 1);
      EXPECT_EQ(occ(r).mode, Roaming);
    }
    EXPECT_EQ(found, 1);
  }
}

TEST_F(SurvivorLife, LeavesAfter2000FramesOrWhenShotAt) {
  // The first update brings the age to 1999 and she stays; the second reaches 2000 and she leaves.
  Put(60, Survivor, 500).age = 1998;
  UpdateOccupants(g());
  EXPECT_EQ(occ(60).kind, Survivor);
  EXPECT_EQ(occ(60).meter, kSurvivorMeter);
  UpdateOccupants(g());
  EXPECT_EQ(occ(60).kind, None);
  EXPECT_EQ(occ(60).respawn_delay, kRespawnDelay);
  EXPECT_EQ(g().aliens.survivorPending, 1);
  EXPECT_EQ(g().aliens.survivorWait, 0);

  // Cleared by hand so that the second departure has to set it again.
  g().aliens.survivorPending = 0;
  Put(61, Survivor, 500).shot_by = 4;   // a crew index, not a player
  UpdateOccupants(g());
  EXPECT_EQ(occ(61).kind, None);
  EXPECT_EQ(g().aliens.survivorPending, 1);
  EXPECT_EQ(stats(1, 5) + stats(2, 5), 0);
}

TEST_F(SurvivorLife, ReturnsAfter1000FramesOutsideExcludedRooms) {
  for (int seed = 1; seed <= 40; ++seed) {
    SetUp();
    g().rng.seed(seed);
    crew(1).room = 90;   // player 1's crew member
    crew(5).room = 91;   // an uncontrolled one does not keep her out
    // Queens shut rooms 100 to 255 while warriors leave 2 to 89 open. With room 1 and the crew's
    // room 90 also excluded, 2 to 89 and 91 to 99 remain.
    for (int r = 100; r <= 255; ++r) Put(r, Queen, 0);
    for (int r = 2; r <= 89; ++r) Put(r, Warrior, 0);
    g().aliens.survivorPending = 1;
    // Stops one call short of the full wait, so she must still be away; the next call places her.
    for (int frame = 1; frame < kSurvivorReturnWait; ++frame) RelocateSurvivor(g());
    for (int r = 1; r <= 255; ++r) ASSERT_NE(occ(r).kind, Survivor);
    RelocateSurvivor(g());
    EXPECT_EQ(g().aliens.survivorPending, 0);
    EXPECT_EQ(g().aliens.survivorWait, 0);
    int at = 0;
    for (int r = 1; r <= 255; ++r)
      if (occ(r).kind == Survivor) at = r;
    ASSERT_NE(at, 0);
    EXPECT_TRUE(at >= 2 && at <= 99 && at != 90) << "room " << at;
  }
}

TEST_F(SurvivorLife, TakesOverAWarriorWithoutScoreOrRemains) {
  ClearCrew();
  // Queens everywhere else make room 77 the only one she can take, so the result does not depend
  // on the random pick.
  for (int r = 1; r <= 255; ++r) Put(r, Queen, 0);
  Put(77, Warrior, 300, 2, Attacking).meter = 30;
  g().aliens.survivorPending = 1;
  g().aliens.survivorWait = kSurvivorReturnWait - 1;
  RelocateSurvivor(g());
  EXPECT_EQ(occ(77).kind, Survivor);
  EXPECT_EQ(occ(77).mode, Roaming);
  EXPECT_EQ(occ(77).meter, 0);
  EXPECT_EQ(occ(77).facing, 1);
  EXPECT_TRUE(g().effects.CorpseList.empty() && g().effects.DeathList.empty());
  EXPECT_EQ(stats(1, 5), 0);
}

TEST_F(SurvivorLife, StaysPendingWhileEveryRoomIsExcluded) {
  ClearCrew();
  for (int r = 1; r <= 255; ++r) Put(r, Queen, 0);
  g().aliens.survivorPending = 1;
  g().aliens.survivorWait = kSurvivorReturnWait - 1;
  for (int frame = 0; frame < 5; ++frame) RelocateSurvivor(g());
  EXPECT_EQ(g().aliens.survivorPending, 1);
  // The first of the five calls reaches the full wait and the other four must leave it there, so
  // the very next call after a room opens places her without a new wait.
  EXPECT_EQ(g().aliens.survivorWait, kSurvivorReturnWait);
  Put(33, None, 0);
  RelocateSurvivor(g());
  EXPECT_EQ(g().aliens.survivorPending, 0);
  EXPECT_EQ(occ(33).kind, Survivor);
}

TEST_F(SurvivorLife, NewGameForgetsASurvivorWhoWasAway) {
  g().aliens.survivorPending = 1;
  g().aliens.survivorWait = 600;
  g().aliens.waveQueenDelay = 30;
  g().aliens.waveQueenDue = 1;
  g().aliens.waveQueenTrigger = 1;
  // Besides the queen's three fields this also clears the survivor's two, so a new game depends on
  // this call for both.
  ResetWaveQueen(g());
  EXPECT_EQ(g().aliens.survivorPending, 0);
  EXPECT_EQ(g().aliens.survivorWait, 0);
  EXPECT_EQ(g().aliens.waveQueenDelay, 0);
  EXPECT_EQ(g().aliens.waveQueenDue, 0);
  EXPECT_EQ(g().aliens.waveQueenTrigger, 0);
}

TEST_F(SurvivorLife, PickRoomOnAnEmptyListDrawsNothing) {
  g().aliens.candidateCount = 0;
  // Comparing generators compares their whole state, so even one draw whose result was thrown away
  // would be noticed.
  std::mt19937 before = g().rng;
  EXPECT_EQ(PickRoom(g()), 0);
  EXPECT_EQ(g().rng, before);
  // The list counts from 1, which leaves 0 free to mean that no room was found.
  g().aliens.candidateCount = 1;
  g().aliens.RoomCandidates[1] = 42;
  EXPECT_EQ(PickRoom(g()), 42);
}

}  // namespace
}  // namespace px
