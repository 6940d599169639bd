/*
 * Predicts where a crosshair will be after one turn and picks the steering that brings it closest
 * to a target. CrosshairOf copies a crew member's view and aim, Predict applies a trial step to
 * the copy, and SteerTowards compares the results. Overlaps and Reachable test and clip target
 * boxes. Nothing here changes game state.
 */
#include "autopilot/aiming.h"

#include <algorithm>
#include <cstdlib>

#include "crew/crew.h"
#include "crew/shooting.h"
#include "world/map.h"

namespace px::autopilot {

int Crosshair::RingX() const { return WrapRing(viewX + aimX - kViewLeft); }

Crosshair CrosshairOf(const CrewMember& m) { return {m.view_x, m.aim_x, m.aim_y}; }

// Mirrors the crew turn: move, pin to the view edge by turning, clamp, wrap.
Crosshair Predict(const Crosshair& c, Steer s, int speed) {
  Crosshair n = c;
  n.aimX += s.dx * speed;
  n.aimY += s.dy * speed;
  // At an edge the view turns by the full speed: 3 pixels short of it at speed 8, the ring
  // position moves 3 + 8 = 11.
  if (n.aimX < kAimMinX) {
    n.aimX = kAimMinX;
    n.viewX -= speed;
  }
  if (n.aimX > kAimMaxX) {
    n.aimX = kAimMaxX;
    n.viewX += speed;
  }
  n.aimY = std::clamp(n.aimY, kAimMinY, kAimMaxY);
  if (n.viewX < kViewMinX) n.viewX += kRingLength;
  if (n.viewX > kViewMaxX) n.viewX -= kRingLength;
  return n;
}

// Signed shorter way from a to b: on a ring of 1000, 990 to 10 gives 20 and 10 to 990 gives -20.
int RingDelta(int a, int b) {
  int d = WrapRing(b - a);
  return d > kRingLength / 2 ? d - kRingLength : d;
}

// The axes can be tried separately because Predict moves them independently. On a tie the lower
// step wins.
Steer SteerTowards(const Crosshair& c, int speed, int x, int y) {
  Steer best;
  int bestX = 1 << 30;
  for (int dx = -1; dx <= 1; ++dx) {
    const int dist = std::abs(RingDelta(Predict(c, {dx, 0}, speed).RingX(), WrapRing(x)));
    if (dist < bestX) bestX = dist, best.dx = dx;
  }
  int bestY = 1 << 30;
  for (int dy = -1; dy <= 1; ++dy) {
    const int dist = std::abs(Predict(c, {0, dy}, speed).aimY - y);
    if (dist < bestY) bestY = dist, best.dy = dy;
  }
  return best;
}

bool Overlaps(const Box& b, int x, int y) {
  return !b.empty && RectsOverlap(x, y, kCrosshairSize, kCrosshairSize, b.left, b.top, b.w, b.h);
}

// Clips without wrapping, so a part beyond the ring's end is dropped.
Box Reachable(Box b) {
  if (b.empty) return b;
  const int left = std::max(b.left, 0), right = std::min(b.left + b.w, kRingLength - 1);
  const int top = std::max(b.top, kAimMinY), bottom = std::min(b.top + b.h, kAimMaxY);
  if (left > right || top > bottom) return Box{};
  return Box{left, top, right - left, bottom - top, false};
}

}  // namespace px::autopilot
