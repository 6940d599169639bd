// Roaming, attacking, carrying off, dying, and the alert sounds.
#include <gtest/gtest.h>

#include <algorithm>

#include "aliens/behaviour.h"
#include "aliens/effects.h"
#include "aliens/occupants.h"
#include "aliens_fixture.h"
#include "crew/shooting.h"

namespace px {
namespace {

// Places crew and one alien in a room, runs the per-frame alien logic and checks the resulting
// numbers. RoamStep and AttackStep advance one room in isolation, while UpdateOccupants runs a
// frame for several rooms and also settles kills. Roaming fills the occupant's meter until the
// alien turns to attacking; the same field then counts attack frames up to the carry-off. The
// alert tests set the flags and level by hand, then alternate PlayAlerts with the virtual clock.
// Sounds are checked through the log, which TakeSoundLog empties, so a count covers what was
// logged since the last call.
constexpr int kRoom = 50;

class Behaviour : public AliensFixture {
 protected:
  void SetUp() override {
    AliensFixture::SetUp();
    ClearCrew();
  }
  // Matches at the start of the line only, so "stop" entries are not counted. The space after the
  // name keeps "attack_1" from matching a longer name such as "attack_10".
  int CountSounds(const std::vector<std::string>& log, const std::string& name) {
    int n = 0;
    for (const std::string& line : log)
      if (line.rfind("sound " + name + " ", 0) == 0) ++n;
    return n;
  }
};

struct WrapCase {
  int x, facing, expected;
};

// Facing 1 adds 3 and facing 2 subtracts 3, with 3328 taken off or added once the result leaves 0
// to 3328. So 3327 + 3 = 3330 becomes 2 and 1 - 3 = -2 becomes 3326, while 3328 itself is still a
// legal position and is not folded to 0.
TEST_F(Behaviour, RoamingMovesThreePixelsAndWrapsAtTheRing) {
  const WrapCase cases[] = {
      {3327, 1, 2}, {1, 2, 3326}, {3325, 1, 3328}, {3328, 1, 3}, {3, 2, 0}, {0, 2, 3325}, {1000, 1, 1003}, {1000, 2, 997}};
  for (const WrapCase& c : cases) {
    Put(kRoom, Warrior, c.x, c.facing);
    RoamStep(g(), kRoom);
    EXPECT_EQ(occ(kRoom).x, c.expected) << "from " << c.x << " facing " << c.facing;
  }
}

TEST_F(Behaviour, MeterFillsByCrewCountAndAttacksTheLowestIndex) {
  struct Case {
    std::vector<int> crewInRoom;
    int framesToAttack;
  };
  // The meter is full at 660. One crew member adds 1 a frame, two add 1 and 2 in turn (440 x 1.5 =
  // 660), and three or more add 2 (330 x 2), so six are no faster than three.
  const Case cases[] = {{{5}, 660}, {{6, 3}, 440}, {{2, 4, 6}, 330}, {{1, 2, 3, 4, 5, 6}, 330}};
  for (const Case& c : cases) {
    // Starts each case afresh: if crew member 5 stayed in the room, the second case would have
    // three members and take 330 frames instead of 440.
    SetUp();
    for (int m : c.crewInRoom) crew(m).room = kRoom;
    Put(kRoom, Hugger, 1000);
    int frames = 0;
    // The limit of 1000 lies above the slowest case, so a meter that never fills fails the frame
    // count instead of hanging the test.
    while (occ(kRoom).mode == Roaming && frames < 1000) {
      RoamStep(g(), kRoom);
      ++frames;
    }
    int lowest = *std::min_element(c.crewInRoom.begin(), c.crewInRoom.end());
    EXPECT_EQ(frames, c.framesToAttack) << c.crewInRoom.size() << " crew";
    EXPECT_EQ(occ(kRoom).mode, Attacking);
    EXPECT_EQ(occ(kRoom).meter, 0);
    EXPECT_EQ(occ(kRoom).victim, lowest);
  }
}

TEST_F(Behaviour, TwoCrewMembersAlternateStepsOfTheSharedToggle) {
  crew(2).room = kRoom;
  crew(3).room = kRoom;
  Put(kRoom, Warrior, 1000);
  Put(kRoom + 1, Warrior, 1000);   // a second roaming alien, nobody with it
  // The toggle is back at the same value whenever kRoom has its turn, so this start value decides
  // which step that alien gets.
  g().aliens.meterToggle = 0;
  // Each frame flips the toggle twice, so the alien of kRoom always steps by 2.
  for (int frame = 0; frame < 10; ++frame) UpdateOccupants(g());
  // 10 frames x 2. If the empty room's alien did not flip the toggle too, the steps would
  // alternate and give 15.
  EXPECT_EQ(occ(kRoom).meter, 20);
  EXPECT_EQ(occ(kRoom + 1).meter, 0);
}

TEST_F(Behaviour, LeavingTheRoomEmptiesTheMeter) {
  crew(2).room = kRoom;
  Put(kRoom, Warrior, 1000).meter = 500;
  crew(2).room = kRoom + 1;
  // One step is enough to drop the meter from 500 to 0; it does not run down gradually.
  RoamStep(g(), kRoom);
  EXPECT_EQ(occ(kRoom).meter, 0);
}

TEST_F(Behaviour, AttackCarriesTheVictimOffAfter70Frames) {
  crew(3).room = kRoom;
  Put(kRoom, Warrior, 900, 1, Attacking).victim = 3;
  // Runs 69 steps, one short of the carry-off, to pin the limit from both sides.
  for (int frame = 1; frame < 70; ++frame) AttackStep(g(), kRoom);
  EXPECT_EQ(occ(kRoom).meter, 69);
  EXPECT_EQ(occ(kRoom).x, 900);   // an attacking alien does not move
  EXPECT_EQ(crew(3).dead, 0);
  AttackStep(g(), kRoom);
  EXPECT_EQ(crew(3).dead, 1);
  EXPECT_EQ(crew(3).death_room, kRoom);
  EXPECT_EQ(crew(3).room, kDeadRoom);
  EXPECT_EQ(occ(kRoom).kind, Warrior);
  EXPECT_EQ(occ(kRoom).mode, Roaming);
  EXPECT_EQ(occ(kRoom).meter, 0);
  EXPECT_EQ(occ(kRoom).victim, 0);
}

TEST_F(Behaviour, VictimHandedToTheHighestIndexPresentAfter50Frames) {
  crew(1).room = kRoom;
  crew(2).room = kRoom;
  crew(4).room = kRoom;
  Put(kRoom, Warrior, 900, 1, Attacking).victim = 1;
  for (int frame = 0; frame < 50; ++frame) AttackStep(g(), kRoom);
  crew(1).room = kRoom + 1;
  // The handover happens within a normal attack step: the highest index present, 4, takes over and
  // the meter goes on from 50 to 51 instead of restarting.
  AttackStep(g(), kRoom);
  EXPECT_EQ(occ(kRoom).victim, 4);
  EXPECT_EQ(occ(kRoom).meter, 51);
  // 51 + 19 = 70, so the new victim is carried off after only 20 frames as the target.
  for (int frame = 0; frame < 19; ++frame) AttackStep(g(), kRoom);
  EXPECT_EQ(crew(4).dead, 1);
  EXPECT_EQ(crew(2).dead, 0);
  EXPECT_EQ(crew(1).dead, 0);
}

TEST_F(Behaviour, VictimOutsideTheCrewCountsAsGone) {
  crew(2).room = kRoom;
  Put(kRoom, Warrior, 900, 1, Attacking).victim = 9;
  AttackStep(g(), kRoom);
  EXPECT_EQ(occ(kRoom).victim, 2);
  EXPECT_EQ(occ(kRoom).meter, 1);
}

TEST_F(Behaviour, AttackEndsWhenNobodyIsLeftAndItsSoundReturnsWithTheNext) {
  LoadAlienSounds();
  crew(1).room = kRoom;
  Put(kRoom, Queen, 900, 1, Attacking).victim = 1;
  // Two steps of the same attack must log the sound once, not once a frame.
  AttackStep(g(), kRoom);
  AttackStep(g(), kRoom);
  EXPECT_EQ(CountSounds(platform_.TakeSoundLog(), "attack_3"), 1);
  crew(1).room = kRoom + 1;
  AttackStep(g(), kRoom);
  EXPECT_EQ(occ(kRoom).mode, Roaming);
  EXPECT_EQ(occ(kRoom).meter, 0);
  EXPECT_EQ(occ(kRoom).victim, 0);
  crew(1).room = kRoom;
  // The new attack is set by hand, without a full meter. Its sound plays again because the end of
  // the last attack re-armed it.
  occ(kRoom).mode = Attacking;
  occ(kRoom).victim = 1;
  AttackStep(g(), kRoom);
  EXPECT_EQ(CountSounds(platform_.TakeSoundLog(), "attack_3"), 1);
}

TEST_F(Behaviour, NoAttackSoundWhenOnlyUncontrolledCrewIsThere) {
  LoadAlienSounds();
  crew(3).room = kRoom;
  Put(kRoom, Warrior, 900, 1, Attacking).victim = 3;
  AttackStep(g(), kRoom);
  EXPECT_EQ(CountSounds(platform_.TakeSoundLog(), "attack_1"), 0);
  EXPECT_EQ(occ(kRoom).meter, 1);
}

TEST_F(Behaviour, KillInTheFrameOfTheCarryOffComesTooLate) {
  LoadAlienSounds();
  crew(1).room = kRoom;
  Occupant& o = Put(kRoom, Warrior, 900, 1, Attacking);
  o.victim = 1;
  // The next step brings the meter to 70, so the carry-off runs before the pending kill is
  // settled.
  o.meter = 69;
  o.shot_by = 1;
  UpdateOccupants(g());
  EXPECT_EQ(crew(1).dead, 1);
  EXPECT_EQ(occ(kRoom).kind, None);
  EXPECT_EQ(stats(1, 1), 1);
  ASSERT_EQ(g().effects.DeathList.size(), 1u);
  // The carry-off has already reset the meter, so the scale is 0 x 0.03 + 0.75. The alien still
  // gets a death animation and no corpse, although its mode is back to roaming by then.
  EXPECT_FLOAT_EQ(g().effects.DeathList[0].scale, 0.75f);
  EXPECT_TRUE(g().effects.CorpseList.empty());
  EXPECT_EQ(CountSounds(platform_.TakeSoundLog(), "death_1"), 1);
}

TEST_F(Behaviour, DeathAnimationTakesTheScaleOfTheAttack) {
  crew(1).room = kRoom;
  Occupant& o = Put(kRoom, Hugger, 900, 1, Attacking);
  o.victim = 1;
  o.meter = 29;
  o.shot_by = 2;
  UpdateOccupants(g());
  ASSERT_EQ(g().effects.DeathList.size(), 1u);
  // The attack step comes before the kill and raises the meter from 29 to 30, giving a scale of
  // 1.65.
  EXPECT_FLOAT_EQ(g().effects.DeathList[0].scale, 30 * 0.03f + 0.75f);
  EXPECT_EQ(g().effects.DeathList[0].kind, Hugger);
  EXPECT_EQ(stats(2, 2), 1);
}

TEST_F(Behaviour, KilledWhileRoamingStillMovesAndLeavesACorpseThere) {
  Put(kRoom, Warrior, 3327, 1).shot_by = 1;
  UpdateOccupants(g());
  ASSERT_EQ(g().effects.CorpseList.size(), 1u);
  // The roaming step is taken before the corpse is left: 3327 + 3 wraps to 2.
  EXPECT_EQ(g().effects.CorpseList[0].x, 2);
}

TEST_F(Behaviour, AttackingQueenSurvivesFourHitsAndDiesOnTheFifth) {
  const int shoot = 163;
  g().KeyBindings[1][5] = shoot;
  crew(1).room = kRoom;
  // An attacking alien stands still, so the same aim at x 1000 hits in all five rounds. Five
  // frames are far from the 70 that would carry off crew member 1.
  Put(kRoom, Queen, 1000, 1, Attacking).victim = 1;
  for (int hit = 1; hit <= 5; ++hit) {
    g().input.KeyState[shoot][1] = 1;
    ShotResult shot = FireAndResolve(g(), 1, 1, kRoom, 1000, 150);
    EXPECT_TRUE(shot.fired && !shot.pending);
    UpdateOccupants(g());
    if (hit < 5) {
      EXPECT_EQ(occ(kRoom).kind, Queen) << "hit " << hit;
      EXPECT_EQ(occ(kRoom).hit_points, kQueenHitPoints - hit);
    }
  }
  EXPECT_EQ(occ(kRoom).kind, None);
  EXPECT_EQ(stats(1, 3), 1);
  EXPECT_EQ(stats(1, 5), 600);
  ASSERT_EQ(g().effects.DeathList.size(), 1u);
  // The meter has counted one attack frame per round, the fatal one included, so the scale is 0.9.
  EXPECT_FLOAT_EQ(g().effects.DeathList[0].scale, 5 * 0.03f + 0.75f);
}

TEST_F(Behaviour, AlertLevelFollowsTheMeter) {
  // Both edges of each band of 120: the level is meter / 120 + 1, capped at 5. Without the cap,
  // 659 would give 6.
  const int levels[][2] = {{0, 1}, {119, 1}, {120, 2}, {239, 2}, {240, 3}, {359, 3}, {360, 4}, {479, 4}, {480, 5}, {659, 5}};
  for (const auto& l : levels) {
    Put(kRoom, Warrior, 0).meter = l[0];
    EXPECT_EQ(AlertLevelOf(g(), kRoom), l[1]) << "meter " << l[0];
  }
  // Attacking gives level 5 whatever the bands say: a roaming alien with this empty meter would
  // give 1.
  Put(kRoom, Warrior, 0, 1, Attacking).meter = 0;
  EXPECT_EQ(AlertLevelOf(g(), kRoom), 5);
  Put(kRoom, Survivor, 0);
  UpdateOccupants(g());
  EXPECT_EQ(AlertLevelOf(g(), kRoom), 2);
}

// ---------------------------------------------------------------- alerts

class Alerts : public Behaviour {
 protected:
  void SetUp() override {
    Behaviour::SetUp();
    LoadAlienSounds();
    AllocateAlertChannels(g());
  }
  // PlayAlerts comes first, so a sound started here has already aged by one frame at the next
  // call. Without Present no sound would ever end.
  void Frame() {
    PlayAlerts(g());
    platform_.Present();   // the virtual clock moves on by one frame
  }
  int* flags() { return g().crew.AlertFlags; }
};

TEST_F(Alerts, HighAlertRepeatsWithTheLevelOfItsNextStart) {
  flags()[1] = 1;
  g().aliens.alertLevel = 2;
  Frame();
  std::vector<std::string> log = platform_.TakeSoundLog();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(CountSounds(log, "high_2"), 1);
  int channel = g().alerts.highAlertChannel;
  EXPECT_GT(channel, 0);
  g().aliens.alertLevel = 5;   // not heard until the level-2 sound ends
  for (int frame = 0; frame < 5; ++frame) Frame();
  EXPECT_TRUE(platform_.TakeSoundLog().empty());
  // The level-2 sound runs out during these frames, and the restart reads the level afresh, hence
  // high_5.
  for (int frame = 0; frame < 3; ++frame) Frame();
  log = platform_.TakeSoundLog();
  EXPECT_EQ(CountSounds(log, "high_5"), 1);
  EXPECT_EQ(CountSounds(log, "high_2"), 0);
  EXPECT_NE(g().alerts.highAlertChannel, channel);
}

TEST_F(Alerts, LowAlertPlaysItsOwnSoundOnItsOwnChannel) {
  flags()[2] = 1;
  Frame();
  std::vector<std::string> log = platform_.TakeSoundLog();
  EXPECT_EQ(CountSounds(log, "low"), 1);
  EXPECT_GT(g().alerts.lowAlertChannel, 0);
  EXPECT_EQ(g().alerts.highAlertChannel, 0);
}

TEST_F(Alerts, ClearedFlagStopsTheSoundEvenWithSoundsOff) {
  flags()[1] = 1;
  flags()[2] = 1;
  g().aliens.alertLevel = 1;
  Frame();
  platform_.TakeSoundLog();
  g().Settings[2] = 0;
  flags()[1] = 0;
  flags()[2] = 0;
  Frame();
  std::vector<std::string> log = platform_.TakeSoundLog();
  ASSERT_EQ(log.size(), 2u);
  // The channel fields keep their numbers after the stop, so they can still be compared here; the
  // high alert is stopped before the low one.
  EXPECT_EQ(log[0], "stop channel=" + std::to_string(g().alerts.highAlertChannel));
  EXPECT_EQ(log[1], "stop channel=" + std::to_string(g().alerts.lowAlertChannel));
  Frame();   // nothing left to stop
  EXPECT_TRUE(platform_.TakeSoundLog().empty());
}

TEST_F(Alerts, NothingStartsWithSoundsOff) {
  g().Settings[2] = 0;
  flags()[1] = 1;
  flags()[2] = 1;
  g().aliens.alertLevel = 3;
  // Twenty frames, longer than the alert sound of the repeat test lasts, so a delayed start would
  // show up as well.
  for (int frame = 0; frame < 20; ++frame) Frame();
  EXPECT_TRUE(platform_.TakeSoundLog().empty());
  EXPECT_EQ(g().alerts.highAlertChannel, 0);
  EXPECT_EQ(g().alerts.lowAlertChannel, 0);
}

TEST_F(Alerts, LevelOutsideOneToFivePlaysNothing) {
  flags()[1] = 1;
  g().aliens.alertLevel = 99;
  Frame();
  EXPECT_TRUE(platform_.TakeSoundLog().empty());
}

}  // namespace
}  // namespace px
