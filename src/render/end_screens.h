// The mission end screens: the company's order, the report, the failure.
#pragma once

#include "game.h"

namespace px {

void MissionMessageStep(Game& g);
void MissionFailedStep(Game& g);

}  // namespace px
