// The input tracker: one-frame hits, the re-arm rule, ClearHits, and the
// shared rectangle test.
#include "input/input.h"

#include "shell_fixture.h"

namespace px {
namespace {

// Each Update stands for one frame of the tracker. Tests change the platform's keys and buttons
// first, then call it to make the change visible.
class InputTest : public testing::GameFixture {
 protected:
  void Update() { UpdateInput(*g); }
};

TEST_F(InputTest, HeldKeyHitsOnceAndNeedsReleaseToHitAgain) {
  Update();                       // key seen up: armed
  platform.SetKey(13, true);
  Update();
  EXPECT_TRUE(KeyHit(*g, 13));
  EXPECT_TRUE(KeyHeld(*g, 13));
  // The key is still down on this second frame, so the hit is gone while the held state stays.
  Update();
  EXPECT_FALSE(KeyHit(*g, 13));
  EXPECT_TRUE(KeyHeld(*g, 13));
  platform.SetKey(13, false);
  Update();
  EXPECT_FALSE(KeyHeld(*g, 13));
  platform.SetKey(13, true);
  Update();
  EXPECT_TRUE(KeyHit(*g, 13));
}

// There is no earlier update here, so the tracker has never seen these inputs up and they are not
// armed. A key still held from before thus cannot trigger anything.
TEST_F(InputTest, KeyDownAtTheFirstUpdateGivesNoHitUntilReleased) {
  platform.SetKey(27, true);
  platform.SetButton(1, true);
  Update();
  EXPECT_FALSE(KeyHit(*g, 27));
  EXPECT_TRUE(KeyHeld(*g, 27));
  EXPECT_FALSE(MouseHit(*g, 1));
  platform.SetKey(27, false);
  platform.SetButton(1, false);
  Update();
  platform.SetKey(27, true);
  platform.SetButton(1, true);
  Update();
  EXPECT_TRUE(KeyHit(*g, 27));
  EXPECT_TRUE(MouseHit(*g, 1));
}

TEST_F(InputTest, ClearHitsConsumesKeysAndButtonsOneAndTwoOnly) {
  Update();
  platform.SetKey(40, true);
  // Button 3 is pressed as well to show that its hit outlives the clearing.
  for (int b = 1; b <= 3; ++b) platform.SetButton(b, true);
  Update();
  ClearHits(*g);
  EXPECT_FALSE(KeyHit(*g, 40));
  EXPECT_TRUE(KeyHeld(*g, 40));
  EXPECT_FALSE(MouseHit(*g, 1));
  EXPECT_FALSE(MouseHit(*g, 2));
  EXPECT_TRUE(MouseHit(*g, 3));
}

TEST_F(InputTest, CodesOutsideTheTrackedRangeAreNeverHitOrHeld) {
  Update();
  // Key 251 is really down, so its result comes from the range limit and not from an idle key.
  platform.SetKey(251, true);
  Update();
  for (int code : {-1, 0, 251, 255, 300, 1 << 20}) {
    EXPECT_FALSE(KeyHit(*g, code)) << code;
    EXPECT_FALSE(KeyHeld(*g, code)) << code;
  }
  EXPECT_FALSE(MouseHit(*g, 0));
  EXPECT_FALSE(MouseHit(*g, 4));
}

// The cases come in pairs one pixel apart. A box at x = 99 of width 1 ends at 100 and touches,
// while one at 98 ends at 99 and misses. The last case encloses the target completely.
TEST(RectsOverlap, EdgesCountAsTouching) {
  struct Case {
    int x1, y1, w1, h1;
    bool overlap;
  };
  // Against (100, 100, 50, 20): right edge at 150, bottom edge at 120.
  const Case cases[] = {
      {150, 110, 1, 1, true},   {151, 110, 1, 1, false}, {99, 110, 1, 1, true},
      {98, 110, 1, 1, false},   {120, 120, 2, 2, true},  {120, 121, 2, 2, false},
      {120, 98, 2, 2, true},    {120, 97, 2, 2, false},  {0, 0, 1000, 1000, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(RectsOverlap(c.x1, c.y1, c.w1, c.h1, 100, 100, 50, 20), c.overlap)
        << c.x1 << "," << c.y1 << " " << c.w1 << "x" << c.h1;
}

}  // namespace
}  // namespace px
