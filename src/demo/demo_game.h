// What demo playback and attract mode share: the player's own settings and
// bindings kept aside while a game plays with others, and the way back to
// the main menu with no game to continue.
#pragma once

#include <vector>

#include "game.h"

namespace px {

// The screens of one game, from its setup to the end screens.
bool InGameScreens(const Game& g);

// The values a new game starts from that its setup does not reset: the
// alien meter clock and blackout countdown, presentation counters (walk,
// attack and blink cycles, the panel pulse, crew quadrants, the panel's
// tallies, the aim flags) and the occupants' hit points. A demo stores them
// so that its game replays alike after any number of earlier games.
std::vector<int*> CarriedValues(Game& g);
int CarriedCount();

struct PlayerSetup {
  int Settings[11] = {};
  int KeyBindings[3][9] = {};
};

PlayerSetup SavePlayerSetup(const Game& g);

// Ends a game that is not the player's: restores `setup`, silences the alert
// loops, switches the music as the restored setting asks and leaves the main
// menu showing with no game to continue.
void LeaveForMainMenu(Game& g, const PlayerSetup& setup);

}  // namespace px
