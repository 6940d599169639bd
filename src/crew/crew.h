// The crew table, roster and player tables; control, aiming and upkeep.
#pragma once

#include <string>

#include "game.h"

namespace px {

extern const char* const RosterNames[7];

constexpr int kViewLeft = 122;       // screen x of the view's left edge

void InitCrewAtStartup(Game& g);
// Crew, mission flags, player stats and the controlled crew members of a new game.
void ResetCrewForNewGame(Game& g, int playerCount);
int SpeedOf(int stamina);            // 14, 7 or 3 pixels per frame
void SwitchCrew(Game& g);
// The turn of player p's crew member: aiming, view turning, the shot and
// the doors, exertion costs and the compass quadrant.
void ControlCrew(Game& g, int p);
// All six crew members; reports the dead crew and the extraction to the panel.
void CrewUpkeep(Game& g);

}  // namespace px
