// Placeholder bodies; the owner of this file replaces them.
#include "crew/crew.h"

namespace px {

void InitCrewAtStartup(Game& g) { (void)g; }
void ResetCrewForNewGame(Game& g, int playerCount) { (void)g; (void)playerCount; }
int SpeedOf(int stamina) { (void)stamina; return 0; }
void SwitchCrew(Game& g) { (void)g; }
void ControlCrew(Game& g, int p) { (void)g; (void)p; }
void CrewUpkeep(Game& g) { (void)g; }

}  // namespace px
namespace px {
const char* const RosterNames[7] = {"", "Tarlow", "Dessen", "Brann", "Quaile", "Moreaux", "Vorne"};
}  // namespace px
