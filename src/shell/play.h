// The two play states: the one-pass new-game setup and one frame of play.
#pragma once

#include "game.h"

namespace px {

void NewGameSetupStep(Game& g);
void PlayStep(Game& g);          // logic of the frame, then the views and the HUD
void PlayLogic(Game& g);         // the simulation of one frame (panel closed)

}  // namespace px
