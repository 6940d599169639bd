// Cost of one typical play frame of ~400 draws: submitting it to the headless
// recorder, replaying it with SDL's software renderer (screenshots), and the
// same frame on the SDL platform's software back end (dummy video, unpaced).
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "../tests/platform_png.h"
#include "platform/gfx.h"
#include "platform/headless/headless_platform.h"
#include "platform/screenshot/sdl_replay.h"
#include "platform/sdl/sdl_platform.h"

namespace {

struct Pictures {
  int board, tile, wideTile, floor, slime, warrior, face, blast, glyphs, bar;
};

// A w x h picture; with a border of the mask colour when masked, like the
// game's sprites, so both the opaque and the blended paths are exercised.
int Load(px::Gfx& gfx, int w, int h, bool masked, int options, int cellW = 0, int cellH = 0,
         int cells = 1) {
  std::vector<uint32_t> px(size_t(w) * h, 0xFF406080u);
  if (masked)
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (x % 29 < 3 || y % 35 < 3) px[size_t(y) * w + x] = 0xFFFF00FFu;
  const std::vector<uint8_t> png = pxtest::EncodePng(px, w, h, pxtest::PngKind::Rgb);
  if (cellW)
    return gfx.LoadStrip("strip", png.data(), png.size(), cellW, cellH, 0, cells, options);
  return gfx.LoadImage("image", png.data(), png.size(), options);
}

Pictures LoadPictures(px::Gfx& gfx) {
  gfx.SetMaskColor(255, 0, 255);
  Pictures p;
  p.board = Load(gfx, 1024, 768, true, 1);
  p.tile = Load(gfx, 52, 208, false, 1);
  p.wideTile = Load(gfx, 156, 208, false, 1);
  p.floor = Load(gfx, 52, 67, false, 1);
  p.slime = Load(gfx, 84, 208, true, 1);
  p.warrior = Load(gfx, 140, 197, true, 1);
  p.face = Load(gfx, 185, 186, false, 1);
  p.blast = Load(gfx, 69, 74, true, 3);
  p.glyphs = Load(gfx, 145, 280, true, 3, 29, 35, 40);
  p.bar = Load(gfx, 154, 12, false, 1);
  gfx.MidHandle(p.blast);
  gfx.MidHandle(p.face);
  return p;
}

// Two room views (tiles, floor, slime, an occupant, a blast), the board over
// them, two crew panels with faces and bars, and about 250 glyphs of text.
void DrawFrame(px::Gfx& gfx, const Pictures& p) {
  gfx.Clear();
  for (int view = 0; view < 2; ++view) {
    const int top = 30 + view * 254;
    gfx.SetViewport(122, top, 780, 254);
    for (int x = 0; x < 16; ++x) gfx.DrawImage(x % 4 ? p.tile : p.wideTile, 122 + x * 52.0f, top);
    for (int x = 0; x < 16; ++x) gfx.DrawImage(p.floor, 122 + x * 52.0f, top + 187.0f);
    for (int s = 0; s < 6; ++s) gfx.DrawImage(p.slime, 150 + s * 120.0f, top);
    gfx.SetScale(view ? -0.5f : 0.5f, 0.5f);
    gfx.DrawImage(p.warrior, 500, top + 40.0f);
    gfx.SetScale(1, 1);
    gfx.SetBlend(px::Blend::Alpha);
    gfx.SetAlpha(0.7f);
    gfx.SetRotation(37);
    gfx.DrawImage(p.blast, 400, top + 100.0f);
    gfx.ResetState();
  }
  gfx.DrawImage(p.board, 0, 0);
  for (int side = 0; side < 2; ++side) {
    gfx.SetScale(0.5f, 0.5f);
    gfx.DrawImage(p.face, 60 + side * 904.0f, 120);
    gfx.SetScale(1, 1);
    for (int b = 0; b < 6; ++b) gfx.DrawImage(p.bar, side * 870.0f, 300 + b * 20.0f);
  }
  gfx.SetScale(0.6f, 0.6f);
  for (int i = 0; i < 250; ++i) gfx.DrawImage(p.glyphs, 20 + (i % 50) * 19.0f, 560 + (i / 50) * 22.0f, i % 40);
  gfx.ResetState();
  gfx.DrawText(20, 20, "FPS: 60");
  gfx.DrawText(20, 40, "MODE: 1");
}

void BM_RecordFrame(benchmark::State& state) {
  px::HeadlessPlatform platform;
  px::Gfx gfx(&platform);
  const Pictures p = LoadPictures(gfx);
  for (auto _ : state) {
    DrawFrame(gfx, p);
    gfx.Present();
  }
  state.counters["draws"] = static_cast<double>(platform.LastFrameDraws().size());
}
BENCHMARK(BM_RecordFrame)->Unit(benchmark::kMicrosecond);

void BM_SoftwareReplay(benchmark::State& state) {
  px::HeadlessPlatform platform;
  platform.SetFrameReplay(px::MakeSdlReplay());
  px::Gfx gfx(&platform);
  const Pictures p = LoadPictures(gfx);
  DrawFrame(gfx, p);
  gfx.Present();
  int pitch = 0;
  for (auto _ : state) benchmark::DoNotOptimize(platform.RenderLastFrame(pitch));
}
BENCHMARK(BM_SoftwareReplay)->Unit(benchmark::kMillisecond);

void BM_SdlSoftwareBackEnd(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  px::SdlPlatform platform;
  if (!platform.OpenDisplay("PX-719 bench", 1, 0)) {
    state.SkipWithError("no software display");
    return;
  }
  px::Gfx gfx(&platform);
  const Pictures p = LoadPictures(gfx);
  for (auto _ : state) {
    DrawFrame(gfx, p);
    gfx.Present();
  }
}
BENCHMARK(BM_SdlSoftwareBackEnd)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
