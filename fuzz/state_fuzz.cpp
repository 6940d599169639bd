// The state decoder: the first fuzz byte picks the mode, the rest is the
// state's bytes. Even: the bytes as they are, so the header, size and
// checksum checks are reached. Odd: the body size and checksum are made
// anew for the bytes, so that mutations reach the body's own checks.
// A refused state must say why and leave the game's state as it was (its
// encoding unchanged); an accepted
// one must encode to the same bytes and then play and draw a few frames
// (ASan and UBSan watch every table it indexes).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "demo/digest.h"
#include "fuzz_platform.h"
#include "panel/status_panel.h"
#include "render/end_screens.h"
#include "shell/assets.h"
#include "shell/play.h"
#include "shell/program.h"
#include "state/state_codec.h"
#include "ui/menus.h"

namespace {

constexpr int kFramesAfterLoad = 8;
constexpr size_t kMagicAndFormat = 12;   // then the version length, the version, the body size
constexpr size_t kChecksumSize = 8;

struct World {
  pxfuzz::MemoryPlatform platform;
  px::Game game{&platform};
  World() {
    platform.keepFreedTextures = true;
    px::RegisterEmbeddedFiles(game);
    game.gfx.SetMaskColor(255, 0, 255);
    px::InitGameTables(game);
    px::LoadEverything(game);
  }
};

World& TheWorld() {
  static World* w = new World;
  return *w;
}

void PutU32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Gives the bytes the body size and checksum they would have been written with.
void Seal(std::vector<uint8_t>& b) {
  if (b.size() <= kMagicAndFormat) return;
  const size_t bodyAt = kMagicAndFormat + 1 + b[kMagicAndFormat] + 4;
  if (b.size() < bodyAt + kChecksumSize) return;
  PutU32(b, bodyAt - 4, static_cast<uint32_t>(b.size() - bodyAt - kChecksumSize));
  px::Digest d;
  for (size_t i = 0; i + kChecksumSize < b.size(); ++i) d.Byte(b[i]);
  PutU32(b, b.size() - 8, static_cast<uint32_t>(d.value()));
  PutU32(b, b.size() - 4, static_cast<uint32_t>(d.value() >> 32));
}

// One main-loop pass of the screen the state is in, drawn.
void Pass(px::Game& g) {
  px::RunStateBlocks(g);
  g.gfx.Present();
  g.gfx.Clear();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  World& w = TheWorld();
  px::Game& g = w.game;
  std::vector<uint8_t> bytes(data + 1, data + size);
  if ((data[0] & 1) != 0) Seal(bytes);
  const std::vector<uint8_t> before = px::EncodeState(g);
  std::string why;
  if (!px::DecodeState(bytes, g, &why)) {
    FUZZ_CHECK(!why.empty());
    FUZZ_CHECK(px::EncodeState(g) == before);
    return 0;
  }
  FUZZ_CHECK(px::EncodeState(g) == bytes);
  g.run.quitRequested = 0;
  for (int f = 0; f < kFramesAfterLoad && g.run.quitRequested == 0; ++f) Pass(g);
  g.run.quitRequested = 0;
  return 0;
}
