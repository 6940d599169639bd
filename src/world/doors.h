// Doors, control panels, the passage rule and slime at doors.
#pragma once

#include "game.h"

namespace px {

int OppositeWall(int d);
bool SlimeBlocksDoor(const Game& g, int room, int d);
bool InDoorZone(const Game& g, int room, int d, int x, int y);
bool InPanelZone(const Game& g, int room, int d, int x, int y);

struct DoorResult {
  int wallPassed = 0;     // 0..4
  bool shotPending = false;
};
// Door and panel handling for player p's crew member c in room r at (x, y).
DoorResult DoorStep(Game& g, int c, int p, int r, int x, int y, bool shotPending);

}  // namespace px
