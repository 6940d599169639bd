// Attack waves: thresholds, wave queens and blackouts.
#include <gtest/gtest.h>

#include "aliens/occupants.h"
#include "aliens/slime.h"
#include "aliens_fixture.h"

namespace px {
namespace {

class Waves : public AliensFixture {
 protected:
  // The tests set the score in stats slot 5, call CheckAttackWave, and read the wave back from
  // player 1's slot 4.
  int wave() { return stats(1, 4); }
  int QueensOutsideHive() {
    int n = 0;
    for (int r = 1; r <= 255; ++r)
      if (r != 248 && occ(r).kind == Queen) ++n;
    return n;
  }
};

TEST_F(Waves, NewWaveAtTheThresholdOpensThePanel) {
  // 1000 + 999 = 1999 is one short of the 2000 that ends wave 1; one more point starts wave 2.
  stats(1, 5) = 1000;
  stats(2, 5) = 999;
  CheckAttackWave(g());
  EXPECT_EQ(wave(), 1);
  EXPECT_EQ(g().panel.panelOpen, 0);
  stats(2, 5) = 1000;   // the combined score counts
  CheckAttackWave(g());
  EXPECT_EQ(wave(), 2);
  EXPECT_EQ(stats(2, 4), 1);   // player 2's counter is raised alongside
  EXPECT_EQ(g().panel.panelOpen, 1);
  EXPECT_EQ(g().panel.waveFlash, 1);
  EXPECT_EQ(g().aliens.blackoutCount, 0);
  EXPECT_GE(g().aliens.blackoutDelay, 500);
  EXPECT_LE(g().aliens.blackoutDelay, 1500);
  EXPECT_EQ(g().aliens.waveQueenDelay, 0);   // no queen below wave 4
}

TEST_F(Waves, DoubleJumpStartsOneWavePerFrame) {
  // 6500 passes the marks at 2000, 4000 and 6000 but not 8000, so three calls raise the wave by
  // one each and the fourth does nothing.
  stats(1, 5) = 6500;
  CheckAttackWave(g());
  EXPECT_EQ(wave(), 2);
  CheckAttackWave(g());
  EXPECT_EQ(wave(), 3);
  CheckAttackWave(g());
  EXPECT_EQ(wave(), 4);
  CheckAttackWave(g());
  EXPECT_EQ(wave(), 4);
}

TEST_F(Waves, LastWaveIsFifty) {
  stats(1, 4) = 49;
  stats(1, 5) = 1000000;
  CheckAttackWave(g());
  CheckAttackWave(g());
  EXPECT_EQ(wave(), 50);
}

TEST_F(Waves, WaveFourSendsOneQueenIntoAnEmptyRoomAfterItsDelay) {
  for (int seed = 1; seed <= 20; ++seed) {
    SetUp();
    g().rng.seed(seed);
    for (int r = 1; r <= 255; ++r) Put(r, Egg, 0);
    Put(248, None, 0);       // the hive never receives one
    Put(2, None, 0);         // rooms 1..3 and crew rooms are fine
    Put(90, None, 0).respawn_delay = 60;   // a running delay does not matter
    stats(1, 4) = 3;
    stats(1, 5) = 6000;
    CheckAttackWave(g());
    ASSERT_EQ(wave(), 4);
    int delay = g().aliens.waveQueenDelay;
    EXPECT_GE(delay, 20);
    EXPECT_LE(delay, 140);
    EXPECT_EQ(g().aliens.waveQueenTrigger, 0);
    // This makes delay - 1 calls, so the queen must still be missing; the next call is the one
    // that brings her.
    for (int frame = 1; frame < delay; ++frame) WaveQueenCountdown(g());
    EXPECT_EQ(QueensOutsideHive(), 0);
    WaveQueenCountdown(g());
    EXPECT_EQ(QueensOutsideHive(), 1);
    EXPECT_EQ(occ(248).kind, None);
    int at = occ(2).kind == Queen ? 2 : 90;
    EXPECT_EQ(occ(at).kind, Queen);
    EXPECT_EQ(occ(at).hit_points, kQueenHitPoints);
    EXPECT_EQ(occ(at).mode, Roaming);
    EXPECT_EQ(occ(at).respawn_delay, 0);
    EXPECT_EQ(g().aliens.waveQueenDue, 0);
    // 200 more calls outlast the longest delay of 140, so a second queen would have shown up.
    for (int frame = 0; frame < 200; ++frame) WaveQueenCountdown(g());
    EXPECT_EQ(QueensOutsideHive(), 1);
  }
}

TEST_F(Waves, DueQueenWaitsForAnEmptyRoom) {
  FillRooms(Warrior);
  g().aliens.waveQueenDelay = 1;
  // A delay of 1 ends on this call with no room free. The queen stays due, and later calls look
  // again for an empty room.
  WaveQueenCountdown(g());
  EXPECT_EQ(g().aliens.waveQueenDue, 1);
  WaveQueenCountdown(g());
  EXPECT_EQ(g().aliens.waveQueenDue, 1);
  EXPECT_EQ(QueensOutsideHive(), 0);
  Put(17, None, 0);
  WaveQueenCountdown(g());
  EXPECT_EQ(g().aliens.waveQueenDue, 0);
  EXPECT_EQ(occ(17).kind, Queen);
}

// ---------------------------------------------------------------- blackouts

class Blackout : public Waves {
 protected:
  void SetUp() override {
    Waves::SetUp();
    for (int r = 1; r <= 255; ++r) room(r).info.room_kind = r % 5 + 1;
    SeedHiveAndPowerRoom(g());
    // StartWave checks the wave without counting first, so the slime in the power room must
    // already be counted here.
    CountSlime(g());
  }
  // Starts wave w from wave w - 1 and runs frames of the slime count and wave check.
  void StartWave(int w) {
    stats(1, 4) = w - 1;
    // 2000 x (w - 1) is exactly the mark for wave w and 2000 short of the next, so the frames that
    // follow cannot start another wave.
    stats(1, 5) = 2000 * (w - 1);
    CheckAttackWave(g());
  }
  void RunFrames(int n) {
    for (int i = 0; i < n; ++i) {
      CountSlime(g());
      CheckAttackWave(g());
    }
  }
  int DarkRooms() {
    int n = 0;
    for (int r = 1; r <= 255; ++r) n += room(r).info.dark;
    return n;
  }
};

TEST_F(Blackout, WaveFourDarkensRoomKindsThreeAndFive) {
  StartWave(4);
  int delay = g().aliens.blackoutDelay;
  // StartWave was frame 1, so this reaches delay - 1, and the single frame after it reaches delay,
  // when the rooms go dark.
  RunFrames(delay - 2);   // the starting frame counted once already
  EXPECT_EQ(DarkRooms(), 0);
  RunFrames(1);
  for (int r = 1; r <= 255; ++r) {
    int kind = room(r).info.room_kind;
    EXPECT_EQ(room(r).info.dark, kind == 3 || kind == 5 ? 1 : 0) << "room " << r;
  }
  EXPECT_EQ(g().aliens.blackoutCount, delay);
  RunFrames(10);
  EXPECT_EQ(g().aliens.blackoutCount, delay);
}

TEST_F(Blackout, WaveFiveDarkensEveryRoomAndACleanPowerRoomRelights) {
  room(30).info.dark = room(30).info.always_dark = 1;
  StartWave(5);
  RunFrames(g().aliens.blackoutDelay);
  EXPECT_EQ(DarkRooms(), 255);
  for (int s = 1; s <= 16; ++s) room(174).slime[s] = 0;
  // RunFrames counts the slime before it checks the wave, so one frame is enough to notice the
  // cleaned power room. Room 30 stays dark because of always_dark.
  RunFrames(1);
  EXPECT_EQ(DarkRooms(), 1);
  EXPECT_EQ(room(30).info.dark, 1);
}

TEST_F(Blackout, NoneWhileThePowerRoomIsCleanOrAtOtherWaves) {
  for (int w : {3, 6}) {
    SetUp();
    StartWave(w);
    // 1600 frames outlast the longest blackout delay of 1500, so a blackout that was going to come
    // would have come.
    RunFrames(1600);
    EXPECT_EQ(DarkRooms(), 0) << "wave " << w;
  }
  SetUp();
  for (int s = 1; s <= 16; ++s) room(174).slime[s] = 0;
  CountSlime(g());
  StartWave(4);
  RunFrames(1600);
  EXPECT_EQ(DarkRooms(), 0);
  EXPECT_EQ(g().aliens.blackoutCount, 0);
}

}  // namespace
}  // namespace px
