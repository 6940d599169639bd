// Placeholder bodies; the owner of this file replaces them.
#include "aliens/effects.h"

namespace px {

void ClearEffects(Game& g) { (void)g; }
void UpdateEffects(Game& g) { (void)g; }
bool AcidAtDoor(const Game& g, int room, int wall) { (void)g; (void)room; (void)wall; return false; }

}  // namespace px
