// Effect objects: lifetimes, the acid pulse, sinking deaths and acid at doors.
#include <gtest/gtest.h>

#include "aliens/effects.h"
#include "aliens_fixture.h"

namespace px {
namespace {

constexpr int kRoom = 70;

class Effects : public AliensFixture {
 protected:
  // Places a door whose body spans offset * 52 to offset * 52 + 156, so offset 4 gives 208..364. A
  // link of 0 means that the wall has no door.
  void Door(int d, int offset, int link = 71) {
    room(kRoom).info.link[d] = link;
    room(kRoom).info.door_at[d] = offset;
  }
  void Corpse(int x, int kind = Warrior) { AddCorpse(g(), kRoom, x, kind, 1); }
  EffectState& e() { return g().effects; }
};

// Frames an object is listed after the frame it was created in, counting
// that frame: it is created and then aged once in it.
template <typename List>
int FramesShown(Game& g, List& list) {
  int frames = 0;
  // The loop's first update is the creation frame itself. A life of 10 leaves the list on the
  // tenth update and so counts 9. An object that never expired would keep this loop running
  // forever.
  for (UpdateEffects(g); !list.empty(); UpdateEffects(g)) ++frames;
  return frames;
}

TEST_F(Effects, EveryTypeLivesItsOwnTime) {
  t_exp blast;
  blast.life = 10;
  e().ExplosionList.push_back(blast);
  EXPECT_EQ(FramesShown(g(), e().ExplosionList), 9);
  AddDeath(g(), kRoom, 100, 1.0f, Hugger);
  EXPECT_EQ(FramesShown(g(), e().DeathList), 19);
  // A Hugger corpse leaves no acid, so the acid count below starts from an empty list.
  Corpse(1500, Hugger);
  EXPECT_EQ(FramesShown(g(), e().CorpseList), 399);
  e().ScoreList.push_back(t_score{kRoom, 100, 0});
  EXPECT_EQ(FramesShown(g(), e().ScoreList), 59);
  e().AcidList.push_back(t_acid{kRoom, 100, 0, 1, 0, 0});
  EXPECT_EQ(FramesShown(g(), e().AcidList), 2999);
}

TEST_F(Effects, BlastWithoutLifeLeavesAtOnce) {
  // The fourth field is the life. Starting at 0 it must be removed by the first update and not
  // count on below zero.
  e().ExplosionList.push_back(t_exp{kRoom, 10, 10, 0, 5});
  UpdateEffects(g());
  EXPECT_TRUE(e().ExplosionList.empty());
}

TEST_F(Effects, RemovalKeepsWalkingAndKeepsOrder) {
  // The life doubles as x, so survivors can be told apart afterwards. The two neighbouring 1s
  // catch a walk that skips an element after a removal, and the final 1 catches a removal at the
  // end.
  for (int life : {3, 1, 1, 5, 1}) e().ExplosionList.push_back(t_exp{kRoom, life, 0, life, 0});
  UpdateEffects(g());
  ASSERT_EQ(e().ExplosionList.size(), 2u);
  EXPECT_EQ(e().ExplosionList[0].x, 3);
  EXPECT_EQ(e().ExplosionList[0].life, 2);
  EXPECT_EQ(e().ExplosionList[1].x, 5);
  EXPECT_EQ(e().ExplosionList[1].life, 4);
}

TEST_F(Effects, AcidPulseBrightensAndDimsEveryTwentyFrames) {
  e().AcidList.push_back(t_acid{kRoom, 0, 0, 1, 0, 0});
  std::vector<int> pulses;
  for (int frame = 0; frame < 22; ++frame) {
    UpdateEffects(g());
    pulses.push_back(e().AcidList[0].pulse);
  }
  // The pulse climbs to 10, falls back to 0 on the twentieth update and rises again; 22 frames
  // show the turn at both ends.
  const std::vector<int> expected = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2};
  EXPECT_EQ(pulses, expected);
}

TEST_F(Effects, DeathsSinkByKind) {
  const std::pair<int, float> sinks[] = {{Warrior, 95.0f}, {Queen, 133.0f}, {Hugger, 0.0f}};
  for (const auto& s : sinks) {
    ClearEffects(g());
    AddDeath(g(), kRoom, 100, 0.75f, s.first);
    // Nineteen updates reach the last frame in which a death is listed. The totals amount to 5 per
    // frame for a Warrior, 7 for a Queen and none for a Hugger.
    for (int frame = 0; frame < 19; ++frame) UpdateEffects(g());
    ASSERT_EQ(e().DeathList.size(), 1u);
    EXPECT_FLOAT_EQ(e().DeathList[0].drop, s.second) << "kind " << s.first;
  }
}

TEST_F(Effects, ClearEmptiesAllFiveLists) {
  e().ExplosionList.push_back(t_exp{kRoom, 1, 1, 5, 1});
  AddDeath(g(), kRoom, 1, 1, Warrior);
  Corpse(5);
  e().AcidList.push_back(t_acid{kRoom, 0, 0, 1, 0, 0});
  e().ScoreList.push_back(t_score{kRoom, 100, 0});
  ClearEffects(g());
  EXPECT_TRUE(e().ExplosionList.empty() && e().DeathList.empty() && e().CorpseList.empty() &&
              e().AcidList.empty() && e().ScoreList.empty());
}

// ---------------------------------------------------------------- acid at doors

struct AcidCase {
  int x;
  bool bleeds;
};

TEST_F(Effects, FreshWarriorCorpseBleedsWithin48PixelsOfADoorSpan) {
  Door(1, 4);   // span 208..364
  // The 48 pixels are exclusive: 208 - 48 = 160 and 364 + 48 = 412 stay dry, while 161 and 411
  // bleed.
  const AcidCase cases[] = {{160, false}, {161, true}, {208, true}, {300, true}, {364, true}, {411, true}, {412, false}};
  for (const AcidCase& c : cases) {
    ClearEffects(g());
    Corpse(c.x);
    UpdateEffects(g());
    EXPECT_EQ(AcidAtDoor(g(), kRoom, 1), c.bleeds) << "x " << c.x;
    if (c.bleeds) {
      ASSERT_EQ(e().AcidList.size(), 1u);
      EXPECT_EQ(e().AcidList[0].x, c.x);
      // Acid made from a corpse is aged in the same update, so it is never seen at age 0 here.
      EXPECT_EQ(e().AcidList[0].age, 1);   // aged in its first frame
    }
  }
}

TEST_F(Effects, CorpseBetweenTwoCloseDoorsBlocksBoth) {
  Door(1, 12);                 // span 624..780
  Door(2, 16, kOuterExit);     // span 832..988, a sealed exit counts
  // 806 lies 26 pixels from both spans, inside the 48-pixel reach, so one corpse makes one acid
  // entry per wall.
  Corpse(806);
  UpdateEffects(g());
  EXPECT_TRUE(AcidAtDoor(g(), kRoom, 1));
  EXPECT_TRUE(AcidAtDoor(g(), kRoom, 2));
  EXPECT_EQ(e().AcidList.size(), 2u);
}

TEST_F(Effects, OnlyWarriorAndQueenCorpsesBleedAndOnlyOnce) {
  Door(1, 4);
  for (int kind : {Hugger, Egg}) {
    ClearEffects(g());
    Corpse(300, kind);
    for (int frame = 0; frame < 5; ++frame) UpdateEffects(g());
    EXPECT_TRUE(e().AcidList.empty()) << "kind " << kind;
  }
  ClearEffects(g());
  Corpse(300, Queen);
  for (int frame = 0; frame < 5; ++frame) UpdateEffects(g());
  // Five updates with the corpse still lying there must give one entry, not five.
  EXPECT_EQ(e().AcidList.size(), 1u);
}

TEST_F(Effects, NoAcidAcrossTheRingSeamOrWithoutADoor) {
  Door(1, 0);   // span 0..156
  // The ring is 64 * 52 = 3328 pixels round, so 3300 is only 28 pixels from the door across the
  // seam. The distance does not wrap, and no acid appears.
  Corpse(3300);
  Door(3, 36, 0);   // no door here: link 0
  // 1900 is inside the span 1872..2028 that offset 36 would give; only the link of 0 prevents the
  // acid.
  Corpse(1900);
  UpdateEffects(g());
  EXPECT_TRUE(e().AcidList.empty());
}

TEST_F(Effects, AcidAtDoorMatchesRoomAndWall) {
  e().AcidList.push_back(t_acid{kRoom, 0, 0, 3, 0, 0});
  EXPECT_TRUE(AcidAtDoor(g(), kRoom, 3));
  EXPECT_FALSE(AcidAtDoor(g(), kRoom, 1));
  EXPECT_FALSE(AcidAtDoor(g(), kRoom + 1, 3));
}

TEST_F(Effects, CorpseOutsideTheRoomTableMakesNoAcid) {
  // Looking up doors for room 5000 or -3 would index outside the table, so the lookup is skipped
  // while the corpses themselves stay listed.
  AddCorpse(g(), 5000, 300, Warrior, 1);
  AddCorpse(g(), -3, 300, Warrior, 1);
  UpdateEffects(g());
  EXPECT_TRUE(e().AcidList.empty());
  EXPECT_EQ(e().CorpseList.size(), 2u);
}

}  // namespace
}  // namespace px
