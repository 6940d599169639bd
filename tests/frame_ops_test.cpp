// The regions drawn again between two frames: outside them every pixel is
// covered by the same draws in the same order in both frames, and a scaled,
// mirrored or rotated draw that crosses one lies wholly inside it.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "platform/sdl/sdl_frame_ops.h"

namespace px::sdl {
namespace {

// The frame is kept this small because the soundness check visits each of its 6144 pixels, and the
// random test runs that check up to 100 times.
constexpr int kW = 96, kH = 64;

DrawCall Sprite(float x, float y, int w = 8, int h = 8) {
  DrawCall c;
  c.texture = 1;
  c.srcW = w;
  c.srcH = h;
  c.x = x;
  c.y = y;
  c.viewW = kW;
  c.viewH = kH;
  return c;
}

// Takes another texture than Sprite, so the two stay different draws even at the same place. The 8
// x 8 source at scale 3 spans 24 x 24 pixels.
DrawCall Scaled(float x, float y, float scale) {
  DrawCall c = Sprite(x, y);
  c.texture = 2;
  c.scaleX = c.scaleY = scale;
  return c;
}

std::vector<FrameOp> Frame(const std::vector<DrawCall>& calls) {
  std::vector<FrameOp> ops{ClearOp(kW, kH)};
  for (const DrawCall& c : calls) ops.push_back(ImageOp(c));
  return ops;
}

// The right and bottom edges are outside: a rectangle at x 0 with width 8 holds 0 to 7.
// Neighbouring rectangles therefore never share a pixel.
bool Inside(const SDL_Rect& r, int x, int y) { return x >= r.x && y >= r.y && x < r.x + r.w && y < r.y + r.h; }

bool Contains(const SDL_Rect& outer, const SDL_Rect& inner) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
         inner.y + inner.h <= outer.y + outer.h;
}

// The ops covering a pixel, in order.
std::vector<const FrameOp*> Cover(const std::vector<FrameOp>& ops, int x, int y) {
  // Points into ops, so the result is valid only while that vector lives unchanged.
  std::vector<const FrameOp*> cover;
  for (const FrameOp& op : ops)
    if (Inside(op.bounds, x, y)) cover.push_back(&op);
  return cover;
}

// Every pixel outside the regions keeps its cover; every non-local op of
// the new frame crossing a region lies inside it.
void ExpectRegionsSound(const std::vector<FrameOp>& last, const std::vector<FrameOp>& now,
                        const std::vector<SDL_Rect>& regions) {
  // A failed ASSERT leaves only this helper, not the test that called it, so a caller that wants
  // to stop has to ask HasFailure itself.
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      bool redrawn = false;
      for (const SDL_Rect& r : regions) redrawn = redrawn || Inside(r, x, y);
      if (redrawn) continue;
      const auto a = Cover(last, x, y), b = Cover(now, x, y);
      // The sizes must agree before the loop below may index b by a's positions.
      ASSERT_EQ(a.size(), b.size()) << "pixel " << x << "," << y;
      for (size_t i = 0; i < a.size(); ++i) ASSERT_TRUE(SameOp(*a[i], *b[i])) << "pixel " << x << "," << y;
    }
  for (const FrameOp& op : now)
    for (const SDL_Rect& r : regions)
      if (!op.local && Overlap(op.bounds, r)) {
        // Tested against each region crossed, so an op reaching into two regions must lie whole
        // inside both.
        EXPECT_TRUE(Contains(r, op.bounds));
      }
}

// Pixels shared by overlapping regions count once per region, as they would be drawn once for
// each.
int64_t Area(const std::vector<SDL_Rect>& regions) {
  int64_t area = 0;
  for (const SDL_Rect& r : regions) area += int64_t(r.w) * r.h;
  return area;
}

TEST(ChangedRegions, CasesStaySoundAndSmall) {
  struct Case {
    const char* what;
    std::vector<DrawCall> last, now;
    int64_t maxArea;  // pixels drawn again at most
  };
  // The limits allow one spare pixel on each side of a changed area. An 8 x 8 sprite may cost 10 x
  // 10; the swapped pair spans x 10 to 22, so 14 x 10. In the last case the change pulls in the
  // first scaled draw (x 24 to 48), which overlaps the second (46 to 70): together 46 x 24, with
  // the border 48 x 26.
  const Case cases[] = {
      {"nothing changed", {Sprite(10, 10), Scaled(40, 20, 2)}, {Sprite(10, 10), Scaled(40, 20, 2)}, 0},
      {"a sprite moved, far from the rest", {Sprite(10, 10), Sprite(80, 50)}, {Sprite(12, 10), Sprite(80, 50)}, 2 * 12 * 10},
      {"a sprite tinted", {Sprite(10, 10)}, {[] { DrawCall c = Sprite(10, 10); c.r = 100; return c; }()}, 10 * 10},
      {"a sprite removed", {Sprite(10, 10), Sprite(50, 30)}, {Sprite(50, 30)}, 10 * 10},
      {"a sprite added on top", {Sprite(10, 10)}, {Sprite(10, 10), Sprite(14, 14)}, 10 * 10},
      {"two overlapping sprites swapped", {Sprite(10, 10), Sprite(14, 10)}, {Sprite(14, 10), Sprite(10, 10)}, 14 * 10},
      {"a change under a scaled draw", {Sprite(30, 20), Scaled(24, 16, 3)}, {Sprite(31, 20), Scaled(24, 16, 3)}, 26 * 26},
      {"a change under a scaled draw under another", {Sprite(30, 20), Scaled(24, 16, 3), Scaled(46, 16, 3)},
       {Sprite(31, 20), Scaled(24, 16, 3), Scaled(46, 16, 3)}, 48 * 26},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto last = Frame(c.last), now = Frame(c.now);
    const auto regions = ChangedRegions(last, now, kW, kH);
    ExpectRegionsSound(last, now, regions);
    EXPECT_LE(Area(regions), c.maxArea);
  }
}

