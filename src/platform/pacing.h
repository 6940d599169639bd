// Frame pacing shared by both platforms: 60 presents per second as 16 ms
// steps plus 1 ms on 40 of every 60, and the window-to-frame letterbox.
#pragma once

#include <algorithm>
#include <cstdint>

namespace px {

constexpr int kPresentsPerSecond = 60;

// Milliseconds between present n - 1 and present n (n from 1): 16 or 17, so
// that every 60 presents take exactly 1000 ms.
constexpr int PresentStepMs(int n) {
  return static_cast<int>(int64_t(n) * 1000 / kPresentsPerSecond -
                          int64_t(n - 1) * 1000 / kPresentsPerSecond);
}

// Vertical sync paces presents only on a display that reports 60 +- 1 Hz
// (59.94 Hz may be reported as 59; 0 means unknown and does not count) and
// whose timed flips confirm it.
constexpr int kVsyncToleranceHz = 1;
constexpr bool RefreshIsSixty(int hz) {
  return hz >= kPresentsPerSecond - kVsyncToleranceHz && hz <= kPresentsPerSecond + kVsyncToleranceHz;
}
constexpr bool FlipsAtSixty(double msPerFlip) {
  return msPerFlip >= 1000.0 / (kPresentsPerSecond + 1.5) &&
         msPerFlip <= 1000.0 / (kPresentsPerSecond - 1.5);
}

struct Box {
  int x = 0, y = 0, w = 0, h = 0;
};

// The largest frameW x frameH-shaped rectangle centred in an outW x outH output.
inline Box Letterbox(int outW, int outH, int frameW, int frameH) {
  if (frameW <= 0 || frameH <= 0) return Box{0, 0, outW, outH};
  const double scale = std::min(double(outW) / frameW, double(outH) / frameH);
  const int w = static_cast<int>(frameW * scale), h = static_cast<int>(frameH * scale);
  return Box{(outW - w) / 2, (outH - h) / 2, w, h};
}

}  // namespace px
