// Drawing the game's frames: textures, draw calls and text into the frame
// target, and the target scaled into the window at each present.
#include "platform/sdl/sdl_platform.h"

namespace px {

int SdlPlatform::CreateTexture(const std::vector<uint32_t>& argb, int w, int h, bool filtered) {
  if (w <= 0 || h <= 0 || argb.size() != size_t(w) * h) return 0;
  Texture t{argb, w, h, filtered, nullptr};
  if (renderer_) {
    t.sdl = sdl::CreateImageTexture(renderer_, argb, w, h, filtered);
    if (!t.sdl) return 0;
  }
  const int id = nextTexture_++;
  textures_[id] = std::move(t);
  return id;
}

void SdlPlatform::DestroyTexture(int texture) {
  auto it = textures_.find(texture);
  if (it == textures_.end()) return;
  if (it->second.sdl) SDL_DestroyTexture(it->second.sdl);
  textures_.erase(it);
}

void SdlPlatform::Draw(const DrawCall& call) {
  if (!renderer_) return;
  auto it = textures_.find(call.texture);
  if (it != textures_.end()) sdl::RenderCall(renderer_, it->second.sdl, call);
}

void SdlPlatform::DrawText(int x, int y, const std::string& text, int r, int g, int b) {
  if (renderer_) font_.Draw(renderer_, x, y, text, r, g, b);
}

void SdlPlatform::Clear() {
  if (!renderer_) return;
  SDL_RenderSetClipRect(renderer_, nullptr);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
}

void SdlPlatform::Present() {
  if (!renderer_) return;
  SDL_SetRenderTarget(renderer_, nullptr);
  int outW = 0, outH = 0;
  SDL_GetRendererOutputSize(renderer_, &outW, &outH);  // the target's size while one is set
  SDL_RenderSetClipRect(renderer_, nullptr);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  outW_ = outW;
  outH_ = outH;
  const Box b = PictureBox(outW, outH, logicalW_, logicalH_, CurrentScale());
  const SDL_Rect box{b.x, b.y, b.w, b.h};
  SDL_RenderCopy(renderer_, target_, nullptr, &box);
  SDL_RenderFlush(renderer_);  // do the frame's drawing before sleeping, flip at the deadline
  PaceBeforePresent();
  SDL_RenderPresent(renderer_);
  PaceAfterPresent();
  SDL_SetRenderTarget(renderer_, target_);
}

}  // namespace px
