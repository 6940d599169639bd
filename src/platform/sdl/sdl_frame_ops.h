// The frame as a list of what was drawn into it, and the regions where two
// such lists can give different pixels: what the back end draws again to
// turn the last frame into this one.
#pragma once

#include <SDL2/SDL.h>

#include <string>
#include <vector>

#include "platform/platform.h"

namespace px::sdl {

// One thing drawn into the frame, as the back end received it.
struct FrameOp {
  enum class Kind { Clear, Image, Text };
  Kind kind = Kind::Clear;
  DrawCall call;     // Image; for Text, x, y and r, g, b give the place and colour
  std::string text;  // Text
  SDL_Rect bounds{0, 0, 0, 0};  // every pixel it can change
  // Clipped to a smaller rectangle, it draws the same pixels inside it. Not
  // so for scaled, mirrored or rotated images: the software renderer works
  // out their sampling from the clipped rectangle.
  bool local = true;
};

FrameOp ClearOp(int frameW, int frameH);
FrameOp ImageOp(const DrawCall& call);  // bounds empty when it cannot touch its viewport
FrameOp TextOp(int x, int y, const std::string& text, int r, int g, int b);

bool SameOp(const FrameOp& a, const FrameOp& b);

// The rectangles of the frame to draw `now` into again, clipped to each,
// over a frame that holds `last`, so that every pixel ends as `now` drawn
// whole would leave it. Both lists must begin with a clear. Every non-local
// op that crosses a rectangle lies wholly inside it.
std::vector<SDL_Rect> ChangedRegions(const std::vector<FrameOp>& last, const std::vector<FrameOp>& now,
                                     int frameW, int frameH);

bool Overlap(const SDL_Rect& a, const SDL_Rect& b);

}  // namespace px::sdl
