// Placeholder bodies; the owner of this file replaces them.
#include "render/end_screens.h"

namespace px {

void MissionMessageStep(Game& g) { (void)g; }
void MissionFailedStep(Game& g) { (void)g; }

}  // namespace px
