// What the headless platform keeps of a presented frame, and the renderer
// that turns it into pixels for screenshots. The platform only records; a
// replay (src/platform/screenshot/) draws, so the platform itself needs no
// drawing library.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace px {

class FrameReplay {
 public:
  struct Texture {
    std::vector<uint32_t> argb;
    int w = 0, h = 0;
    bool filtered = false;
  };
  // One recorded drawing operation.
  struct Op {
    enum Kind { Image, Text, ClearScreen } kind = Image;
    DrawCall call;         // Image (name not kept)
    int x = 0, y = 0;      // Text
    std::string text;
    int r = 0, g = 0, b = 0;
  };

  virtual ~FrameReplay() = default;
  // Draws the operations from a black screen into 1024 x 768 pixels
  // (0xAARRGGBB rows of `pitch` bytes); nullptr when it cannot render.
  virtual const uint32_t* Render(const std::vector<Op>& ops, const std::map<int, Texture>& textures,
                                 int& pitch) = 0;
  // A texture id was freed (and may be given again to another picture).
  virtual void Forget(int texture) = 0;
};

}  // namespace px
