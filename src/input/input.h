// The input tracker: one snapshot of keys and buttons per frame, with
// one-frame hits and the re-arm rule.
#pragma once

#include "game.h"

namespace px {

void UpdateInput(Game& g);
bool KeyHit(const Game& g, int key);     // false for codes outside 1..250
bool KeyHeld(const Game& g, int key);    // false for codes outside 1..250
bool MouseHit(const Game& g, int button);
void ClearHits(Game& g);

}  // namespace px
