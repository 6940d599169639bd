/*
 * Replays a recorded list of ops into an in-memory 1024 x 768 surface and hands out that surface's
 * own pixels. Surface, renderer and textures are made on demand and kept between frames. Textures
 * are cached by id, so Forget must run before an id stands for other pixels.
 */
#include "platform/screenshot/sdl_replay.h"

#include <SDL2/SDL.h>

#include "platform/sdl/sdl_draw.h"

namespace px {

namespace {

constexpr int kScreenW = 1024, kScreenH = 768;

class SdlReplay : public FrameReplay {
 public:
  // Textures belong to the renderer, and the renderer draws into the surface, so they are released
  // in that order.
  ~SdlReplay() override {
    font_.Release();
    for (auto& [id, t] : cache_) SDL_DestroyTexture(t);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
  }

  void Forget(int texture) override {
    auto it = cache_.find(texture);
    if (it == cache_.end()) return;
    SDL_DestroyTexture(it->second);
    cache_.erase(it);
  }

  const uint32_t* Render(const std::vector<Op>& ops, const std::map<int, Texture>& textures,
                         int& pitch) override {
    if (!surface_) Build();
    // When only the renderer failed, the surface stays set and Build is not tried again.
    if (!renderer_) return nullptr;
    ClearScreen();
    for (const Op& op : ops) {
      switch (op.kind) {
        case Op::ClearScreen: ClearScreen(); break;
        case Op::Text: font_.Draw(renderer_, op.x, op.y, op.text, op.r, op.g, op.b); break;
        case Op::Image: sdl::RenderCall(renderer_, TextureFor(op.call.texture, textures), op.call); break;
      }
    }
    // SDL may batch draw commands; without the flush the pixels could lack the last ones.
    SDL_RenderFlush(renderer_);
    pitch = surface_->pitch;
    // The surface keeps ownership, and the next Render overwrites these pixels.
    return static_cast<const uint32_t*>(surface_->pixels);
  }

 private:
  void Build() {
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, kScreenW, kScreenH, 32, SDL_PIXELFORMAT_ARGB8888);
    if (surface_) renderer_ = SDL_CreateSoftwareRenderer(surface_);
  }

  void ClearScreen() {
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
  }

  SDL_Texture* TextureFor(int id, const std::map<int, Texture>& textures) {
    if (auto it = cache_.find(id); it != cache_.end()) return it->second;
    auto data = textures.find(id);
    if (data == textures.end()) return nullptr;
    SDL_Texture* t = sdl::CreateImageTexture(renderer_, data->second.argb, data->second.w,
                                             data->second.h, data->second.filtered);
    // A failure is not cached, so the next op with this id tries again.
    if (t) cache_[id] = t;
    return t;
  }

  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::map<int, SDL_Texture*> cache_;
  sdl::DebugFont font_;
};

}  // namespace

std::unique_ptr<FrameReplay> MakeSdlReplay() { return std::make_unique<SdlReplay>(); }

}  // namespace px
