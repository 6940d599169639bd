// Eggs, slime seeding and growth, the power room and the attack waves.
#pragma once

#include "game.h"

namespace px {

void SeedHiveAndPowerRoom(Game& g);
void ScatterSlime(Game& g);
void CountSlime(Game& g);
void GrowSlime(Game& g);
void EggStep(Game& g, int r);
void CheckAttackWave(Game& g);
void WaveQueenCountdown(Game& g);

}  // namespace px
