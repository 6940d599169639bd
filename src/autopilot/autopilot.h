// A player program: plays the mission through the keys a player would press.
#pragma once

#include "autopilot/pilot.h"
#include "game.h"

namespace px {

// Plays player 1, or players 1 and 2, through input only. It keeps its plans
// for one game: a new game gets a new Autopilot.
class Autopilot : public InputFilter {
 public:
  explicit Autopilot(int players);
  // Sets this frame's raw input (each played player's bound keys, and the keys
  // that page through the report pages and end screens) from the game state.
  void Filter(const Game& g, RawInput& raw) override;

 private:
  int players_;
  Pilot pilots_[3];   // 1-based, one per played player
};

}  // namespace px
