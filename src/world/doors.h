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
bool HasDoor(const Game& g, int room, int d);   // wall d of the room has a door
// A shot breaks the door on both of its sides.
void BreakDoor(Game& g, int r, int d);
// The passage rule for wall d of room r; true when a crew member may pass.
bool DoorLetsThrough(const Game& g, int r, int d);
// Slime on a body segment, or on the panel segment of an intact door.
bool SlimeBlocksDoor(const Game& g, int room, int d);
// The zones exclude their edges; walls without a door have neither.
bool InDoorZone(const Game& g, int room, int d, int x, int y);
bool InPanelZone(const Game& g, int room, int d, int x, int y);

}  // namespace px
