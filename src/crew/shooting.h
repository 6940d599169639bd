// Shots, hit tests against occupant, slime and doors, and the rescue.
#pragma once

#include "game.h"

namespace px {

constexpr int kShotFlash = 10;        // frames of muzzle flash
constexpr int kSlimeShotMaxY = 270;   // slime can be shot only above this y
constexpr int kSlimePoints = 5;
constexpr int kRescuePoints = 1000;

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
