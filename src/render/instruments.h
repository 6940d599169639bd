// Minimap, compass and bio-trace.
#pragma once

#include "game.h"

namespace px {

void DrawMinimap(Game& g, int player);
void DrawCompass(Game& g, int player);
void DrawBioTrace(Game& g, int player);
void StepBioTraces(Game& g);
void ResetBioTraces(Game& g);

}  // namespace px
