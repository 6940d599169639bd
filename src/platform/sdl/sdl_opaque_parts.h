// The opaque parts of a frame cell whose pixels are either fully opaque or
// fully transparent: drawn without blending, they give the pixels the whole
// cell gives blended, at a fraction of the cost.
#pragma once

#include <SDL2/SDL.h>

#include <cstdint>
#include <vector>

namespace px::sdl {

struct OpaqueParts {
  bool usable = false;           // alpha only 0 or 255, in few enough rectangles
  std::vector<SDL_Rect> rects;   // relative to the cell
};

// The cell `cell` of a w-wide 0xAARRGGBB picture as rectangles of opaque
// pixels: runs of each row, joined with the same runs of the rows below.
OpaqueParts FindOpaqueParts(const std::vector<uint32_t>& argb, int w, const SDL_Rect& cell);

}  // namespace px::sdl
