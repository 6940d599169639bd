// Doors, control panels, the passage rule and slime at doors.
#pragma once

#include "game.h"

namespace px {

constexpr int kDoorWidth = 156;       // three segments of door body
constexpr int kPanelWidth = 52;       // one segment of control panel
constexpr int kDoorZoneBottom = 274;  // the door zone lies above this y
constexpr int kPanelZoneTop = 149;    // the panel zone lies strictly between
constexpr int kPanelZoneBottom = 195; // these two y values

// The wall a door leads into in the linked room: 1 <-> 3, 2 <-> 4.
int OppositeWall(int d);
// Slime on a body segment, or on the panel segment of an intact door.
bool SlimeBlocksDoor(const Game& g, int room, int d);
// The zones exclude their edges; walls without a door have neither.
bool InDoorZone(const Game& g, int room, int d, int x, int y);
bool InPanelZone(const Game& g, int room, int d, int x, int y);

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
