// Placeholder bodies; the owner of this file replaces them.
#include "world/map.h"

namespace px {

void LoadMap(Game& g, const uint8_t* bytes, size_t size) { (void)g; (void)bytes; (void)size; }
void ResetRoomsForNewGame(Game& g) { (void)g; }
void SealOuterExits(Game& g) { (void)g; }
int WrapRing(int x) { (void)x; return 0; }
int SegmentOf(int x) { (void)x; return 0; }
bool TileShowsThroughSlime(int code) { (void)code; return false; }

}  // namespace px
