// Placeholder bodies; the owner of this file replaces them.
#include "crew/play.h"

namespace px {

void NewGameSetupStep(Game& g) { (void)g; }
void PlayStep(Game& g) { (void)g; }
void PlayLogic(Game& g) { (void)g; }

}  // namespace px
