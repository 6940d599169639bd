// display.cfg: how the game display is shown (full screen or a window, the
// scaling of the 1024 x 768 picture, the window's size), kept as
// `key = value` lines next to the other settings files. The parser and the
// geometry here are platform-free so that they can be tested and fuzzed.
#pragma once

#include <string>

#include "platform/pacing.h"

namespace px {

constexpr const char* kDisplayConfigFile = "display.cfg";

enum class DisplayMode { Fullscreen, Windowed };
enum class DisplayScale { Fit, Integer };

// A window smaller than this is refused by the window system; the picture
// scales down to it.
constexpr int kMinWindowW = 320, kMinWindowH = 240;
constexpr int kMaxWindowSide = 16384;

struct DisplayConfig {
  DisplayMode mode = DisplayMode::Fullscreen;
  DisplayScale scale = DisplayScale::Fit;
  int windowW = 0, windowH = 0;  // 0 x 0: the first size for the desktop

  bool operator==(const DisplayConfig& o) const {
    return mode == o.mode && scale == o.scale && windowW == o.windowW && windowH == o.windowH;
  }
  bool operator!=(const DisplayConfig& o) const { return !(*this == o); }
};

// Reads `key = value` lines. Unknown keys, malformed lines and bad values
// leave the default of that setting; a window size needs both sides in range.
DisplayConfig ParseDisplayConfig(const std::string& text);
std::string FormatDisplayConfig(const DisplayConfig& config);

struct Size {
  int w = 0, h = 0;
};

// The first window: the largest whole multiple of the frame that fits in
// 90 % of the desktop, the frame itself when nothing larger fits.
Size FirstWindowSize(int desktopW, int desktopH, int frameW, int frameH);

// Where the frame goes in an outW x outH output. Fit: the largest rectangle
// of the frame's shape. Integer: the largest whole multiple, or Fit where
// not even one fits.
Box PictureBox(int outW, int outH, int frameW, int frameH, DisplayScale scale);

// An output pixel as a frame pixel through the picture box, clamped to the
// frame (the bars lie outside it).
void OutputToFrame(int ox, int oy, const Box& box, int frameW, int frameH, int& x, int& y);

}  // namespace px
