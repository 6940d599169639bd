// The heads-up display over the views.
#pragma once

#include "game.h"

namespace px {

void DrawHud(Game& g);
void DrawStatusPanel(Game& g);
void DrawFrameOverlay(Game& g);
void DrawCrewPanel(Game& g, int player);
void DrawCrewTabs(Game& g);
void StepBlink(Game& g);

}  // namespace px
