// Placeholder bodies; the owner of this file replaces them.
#include "aliens/behaviour.h"

namespace px {

void RoamStep(Game& g, int r) { (void)g; (void)r; }
void AttackStep(Game& g, int r) { (void)g; (void)r; }
int AlertLevelOf(const Game& g, int r) { (void)g; (void)r; return 0; }
void PlayAlerts(Game& g) { (void)g; }
void AllocateAlertChannels(Game& g) { (void)g; }

}  // namespace px
