// Key names, the two players' key bindings and the binding capture rule.
#pragma once

#include <string>

#include "game.h"

namespace px {

enum Action { ActLeft = 1, ActUp = 2, ActRight = 3, ActDown = 4, ActShoot = 5, ActUse = 6, ActChange = 7 };

constexpr int kBoundActions = 7;   // rows of the binding screen
constexpr int kBindingSlots = 8;   // slots per player in opt.dat; slot 8 is reserved

// Name of a key code; the empty string for unnamed codes and codes outside 0..300.
const std::string& KeyName(int code);
void SetDefaultBindings(Game& g);
// The key bound to action a of player p, or 0 when the binding is no valid key code
// (opt.dat may hold any value; such a binding acts as no key).
int BoundKey(const Game& g, int player, int action);
// One frame of capture for row `row` of player `player`; returns true when the
// capture ended (a key was bound, or ESC abandoned it).
bool CaptureStep(Game& g, int player, int row);

}  // namespace px
