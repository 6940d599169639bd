// Placeholder bodies; the owner of this file replaces them.
#include "render/instruments.h"

namespace px {

void DrawMinimap(Game& g, int player) { (void)g; (void)player; }
void DrawCompass(Game& g, int player) { (void)g; (void)player; }
void DrawBioTrace(Game& g, int player) { (void)g; (void)player; }
void StepBioTraces(Game& g) { (void)g; }
void ResetBioTraces(Game& g) { (void)g; }

}  // namespace px
