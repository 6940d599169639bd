// The mission end screens: the company's order, the report, the failure.
#pragma once

#include "game.h"

namespace px {

void MissionMessageStep(Game& g);   // the logic, then the drawing
void MissionFailedStep(Game& g);
// The logic alone (a rolled-back frame run again draws nothing).
void MissionMessageLogic(Game& g);
void MissionFailedLogic(Game& g);

}  // namespace px
