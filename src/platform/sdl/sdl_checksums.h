// PX719_FRAME_CHECKSUMS=FILE: one line per present with a checksum of the
// window's pixels as they are presented, so that two ways of drawing the
// same frames can be compared.
#pragma once

#include <SDL2/SDL.h>

#include <cstdio>

namespace px::sdl {

class FrameChecksums {
 public:
  FrameChecksums();
  ~FrameChecksums();
  FrameChecksums(const FrameChecksums&) = delete;
  FrameChecksums& operator=(const FrameChecksums&) = delete;

  // Reads the whole output of the renderer, which must have no target set.
  void Take(SDL_Renderer* renderer);

 private:
  std::FILE* out_ = nullptr;
  long frames_ = 0;
};

}  // namespace px::sdl
