#include <gtest/gtest.h>

#include "game.h"
#include "render/instruments.h"

namespace px {
namespace {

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
  int previousDirection = 0;
  for (int frame = 1; frame <= 2000; ++frame) {
    const int before = t[185];
    const int running = t[188];
    StepBioTraces(g);
    if (running == 0) {
      // A new stroke: the other direction, with a target in its band.
      if (previousDirection != 0) ASSERT_EQ(t[186], 3 - previousDirection);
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
    if (frame % 2 == 1) {
      ASSERT_EQ(g.render.traceDivider, 1);
      ASSERT_EQ(t[185], before + (t[186] == 1 ? -2 : 2)) << "frame " << frame;
      ASSERT_EQ(t[184], before);
    } else {
      ASSERT_EQ(g.render.traceDivider, 0);
      ASSERT_EQ(t[185], before);
    }
  }
}

TEST_F(BioTraceTest, StrokeEndsWhenTheTargetIsReached) {
  int* t = g.render.BioTrace;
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
    ResetBioTraces(g);
    g.crew.CrewTable[1].dead = 1;
    int* t = g.render.BioTrace;
    t[185] = c.start;
    t[186] = c.direction;
    t[187] = c.direction == 1 ? 4 : 60;
    t[188] = 1;
    StepBioTraces(g);
    EXPECT_EQ(t[185], c.expected1) << c.start;
    StepBioTraces(g);
    StepBioTraces(g);
    EXPECT_EQ(t[185], c.expected2) << c.start;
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
    ASSERT_EQ(moved1, frame % 3 == 1) << "frame " << frame;
    ASSERT_EQ(moved2, frame % 3 == 2) << "frame " << frame;
    steps1 += moved1;
    steps2 += moved2;
    for (int* t : {t1, t2}) {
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

}  // namespace
}  // namespace px
