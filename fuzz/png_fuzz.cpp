// The PNG loader: the fuzz bytes are an image file. Gfx::LoadImage and
// Gfx::LoadStrip must return 0 for anything they cannot decode, and a
// decoded handle must describe frames that lie inside its texture, with
// sane sizes; every frame is then drawn, which the platform checks against
// the texture. A truncated copy of the input is loaded as well.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzz_platform.h"
#include "platform/gfx.h"

namespace {

constexpr int kMaxSide = 16384;

struct World {
  pxfuzz::MemoryPlatform platform;
  px::Gfx gfx{&platform};
};

World& TheWorld() {
  static World* w = new World;
  return *w;
}

// A loaded handle: 0, or an image whose frames all fit in its texture.
void CheckHandle(World& w, int handle, int cellW, int cellH, int count) {
  if (handle == 0) return;
  const px::Image* img = w.gfx.Get(handle);
  FUZZ_CHECK(img != nullptr);
  auto tex = w.platform.textures.find(img->texture);
  FUZZ_CHECK(tex != w.platform.textures.end());
  const int texW = tex->second.w, texH = tex->second.h;
  FUZZ_CHECK(texW >= 1 && texW <= kMaxSide && texH >= 1 && texH <= kMaxSide);
  FUZZ_CHECK(img->width == cellW && img->height == cellH);
  FUZZ_CHECK(w.gfx.Width(handle) == cellW && w.gfx.Height(handle) == cellH);
  FUZZ_CHECK(img->frames == count && int(img->opaqueFrame.size()) == count);
  FUZZ_CHECK(img->columns >= 1 && img->columns * cellW <= texW);
  const int rows = texH / cellH;
  FUZZ_CHECK(img->firstCell >= 0 && int64_t(img->firstCell) + count <= int64_t(img->columns) * rows);
  w.gfx.MidHandle(handle);
  for (int f = -1; f <= count; ++f) w.gfx.DrawImage(handle, 10, 10, f);   // -1 and count draw nothing
  w.gfx.FreeImage(handle);
  FUZZ_CHECK(w.gfx.Get(handle) == nullptr);
}

// Loads the bytes as an image and as strips of a few layouts.
void LoadAll(World& w, const uint8_t* data, size_t size, int options) {
  const int single = w.gfx.LoadImage("fuzz.png", data, size, options);
  int texW = 0, texH = 0;
  if (single != 0) {
    const px::Image* img = w.gfx.Get(single);
    FUZZ_CHECK(img != nullptr);
    texW = img->width;
    texH = img->height;
  }
  CheckHandle(w, single, texW, texH, 1);

  // Strip layouts: whole cells taken from the picture's own size when it
  // decoded, fixed ones otherwise (then every load must fail or fit).
  struct Layout {
    int cellW, cellH, first, count;
  };
  const int a = texW > 0 ? texW : 17, b = texH > 0 ? texH : 17;
  const Layout layouts[] = {
      {a, b, 0, 1},
      {a / 2, b / 2, 0, 4},
      {a / 2, b / 2, 1, 3},
      {1 + int(size % unsigned(a)), 1 + int(size / 3 % unsigned(b)), int(size % 3), 2},
      {1, 1, 0, a * b > 64 ? 64 : a * b},
      {a, b, 1, 1},                 // one cell past the picture: fails
      {a, b, 0, INT_MAX},           // counts that overflow the cell range
      {1, 1, INT_MAX, INT_MAX},
      {0, b, 0, 1},
      {a, -1, 0, 1},
  };
  for (const Layout& l : layouts) {
    const int strip = w.gfx.LoadStrip("fuzz.png", data, size, l.cellW, l.cellH, l.first, l.count, options);
    if (strip == 0) continue;
    FUZZ_CHECK(single != 0);   // a strip never decodes what the image loader refused
    FUZZ_CHECK(l.cellW >= 1 && l.cellH >= 1 && l.first >= 0 && l.count >= 1);
    CheckHandle(w, strip, l.cellW, l.cellH, l.count);
  }
}

uint32_t Be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

// libpng allocates (and clears) a chunk's declared length before it finds
// the file short, up to 2 GB for a few bytes of input, and the loader
// allocates a header's width x height before decoding. Both are only time
// and memory, not faults: inputs that would cost more than 64 MB are
// skipped. Headers with a side over the loader's limit still run, since
// they are refused before any allocation.
bool TooCostly(const uint8_t* data, size_t size) {
  constexpr uint32_t kMaxChunk = 64u << 20;
  constexpr uint64_t kMaxPixels = 16u << 20;
  for (size_t pos = 8; pos + 8 <= size;) {
    const uint32_t len = Be32(data + pos);
    if (len > kMaxChunk) return true;
    if (std::memcmp(data + pos + 4, "IHDR", 4) == 0 && pos + 16 <= size) {
      const uint64_t w = Be32(data + pos + 8), h = Be32(data + pos + 12);
      if (w <= kMaxSide && h <= kMaxSide && w * h > kMaxPixels) return true;
    }
    pos += 12 + uint64_t(len);
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (TooCostly(data, size)) return -1;   // -1: not added to the corpus
  World& w = TheWorld();
  w.gfx = px::Gfx(&w.platform);   // handles are never reused: start a fresh table
  const int options = size % 4 == 3 ? px::kDefaultOptions : int(size % 4);
  w.gfx.SetMaskColor(int(size % 256), 0, 255);
  LoadAll(w, data, size, options);
  if (size > 8) LoadAll(w, data, size - 1 - size / 3, options);
  LoadAll(w, nullptr, size, options);
  FUZZ_CHECK(w.platform.textures.empty());   // every handle above was freed
  return 0;
}
