// Room occupants: kinds, new-game reset, the per-frame update, spawning,
// kills and the survivor.
#pragma once

#include "game.h"

namespace px {

extern const int KindPoints[6];

void InitAlienTables(Game& g);            // SlimeGrows, WaveThreshold at start-up
void ResetOccupantsForNewGame(Game& g);   // step 1 of the occupant reset (per room)
void MakeDarkRooms(Game& g);
void PlaceSurvivor(Game& g);              // new-game placement
void ResetWaveQueen(Game& g);             // waveQueenDelay, waveQueenDue, survivor clocks
void UpdateOccupants(Game& g);
void SpawnRoll(Game& g, int r);
bool KillCheck(Game& g, int r);           // true when the occupant died
void RelocateSurvivor(Game& g);
int PickRoom(Game& g);                    // 0 when the candidate list is empty
bool PlayerCrewInRoom(const Game& g, int r);

}  // namespace px
