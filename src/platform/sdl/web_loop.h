// The browser drives the game: one call of the frame function per step,
// from the page's animation-frame callback.
#pragma once

#include <functional>

namespace px {

// What the page calls in the program.
struct BrowserProgram {
  // One step; gets whether its picture will be seen (of the steps one
  // display frame runs, only the last one's is); false once the program ended.
  std::function<bool(bool shown)> frame;
  // After the last step.
  std::function<void()> ended;
  // Between two steps, when the page is closed, reloaded or hidden.
  std::function<void()> left;
  // Whether the game reads a key (its key code) now; the others are the browser's.
  std::function<bool(int code)> keyInUse;
  bool flatOut = false;  // as often as fits in most of each display frame
  // Also stepped from a timer while the page has no animation frames (a
  // hidden tab): an online game goes on answering its partner.
  bool background = false;
};

// Runs the program's frame 60 times a second against the browser's clock
// (or flat out) until it returns false; then runs `ended` and tells the
// page, which shows its first screen again. Returns at once: the browser
// calls back after main has returned.
void RunInBrowser(BrowserProgram program);

}  // namespace px
