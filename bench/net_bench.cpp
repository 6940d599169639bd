// Costs of online play: saving the snapshot taken before every frame, and
// a rollback of 8 frames (restore, then 8 frames run again without
// drawing), on a two-player station in mid-game (goal: under 1 ms); the
// digest check of a confirmed frame, once a second. And the
// bytes each machine sends in a second of play over a link of 50 ms each
// way (goal: under 4 KB/s), with the rollbacks that costs.
#include <benchmark/benchmark.h>

#include <memory>

#include "autopilot/autopilot.h"
#include "demo/digest.h"
#include "game.h"
#include "input/input.h"
#include "net/net_input.h"
#include "net/quiet_platform.h"
#include "net/session.h"
#include "net/snapshot.h"
#include "platform/headless/headless_platform.h"
#include "shell/program.h"

namespace px::net {
namespace {

constexpr uint32_t kSeed = 1;
constexpr int kMidGameFrames = 4000;
constexpr int kCorrection = kRollbackWindow;

struct Machine {
  HeadlessPlatform platform;
  QuietPlatform quiet{platform};
  std::unique_ptr<Game> g = std::make_unique<Game>(&quiet);
  std::unique_ptr<Program> program;

  Machine() {
    ProgramOptions o;
    o.runLauncherAtOnce = true;
    o.seedFromClock = false;
    o.seed = kSeed;
    program = std::make_unique<Program>(*g, o);
    program->RunToMainLoop();
    while (g->shell.screenState != MainMenu) program->Step();
  }
};

// Both players played by the autopilot, a few thousand frames in.
struct MidGame : Machine {
  Autopilot pilot{2};
  MidGame() {
    g->inputFilters.push_back(&pilot);
    g->shell.playerCount = 2;
    g->rng.seed(kSeed);
    g->shell.screenState = NewGameSetup;
    for (int f = 0; f < kMidGameFrames && InGameScreens(*g); ++f) program->Step();
    g->inputFilters.clear();
  }
};

MidGame& Shared() {
  static MidGame mid;
  return mid;
}

void BM_SnapshotSave(benchmark::State& state) {
  MidGame& m = Shared();
  auto snap = std::make_unique<Snapshot>();
  for (auto _ : state) {
    Save(*m.g, *snap);
    benchmark::DoNotOptimize(snap.get());
  }
}
BENCHMARK(BM_SnapshotSave)->Unit(benchmark::kMicrosecond);

// What a rollback of 8 frames does: restore the oldest snapshot, then
// each frame again with its input, saving the snapshot before it, drawing
// nothing.
void BM_Rollback8Frames(benchmark::State& state) {
  MidGame& m = Shared();
  Game& g = *m.g;
  auto start = std::make_unique<Snapshot>();
  Save(g, *start);
  std::vector<Snapshot> ring(kCorrection);
  const RawInput moving = ComposeInput(InLeft | InShoot, InRight | InUp, g.KeyBindings);
  for (auto _ : state) {
    Restore(*start, g);
    m.quiet.BeginRerun(0);
    for (int f = 0; f < kCorrection; ++f) {
      if (f > 0) Save(g, ring[f]);
      TrackInput(g, moving);
      ApplyPendingState(g);
      RunStateBlocks(g);
    }
    m.quiet.EndRerun();
  }
  Restore(*start, g);
}
BENCHMARK(BM_Rollback8Frames)->Unit(benchmark::kMicrosecond);

// Once every 60 confirmed frames, outside any rollback: the play digest
// of a confirmed frame from its snapshot (the live state kept aside).
void BM_DigestOfASnapshot(benchmark::State& state) {
  MidGame& m = Shared();
  Game& g = *m.g;
  auto confirmed = std::make_unique<Snapshot>(), live = std::make_unique<Snapshot>();
  Save(g, *confirmed);
  for (auto _ : state) {
    Save(g, *live);
    Restore(*confirmed, g);
    benchmark::DoNotOptimize(PlayDigest(g));
    Restore(*live, g);
  }
}
BENCHMARK(BM_DigestOfASnapshot)->Unit(benchmark::kMicrosecond);

// Two sessions over an in-memory link of 3 frames (50 ms) each way, each
// machine's autopilot on its own player, 60 frames a second of play time.
class OwnPlayer : public InputFilter {
 public:
  explicit OwnPlayer(int p) : pilot_(2), player_(p) {}
  void Filter(const Game& g, RawInput& raw) override {
    RawInput both;
    pilot_.Filter(g, both);
    for (int a = 1; a <= 7; ++a) {
      const int key = g.KeyBindings[player_][a];
      if (key >= 1 && key <= kKeyCount) raw.keys[key] = both.keys[key];
    }
    raw.keys[32] = both.keys[32];
  }

 private:
  Autopilot pilot_;
  int player_;
};

void BM_BandwidthEachWay(benchmark::State& state) {
  constexpr uint32_t kFrames = 3600;
  for (auto _ : state) {
    auto [a, b] = MemoryLink::Pair(3);
    Machine host, guest;
    OwnPlayer p1(1), p2(2);
    host.g->inputFilters.push_back(&p1);
    guest.g->inputFilters.push_back(&p2);
    SessionOptions ho, go;
    ho.host = true;
    ho.token = go.token = 1;
    ho.frameLimit = kFrames;
    go.host = false;
    Session hs(*host.g, host.quiet, *a, ho), gs(*guest.g, guest.quiet, *b, go);
    host.g->inputFilters.push_back(&hs);
    guest.g->inputFilters.push_back(&gs);
    host.program->AddHook(&hs);
    guest.program->AddHook(&gs);
    hs.StartGame(kSeed);
    uint32_t now = 1;
    for (int turn = 0; turn < 20000 && !(hs.betweenGames() && gs.betweenGames()); ++turn, now += 16) {
      a->Advance();
      b->Advance();
      hs.Service(now);
      if (hs.ReadyForFrame()) host.program->Step();
      gs.Service(now);
      if (gs.ReadyForFrame()) guest.program->Step();
    }
    const double seconds = kFrames / 60.0;
    state.counters["host_B_per_s"] = a->bytesSent / seconds;
    state.counters["guest_B_per_s"] = b->bytesSent / seconds;
    state.counters["rollbacks"] = hs.stats().rollbacks + gs.stats().rollbacks;
    state.counters["rolled_frames"] = hs.stats().rolledBackFrames + gs.stats().rolledBackFrames;
    state.counters["same_digest"] = hs.digest() == gs.digest() ? 1 : 0;
  }
}
BENCHMARK(BM_BandwidthEachWay)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace px::net

BENCHMARK_MAIN();
