// The status panel that pauses play, and the mission's progress.
#pragma once

#include "game.h"

namespace px {

void ResetStatusPanel(Game& g);
void OpenStatusPanel(Game& g, int flashValue);
void PanelPulseStep(Game& g);        // shared with the end screens
void SlideOutStep(Game& g);          // panel closing slide, shared with the end screens
void SlideInStep(Game& g);           // panel opening slide
void UpdatePanelX(Game& g);          // panelLeftX / panelRightX from panelSlide
bool ClosingKeyHeld(const Game& g);  // P, Space, Enter, ESC, either SHOOT key, held
bool ConfirmKeyHit(const Game& g);   // the same keys, hit this frame
void StatusPanelStep(Game& g);
void CheckMissionProgress(Game& g);

}  // namespace px
