// The state copied before each frame of an online game, so that a
// correction can go back to it: the simulation state, by assignment. The
// rest of a Game (platform, pictures, sound channels, pads, settings,
// bindings, map grids) is this machine's own or fixed for the game.
#pragma once

#include "game.h"

namespace px::net {

using Snapshot = SimState;

inline void Save(const Game& g, Snapshot& s) { s = static_cast<const SimState&>(g); }
inline void Restore(const Snapshot& s, Game& g) { static_cast<SimState&>(g) = s; }

}  // namespace px::net
