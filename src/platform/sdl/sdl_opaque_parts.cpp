/*
 * Cuts a cell of a picture into rectangles of opaque pixels, scanning its rows from the top. Each
 * run of opaque pixels extends a rectangle that ends in the row above or starts a new one. A
 * partly transparent pixel or too many rectangles ends the scan with an empty, unusable result.
 */
#include "platform/sdl/sdl_opaque_parts.h"

namespace px::sdl {

namespace {

// More rectangles than this cost more in draw calls than blending saves.
constexpr size_t kMaxParts = 24;

}  // namespace

OpaqueParts FindOpaqueParts(const std::vector<uint32_t>& argb, int w, const SDL_Rect& cell) {
  OpaqueParts parts;
  std::vector<size_t> open;  // indices of the rectangles that reach the row above
  for (int y = 0; y < cell.h; ++y) {
    std::vector<size_t> reached;
    const uint32_t* row = argb.data() + size_t(cell.y + y) * w + cell.x;
    for (int x = 0; x < cell.w;) {
      const uint32_t alpha = row[x] >> 24;
      if (alpha != 0 && alpha != 255) return OpaqueParts{};
      if (alpha == 0) {
        ++x;
        continue;
      }
      int end = x;
      while (end < cell.w && (row[end] >> 24) == 255) ++end;
      if (end < cell.w && (row[end] >> 24) != 0) return OpaqueParts{};
      bool joined = false;
      for (size_t i : open) {
        SDL_Rect& r = parts.rects[i];
        // Only equal runs join: columns 2 to 4 in rows 0 and 1 make one rectangle of height 2, and
        // columns 2 to 5 in row 2 start another.
        if (r.x == x && r.w == end - x && r.y + r.h == y) {
          ++r.h;
          reached.push_back(i);
          joined = true;
          break;
        }
      }
      if (!joined) {
        if (parts.rects.size() == kMaxParts) return OpaqueParts{};
        parts.rects.push_back(SDL_Rect{x, y, end - x, 1});
        reached.push_back(parts.rects.size() - 1);
      }
      x = end;
    }
    open.swap(reached);
  }
  parts.usable = true;
  return parts;
}

}  // namespace px::sdl
