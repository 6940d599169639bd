// Placeholder bodies; the owner of this file replaces them.
#include "render/views.h"

namespace px {

void DrawViews(Game& g) { (void)g; }
void DrawRoomView(Game& g, int player) { (void)g; (void)player; }
void StepAnimationCounters(Game& g) { (void)g; }
void StepStaticNoise(Game& g) { (void)g; }

}  // namespace px
namespace px {
// [colour set][row: own channels, normal, blast, minimap][channel 1..3]
const int RoomColours[7][4][4] = {
    {{0, 0, 0, 0}, {0, 150, 150, 150}, {0, 255, 255, 255}, {0, 0, 0, 0}},
    {{0, 1, 0, 0}, {0, 150, 0, 0}, {0, 255, 255, 255}, {0, 255, 0, 0}},
    {{0, 0, 0, 1}, {0, 0, 0, 150}, {0, 255, 255, 255}, {0, 0, 0, 255}},
    {{0, 0, 1, 0}, {0, 0, 150, 0}, {0, 255, 255, 255}, {0, 0, 255, 0}},
    {{0, 0, 1, 1}, {0, 0, 150, 150}, {0, 255, 255, 255}, {0, 0, 255, 255}},
    {{0, 1, 0, 0}, {0, 100, 70, 25}, {0, 255, 255, 255}, {0, 225, 150, 50}},
    {{0, 0, 0, 0}, {0, 12, 12, 12}, {0, 255, 255, 255}, {0, 255, 255, 255}},
};
const int OccupantY[7] = {0, 110, 264, 70, 216, 154, 0};
const int OccupantAttackY[7] = {0, 130, 240, 70, 0, 0, 0};
}  // namespace px
