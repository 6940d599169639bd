// The five effect-object lists: blasts, deaths, corpses, acid and scores.
#pragma once

#include "game.h"

namespace px {

constexpr int kAcidReach = 48;     // a corpse this close to a door span bleeds into it
constexpr int kAcidPulseTop = 10;

void ClearEffects(Game& g);
void UpdateEffects(Game& g);
bool AcidAtDoor(const Game& g, int room, int wall);

// Remains of a kill or a hatch, appended to their lists.
void AddCorpse(Game& g, int room, int x, int kind, int facing);
void AddDeath(Game& g, int room, int x, float scale, int kind);

}  // namespace px
