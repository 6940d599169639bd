// The crew table, roster and player tables; control, aiming and upkeep.
#pragma once

#include <string>

#include "game.h"

namespace px {

extern const char* const RosterNames[7];

void InitCrewAtStartup(Game& g);
void ResetCrewForNewGame(Game& g, int playerCount);
int SpeedOf(int stamina);
void SwitchCrew(Game& g);
void ControlCrew(Game& g, int p);
void CrewUpkeep(Game& g);

}  // namespace px
