/*
 * Turns display settings into text and back, and does the arithmetic for placing a fixed-size
 * frame in a window or screen. Parsing starts from the defaults and skips what it does not
 * recognise, so a damaged file still gives a usable configuration. The picture box computed for an
 * output is also what maps output points back to frame pixels.
 */
#include "platform/display_config.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <sstream>

namespace px {

namespace {

constexpr int kDesktopShare = 90;  // percent of the desktop the first window may take

// Also strips the carriage return that getline leaves on lines ending in CR LF.
std::string Trim(const std::string& s) {
  size_t begin = 0, end = s.size();
  while (begin < end && std::isspace(static_cast<unsigned char>(s[begin]))) ++begin;
  while (end > begin && std::isspace(static_cast<unsigned char>(s[end - 1]))) --end;
  return s.substr(begin, end - begin);
}

// A decimal side length within the window limits, else 0.
int ParseSide(const std::string& value, int minimum) {
  // Five digits at most keep n below 100000, so the sum cannot overflow.
  if (value.empty() || value.size() > 5) return 0;
  int n = 0;
  for (char c : value) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + (c - '0');
  }
  return n >= minimum && n <= kMaxWindowSide ? n : 0;
}

}  // namespace

DisplayConfig ParseDisplayConfig(const std::string& text) {
  DisplayConfig config;
  int width = 0, height = 0;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    // The formatted header line holds '=' too, but its key starts with '#' and so matches nothing
    // below.
    const size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = Trim(line.substr(0, eq));
    const std::string value = Trim(line.substr(eq + 1));
    if (key == "mode" && value == "windowed") config.mode = DisplayMode::Windowed;
    if (key == "mode" && value == "fullscreen") config.mode = DisplayMode::Fullscreen;
    if (key == "scale" && value == "integer") config.scale = DisplayScale::Integer;
    if (key == "scale" && value == "fit") config.scale = DisplayScale::Fit;
    if (key == "window_width") width = ParseSide(value, kMinWindowW);
    if (key == "window_height") height = ParseSide(value, kMinWindowH);
  }
  // A size counts only as a pair; if either side is absent or out of range, both keep their
  // defaults.
  if (width > 0 && height > 0) {
    config.windowW = width;
    config.windowH = height;
  }
  return config;
}

std::string FormatDisplayConfig(const DisplayConfig& config) {
  std::string text = "# PX-719 display: mode = fullscreen|windowed, scale = fit|integer\n";
  text += std::string("mode = ") + (config.mode == DisplayMode::Windowed ? "windowed" : "fullscreen") + "\n";
  text += std::string("scale = ") + (config.scale == DisplayScale::Integer ? "integer" : "fit") + "\n";
  if (config.windowW > 0 && config.windowH > 0) {
    text += "window_width = " + std::to_string(config.windowW) + "\n";
    text += "window_height = " + std::to_string(config.windowH) + "\n";
  }
  return text;
}

Size FirstWindowSize(int desktopW, int desktopH, int frameW, int frameH) {
  if (frameW <= 0 || frameH <= 0) return Size{};
  const int64_t roomW = int64_t(std::max(desktopW, 0)) * kDesktopShare / 100;
  const int64_t roomH = int64_t(std::max(desktopH, 0)) * kDesktopShare / 100;
  // With a 1920x1080 desktop and a 320x200 frame, 1728/320 gives 5 and 972/200 gives 4, so the
  // window is 1280x800. A small desktop still gets one whole frame.
  const int64_t multiple = std::max<int64_t>(1, std::min(roomW / frameW, roomH / frameH));
  return Size{static_cast<int>(multiple * frameW), static_cast<int>(multiple * frameH)};
}

Box PictureBox(int outW, int outH, int frameW, int frameH, DisplayScale scale) {
  if (scale == DisplayScale::Integer && frameW > 0 && frameH > 0) {
    const int multiple = std::min(outW / frameW, outH / frameH);
    // An output smaller than the frame gives 0 and falls through to the letterbox.
    if (multiple >= 1) {
      const int w = multiple * frameW, h = multiple * frameH;
      return Box{(outW - w) / 2, (outH - h) / 2, w, h};
    }
  }
  return Letterbox(outW, outH, frameW, frameH);
}

void OutputToFrame(int ox, int oy, const Box& box, int frameW, int frameH, int& x, int& y) {
  x = y = 0;
  if (box.w <= 0 || box.h <= 0 || frameW <= 0 || frameH <= 0) return;
  // Points on the bars clamp to the nearest edge pixel. With box.x 160, box.w 1600 and frameW 320,
  // ox 1000 gives 840 * 320 / 1600 = 168.
  x = std::clamp(static_cast<int>((int64_t(ox) - box.x) * frameW / box.w), 0, frameW - 1);
  y = std::clamp(static_cast<int>((int64_t(oy) - box.y) * frameH / box.h), 0, frameH - 1);
}

}  // namespace px
