// The input tracker: one snapshot of the raw keys and buttons per frame.
// A hit lasts one update; a key must be seen up before it can hit again.
#include "input/input.h"

#include "input/pads.h"

namespace px {

namespace {

constexpr int kButtonCount = 3;

bool ValidKey(int key) { return key >= 1 && key <= kKeyCount; }

void Track(int (&flags)[3], bool down) {
  flags[kTrackHit] = 0;
  if (!down) {
    flags[kTrackArmed] = 1;
  } else if (flags[kTrackArmed] == 1) {
    flags[kTrackHit] = 1;
    flags[kTrackArmed] = 0;
  }
}

}  // namespace

void UpdateInput(Game& g) {
  g.platform->PumpEvents();
  RawInput raw = ReadPlatformInput(*g.platform);
  FoldPads(g, raw);
  for (InputFilter* filter : g.inputFilters) filter->Filter(g, raw);
  TrackInput(g, raw);
}

RawInput ReadPlatformInput(Platform& p) {
  RawInput raw;
  for (int k = 1; k <= kKeyCount; ++k) raw.keys[k] = p.KeyDown(k);
  for (int b = 1; b <= kButtonCount; ++b) raw.buttons[b] = p.ButtonDown(b);
  raw.pause = p.TakePauseRequest();
  return raw;
}

void TrackInput(Game& g, const RawInput& raw) {
  for (int k = 1; k <= kKeyCount; ++k) {
    g.input.KeyDownNow[k] = raw.keys[k] ? 1 : 0;
    Track(g.input.KeyState[k], raw.keys[k]);
  }
  for (int b = 1; b <= kButtonCount; ++b) Track(g.input.MouseState[b], raw.buttons[b]);
  g.input.pauseRequested = raw.pause ? 1 : 0;
}

bool KeyHit(const Game& g, int key) { return ValidKey(key) && g.input.KeyState[key][kTrackHit] == 1; }

bool KeyHeld(const Game& g, int key) { return ValidKey(key) && g.input.KeyDownNow[key] == 1; }

bool MouseHit(const Game& g, int button) {
  return button >= 1 && button <= kButtonCount && g.input.MouseState[button][kTrackHit] == 1;
}

void ClearHits(Game& g) {
  for (int k = 1; k <= kKeyCount; ++k) g.input.KeyState[k][kTrackHit] = 0;
  // Button 3 keeps its hit: only the two buttons the menus use are consumed.
  g.input.MouseState[1][kTrackHit] = 0;
  g.input.MouseState[2][kTrackHit] = 0;
}

void ResetInput(Game& g) { g.input = InputState{}; }

}  // namespace px
