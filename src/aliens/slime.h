// Eggs, slime seeding and growth, the power room and the attack waves.
#pragma once

#include "game.h"

namespace px {

constexpr int kEggHatchAge = 1200;     // frames until an egg hatches
constexpr int kScatteredSlimeRooms = 75;
constexpr int kGrowthPick = 416;       // RAND(1, K) == 416 grows a band
constexpr int kLastWave = 50;

void SeedHiveAndPowerRoom(Game& g);
void ScatterSlime(Game& g);
void CountSlime(Game& g);
void GrowSlime(Game& g);
int GrowthRange(int wave);             // K = max(850, 1100 - 50 wave)
void SlimeBand(Room& room, int band);  // segments 16 (b - 1) + 1 .. 16 b
void EggStep(Game& g, int r);
void CheckAttackWave(Game& g);
void WaveQueenCountdown(Game& g);

}  // namespace px
