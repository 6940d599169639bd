// Cost of the autopilot's decision for one frame, on a station in mid-game
// (one player, a few thousand frames into a seeded game the autopilot
// plays): a frame with the route already planned, a frame that plans the
// route anew (a room change), and frames of the game as it goes on, where
// both kinds mix as they come. The goal is under 20 us a frame.
#include <benchmark/benchmark.h>

#include <memory>

#include "autopilot/autopilot.h"
#include "game.h"
#include "input/input.h"
#include "panel/status_panel.h"
#include "platform/headless/headless_platform.h"
#include "render/end_screens.h"
#include "shell/assets.h"
#include "shell/play.h"
#include "shell/program.h"

namespace px {
namespace {

constexpr uint32_t kSeed = 1;
constexpr int kMidGameFrames = 6000;

void Step(Game& g, Autopilot& pilot) {
  RawInput raw;
  pilot.Filter(g, raw);
  TrackInput(g, raw);
  if (g.shell.screenState == Play) {
    if (g.panel.panelOpen) StatusPanelStep(g);
    else PlayLogic(g);
  } else if (g.shell.screenState == MissionMessage) {
    MissionMessageStep(g);
  } else if (g.shell.screenState == MissionFailed) {
    MissionFailedStep(g);
  }
}

struct MidGame {
  HeadlessPlatform platform;
  std::unique_ptr<Game> game = std::make_unique<Game>(&platform);
  Autopilot pilot{1};

  MidGame() {
    Game& g = *game;
    g.rng.seed(kSeed);
    RegisterEmbeddedFiles(g);
    InitGameTables(g);
    LoadEverything(g);
    g.Settings[1] = 0;
    g.shell.playerCount = 1;
    NewGameSetupStep(g);
    for (int f = 0; f < kMidGameFrames; ++f) Step(g, pilot);
  }
};

MidGame& Shared() {
  static MidGame mid;
  return mid;
}

void BM_DecisionPlanned(benchmark::State& state) {
  MidGame& mid = Shared();
  Autopilot pilot = mid.pilot;
  for (auto _ : state) {
    RawInput raw;
    pilot.Filter(*mid.game, raw);
    benchmark::DoNotOptimize(raw);
  }
}
BENCHMARK(BM_DecisionPlanned);

void BM_DecisionReplanning(benchmark::State& state) {
  MidGame& mid = Shared();
  for (auto _ : state) {
    Autopilot pilot(1);   // no plan yet: the route is planned in this frame
    RawInput raw;
    pilot.Filter(*mid.game, raw);
    benchmark::DoNotOptimize(raw);
  }
}
BENCHMARK(BM_DecisionReplanning);

// The decisions of a game going on from mid-game, the game's own frame
// left out of the timing.
void BM_DecisionInPlay(benchmark::State& state) {
  MidGame& mid = Shared();
  Game g = *mid.game;
  Autopilot pilot = mid.pilot;
  for (auto _ : state) {
    RawInput raw;
    pilot.Filter(g, raw);
    benchmark::DoNotOptimize(raw);
    state.PauseTiming();
    TrackInput(g, raw);
    if (g.shell.screenState == Play) {
      if (g.panel.panelOpen) StatusPanelStep(g);
      else PlayLogic(g);
    } else {
      g = *mid.game;   // the game ended: from mid-game again
      pilot = mid.pilot;
    }
    state.ResumeTiming();
  }
}
BENCHMARK(BM_DecisionInPlay)->Iterations(20000);

}  // namespace
}  // namespace px

BENCHMARK_MAIN();
