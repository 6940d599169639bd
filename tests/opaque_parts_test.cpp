// The opaque parts of a cell cover exactly its opaque pixels, or the cell is
// drawn blended as a whole.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sdl/sdl_opaque_parts.h"

namespace px::sdl {
namespace {

// A picture from rows of '#' (opaque), '.' (transparent) and '+' (half).
std::vector<uint32_t> Picture(const std::vector<std::string>& rows) {
  std::vector<uint32_t> argb;
  for (const std::string& row : rows)
    for (char c : row) argb.push_back(c == '#' ? 0xFF336699u : c == '+' ? 0x80336699u : 0x00336699u);
  return argb;
}

TEST(OpaqueParts, CoverExactlyTheOpaquePixelsOfTheCell) {
  const std::vector<std::vector<std::string>> pictures = {
      {"......", "......"},
      {"######", "######", "######"},
      {"######", "#....#", "#....#", "######"},  // a board with a hole
      {"..##..", ".####.", "######", ".####.", "..##.."},
      {"#.#.#.", "######", "......", "##..##"},
  };
  for (const auto& rows : pictures) {
    const int w = int(rows[0].size()), h = int(rows.size());
    const auto argb = Picture(rows);
    // The cell leaves out the picture's first column and row.
    const SDL_Rect cell{1, 1, w - 1, h - 1};
    const OpaqueParts parts = FindOpaqueParts(argb, w, cell);
    ASSERT_TRUE(parts.usable) << rows[0];
    std::vector<int> covered(size_t(cell.w) * cell.h, 0);
    for (const SDL_Rect& r : parts.rects)
      for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x) {
          ASSERT_TRUE(x >= 0 && y >= 0 && x < cell.w && y < cell.h);
          ++covered[size_t(y) * cell.w + x];
        }
    for (int y = 0; y < cell.h; ++y)
      for (int x = 0; x < cell.w; ++x)
        EXPECT_EQ(covered[size_t(y) * cell.w + x], rows[y + 1][x + 1] == '#' ? 1 : 0) << x << "," << y;
  }
}

TEST(OpaqueParts, PartialAlphaOrTooManyPartsDrawTheCellBlended) {
  EXPECT_FALSE(FindOpaqueParts(Picture({"####", "#+##"}), 4, SDL_Rect{0, 0, 4, 2}).usable);
  EXPECT_FALSE(FindOpaqueParts(Picture({"..+#", "...."}), 4, SDL_Rect{0, 0, 4, 2}).usable);
  std::vector<std::string> checkers;
  for (int y = 0; y < 16; ++y) checkers.push_back(y % 2 ? "#.#.#.#." : ".#.#.#.#");
  EXPECT_FALSE(FindOpaqueParts(Picture(checkers), 8, SDL_Rect{0, 0, 8, 16}).usable);
  // Half alpha outside the cell does not count.
  EXPECT_TRUE(FindOpaqueParts(Picture({"+##", "+##"}), 3, SDL_Rect{1, 0, 2, 2}).usable);
}

}  // namespace
}  // namespace px::sdl
