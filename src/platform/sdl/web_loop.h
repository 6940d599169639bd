// The browser drives the game: one call of the frame function per step,
// from the page's animation-frame callback.
#pragma once

#include <functional>

namespace px {

// Runs `frame` 60 times a second against the browser's clock (flat out, as
// often as fits in most of each display frame) until it returns false; then runs
// `ended` and tells the page, which shows its first screen again. `frame`
// gets whether its picture will be seen: of the steps one display frame
// runs, only the last one's is. Returns at once: the browser calls back
// after main has returned.
void RunInBrowser(std::function<bool(bool shown)> frame, std::function<void()> ended, bool flatOut);

}  // namespace px
