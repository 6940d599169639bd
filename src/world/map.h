// The station map: loading game.map into MapGrid, MinimapGrid and the room
// table, ring geometry, and the room part of a new game.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game.h"

namespace px {

constexpr int kMapMagic = 414;
constexpr int kEntryRoom = 1;
constexpr int kSupplyRoom = 28;
constexpr int kBonusRoom = 69;
constexpr int kPowerRoom = 174;
constexpr int kHiveRoom = 248;

// Reads a map stream (the embedded game.map); a wrong magic or a short
// stream leaves what could not be read empty.
void LoadMap(Game& g, const uint8_t* bytes, size_t size);
// Clears per-game room fields (door damage, darkness, slime, visits).
void ResetRoomsForNewGame(Game& g);
void SealOuterExits(Game& g);

int WrapRing(int x);          // into 0..3327
int SegmentOf(int x);         // 1..64 for any x (wrapped first)
bool TileShowsThroughSlime(int code);

}  // namespace px
