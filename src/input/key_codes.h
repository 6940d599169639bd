// The key codes the game's own screens and controls read (the tracker's
// keys 1..250).
#pragma once

namespace px {

constexpr int kKeyTab = 9;
constexpr int kKeyEnter = 13;
constexpr int kKeyEsc = 27;
constexpr int kKeySpace = 32;
constexpr int kKeyLeft = 37, kKeyUp = 38, kKeyRight = 39, kKeyDown = 40;
constexpr int kKeyP = 80;      // pause
constexpr int kKeyF12 = 123;   // the debug overlay

}  // namespace px
