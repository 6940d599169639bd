/*
 * Works out which rectangles of a frame must be drawn again when its list of draw operations
 * changes. ClearOp, ImageOp and TextOp turn a draw into an op that carries the bounds it may
 * touch. ChangedRegions walks two such lists with SameOp as the test for equality, collects the
 * bounds of the ops left unmatched, clips them to the frame, then grows and merges them. No state
 * is kept between calls, so the result depends on the arguments alone.
 */
#include "platform/sdl/sdl_frame_ops.h"

#include <algorithm>
#include <cmath>

#include "platform/sdl/sdl_draw.h"

namespace px::sdl {

namespace {

// How far ahead the comparison looks for a draw that moved in the list.
constexpr int kLookAhead = 48;
// More rectangles than this are drawn as their bounding box.
constexpr size_t kMaxRegions = 16;

SDL_Rect Union(const SDL_Rect& a, const SDL_Rect& b) {
  SDL_Rect u;
  SDL_UnionRect(&a, &b, &u);
  return u;
}

bool Contains(const SDL_Rect& outer, const SDL_Rect& inner) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
         inner.y + inner.h <= outer.y + outer.h;
}

int64_t Area(const SDL_Rect& r) { return int64_t(r.w) * r.h; }

bool SameCall(const DrawCall& a, const DrawCall& b) {
  return a.texture == b.texture && a.srcX == b.srcX && a.srcY == b.srcY && a.srcW == b.srcW &&
         a.srcH == b.srcH && a.x == b.x && a.y == b.y && a.handleX == b.handleX && a.handleY == b.handleY &&
         a.r == b.r && a.g == b.g && a.b == b.b && a.alpha == b.alpha && a.blend == b.blend &&
         a.scaleX == b.scaleX && a.scaleY == b.scaleY && a.rotation == b.rotation &&
         a.originX == b.originX && a.originY == b.originY && a.viewX == b.viewX && a.viewY == b.viewY &&
         a.viewW == b.viewW && a.viewH == b.viewH && a.opaque == b.opaque;
}

// The rectangles of the ops the two lists do not share, in an order-keeping
// match: a pixel outside them is covered by the same ops in the same order
// in both lists.
std::vector<SDL_Rect> UnsharedBounds(const std::vector<FrameOp>& last, const std::vector<FrameOp>& now) {
  std::vector<SDL_Rect> rects;
  const auto add = [&rects](const FrameOp& op) {
    if (op.bounds.w > 0 && op.bounds.h > 0) rects.push_back(op.bounds);
  };
  size_t i = 0, j = 0;
  while (i < last.size() && j < now.size()) {
    if (SameOp(last[i], now[j])) {
      ++i, ++j;
      continue;
    }
    // The nearest match wins, and at equal distance a dropped op is preferred to an added one.
    // With last = A B C and now = A C, B differs from C, k = 1 finds C in last, so dropped is 1
    // and only the bounds of B are added.
    size_t dropped = 0, added = 0;  // ops skipped in last, in now, to meet again
    for (size_t k = 1; k <= kLookAhead && dropped == 0 && added == 0; ++k) {
      if (i + k < last.size() && SameOp(last[i + k], now[j])) dropped = k;
      else if (j + k < now.size() && SameOp(last[i], now[j + k])) added = k;
    }
    // With no match in reach, both ops count as changed. An image that moved thus adds its old and
    // its new place, and both indices advance, so the loop ends.
    if (dropped == 0 && added == 0) dropped = added = 1;
    for (size_t k = 0; k < dropped; ++k) add(last[i++]);
    for (size_t k = 0; k < added; ++k) add(now[j++]);
  }
  for (; i < last.size(); ++i) add(last[i]);
  for (; j < now.size(); ++j) add(now[j]);
  return rects;
}

// Grows rectangles over the non-local ops that cross them and merges the
// rectangles that overlap, until neither changes anything.
void GrowAndMerge(std::vector<SDL_Rect>& rects, const std::vector<FrameOp>& now) {
  for (bool changed = true; changed;) {
    changed = false;
    for (const FrameOp& op : now) {
      // Local ops may be cut by a region's edge, so they never force it to grow.
      if (op.local || op.bounds.w <= 0) continue;
      for (SDL_Rect& r : rects)
        if (Overlap(r, op.bounds) && !Contains(r, op.bounds)) {
          // A grown rectangle may now cross an op already passed in this loop, so another round is
          // needed. Rectangles only grow or merge here, which is why the rounds come to an end.
          r = Union(r, op.bounds);
          changed = true;
        }
    }
    for (size_t a = 0; a < rects.size(); ++a)
      for (size_t b = a + 1; b < rects.size();) {
        const SDL_Rect u = Union(rects[a], rects[b]);
        // Rectangles that do not overlap are merged too when the union covers no more than both
        // apart: two 10 x 10 squares side by side give 200 against 100 + 100.
        if (Overlap(rects[a], rects[b]) || Area(u) <= Area(rects[a]) + Area(rects[b])) {
          rects[a] = u;
          rects.erase(rects.begin() + b);
          changed = true;
        } else {
          // Advances only when nothing was erased, since erasing moves the next rectangle into
          // place b.
          ++b;
        }
      }
    if (rects.size() > kMaxRegions) {
      SDL_Rect box = rects[0];
      for (const SDL_Rect& r : rects) box = Union(box, r);
      rects.assign(1, box);
      // The box can cross non-local ops that none of its parts touched, so it goes through the
      // growing step again.
      changed = true;
    }
  }
}

}  // namespace

