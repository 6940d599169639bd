// Placeholder bodies; the owner of this file replaces them.
#include "world/doors.h"

namespace px {

int OppositeWall(int d) { (void)d; return 0; }
bool SlimeBlocksDoor(const Game& g, int room, int d) { (void)g; (void)room; (void)d; return false; }
bool InDoorZone(const Game& g, int room, int d, int x, int y) { (void)g; (void)room; (void)d; (void)x; (void)y; return false; }
bool InPanelZone(const Game& g, int room, int d, int x, int y) { (void)g; (void)room; (void)d; (void)x; (void)y; return false; }
DoorResult DoorStep(Game& g, int c, int p, int r, int x, int y, bool shotPending) { (void)g; (void)c; (void)p; (void)r; (void)x; (void)y; (void)shotPending; return {}; }

}  // namespace px
