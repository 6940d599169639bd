// Placeholder bodies; the owner of this file replaces them.
#include "render/hud.h"

namespace px {

void DrawHud(Game& g) { (void)g; }
void DrawStatusPanel(Game& g) { (void)g; }
void DrawFrameOverlay(Game& g) { (void)g; }
void DrawCrewPanel(Game& g, int player) { (void)g; (void)player; }
void DrawCrewTabs(Game& g) { (void)g; }
void StepBlink(Game& g) { (void)g; }

}  // namespace px
