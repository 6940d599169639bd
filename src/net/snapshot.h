// The simulation's part of a Game, copied before each frame of an online
// game so that a correction can go back to it. Left out: the platform,
// the loaded handles, the embedded files, the filters, the launcher, the
// settings and bindings (fixed while a game plays), the map grids (fixed
// once the map is loaded), the pads and the frame-rate counters.
#pragma once

#include <random>

#include "game.h"

namespace px::net {

struct Snapshot {
  int screenState = 0, pendingState = 0, menuSelection = 0, gameInProgress = 0, playerCount = 0;
  InputState input;
  MenuState menu;
  Room RoomTable[kRoomIds];
  CrewState crew;
  PanelState panel;
  AlienState aliens;
  EffectState effects;
  RenderState render;
  std::mt19937 rng;
  int musicStream = 0;
};

void Save(const Game& g, Snapshot& s);
void Restore(const Snapshot& s, Game& g);

}  // namespace px::net
