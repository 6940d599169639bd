// Key names, default bindings, bad binding values and the capture rule.
#include "input/keys.h"

#include "input/input.h"
#include "shell_fixture.h"

namespace px {
namespace {

TEST(KeyNames, TableEntries) {
  // An empty name means the code has none; codes below 0 or past 300 must give that too. Codes 186
  // and 226 are named by their own number, so they count as named.
  const std::pair<int, const char*> cases[] = {
      {8, "BACKSPACE"}, {12, "NUM 5 OFF"}, {27, "ESCAPE"}, {48, "0"},          {65, "A"},
      {90, "Z"},        {107, "NUM PLUS"}, {123, "F12"},  {162, "LEFT CTRL"},  {165, "RIGHT ALT"},
      {186, "186"},     {189, "SLASH"},    {220, "TILDE"}, {226, "226"},        {0, ""},
      {1, ""},          {108, ""},         {250, ""},     {300, ""},           {301, ""},
      {-5, ""},         {100000, ""},
  };
  for (const auto& [code, name] : cases) EXPECT_EQ(KeyName(code), name) << code;
}

TEST(KeyNames, ExactlyOneHundredAndFourCodesAreNamed) {
  int named = 0;
  for (int code = 0; code <= 300; ++code) named += KeyName(code).empty() ? 0 : 1;
  EXPECT_EQ(named, 104);
}

class BindingTest : public testing::GameFixture {
 protected:
  void SetUp() override {
    SetDefaultBindings(*g);
    UpdateInput(*g);   // every key seen up: armed
  }
  // One frame with exactly these keys down.
  bool CaptureWith(std::initializer_list<int> keys, int player = 1, int row = 5) {
    // A key must be seen up for one frame before its press counts as a hit, so keys left down by
    // an earlier call are released first. Returns true once capture has ended and false while it
    // still waits.
    for (int k = 1; k <= 250; ++k) platform.SetKey(k, false);
    UpdateInput(*g);
    for (int k : keys) platform.SetKey(k, true);
    UpdateInput(*g);
    return CaptureStep(*g, player, row);
  }
};

TEST_F(BindingTest, DefaultsOfBothPlayers) {
  // Actions count from 1, so entry 0 is filler. The last 0 is a real expectation: action 8 starts
  // without a key.
  const int p1[] = {0, 37, 38, 39, 40, 163, 161, 189, 0};
  const int p2[] = {0, 65, 87, 68, 83, 220, 9, 81, 0};
  for (int a = 1; a <= 8; ++a) {
    EXPECT_EQ(g->KeyBindings[1][a], p1[a]) << a;
    EXPECT_EQ(g->KeyBindings[2][a], p2[a]) << a;
  }
}

TEST_F(BindingTest, BoundKeyTreatsCodesOutsideTheTablesAsNoKey) {
  // Only the value read is replaced by 0; the stored number must survive, as the second check in
  // the loop shows. 250 is the last code accepted.
  const std::pair<int, int> cases[] = {{-1, 0}, {0, 0}, {1, 1}, {250, 250}, {251, 0}, {300, 0}, {1 << 30, 0}};
  for (const auto& [stored, bound] : cases) {
    g->KeyBindings[1][5] = stored;
    EXPECT_EQ(BoundKey(*g, 1, 5), bound) << stored;
    EXPECT_EQ(g->KeyBindings[1][5], stored);
  }
  // A player or action outside the table also reads as no key.
  EXPECT_EQ(BoundKey(*g, 3, 1), 0);
  EXPECT_EQ(BoundKey(*g, 1, 9), 0);
}

TEST_F(BindingTest, CaptureBindsTheLowestHitCode) {
  // The higher code comes first in the list, so the result depends on the code, not on the order
  // of pressing.
  EXPECT_TRUE(CaptureWith({90, 66}));
  EXPECT_EQ(g->KeyBindings[1][5], 66);
}

TEST_F(BindingTest, CaptureWaitsWhileNoKeyIsHit) {
  EXPECT_FALSE(CaptureWith({}));
  EXPECT_EQ(g->KeyBindings[1][5], 163);
}

TEST_F(BindingTest, EscapeEndsCaptureWithoutChangingTheBinding) {
  EXPECT_TRUE(CaptureWith({27}));
  EXPECT_EQ(g->KeyBindings[1][5], 163);
}

TEST_F(BindingTest, AltGrBindsNothingButLeftCtrlAloneBinds162) {
  // With 162 and 165 down together capture keeps waiting, hence false and the old 163. The next
  // call releases both before pressing 162 alone.
  EXPECT_FALSE(CaptureWith({162, 165}));
  EXPECT_EQ(g->KeyBindings[1][5], 163);
  EXPECT_TRUE(CaptureWith({162}));
  EXPECT_EQ(g->KeyBindings[1][5], 162);
  EXPECT_EQ(KeyName(g->KeyBindings[1][5]), "LEFT CTRL");
}

TEST_F(BindingTest, AnyKeyMayBeBoundTwiceAndUnnamedKeysToo) {
  // 220 is already player 2's default for action 5; binding it to player 1 must not take it away
  // there.
  EXPECT_TRUE(CaptureWith({220}, 1, 5));
  EXPECT_EQ(g->KeyBindings[1][5], 220);
  EXPECT_EQ(g->KeyBindings[2][5], 220);
  EXPECT_TRUE(CaptureWith({7}, 2, 3));
  EXPECT_EQ(g->KeyBindings[2][3], 7);
  EXPECT_EQ(KeyName(7), "");
}

}  // namespace
}  // namespace px
