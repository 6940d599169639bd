// The two play states: the one-pass new-game setup and one frame of play,
// its logic apart from its drawing.
#pragma once

#include "game.h"

namespace px {

void NewGameSetupStep(Game& g);
void PlayStep(Game& g);          // PlayUpdate, then DrawPlay
void PlayUpdate(Game& g);        // the frame's logic: ESC, the status panel or the simulation
void DrawPlay(Game& g);          // the views and the HUD
void PlayLogic(Game& g);         // the simulation of one frame (panel closed)

// The logic of one pass through the game's screens (new-game setup, play,
// the end screens) without any drawing, in the order the state blocks run
// them: a frame rolled back and run again calls only this.
void AdvanceGameScreens(Game& g);

}  // namespace px
