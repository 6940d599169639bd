#include "platform/step_clock.h"

#include <algorithm>

#include "platform/pacing.h"

namespace px {

namespace {
constexpr double kStepMs = 1000.0 / kPresentsPerSecond;
}

int StepClock::StepsDue(double nowMs) {
  if (!started_) {
    started_ = true;
    lastMs_ = nowMs;
    return 1;
  }
  owedMs_ += std::max(0.0, nowMs - lastMs_);
  lastMs_ = nowMs;
  int steps = static_cast<int>((owedMs_ + kSlackMs) / kStepMs);
  if (steps > kMaxSteps) {
    // Lost time is not caught up: the game runs on from now.
    owedMs_ = 0;
    return kMaxSteps;
  }
  owedMs_ -= steps * kStepMs;
  return steps;
}

}  // namespace px
