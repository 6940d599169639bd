// A crew member at a door: breaking it or its panel with a shot, passing it with USE.
#pragma once

#include "game.h"

namespace px {

struct DoorResult {
  int wallPassed = 0;     // 0..4
  bool shotPending = false;
};
// Door and panel handling for player p's crew member c in room r at (x, y):
// a pending shot breaks a door (on both sides) or a panel; USE passes a door.
// A crew member who passes moves to the linked room and the passage is
// recorded in ExertionFlags[3].
DoorResult DoorStep(Game& g, int c, int p, int r, int x, int y, bool shotPending);

}  // namespace px
