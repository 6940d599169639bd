// Shots, hit tests against occupant, slime and doors, and the rescue.
#pragma once

#include "game.h"

namespace px {

constexpr int kSlimeShotMaxY = 270;   // slime can be shot only above this y
constexpr int kSlimePoints = 5;
constexpr int kRescuePoints = 1000;

constexpr int kCrosshairSize = 2;     // the crosshair's hit square, from its top left

// A rectangle a shot or USE is tested against: x as the occupant's, y on the
// screen, edges inclusive; an empty box takes nothing.
struct HitBox {
  int left = 0, top = 0, w = 0, h = 0;
  bool empty = true;
};
// The boxes of the occupant as it stands and faces now. Kill box: a roaming
// warrior, hugger or egg is killed by a shot in it. Reach box: a shot in it
// turns a roaming alien onto the shooter. Attack box: an attacking alien's,
// growing with its meter as it closes in. Rescue box: USE on the survivor.
HitBox KillBox(const Occupant& o);
HitBox ReachBox(const Occupant& o);
HitBox AttackBox(const Occupant& o);
HitBox RescueBox(const Occupant& o);
// The crosshair at (aimX, aimY) overlaps the box.
bool CrosshairOn(const HitBox& b, int aimX, int aimY);

struct ShotResult {
  bool fired = false;
  bool pending = false;   // fired and taken by nothing
  bool rescued = false;
  int wallPassed = 0;     // the door the crew member went through, 0 = none
};
// Player p's shot and USE for crew member c in room r at the crosshair
// (aimX, aimY): the occupant, then the slime, then the rescue, then the doors.
ShotResult FireAndResolve(Game& g, int p, int c, int r, int aimX, int aimY);

}  // namespace px
