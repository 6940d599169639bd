// One played player's decisions: what the controlled crew member does in
// this frame of play, as the keys that do it.
#pragma once

#include "game.h"

namespace px {

// The player's actions for one frame: direction keys held, and the actions
// that act on a key hit (the caller presses those only when they will hit).
struct PilotKeys {
  bool left = false, up = false, right = false, down = false;
  bool shoot = false, use = false, change = false;
};

class Pilot {
 public:
  // Player p's keys for a frame of play with the status panel closed.
  PilotKeys Decide(const Game& g, int p);

 private:
  struct Plan {
    int room = 0, goal = 0, wall = 0, ammo = 0;
    int shots = 0;   // what the chosen door needed when the route was planned
  };
  // The door towards the goal; the route is planned again when the room,
  // the goal or the ammunition changed, or the chosen door did.
  int RouteWall(const Game& g, const CrewMember& m, int goal);

  Plan plan_;
  bool resting_ = false;
};

}  // namespace px
