// Placeholder bodies; the owner of this file replaces them.
#include "crew/status_panel.h"

namespace px {

void ResetStatusPanel(Game& g) { (void)g; }
void OpenStatusPanel(Game& g, int flashValue) { (void)g; (void)flashValue; }
void PanelPulseStep(Game& g) { (void)g; }
void SlideOutStep(Game& g) { (void)g; }
void SlideInStep(Game& g) { (void)g; }
void UpdatePanelX(Game& g) { (void)g; }
bool ClosingKeyHeld(const Game& g) { (void)g; return false; }
bool ConfirmKeyHit(const Game& g) { (void)g; return false; }
void StatusPanelStep(Game& g) { (void)g; }
void CheckMissionProgress(Game& g) { (void)g; }

}  // namespace px
