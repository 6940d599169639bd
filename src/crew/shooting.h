// Shots, hit tests against occupant, slime and doors, and the rescue.
#pragma once

#include "game.h"

namespace px {

struct ShotResult {
  bool fired = false;
  bool pending = false;
  bool rescued = false;
};
ShotResult FireAndResolve(Game& g, int p, int c, int r, int aimX, int aimY);

}  // namespace px