// Rectangles that only share an edge do not overlap, and an empty one overlaps nothing.
bool Overlap(const SDL_Rect& a, const SDL_Rect& b) { return SDL_HasIntersection(&a, &b) == SDL_TRUE; }

FrameOp ClearOp(int frameW, int frameH) {
  FrameOp op;
  op.kind = FrameOp::Kind::Clear;
  op.bounds = SDL_Rect{0, 0, frameW, frameH};
  return op;
}

// The picture's rectangle as RenderCall places it, a pixel wider on every
// side for rounding; a rotated picture's circle about its pivot.
FrameOp ImageOp(const DrawCall& c) {
  FrameOp op;
  op.kind = FrameOp::Kind::Image;
  op.call = c;
  // SameCall ignores the name, so draws that differ only in it still match, and the stored op
  // keeps no pointer to it.
  op.call.name = nullptr;
  const bool mirrored = c.scaleX < 0 || c.scaleY < 0;
  // The fabs tests let a scale of -1 through; the mirrored test is what rules it out.
  op.local = std::fabs(c.scaleX) == 1 && std::fabs(c.scaleY) == 1 && !mirrored && c.rotation == 0;
  // The op stays in the list with empty bounds: it still takes part in the matching but adds no
  // rectangle.
  if (!TouchesViewport(c)) return op;
  const DrawExtent e = PictureExtent(c);
  // A left edge of 10.3 gives 9 and a right edge of 20.2 gives 22. The limits keep far-off edges
  // within what an int can hold, as converting a float beyond that is undefined.
  const auto lo = [](float v) { return static_cast<int>(std::floor(std::max(v, -1e6f))) - 1; };
  const auto hi = [](float v) { return static_cast<int>(std::ceil(std::min(v, 1e6f))) + 1; };
  const SDL_Rect picture{lo(e.left), lo(e.top), hi(e.right) - lo(e.left), hi(e.bottom) - lo(e.top)};
  const SDL_Rect view{c.viewX, c.viewY, c.viewW, c.viewH};
  if (!SDL_IntersectRect(&picture, &view, &op.bounds)) op.bounds = SDL_Rect{0, 0, 0, 0};
  return op;
}

FrameOp TextOp(int x, int y, const std::string& text, int r, int g, int b) {
  FrameOp op;
  op.kind = FrameOp::Kind::Text;
  op.call.x = static_cast<float>(x);
  op.call.y = static_cast<float>(y);
  op.call.r = r;
  op.call.g = g;
  op.call.b = b;
  op.text = text;
  // One cell per byte of the string, on a single line; an empty text gets zero width and so adds
  // no region.
  op.bounds = SDL_Rect{x, y, DebugFont::kCell * static_cast<int>(text.size()), DebugFont::kCell};
  return op;
}

bool SameOp(const FrameOp& a, const FrameOp& b) {
  if (a.kind != b.kind) return false;
  switch (a.kind) {
    case FrameOp::Kind::Clear: return true;
    case FrameOp::Kind::Image: return SameCall(a.call, b.call);
    case FrameOp::Kind::Text:
      return a.call.x == b.call.x && a.call.y == b.call.y && a.call.r == b.call.r && a.call.g == b.call.g &&
             a.call.b == b.call.b && a.text == b.text;
  }
  return false;
}

std::vector<SDL_Rect> ChangedRegions(const std::vector<FrameOp>& last, const std::vector<FrameOp>& now,
                                     int frameW, int frameH) {
  const SDL_Rect frame{0, 0, frameW, frameH};
  std::vector<SDL_Rect> rects;
  for (const SDL_Rect& r : UnsharedBounds(last, now)) {
    SDL_Rect inside;
    if (SDL_IntersectRect(&r, &frame, &inside)) rects.push_back(inside);
  }
  GrowAndMerge(rects, now);
  // Growing can take in op bounds that reach past the frame, so the rectangles are clipped a
  // second time.
  for (SDL_Rect& r : rects) SDL_IntersectRect(&r, &frame, &r);
  return rects;
}

}  // namespace px::sdl
