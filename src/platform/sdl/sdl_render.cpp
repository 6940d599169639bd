// Drawing the game's frames. The draws of a frame are kept until its present
// and compared with the last frame's: only the regions where they differ are
// drawn again over the pixels kept from the last frame, in the frame target,
// or straight into the window where the software renderer shows the picture
// 1:1. PX719_PLAIN_DRAWING=1 draws every call at once into the target and
// scales the whole target into the cleared window at each present instead.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/sdl/sdl_platform.h"

namespace px {

namespace {

constexpr size_t kMaxTintedCells = 2048;

void FillBlack(SDL_Renderer* renderer, const SDL_Rect* rect) {
  SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderFillRect(renderer, rect);
}

// The parts of the output outside the picture box.
void ClearBars(SDL_Renderer* renderer, const SDL_Rect& box, int outW, int outH) {
  SDL_RenderSetClipRect(renderer, nullptr);
  const SDL_Rect bars[] = {
      {0, 0, outW, box.y},
      {0, box.y + box.h, outW, outH - box.y - box.h},
      {0, box.y, box.x, box.h},
      {box.x + box.w, box.y, outW - box.x - box.w, box.h},
  };
  for (const SDL_Rect& bar : bars)
    if (bar.w > 0 && bar.h > 0) FillBlack(renderer, &bar);
}

}  // namespace

bool SdlPlatform::PlainDrawingAsked() {
  const char* plain = std::getenv("PX719_PLAIN_DRAWING");
  return plain != nullptr && plain[0] != '\0' && std::strcmp(plain, "0") != 0;
}

int SdlPlatform::CreateTexture(const std::vector<uint32_t>& argb, int w, int h, bool filtered) {
  if (w <= 0 || h <= 0 || argb.size() != size_t(w) * h) return 0;
  Texture t{argb, w, h, filtered, nullptr, {}};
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
  DropTintedCells(texture);
}

SDL_Texture* SdlPlatform::SdlTexture(int texture) const {
  auto it = textures_.find(texture);
  return it != textures_.end() ? it->second.sdl : nullptr;
}

void SdlPlatform::Draw(const DrawCall& call) {
  if (!renderer_) return;
  if (plainDrawing_)
    sdl::RenderCall(renderer_, SdlTexture(call.texture), call);
  else
    ops_.push_back(sdl::ImageOp(call));
}

void SdlPlatform::DrawText(int x, int y, const std::string& text, int r, int g, int b) {
  if (!renderer_) return;
  if (plainDrawing_)
    font_.Draw(renderer_, x, y, text, r, g, b);
  else
    ops_.push_back(sdl::TextOp(x, y, text, r, g, b));
}

void SdlPlatform::Clear() {
  if (!renderer_) return;
  if (!plainDrawing_) {
    ops_.push_back(sdl::ClearOp(logicalW_, logicalH_));
    return;
  }
  SDL_RenderSetClipRect(renderer_, nullptr);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
}

void SdlPlatform::Present() {
  if (!renderer_) return;
  ++presents_;
  if (plainDrawing_)
    ComposePlain();
  else
    ComposeRetained();
  checksums_.Take(renderer_);
  SDL_RenderFlush(renderer_);  // do the frame's drawing before sleeping, flip at the deadline
  PaceBeforePresent();
  SDL_RenderPresent(renderer_);
  PaceAfterPresent();
  SDL_SetRenderTarget(renderer_, target_);
}

// Drawn whole, unscaled and at full strength onto whole pixels, a cell whose
// alpha is only 0 or 255 is its opaque parts copied without blending, and an
// unblended cell whose tint repeats is a copy of the cell tinted once.
void SdlPlatform::DrawImage(const DrawCall& call, const SDL_Rect& clip) {
  auto it = textures_.find(call.texture);
  if (it == textures_.end()) return;
  Texture& t = it->second;
  const float left = call.x + call.originX - call.handleX, top = call.y + call.originY - call.handleY;
  const bool whole = call.scaleX == 1 && call.scaleY == 1 && call.rotation == 0 && std::floor(left) == left &&
                     std::floor(top) == top && sdl::AlphaMod(call) == 255;
  const bool inside = call.srcX >= 0 && call.srcY >= 0 && call.srcW > 0 && call.srcH > 0 &&
                      call.srcX + call.srcW <= t.w && call.srcY + call.srcH <= t.h;
  const sdl::OpaqueParts* parts = whole && inside && !call.opaque ? &PartsOf(t, call) : nullptr;
  if (!whole || !inside || (parts && !parts->usable)) {
    sdl::RenderCall(renderer_, t.sdl, call, &clip);
    return;
  }
  DrawCall base = call;
  SDL_Texture* source = t.sdl;
  if (SDL_Texture* tinted = PretintedCell(t, call)) {
    source = tinted;
    base.srcX = base.srcY = 0;
    base.r = base.g = base.b = 255;
  }
  if (!parts) {
    sdl::RenderCall(renderer_, source, base, &clip);
    return;
  }
  for (const SDL_Rect& part : parts->rects) {
    DrawCall piece = base;
    piece.srcX += part.x;
    piece.srcY += part.y;
    piece.srcW = part.w;
    piece.srcH = part.h;
    piece.handleX -= float(part.x);
    piece.handleY -= float(part.y);
    piece.opaque = true;
    sdl::RenderCall(renderer_, source, piece, &clip);
  }
}

const sdl::OpaqueParts& SdlPlatform::PartsOf(Texture& t, const DrawCall& call) {
  const std::array<int, 4> cell{call.srcX, call.srcY, call.srcW, call.srcH};
  auto found = t.parts.find(cell);
  if (found == t.parts.end())
    found = t.parts.emplace(cell, sdl::FindOpaqueParts(t.argb, t.w, SDL_Rect{cell[0], cell[1], cell[2], cell[3]})).first;
  return found->second;
}

// The software renderer modulates a pixel by (channel * tint) / 255, so the
// same sum done once gives the same pixels. A tint is applied ahead only
// once it has come back in a later frame; the cache starts again when full.
SDL_Texture* SdlPlatform::PretintedCell(const Texture& t, const DrawCall& call) {
  if (!softwareRenderer_ || (call.r == 255 && call.g == 255 && call.b == 255)) return nullptr;
  const TintKey key{call.texture, call.srcX, call.srcY, call.srcW, call.srcH, call.r << 16 | call.g << 8 | call.b};
  auto found = tinted_.find(key);
  if (found == tinted_.end()) {
    if (tinted_.size() >= kMaxTintedCells) DropTintedCells(0);
    tinted_[key].lastSeen = presents_;
    return nullptr;
  }
  TintedCell& cell = found->second;
  if (!cell.sdl && cell.lastSeen < presents_) {
    std::vector<uint32_t> pixels(size_t(call.srcW) * call.srcH);
    for (int y = 0; y < call.srcH; ++y)
      for (int x = 0; x < call.srcW; ++x) {
        const uint32_t p = t.argb[size_t(call.srcY + y) * t.w + call.srcX + x];
        const uint32_t r = ((p >> 16 & 0xFF) * uint32_t(call.r)) / 255, g = ((p >> 8 & 0xFF) * uint32_t(call.g)) / 255,
                       b = ((p & 0xFF) * uint32_t(call.b)) / 255;
        pixels[size_t(y) * call.srcW + x] = (p & 0xFF000000u) | r << 16 | g << 8 | b;
      }
    cell.sdl = sdl::CreateImageTexture(renderer_, pixels, call.srcW, call.srcH, t.filtered);
  }
  cell.lastSeen = presents_;
  return cell.sdl;
}

// The tinted cells of one texture, or of every texture when it is 0.
void SdlPlatform::DropTintedCells(int texture) {
  for (auto it = tinted_.begin(); it != tinted_.end();) {
    if (texture != 0 && it->first.texture != texture) {
      ++it;
      continue;
    }
    if (it->second.sdl) SDL_DestroyTexture(it->second.sdl);
    it = tinted_.erase(it);
  }
}

// The frame target scaled into the window, the window cleared first.
void SdlPlatform::ComposePlain() {
  SDL_SetRenderTarget(renderer_, nullptr);
  SDL_GetRendererOutputSize(renderer_, &outW_, &outH_);
  SDL_RenderSetClipRect(renderer_, nullptr);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  const Box b = PictureBox(outW_, outH_, logicalW_, logicalH_, CurrentScale());
  const SDL_Rect box{b.x, b.y, b.w, b.h};
  SDL_RenderCopy(renderer_, target_, nullptr, &box);
}

// The software renderer keeps the window's pixels from one present to the
// next, so a picture shown 1:1 is drawn there; elsewhere it is drawn in the
// target, which is copied into the box (sampled nearest at 1:1, where it
// gives the same pixels) and only the bars around it are cleared.
void SdlPlatform::ComposeRetained() {
  SDL_SetRenderTarget(renderer_, nullptr);
  SDL_GetRendererOutputSize(renderer_, &outW_, &outH_);
  const Box b = PictureBox(outW_, outH_, logicalW_, logicalH_, CurrentScale());
  const SDL_Rect box{b.x, b.y, b.w, b.h};
  const bool oneToOne = box.w == logicalW_ && box.h == logicalH_;
  const Canvas canvas{softwareRenderer_ && oneToOne, outW_, outH_, box.x, box.y};
  if (!(canvas == canvas_)) {
    canvas_ = canvas;
    retained_ = false;
  }
  if (canvas.window) {
    ClearBars(renderer_, box, outW_, outH_);
    SDL_RenderSetViewport(renderer_, &box);
    DrawChangedRegions();
    SDL_RenderSetViewport(renderer_, nullptr);
    return;
  }
  SDL_SetRenderTarget(renderer_, target_);
  DrawChangedRegions();
  SDL_SetRenderTarget(renderer_, nullptr);
  ClearBars(renderer_, box, outW_, outH_);
  const bool nearest = oneToOne || CurrentScale() == DisplayScale::Integer;
  SDL_SetTextureScaleMode(target_, nearest ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
  SDL_RenderSetClipRect(renderer_, nullptr);
  SDL_RenderCopy(renderer_, target_, nullptr, &box);
}

// A frame that begins with a clear is a function of its draws alone: where
// its draws are the last frame's, the pixels kept are already right.
void SdlPlatform::DrawChangedRegions() {
  const bool cleared = !ops_.empty() && ops_.front().kind == sdl::FrameOp::Kind::Clear;
  std::vector<SDL_Rect> regions;
  if (retained_ && cleared)
    regions = sdl::ChangedRegions(lastOps_, ops_, logicalW_, logicalH_);
  else
    regions.push_back(SDL_Rect{0, 0, logicalW_, logicalH_});
  for (const SDL_Rect& region : regions)
    for (const sdl::FrameOp& op : ops_)
      if (sdl::Overlap(op.bounds, region)) DrawOp(op, region);
  retained_ = cleared;
  lastOps_.swap(ops_);
  ops_.clear();
}

void SdlPlatform::DrawOp(const sdl::FrameOp& op, const SDL_Rect& region) {
  switch (op.kind) {
    case sdl::FrameOp::Kind::Clear:
      SDL_RenderSetClipRect(renderer_, &region);
      FillBlack(renderer_, nullptr);
      break;
    case sdl::FrameOp::Kind::Image: {
      const SDL_Rect view{op.call.viewX, op.call.viewY, op.call.viewW, op.call.viewH};
      SDL_Rect clip;
      if (SDL_IntersectRect(&view, &region, &clip)) DrawImage(op.call, clip);
      break;
    }
    case sdl::FrameOp::Kind::Text:
      font_.Draw(renderer_, int(op.call.x), int(op.call.y), op.text, op.call.r, op.call.g, op.call.b, &region);
      break;
  }
}

}  // namespace px
