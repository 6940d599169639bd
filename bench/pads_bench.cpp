// Cost of one input update in play with no pads, and with two pads whose
// buttons and stick are all held (every control maps and is checked).
#include <benchmark/benchmark.h>

#include <memory>

#include "game.h"
#include "input/input.h"
#include "input/keys.h"
#include "platform/headless/headless_platform.h"

namespace px {
namespace {

void RunUpdates(benchmark::State& state, bool pads) {
  HeadlessPlatform platform;
  auto g = std::make_unique<Game>(&platform);
  SetDefaultBindings(*g);
  g->shell.screenState = Play;
  g->shell.playerCount = 2;
  for (int slot = 1; pads && slot <= kPadSlots; ++slot) {
    platform.PlugPad(slot, true);
    for (int b = 1; b <= kPadButtons; ++b) platform.SetPadButton(slot, b, true);
    platform.SetPadAxis(slot, PadLeftX, kPadAxisMin);
    platform.SetPadAxis(slot, PadLeftY, kPadAxisMax);
  }
  for (auto _ : state) {
    UpdateInput(*g);
    benchmark::DoNotOptimize(g->input.KeyDownNow[37]);
  }
}

void BM_UpdateInputNoPads(benchmark::State& state) { RunUpdates(state, false); }
BENCHMARK(BM_UpdateInputNoPads);

void BM_UpdateInputTwoPadsAllHeld(benchmark::State& state) { RunUpdates(state, true); }
BENCHMARK(BM_UpdateInputTwoPadsAllHeld);

}  // namespace
}  // namespace px

BENCHMARK_MAIN();
