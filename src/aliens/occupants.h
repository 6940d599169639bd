// Room occupants: kinds, new-game reset, the per-frame update, spawning,
// kills and the survivor.
#pragma once

#include "game.h"

namespace px {

extern const int KindPoints[6];
// Screen y of each kind's picture in the one-player view: standing, and
// attacking (the top of the growing picture, which the shot tests use too).
extern const int OccupantY[7];
extern const int OccupantAttackY[7];

constexpr int kSurvivorMeter = 200;      // held for the survivor's alert level
constexpr int kSurvivorLeaveAge = 2000;  // frames until an unrescued survivor leaves
constexpr int kQueenHitPoints = 5;

// What a kill leaves behind: a corpse (killed while roaming, and eggs) or a
// death animation with the death sound (killed while attacking).
enum class Remains { Corpse, DeathAnimation };

void InitAlienTables(Game& g);            // SlimeGrows, WaveThreshold at start-up
void ResetOccupantsForNewGame(Game& g);   // step 1 of the occupant reset, rooms 1..255
void MakeDarkRooms(Game& g);
void PlaceSurvivor(Game& g);              // new-game placement
// waveQueenDelay, waveQueenDue, waveQueenTrigger and the survivor clocks.
void ResetWaveQueen(Game& g);
void UpdateOccupants(Game& g);
void SpawnRoll(Game& g, int r);
int SpawnDivisor(int wave);               // 4, 3, 2 for waves 1..3, then 1
bool KillCheck(Game& g, int r, Remains remains);   // true when the occupant died
void RelocateSurvivor(Game& g);
// A room drawn from RoomCandidates[1..candidateCount]; 0 (and no random draw)
// when the list is empty.
int PickRoom(Game& g);
bool PlayerCrewInRoom(const Game& g, int r);
// A new occupant: kind, position and facing, mode Roaming, every counter 0
// (hit_points is left to the caller).
void PlaceOccupant(Occupant& o, int kind, int x, int facing);
bool CrewInRoom(const Game& g, int c, int r);   // false for c outside 1..6

}  // namespace px
