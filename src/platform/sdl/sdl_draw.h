// Drawing DrawCalls with an SDL_Renderer, shared by the SDL back end and the
// headless screenshots, plus the built-in debug font.
#pragma once

#include <SDL2/SDL.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace px::sdl {

// A static ARGB8888 texture from 0xAARRGGBB pixels; nullptr on failure.
SDL_Texture* CreateImageTexture(SDL_Renderer* renderer, const std::vector<uint32_t>& argb, int w,
                                int h, bool filtered);

// Whether a call can touch its viewport at all; RenderCall draws nothing
// otherwise.
bool TouchesViewport(const DrawCall& call);
// Where a picture lands on the screen, before clipping: its scaled and
// mirrored rectangle about the handle, or for a rotated picture the square
// around the circle about its pivot through its farthest corner.
struct DrawExtent {
  float left = 0, top = 0, right = 0, bottom = 0;
};
DrawExtent PictureExtent(const DrawCall& call);

// The alpha a call is drawn with: its alpha for alpha blending, else full.
uint8_t AlphaMod(const DrawCall& call);

// Draws one call 1:1 into the renderer's current target: origin and handle
// applied, negative scale mirroring about the handle, rotation clockwise
// about the handle, clipped to the viewport (or to `clip`, when given).
// Opaque frames drawn at full strength skip blending.
void RenderCall(SDL_Renderer* renderer, SDL_Texture* texture, const DrawCall& call,
                const SDL_Rect* clip = nullptr);

// The built-in text font: 5 x 7 glyphs (descenders below) in 8 x 8 cells
// for ASCII 32..126.
class DebugFont {
 public:
  static constexpr int kCell = 8;

  DebugFont() = default;
  DebugFont(const DebugFont&) = delete;
  DebugFont& operator=(const DebugFont&) = delete;
  ~DebugFont();

  // Draws text with its top-left corner at (x, y), clipped to `clip` when
  // given; builds the glyph texture on first use for this renderer.
  void Draw(SDL_Renderer* renderer, int x, int y, const std::string& text, int r, int g, int b,
            const SDL_Rect* clip = nullptr);
  // Drops the glyph texture (before its renderer is destroyed).
  void Release();

 private:
  bool Build(SDL_Renderer* renderer);

  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
};

}  // namespace px::sdl
