// Steps due per display frame for a host that calls the game once per
// display refresh (a browser's animation frames): the game advances 60
// times a second on 60, 120 or 144 Hz displays alike.
#pragma once

namespace px {

class StepClock {
 public:
  // A call at most this late still counts as on time, so that a 60 Hz
  // display's jittery callbacks give one step each rather than 0 and 2.
  static constexpr double kSlackMs = 2.0;
  // After a stall (a hidden tab, a slow frame) at most this many steps catch up.
  static constexpr int kMaxSteps = 4;

  // The number of steps to run for a display frame at `nowMs` (a monotonic
  // clock in milliseconds). The first frame runs one step.
  int StepsDue(double nowMs);

 private:
  bool started_ = false;
  double lastMs_ = 0;
  double owedMs_ = 0;  // time not yet stepped; down to -kSlackMs after an early step
};

}  // namespace px
