// The room views: panorama, lighting, objects, crosshairs, static.
#pragma once

#include "game.h"

namespace px {

extern const int RoomColours[7][4][4];

void DrawViews(Game& g);
void DrawRoomView(Game& g, int player);
void StepAnimationCounters(Game& g);
void StepStaticNoise(Game& g);

}  // namespace px
