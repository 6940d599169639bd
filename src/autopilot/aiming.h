// The crosshair as the autopilot sees it: where the keys of this frame will
// put it, and which keys bring it closer to a point of the ring.
#pragma once

#include "game.h"

namespace px::autopilot {

// The crosshair of one crew member: view and screen position.
struct Crosshair {
  int viewX = 0, aimX = 0, aimY = 0;
  int RingX() const;   // 0..3327
};

// A rectangle of room coordinates (ring x, screen y), edges inclusive.
struct Box {
  int left = 0, top = 0, w = 0, h = 0;
  bool empty = true;
};

// Direction keys of one frame: dx -1 LEFT, 1 RIGHT; dy -1 UP, 1 DOWN.
struct Steer {
  int dx = 0, dy = 0;
};

Crosshair CrosshairOf(const CrewMember& m);
// Where the crosshair stands after one frame of these direction keys.
Crosshair Predict(const Crosshair& c, Steer s, int speed);
// Signed shortest way round the ring from a to b (-1663..1664).
int RingDelta(int a, int b);
// The keys whose predicted crosshair lies nearest to (x, y).
Steer SteerTowards(const Crosshair& c, int speed, int x, int y);
// The 2 x 2 crosshair at (x, y) overlaps the box (plain numbers, no wrap).
bool Overlaps(const Box& b, int x, int y);
// The part of a box the crosshair can reach: ring x 0..3327, y 93..316.
Box Reachable(Box b);

}  // namespace px::autopilot
