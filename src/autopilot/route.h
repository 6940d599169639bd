// Route planning over the station: which door of the current room leads
// best towards a goal room, weighing door passages, turning, slime to shoot
// away and the aliens in the rooms on the way.
#pragma once

#include "game.h"

namespace px::autopilot {

// Shots a door needs before it can be passed from this side: its slimed
// segments, and the door itself when its panel is destroyed; -1 when it
// can never be passed (no door, an outer exit, acid in the doorway).
int ShotsToOpen(const Game& g, int room, int d);
bool AcidAt(const Game& g, int room, int d);
// Centre of the door zone of wall d, ring x.
int DoorCentre(const Game& g, int room, int d);

struct Route {
  int wall = 0;     // the door to take now, 0 = at the goal or no way
  int cost = -1;    // estimated frames to the goal, -1 = no way
  int shots = 0;    // shots the doors on the way need
};

// The best first door from `room` (crosshair at ring x `aimX`) to `goal`
// for a crew member who may spend `ammo` shots on doors.
Route PlanRoute(const Game& g, int room, int aimX, int goal, int ammo);

}  // namespace px::autopilot
