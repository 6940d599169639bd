// Warrior, hugger and queen behaviour, and the alert sounds.
#pragma once

#include "game.h"

namespace px {

void RoamStep(Game& g, int r);
void AttackStep(Game& g, int r);
int AlertLevelOf(const Game& g, int r);
void PlayAlerts(Game& g);
void AllocateAlertChannels(Game& g);

}  // namespace px
