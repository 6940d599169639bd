// The status panel that pauses play, and the mission's progress.
#pragma once

#include "game.h"

namespace px {

void ResetStatusPanel(Game& g);
// Opens the panel (pausein sound, counters shown from zero); flashValue 1
// marks a new attack wave.
void OpenStatusPanel(Game& g, int flashValue);
void PanelPulseStep(Game& g);        // shared with the end screens
// Closing slide: speeds up to 75 px per frame; at the end panelSlide is 0
// and panelSpeed 75 again. panelOpen and panelClosing are left as they are.
void SlideOutStep(Game& g);
// Opening slide: slows down to 1 px per frame, stops at 422.
void SlideInStep(Game& g);
void UpdatePanelX(Game& g);          // panelLeftX / panelRightX from panelSlide
bool ClosingKeyHeld(const Game& g);  // P, Space, Enter, ESC, either SHOOT key, held
bool ConfirmKeyHit(const Game& g);   // the same keys, hit this frame
void StatusPanelStep(Game& g);
// The hive check: its last slime gone opens the panel with the hive flag.
void CheckMissionProgress(Game& g);

}  // namespace px
