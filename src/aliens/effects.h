// The five effect-object lists: blasts, deaths, corpses, acid and scores.
#pragma once

#include "game.h"

namespace px {

void ClearEffects(Game& g);
void UpdateEffects(Game& g);
bool AcidAtDoor(const Game& g, int room, int wall);

}  // namespace px
