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
  int select = 0;   // a crew member to take over by the direct-selection keys (one-player games)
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
  // In a one-player game: the crew member to control now.
  int ChooseCrew(const Game& g, int active);
  bool IsRunner(int c) const;
  // Not resting, and with something left to do.
  bool Busy(const Game& g, int c) const;
  PilotKeys Play(const Game& g, int c, bool guarding);
  // The door towards the goal; the route is planned again when the room,
  // the goal or the ammunition changed, or the chosen door did.
  int RouteWall(const Game& g, int c, int goal);

  // Crew members who carry out the mission; in a one-player game the
  // others stay in the entry room and only fight what comes to them.
  int runners_[2] = {1, 2};
  Plan plans_[kCrewCount + 1];
  bool resting_[kCrewCount + 1] = {};
  bool refilling_[kCrewCount + 1] = {};
};

}  // namespace px
