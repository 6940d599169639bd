// The input tracker: one snapshot of keys and buttons per frame, with
// one-frame hits and the re-arm rule.
#pragma once

#include "game.h"

namespace px {

// Pumps the platform's events, then snapshots keys 1..250 and buttons 1..3.
void UpdateInput(Game& g);
bool KeyHit(const Game& g, int key);     // false for codes outside 1..250
bool KeyHeld(const Game& g, int key);    // false for codes outside 1..250
bool MouseHit(const Game& g, int button);
void ClearHits(Game& g);
// All tracker tables back to 0 (not armed), as when they are allocated.
void ResetInput(Game& g);

}  // namespace px