TEST(ChangedRegions, MirroredAndRotatedDrawsAreRedrawnWhole) {
  DrawCall mirrored = Sprite(40, 20, 16, 16);
  mirrored.scaleX = -1;
  DrawCall rotated = Sprite(70, 30, 16, 8);
  rotated.handleX = 8;
  rotated.handleY = 4;
  rotated.rotation = 30;
  for (const DrawCall& big : {mirrored, rotated}) {
    // The small sprite moves by one pixel while overlapping the big draw's position, so the change
    // touches a draw that can't be redrawn in part.
    const auto last = Frame({Sprite(big.x - 4, big.y), big}), now = Frame({Sprite(big.x - 3, big.y), big});
    const auto regions = ChangedRegions(last, now, kW, kH);
    ExpectRegionsSound(last, now, regions);
    // With no regions the containment half of the check would have nothing to test.
    ASSERT_FALSE(regions.empty());
  }
}

// Random frames changed the way a game changes them: moves, tints, draws
// coming and going, swapped order, scaled draws among them.
TEST(ChangedRegions, RandomChangesStaySound) {
  // The fixed seed repeats the same rounds on each run with the same build, so a reported round
  // number can be reproduced.
  std::mt19937 random(7);
  const auto pick = [&random](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
  const auto randomCall = [&] {
    // Positions run from -8 to 103 across and -8 to 71 down, so some draws are cut by the frame's
    // edge or miss it.
    DrawCall c = Sprite(float(pick(kW + 16) - 8), float(pick(kH + 16) - 8), 1 + pick(20), 1 + pick(20));
    if (pick(4) == 0) c.scaleX = c.scaleY = 0.5f + float(pick(4));
    // Comes after the scale is chosen, so that mirroring keeps its size: 2.5 becomes -2.5.
    if (pick(8) == 0) c.scaleX = -c.scaleX;
    if (pick(10) == 0) c.rotation = float(pick(360));
    if (pick(3) == 0) {
      // The left edge is at most 47 and the width 48, so the viewport stays within the 96 pixels.
      c.viewX = pick(kW / 2);
      c.viewW = kW / 2;
    }
    return c;
  };
  for (int round = 0; round < 100; ++round) {
    std::vector<DrawCall> last;
    for (int i = 0, n = 1 + pick(40); i < n; ++i) last.push_back(randomCall());
    std::vector<DrawCall> now = last;
    // No changes at all is a valid round. Erasing may empty the list, and pick needs at least one
    // item to choose from, hence the second condition.
    for (int k = 0, changes = pick(5); k < changes && !now.empty(); ++k) {
      const size_t i = size_t(pick(int(now.size())));
      switch (pick(5)) {
        case 0: now[i].x += float(1 + pick(6)); break;
        case 1: now[i].g = pick(256); break;
        case 2: now.erase(now.begin() + long(i)); break;
        case 3: now.insert(now.begin() + long(i), randomCall()); break;
        case 4: if (i + 1 < now.size()) std::swap(now[i], now[i + 1]); break;
      }
    }
    const auto a = Frame(last), b = Frame(now);
    ExpectRegionsSound(a, b, ChangedRegions(a, b, kW, kH));
    if (HasFailure()) {
      ADD_FAILURE() << "round " << round;
      return;
    }
  }
}

TEST(ChangedRegions, TextIsComparedByItsWordsPlaceAndColour) {
  const std::vector<FrameOp> last{ClearOp(kW, kH), TextOp(4, 4, "SCORE 10", 255, 255, 255)};
  EXPECT_TRUE(ChangedRegions(last, last, kW, kH).empty());
  // Each of these differs from the last frame's text in one thing only: a character, the x
  // position, the green part.
  for (const FrameOp& changed : {TextOp(4, 4, "SCORE 11", 255, 255, 255), TextOp(5, 4, "SCORE 10", 255, 255, 255),
                                 TextOp(4, 4, "SCORE 10", 255, 0, 255)}) {
    const std::vector<FrameOp> now{ClearOp(kW, kH), changed};
    const auto regions = ChangedRegions(last, now, kW, kH);
    ExpectRegionsSound(last, now, regions);
    EXPECT_FALSE(regions.empty());
  }
}

}  // namespace
}  // namespace px::sdl
