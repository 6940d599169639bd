#include "platform/step_clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace px {
namespace {

struct Display {
  double hz;
  double jitterMs;  // each callback lands up to this much early or late, alternating
  int minPerFrame, maxPerFrame;
};

// Ten seconds of callbacks at the display's rate: the steps taken in each.
std::vector<int> StepsOverTenSeconds(StepClock& clock, const Display& d, double startMs = 1000) {
  std::vector<int> steps;
  const int frames = static_cast<int>(d.hz * 10);
  for (int i = 0; i <= frames; ++i) {
    const double jitter = (i % 2 == 0 ? 1 : -1) * d.jitterMs * ((i * 7) % 5) / 4.0;
    steps.push_back(clock.StepsDue(startMs + i * 1000.0 / d.hz + (i > 0 && i < frames ? jitter : 0)));
  }
  return steps;
}

TEST(StepClock, SixtyStepsASecondWhateverTheDisplayRate) {
  const Display displays[] = {
      {60, 0, 1, 1},   {60, 1.5, 1, 1},  {59.94, 0.5, 0, 1}, {120, 0, 0, 1},
      {120, 1.5, 0, 1}, {144, 0, 0, 1},  {144, 1, 0, 1},     {75, 1, 0, 1},
      {30, 1, 2, 2},    {240, 0.5, 0, 1},
  };
  for (const Display& d : displays) {
    StepClock clock;
    const std::vector<int> steps = StepsOverTenSeconds(clock, d);
    int total = 0;
    for (int s : steps) total += s;
    // 600 steps for the ten seconds, plus the first frame's.
    EXPECT_NEAR(total, 601, 1) << d.hz << " Hz, jitter " << d.jitterMs;
    const auto [lo, hi] = std::minmax_element(steps.begin() + 1, steps.end());
    EXPECT_GE(*lo, d.minPerFrame) << d.hz << " Hz, jitter " << d.jitterMs;
    EXPECT_LE(*hi, d.maxPerFrame) << d.hz << " Hz, jitter " << d.jitterMs;
  }
}

TEST(StepClock, AStallCatchesUpABoundedBurstThenRunsOnAtSixty) {
  StepClock clock;
  EXPECT_EQ(clock.StepsDue(0), 1);
  EXPECT_EQ(clock.StepsDue(1000.0 / 60), 1);
  // A hidden tab gets no callbacks for five seconds.
  EXPECT_EQ(clock.StepsDue(5000), StepClock::kMaxSteps);
  int total = 0;
  for (int i = 1; i <= 60; ++i) total += clock.StepsDue(5000 + i * 1000.0 / 60);
  EXPECT_EQ(total, 60);
}

TEST(StepClock, AClockThatGoesBackStepsNothingAndRecovers) {
  StepClock clock;
  EXPECT_EQ(clock.StepsDue(500), 1);
  EXPECT_EQ(clock.StepsDue(400), 0);
  EXPECT_EQ(clock.StepsDue(400 + 1000.0 / 60), 1);
}

}  // namespace
}  // namespace px
