/*
 * Drives the crew's traces and the minimap, compass and trace drawings, comparing stored samples
 * and recorded draws with worked values. The trace tests read the arrays directly: 1 to 185 are
 * samples with the newest last, 186 is the direction (1 lowers the value, 2 raises it), 187 the
 * target and 188 is 1 while a stroke runs. Which calls of StepBioTraces move a trace depends on
 * traceDivider, so call counts matter and ResetBioTraces gives the starting point. The drawing
 * tests fill in game state, call one Draw function and inspect what Frame returns.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "game.h"
#include "render/instruments.h"
#include "render_draw_log.h"

namespace px {
namespace {

// The Game is built without a platform, so whatever these tests reach must work with a null one.
class BioTraceTest : public ::testing::Test {
 protected:
  Game g{nullptr};
  void SetUp() override {
    g.shell.playerCount = 1;
    g.crew.ActiveCrew[1] = 1;
    ResetBioTraces(g);
  }
};

TEST_F(BioTraceTest, ResetPutsEveryTraceOnTheRestLine) {
  // Spoils a sample in two arrays, a target and the divider, so a reset that forgets one of them
  // fails below.
  g.render.BioTrace[185] = 50;
  g.render.BioTraces[2][3] = 7;
  g.render.BioTraces[1][187] = 20;
  g.render.traceDivider = 2;
  ResetBioTraces(g);
  for (int i = 1; i <= 185; ++i) {
    ASSERT_EQ(g.render.BioTrace[i], 32);
    ASSERT_EQ(g.render.BioTraces[1][i], 32);
    ASSERT_EQ(g.render.BioTraces[2][i], 32);
  }
  for (int f = 186; f <= 188; ++f) {
    EXPECT_EQ(g.render.BioTrace[f], 0);
    EXPECT_EQ(g.render.BioTraces[1][f], 0);
    EXPECT_EQ(g.render.BioTraces[2][f], 0);
  }
  EXPECT_EQ(g.render.traceDivider, 0);
}

TEST_F(BioTraceTest, OnePlayerTraceStepsEverySecondFrameBetweenItsTargets) {
  int* t = g.render.BioTrace;
  // 0 means no stroke has been seen yet, so the first one may go either way.
  int previousDirection = 0;
  for (int frame = 1; frame <= 2000; ++frame) {
    const int before = t[185];
    const int running = t[188];
    StepBioTraces(g);
    // Read before the call, 0 means that this call had to pick a new stroke, whether or not the
    // trace moves in this frame.
    if (running == 0) {
      // A new stroke: the other direction, with a target in its band.
      if (previousDirection != 0) {
        // 3 minus the direction swaps 1 and 2.
        ASSERT_EQ(t[186], 3 - previousDirection);
      }
      if (t[186] == 1) {
        ASSERT_GE(t[187], 4);
        ASSERT_LE(t[187], 20);
      } else {
        ASSERT_EQ(t[186], 2);
        ASSERT_GE(t[187], 44);
        ASSERT_LE(t[187], 60);
      }
    }
    previousDirection = t[186];
    // The divider goes from 0 to 1 on odd frames, which move the trace, and back to 0 on even
    // ones, which leave it still.
    if (frame % 2 == 1) {
      ASSERT_EQ(g.render.traceDivider, 1);
      ASSERT_EQ(t[185], before + (t[186] == 1 ? -2 : 2)) << "frame " << frame;
      // A move shifts the history one place down, so the former newest sample is now at 184.
      ASSERT_EQ(t[184], before);
    } else {
      ASSERT_EQ(g.render.traceDivider, 0);
      ASSERT_EQ(t[185], before);
    }
  }
}

TEST_F(BioTraceTest, StrokeEndsWhenTheTargetIsReached) {
  int* t = g.render.BioTrace;
  // A falling stroke 4 above its target, so two moves of 2 finish it: 24, 22, 20.
  t[185] = 24;
  t[186] = 1;
  t[187] = 20;
  t[188] = 1;
  StepBioTraces(g);   // 22
  EXPECT_EQ(t[188], 1);
  StepBioTraces(g);   // divider 0, no step
  StepBioTraces(g);   // 20: at the target
  EXPECT_EQ(t[185], 20);
  EXPECT_EQ(t[188], 0);
  // The divider returns to 0 here, so the trace does not move, yet the next stroke is already
  // chosen.
  StepBioTraces(g);   // next stroke rises
  EXPECT_EQ(t[186], 2);
  EXPECT_EQ(t[188], 1);
}

TEST_F(BioTraceTest, DeadCrewFlatlinesAtTheRestLine) {
  struct Case {
    int start, direction, expected1, expected2;
  };
  const Case cases[] = {
      {51, 2, 49, 47},   // above: down by 2
      {13, 1, 15, 17},   // below: up by 2
      {33, 2, 32, 32},   // one above: snaps to 32
      {31, 1, 32, 32},   // one below: snaps to 32
      {34, 2, 32, 32},
  };
  for (const Case& c : cases) {
    // Besides the samples this clears the divider. A case makes 103 calls, an odd number, so
    // without the reset the next case would begin on a call that does not move.
    ResetBioTraces(g);
    g.crew.CrewTable[1].dead = 1;
    int* t = g.render.BioTrace;
    t[185] = c.start;
    t[186] = c.direction;
    // The target lies beyond the start, away from 32 in the first two cases. A living member's
    // trace would go from 51 to 53, so 49 shows that death overrides the stroke.
    t[187] = c.direction == 1 ? 4 : 60;
    t[188] = 1;
    StepBioTraces(g);
    EXPECT_EQ(t[185], c.expected1) << c.start;
    StepBioTraces(g);
    StepBioTraces(g);
    EXPECT_EQ(t[185], c.expected2) << c.start;
    // 100 calls make 50 moves. From 47, seven moves reach 33 and the eighth snaps to 32, so the
    // rest shows that the line then stays there.
    for (int i = 0; i < 100; ++i) StepBioTraces(g);
    EXPECT_EQ(t[185], 32);
    EXPECT_EQ(t[188], 1) << "no new stroke starts while dead";
    EXPECT_EQ(t[186], c.direction);
  }
}

TEST_F(BioTraceTest, TwoPlayerTracesStepEveryThirdFrameInTurn) {
  g.shell.playerCount = 2;
  g.crew.ActiveCrew[2] = 4;
  int* t1 = g.render.BioTraces[1];
  int* t2 = g.render.BioTraces[2];
  int steps1 = 0, steps2 = 0;
  for (int frame = 1; frame <= 900; ++frame) {
    const int b1 = t1[185], b2 = t2[185];
    StepBioTraces(g);
    const bool moved1 = t1[185] != b1, moved2 = t2[185] != b2;
    ASSERT_FALSE(moved1 && moved2) << "frame " << frame;
    // The divider has a cycle of three here: the first call moves player 1, the second player 2
    // and the third neither, which gives 300 moves each in 900 frames.
    ASSERT_EQ(moved1, frame % 3 == 1) << "frame " << frame;
    ASSERT_EQ(moved2, frame % 3 == 2) << "frame " << frame;
    steps1 += moved1;
    steps2 += moved2;
    for (int* t : {t1, t2}) {
      // After the reset the target is 0, outside both bands, so it is checked only while a stroke
      // runs.
      if (t[188] != 1) continue;
      if (t[186] == 1) {
        ASSERT_GE(t[187], 18);
        ASSERT_LE(t[187], 26);
      } else {
        ASSERT_GE(t[187], 38);
        ASSERT_LE(t[187], 46);
      }
    }
  }
  EXPECT_EQ(steps1, 300);
  EXPECT_EQ(steps2, 300);
  EXPECT_EQ(g.render.BioTrace[185], 32) << "the one-player trace stays put";
}

class InstrumentsTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    // Must follow the base setup, so that only rooms put by a test can appear in the expected
    // lists.
    std::fill(g().map.MinimapGrid.begin(), g().map.MinimapGrid.end(), 0);
  }
  void PutRoom(int column, int row, int room, int kind, int down = 0, int left = 0) {
    MapGrids& w = g().map;
    w.Minimap(column, row, 1) = room;
    w.Minimap(column, row, 2) = kind;
    w.Minimap(column, row, 4) = down;
    w.Minimap(column, row, 5) = left;   // a passage to the map's right, the minimap's left
  }
  std::vector<Draw> Minimap(int player = 1) {
    DrawMinimap(g(), player);
    return Frame();
  }
  // Minimap draws relative to the grid origin, as "name@x,y".
  static std::vector<std::string> Cells(const std::vector<Draw>& draws) {
    std::vector<std::string> out;
    for (const Draw& d : draws) {
      // These three are not cells or passages; tests that care look them up by name.
      if (d.name == "mm_back.png" || d.name == "musti.png" || d.name == "mm_you.png") continue;
      out.push_back(d.name + "@" + std::to_string(int(d.x)) + "," + std::to_string(int(d.y)));
    }
    return out;
  }
};

// Room 176 is the centre at 26,26 and cells are 26 apart, so column 23 lands at x 0 and column 25
// at 52. A passage down sits 20 below its cell's top, a left one 6 before its cell. Column 26
// would be at 78, so only its passage shows, at 72.
TEST_F(InstrumentsTest, MinimapOfARoomInTheTopRow) {
  PutRoom(24, 1, 176, 2, 1);
  PutRoom(24, 2, 174, 1);
  PutRoom(23, 1, 60, 4);
  PutRoom(25, 1, 50, 3, 0, 1);
  PutRoom(26, 1, 61, 3, 0, 1);   // outside the nine, its passage leads into them
  PutRoom(27, 1, 62, 3);
  g().crew.CrewTable[1].room = 176;
  g().crew.CrewTable[1].quadrant = 1;
  const std::vector<Draw> draws = Minimap();
  const std::vector<std::string> expected = {
      "mm_room.png@0,26",  "mm_room.png@26,26", "mm_vert.png@26,46", "mm_vert.png@26,20",
      "mm_room.png@26,52", "mm_room.png@52,26", "mm_hori.png@46,26", "mm_hori.png@72,26",
  };
  EXPECT_EQ(Cells(draws), expected);
  // No flag in the grid asks for this passage above room 176; the drawing adds it, in grey 100
  // instead of 255.
  const Draw* sealed = FindAt(draws, "mm_vert.png", 26, 20);
  ASSERT_NE(sealed, nullptr);
  EXPECT_EQ(sealed->r, 100);
  EXPECT_EQ(sealed->g, 100);
  EXPECT_EQ(sealed->ox, 814);
  EXPECT_EQ(sealed->oy, 81);
  EXPECT_EQ(FindAt(draws, "mm_vert.png", 26, 46)->r, 255);
  const Draw* red = FindAt(draws, "mm_room.png", 26, 52);
  EXPECT_EQ(red->r, 255);
  EXPECT_EQ(red->g, 0);
  const Draw* cyan = FindAt(draws, "mm_room.png", 0, 26);
  EXPECT_EQ(cyan->r, 0);
  EXPECT_EQ(cyan->b, 255);
  const Draw* you = FindAt(draws, "mm_you.png", 36, 36);
  ASSERT_NE(you, nullptr);
  EXPECT_EQ(you->rot, 90);
  const Draw* back = FindAt(draws, "mm_back.png", 802, 69);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->oy, 0);
  const Draw* musti = FindAt(draws, "musti.png", 809, 76);
  ASSERT_NE(musti, nullptr);
  EXPECT_FLOAT_EQ(musti->alpha, 0.75f);
  // The cells are drawn with a shifted origin and the marker rotated; both must be back at 0 or
  // later draws would be displaced.
  EXPECT_EQ(g().gfx.originX(), 0);
  EXPECT_EQ(g().gfx.rotation(), 0);
}

TEST_F(InstrumentsTest, MinimapAtTheEasternEdgeWithTheEntryExit) {
  PutRoom(1, 14, 1, 2);
  PutRoom(2, 14, 2, 2, 0, 1);
  PutRoom(1, 13, 3, 2);
  // Two rows above the centre gives y -26, and 20 more for the passage down gives -6.
  PutRoom(1, 12, 4, 2, 1);   // its passage down reaches the top row of the nine
  g().crew.CrewTable[1].room = 1;
  const std::vector<std::string> expected = {
      "mm_room.png@26,0", "mm_vert.png@26,-6", "mm_room.png@26,26", "mm_hori.png@20,26",
      "mm_room.png@52,26", "mm_hori.png@46,26",
  };
  EXPECT_EQ(Cells(Minimap()), expected);
  EXPECT_EQ(FindAt(Minimap(), "mm_hori.png", 20, 26)->g, 100);
}

// Neither room is put with a passage flag, so the one to the right of 255 and the one below 183
// come from the drawing itself.
TEST_F(InstrumentsTest, MinimapOfTheWestAndSouthExitsInTwoPlayers) {
  g().shell.playerCount = 2;
  g().crew.ActiveCrew[2] = 4;
  PutRoom(46, 14, 255, 1);
  PutRoom(24, 24, 183, 1);
  g().crew.CrewTable[1].room = 255;
  g().crew.CrewTable[4].room = 183;
  const std::vector<Draw> p1 = Minimap(1);
  EXPECT_EQ(Cells(p1), (std::vector<std::string>{"mm_room.png@26,26", "mm_hori.png@46,26"}));
  EXPECT_EQ(p1[2].oy, 14);
  const std::vector<Draw> p2 = Minimap(2);
  EXPECT_EQ(Cells(p2), (std::vector<std::string>{"mm_room.png@26,26", "mm_vert.png@26,46"}));
  // Player 2's origin is 258 below player 1's 14, the same distance as between the compass heights
  // 16 and 274.
  EXPECT_EQ(p2[2].oy, 272);
}

TEST_F(InstrumentsTest, CompassTurnsWithTheQuadrant) {
  struct Case {
    int players, player, quadrant;
    float y, rotation;
  };
  // The needle turns by 90 degrees a quadrant, with quadrant 4 wrapping from 360 to 0.
  const Case cases[] = {
      {1, 1, 1, 28, 90}, {1, 1, 2, 28, 180}, {1, 1, 3, 28, 270}, {1, 1, 4, 28, 0},
      {2, 1, 2, 16, 180}, {2, 2, 3, 274, 270},
  };
  for (const Case& c : cases) {
    g().shell.playerCount = c.players;
    g().crew.ActiveCrew[2] = c.players == 2 ? 4 : 0;
    // The quadrant is set through ActiveCrew, so player 2's cases exercise crew member 4 and not
    // member 2.
    g().crew.CrewTable[g().crew.ActiveCrew[c.player]].quadrant = c.quadrant;
    DrawCompass(g(), c.player);
    const std::vector<Draw> draws = Frame();
    const Draw* base = FindAt(draws, "bald.png", 512, c.y);
    const Draw* needle = FindAt(draws, "indicator.png", 512, c.y);
    ASSERT_NE(base, nullptr);
    ASSERT_NE(needle, nullptr);
    EXPECT_EQ(base->blend, "alpha");
    EXPECT_FLOAT_EQ(base->alpha, 0.5f);
    EXPECT_EQ(base->rot, 0);
    EXPECT_EQ(needle->rot, c.rotation) << "quadrant " << c.quadrant;
    EXPECT_EQ(needle->blend, "mask");
  }
  g().crew.CrewTable[1].dead = 1;
  DrawCompass(g(), 1);
  EXPECT_TRUE(Frame().empty());
}

TEST_F(InstrumentsTest, BioTraceDotsFollowTheSamples) {
  ResetBioTraces(g());
  // Only sample 1 leaves 32, which ties the first dot to it: 335 + 10 is 345, while a resting
  // sample gives 335 + 32, or 367.
  g().render.BioTrace[1] = 10;
  DrawBioTrace(g(), 1);
  std::vector<Draw> dots = Named(Frame(), "piste.png");
  ASSERT_EQ(dots.size(), 184u);
  EXPECT_EQ(dots[0].x, 345);
  EXPECT_EQ(dots[0].y, 466);
  EXPECT_EQ(dots[183].x, 367);
  EXPECT_EQ(dots[183].y, 649);

  g().shell.playerCount = 2;
  // The two-player strip begins at sample 74 and has 111 dots, one per pixel row from 581 to 691.
  g().render.BioTraces[2][74] = 40;
  DrawBioTrace(g(), 2);
  dots = Named(Frame(), "piste2.png");
  ASSERT_EQ(dots.size(), 111u);
  EXPECT_EQ(dots[0].x, 222 + 40 + 316);
  EXPECT_EQ(dots[0].y, 581);
  EXPECT_EQ(dots[110].y, 691);
}

}  // namespace
}  // namespace px
