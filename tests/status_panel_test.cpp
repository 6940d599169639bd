/*
 * Checks the status panel by calling its step functions directly on a game from the fixture and
 * reading the shared PanelState afterwards. The panel slides in over several frames, then counts
 * the shown statistics up to the players' real ones, and only then takes a closing key. Mission
 * flags and allDead decide which screen follows. The later tests go through PlayStep or
 * CheckMissionProgress to cover how the panel gets opened, and the last one reads the logged draws
 * of DrawStatusPanel.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "crew_fixture.h"
#include "panel/status_panel.h"
#include "render/hud.h"
#include "render_draw_log.h"
#include "shell/play.h"
#include "world/map.h"

namespace px {
namespace {

using PanelTest = CrewFixture;

// The shown counters go back to zero so that the tally starts from nothing at each opening. A
// panelClosing left at 1 has to be cleared as well, or the new panel would start out closing. The
// second argument ends up in waveFlash.
TEST_F(PanelTest, OpeningZeroesTheShownCountersAndKeepsTheFlash) {
  g().crew.ShownStats[1][2] = 4;
  g().crew.ShownStats[2][4] = 1;
  g().panel.panelClosing = 1;
  OpenStatusPanel(g(), 1);
  EXPECT_EQ(g().panel.panelOpen, 1);
  EXPECT_EQ(g().panel.panelClosing, 0);
  EXPECT_EQ(g().panel.waveFlash, 1);
  EXPECT_EQ(g().crew.ShownStats[1][2], 0);
  EXPECT_EQ(g().crew.ShownStats[2][4], 0);
}

TEST_F(PanelTest, NewGameReset) {
  PanelState& s = g().panel;
  s.panelOpen = s.panelClosing = s.allDead = 1;
  s.panelSlide = 200;
  s.panelSpeed = 3.5f;
  ResetStatusPanel(g());
  EXPECT_EQ(s.panelOpen + s.panelClosing + s.allDead + s.panelSlide, 0);
  // 75 is the speed an opening slide starts from. With panelSlide at 0 the two halves stand at 0 -
  // 300 and 1324 - 0, outside the screen on either side.
  EXPECT_FLOAT_EQ(s.panelSpeed, 75.0f);
  EXPECT_EQ(s.panelLeftX, -300);
  EXPECT_EQ(s.panelRightX, 1324);
}

TEST_F(PanelTest, SlideArithmetic) {
  PanelState& s = g().panel;
  OpenStatusPanel(g(), 0);
  StatusPanelStep(g());
  EXPECT_EQ(s.panelSlide, 63);   // 75 x 0.853 = 63.975
  EXPECT_EQ(s.panelLeftX, 63 - 300);
  EXPECT_EQ(s.panelRightX, 1324 - 63);
  // Starts at 1 because the step above already counts as the first frame.
  int frames = 1;
  while (s.panelSlide < kPanelOpenSlide) {
    StatusPanelStep(g());
    ++frames;
  }
  EXPECT_EQ(frames, 33);
  // The speed shrinks during the slide but stops at 1. Moves are cut to whole pixels, so a speed
  // below 1 would add nothing and the panel would never reach kPanelOpenSlide.
  EXPECT_FLOAT_EQ(s.panelSpeed, 1.0f);
  // From its resting speed the closing slide takes 25 frames.
  s.panelClosing = 1;
  frames = 0;
  while (s.panelOpen) {
    StatusPanelStep(g());
    ++frames;
    ASSERT_LT(frames, 100);
  }
  // At a steady speed of 1 the way back would take one frame per pixel, so 25 frames also shows
  // that the closing slide gathers speed. Once shut, the speed is back at 75 for the next opening.
  EXPECT_EQ(frames, 25);
  EXPECT_EQ(s.panelSlide, 0);
  EXPECT_EQ(s.panelClosing, 0);
  EXPECT_FLOAT_EQ(s.panelSpeed, 75.0f);
}

TEST_F(PanelTest, PulseSwingsBetween35And100) {
  PanelState& s = g().panel;
  s.panelPulse = 45;
  s.panelPulseUp = 0;
  // The step is 5, and the direction turns on reaching a limit: 45 falls to 40 and 35, then rises
  // again. At the top, 95 and 100 are followed by 95.
  const int expected[] = {40, 35, 40, 45};
  for (int want : expected) {
    PanelPulseStep(g());
    EXPECT_EQ(s.panelPulse, want);
  }
  s.panelPulse = 90;
  s.panelPulseUp = 1;
  const int top[] = {95, 100, 95};
  for (int want : top) {
    PanelPulseStep(g());
    EXPECT_EQ(s.panelPulse, want);
  }
  s.panelPulse = 0;
  s.panelPulseUp = 1;
  PanelPulseStep(g());
  EXPECT_EQ(s.panelPulse, 40);   // raised to 35 first
}

// Both functions accept the same keys but read different input: ClosingKeyHeld the held state,
// ConfirmKeyHit the fresh hits. ReleaseAll has to clear both, or a hit from one case would show up
// in the next. Key 0 must match neither.
TEST_F(PanelTest, ClosingAndConfirmKeys) {
  struct Case { int key; bool closes; };
  const Case cases[] = {{80, true},  {32, true},     {13, true},  {27, true}, {kShoot, true},
                        {kShoot2, true}, {kUse, false}, {65, false}, {0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    ReleaseAll();
    Hold(c.key);
    EXPECT_EQ(ClosingKeyHeld(g()), c.closes);
    EXPECT_FALSE(ConfirmKeyHit(g()));
    ReleaseAll();
    Hit(c.key);
    EXPECT_EQ(ConfirmKeyHit(g()), c.closes);
    EXPECT_FALSE(ClosingKeyHeld(g()));
  }
}

TEST_F(PanelTest, CountersTallyBeforeThePanelCanClose) {
  PanelState& s = g().panel;
  g().crew.PlayerStats[1][1] = 3;
  g().crew.PlayerStats[2][3] = 1;
  g().crew.PlayerStats[1][5] = 5000;   // the score is not tallied
  OpenStatusPanel(g(), 0);
  // P is held from the start, so only the slide and the unfinished tally keep the panel from
  // closing.
  Hold(80);
  int frame = 0;
  while (s.panelSlide < kPanelOpenSlide) {
    StatusPanelStep(g());
    ++frame;
  }
  // The step that completes the slide already counts once, adding one to each counter that lags.
  // Player 1's 3 therefore needs two more steps, and it takes a further step that finds nothing to
  // count before tallying drops to 0.
  EXPECT_EQ(g().crew.ShownStats[1][1], 1);
  EXPECT_EQ(g().crew.ShownStats[2][3], 1);
  EXPECT_EQ(s.tallying, 1);
  StatusPanelStep(g());
  StatusPanelStep(g());
  EXPECT_EQ(g().crew.ShownStats[1][1], 3);
  EXPECT_EQ(s.panelClosing, 0);
  StatusPanelStep(g());   // nothing left to count: the held P closes it
  EXPECT_EQ(s.tallying, 0);
  EXPECT_EQ(s.panelClosing, 1);
  EXPECT_EQ(g().shell.screenState, Play);
}

TEST_F(PanelTest, HeldPOpensClosesAndOpensAgain) {
  PanelState& s = g().panel;
  LoadSounds();
  Hold(80);
  PlayStep(g());
  EXPECT_EQ(s.panelOpen, 1);
  std::vector<std::string> opened = Sounds();
  ASSERT_EQ(opened.size(), 1u);
  // rfind with position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(opened[0].rfind("sound pausein", 0), 0u);
  int frames = 0;
  while (s.panelClosing == 0) {
    PlayStep(g());
    ASSERT_LT(++frames, 100);
  }
  EXPECT_EQ(s.panelSlide, kPanelOpenSlide);
  while (s.panelOpen == 1) {
    // The frame count runs on from the loop above, so 200 bounds both loops together.
    PlayStep(g());
    ASSERT_LT(++frames, 200);
  }
  std::vector<std::string> log = Sounds();
  ASSERT_EQ(log.size(), 1u);   // pauseout once
  EXPECT_EQ(log[0].rfind("sound pauseout", 0), 0u);
  PlayStep(g());
  EXPECT_EQ(s.panelOpen, 1);
  EXPECT_EQ(s.panelClosing, 0);
  EXPECT_EQ(g().shell.screenState, Play);
}

TEST_F(PanelTest, EscWithThePanelOpenClosesIt) {
  OpenStatusPanel(g(), 0);
  // Puts the panel fully open at once, so that a single PlayStep reaches the key check.
  g().panel.panelSlide = kPanelOpenSlide;
  Hit(27);
  Hold(27);
  PlayStep(g());
  EXPECT_EQ(g().shell.screenState, Play);
  EXPECT_EQ(g().panel.panelClosing, 1);
}

TEST_F(PanelTest, WhereAClosingKeyLeads) {
  struct Case { const char* name; int allDead, extraction; int state; };
  const Case cases[] = {
      {"pause", 0, 0, Play},
      {"extraction", 0, 1, MissionMessage},
      {"all dead", 1, 0, MissionFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Builds the fixture anew for each case, since the previous one left the panel closing, the
    // space key held and perhaps another screen state.
    SetUp();
    OpenStatusPanel(g(), 0);
    g().panel.panelSlide = kPanelOpenSlide;
    g().panel.allDead = c.allDead;
    g().crew.MissionFlags[2] = c.extraction;
    StatusPanelStep(g());
    EXPECT_EQ(g().panel.panelClosing, 0);   // no key yet
    Hold(32);
    StatusPanelStep(g());
    EXPECT_EQ(g().panel.panelClosing, 1);
    EXPECT_EQ(g().shell.screenState, c.state);
  }
}

TEST_F(PanelTest, HiveClearedShowsTheMessageWithoutCounting) {
  room(kHiveRoom).slime[1] = 0;
  // One slimed segment, the last of the 64, is enough to keep the hive uncleared; this catches a
  // scan that stops early.
  room(kHiveRoom).slime[64] = 1;
  CheckMissionProgress(g());
  EXPECT_EQ(g().crew.MissionFlags[1], 0);
  EXPECT_EQ(g().panel.panelOpen, 0);
  room(kHiveRoom).slime[64] = 0;
  CheckMissionProgress(g());
  EXPECT_EQ(g().crew.MissionFlags[1], 1);
  EXPECT_EQ(g().panel.panelOpen, 1);
  EXPECT_EQ(g().panel.waveFlash, 0);

  // A statistic above its shown value, so that a tally would be noticed. No key is held either:
  // the finished slide alone leads to MissionMessage, with the counter still 0 and tallying still
  // set.
  g().crew.PlayerStats[1][1] = 5;
  while (g().panel.panelSlide < kPanelOpenSlide) StatusPanelStep(g());
  EXPECT_EQ(g().shell.screenState, MissionMessage);
  EXPECT_EQ(g().crew.ShownStats[1][1], 0);
  EXPECT_EQ(g().panel.tallying, 1);

  // Once acknowledged, a clean hive opens nothing.
  g().panel = PanelState();
  g().crew.MissionFlags[1] = 2;
  CheckMissionProgress(g());
  EXPECT_EQ(g().panel.panelOpen, 0);
}

using PanelViewTest = RenderTest;

// The digits of the number drawn on one half of the panel (left or right of
// the screen's middle) with its top edge at y.
std::string NumberShown(const std::vector<Draw>& draws, bool rightHalf, float y) {
  constexpr float kMiddle = 512;
  std::string digits;
  for (const Draw& d : Named(draws, "numbers.png")) {
    // Comparing floats for equality works here because the expected tops are whole numbers. Digits
    // are joined in draw order, and the frame number within the image is the digit itself.
    if (d.y == y && (d.x > kMiddle) == rightHalf) digits += static_cast<char>('0' + d.frame);
  }
  return digits;
}

TEST_F(PanelViewTest, TwoPlayersEachSeeTheirOwnKillsAndTheCommonWave) {
  g().shell.playerCount = 2;
  g().panel.panelLeftX = 122;
  g().panel.panelRightX = 902;
  // Tallied counters that differ between the players. Player 2's wave entry
  // is one lower than the common wave, which only player 1's entry holds.
  const int shown[3][5] = {{}, {0, 12, 34, 5, 7}, {0, 8, 21, 3, 6}};
  for (int p = 1; p <= 2; ++p)
    for (int i = 1; i <= 4; ++i) g().crew.ShownStats[p][i] = shown[p][i];
  DrawStatusPanel(g());
  const std::vector<Draw> draws = Frame();

  struct Counter { const char* title; int player; bool rightHalf; float y; const char* digits; };
  // Player 1's panel has its top at -68 and player 2's at 191, with number rows 144 and 258 below
  // that. Numbers are padded to three digits, so 8 reads "008". Player 2's wave must read "007"
  // although that player's own entry is 6.
  const Counter counters[] = {
      {"WARRIORS", 1, false, -68 + 144, "012"},   {"EGGS & HUG.", 1, false, -68 + 258, "034"},
      {"QUEENS", 1, true, -68 + 144, "005"},      {"ATTACK WAVE", 1, true, -68 + 258, "007"},
      {"WARRIORS", 2, false, 191 + 144, "008"},   {"EGGS & HUG.", 2, false, 191 + 258, "021"},
      {"QUEENS", 2, true, 191 + 144, "003"},      {"ATTACK WAVE", 2, true, 191 + 258, "007"},
  };
  for (const Counter& c : counters) {
    SCOPED_TRACE(std::string(c.title) + " of player " + std::to_string(c.player));
    EXPECT_EQ(NumberShown(draws, c.rightHalf, c.y), c.digits);
  }
}

}  // namespace
}  // namespace px
