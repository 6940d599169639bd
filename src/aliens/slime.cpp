// Placeholder bodies; the owner of this file replaces them.
#include "aliens/slime.h"

namespace px {

void SeedHiveAndPowerRoom(Game& g) { (void)g; }
void ScatterSlime(Game& g) { (void)g; }
void CountSlime(Game& g) { (void)g; }
void GrowSlime(Game& g) { (void)g; }
void EggStep(Game& g, int r) { (void)g; (void)r; }
void CheckAttackWave(Game& g) { (void)g; }
void WaveQueenCountdown(Game& g) { (void)g; }

}  // namespace px
