// The keys the game reads at this moment: a page around the game leaves
// every other key to the browser (F5, the R of Ctrl+R, ...).
#pragma once

#include "game.h"

namespace px {

// True for a key code (the game's key tables) that the game reads now: the
// players' bound keys, the menus', panel's and crew selection's fixed keys,
// the modifiers, and any key while a binding waits for one.
bool KeyInUse(const Game& g, int code);

}  // namespace px
