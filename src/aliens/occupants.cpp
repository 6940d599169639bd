// Placeholder bodies; the owner of this file replaces them.
#include "aliens/occupants.h"

namespace px {

void InitAlienTables(Game& g) { (void)g; }
void ResetOccupantsForNewGame(Game& g) { (void)g; }
void MakeDarkRooms(Game& g) { (void)g; }
void PlaceSurvivor(Game& g) { (void)g; }
void ResetWaveQueen(Game& g) { (void)g; }
void UpdateOccupants(Game& g) { (void)g; }
void SpawnRoll(Game& g, int r) { (void)g; (void)r; }
bool KillCheck(Game& g, int r) { (void)g; (void)r; return false; }
void RelocateSurvivor(Game& g) { (void)g; }
int PickRoom(Game& g) { (void)g; return 0; }
bool PlayerCrewInRoom(const Game& g, int r) { (void)g; (void)r; return false; }

}  // namespace px
namespace px {
const int KindPoints[6] = {0, 100, 100, 600, 10, 0};
}  // namespace px
