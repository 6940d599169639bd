// What demo playback and attract mode share: the player's own settings and
// bindings kept aside while a game plays with others, and the way back to
// the main menu with no game to continue.
#pragma once

#include "game.h"

namespace px {

// The screens of one game, from its setup to the end screens.
bool InGameScreens(const Game& g);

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
