// display.cfg: the fuzz bytes are the file. Parses it, then checks what the
// SDL platform relies on: a known mode and scale, a window size of 0 x 0 or
// within the window limits, a written file that reads back as the same
// settings, and a picture box inside the window of that size whose corners
// map the mouse onto the frame.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_platform.h"
#include "platform/display_config.h"

namespace {

constexpr int kFrameW = 1024, kFrameH = 768;

bool Known(const px::DisplayConfig& c) {
  return (c.mode == px::DisplayMode::Fullscreen || c.mode == px::DisplayMode::Windowed) &&
         (c.scale == px::DisplayScale::Fit || c.scale == px::DisplayScale::Integer);
}

void CheckPicture(int outW, int outH, px::DisplayScale scale) {
  const px::Box b = px::PictureBox(outW, outH, kFrameW, kFrameH, scale);
  FUZZ_CHECK(b.x >= 0 && b.y >= 0 && b.w > 0 && b.h > 0);
  FUZZ_CHECK(b.x + b.w <= outW && b.y + b.h <= outH);
  FUZZ_CHECK(b.w == outW || b.h == outH || scale == px::DisplayScale::Integer);
  const int corners[4][2] = {{0, 0}, {outW - 1, outH - 1}, {b.x, b.y}, {b.x + b.w - 1, b.y + b.h - 1}};
  for (const auto& c : corners) {
    int x = -1, y = -1;
    px::OutputToFrame(c[0], c[1], b, kFrameW, kFrameH, x, y);
    FUZZ_CHECK(x >= 0 && x < kFrameW && y >= 0 && y < kFrameH);
  }
  int x = -1, y = -1;
  px::OutputToFrame(b.x, b.y, b, kFrameW, kFrameH, x, y);
  FUZZ_CHECK(x == 0 && y == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const px::DisplayConfig c = px::ParseDisplayConfig(text);
  FUZZ_CHECK(Known(c));
  const bool noSize = c.windowW == 0 && c.windowH == 0;
  const bool inRange = c.windowW >= px::kMinWindowW && c.windowW <= px::kMaxWindowSide &&
                       c.windowH >= px::kMinWindowH && c.windowH <= px::kMaxWindowSide;
  FUZZ_CHECK(noSize || inRange);

  const std::string written = px::FormatDisplayConfig(c);
  FUZZ_CHECK(px::ParseDisplayConfig(written) == c);
  FUZZ_CHECK(px::FormatDisplayConfig(px::ParseDisplayConfig(written)) == written);

  if (inRange) {
    CheckPicture(c.windowW, c.windowH, px::DisplayScale::Fit);
    CheckPicture(c.windowW, c.windowH, px::DisplayScale::Integer);
    const px::Size first = px::FirstWindowSize(c.windowW, c.windowH, kFrameW, kFrameH);
    FUZZ_CHECK(first.w % kFrameW == 0 && first.h % kFrameH == 0 && first.w / kFrameW == first.h / kFrameH);
    FUZZ_CHECK(first.w == kFrameW || (first.w * 10 <= c.windowW * 9 && first.h * 10 <= c.windowH * 9));
  }
  return 0;
}
