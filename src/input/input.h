// The input tracker: one snapshot of keys and buttons per frame, with
// one-frame hits and the re-arm rule.
#pragma once

#include "game.h"

namespace px {

// Pumps the platform's events, then snapshots keys 1..250 and buttons 1..3.
void UpdateInput(Game& g);
// The platform's raw keys and buttons as they are now.
RawInput ReadPlatformInput(Platform& p);
// Takes one frame of raw input into the tracker: held keys, hits, re-arming.
void TrackInput(Game& g, const RawInput& raw);
bool KeyHit(const Game& g, int key);     // false for codes outside 1..250
bool KeyHeld(const Game& g, int key);    // false for codes outside 1..250
bool MouseHit(const Game& g, int button);
void ClearHits(Game& g);
// All tracker tables back to 0 (not armed), as when they are allocated.
void ResetInput(Game& g);

}  // namespace px
