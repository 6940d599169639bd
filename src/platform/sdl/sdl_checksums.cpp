/*
 * The constructor opens the output once and Take adds a numbered line with the size and hash of
 * each frame. With the variable unset or empty, out_ stays null and Take returns at once.
 */
#include "platform/sdl/sdl_checksums.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace px::sdl {

FrameChecksums::FrameChecksums() {
  const char* file = std::getenv("PX719_FRAME_CHECKSUMS");
  if (file != nullptr && file[0] != '\0') out_ = std::fopen(file, "w");
}

FrameChecksums::~FrameChecksums() {
  if (out_) std::fclose(out_);
}

// FNV-1a over the ARGB8888 pixels, row by row.
void FrameChecksums::Take(SDL_Renderer* renderer) {
  if (!out_) return;
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer, &w, &h);
  std::vector<uint32_t> pixels(size_t(w) * h);
  SDL_RenderSetViewport(renderer, nullptr);
  if (w <= 0 || h <= 0 || SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), w * 4) != 0)
    pixels.clear();
  uint64_t hash = 14695981039346656037ull;
  // Bytes enter lowest first, so 0xAARRGGBB is hashed as BB, GG, RR, AA on any machine.
  for (uint32_t p : pixels)
    for (int shift = 0; shift < 32; shift += 8) hash = (hash ^ ((p >> shift) & 0xFFu)) * 1099511628211ull;
  std::fprintf(out_, "%ld %dx%d %016llx\n", ++frames_, w, h, static_cast<unsigned long long>(hash));
  // Flushed per frame so that finished lines survive a crash.
  std::fflush(out_);
}

}  // namespace px::sdl
