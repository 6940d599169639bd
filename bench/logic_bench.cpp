// Cost of one frame of play logic (the panel closed) on the shipped map with
// all six crew members: a quiet station, and one with an alien in every room.
#include <benchmark/benchmark.h>

#include <memory>

#include "crew/crew.h"
#include "game.h"
#include "panel/status_panel.h"
#include "platform/headless/headless_platform.h"
#include "shell/assets.h"
#include "shell/play.h"
#include "world/map.h"

namespace px {
namespace {

std::unique_ptr<Game> NewGame(HeadlessPlatform& platform) {
  auto g = std::make_unique<Game>(&platform);
  RegisterEmbeddedFiles(*g);
  if (const RegisteredFile* map = FindFile(*g, "game.map")) LoadMap(*g, map->bytes, map->size);
  g->Settings[2] = 1;
  g->shell.playerCount = 2;
  NewGameSetupStep(*g);
  // Spread the crew over the station so that the upkeep sees six rooms.
  const int rooms[7] = {0, 1, 2, 28, 69, 100, 174};
  for (int c = 1; c <= kCrewCount; ++c) g->crew.CrewTable[c].room = rooms[c];
  return g;
}

void FillStation(Game& g) {
  for (int r = 1; r <= 255; ++r) {
    Occupant& o = g.world.RoomTable[r].occupant;
    if (o.kind != None) continue;
    o = Occupant();
    o.kind = r % 7 == 0 ? Egg : r % 11 == 0 ? Queen : Warrior;
    o.x = (r * 97) % 3328;
    o.facing = 1 + r % 2;
    o.mode = Roaming;
    o.hit_points = o.kind == Queen ? 5 : 0;
  }
}

void BM_PlayLogicQuiet(benchmark::State& state) {
  HeadlessPlatform platform;
  auto g = NewGame(platform);
  for (auto _ : state) {
    PlayLogic(*g);
    benchmark::DoNotOptimize(g->crew.CrewTable[1].stamina);
  }
}
BENCHMARK(BM_PlayLogicQuiet);

void BM_PlayLogicFullStation(benchmark::State& state) {
  HeadlessPlatform platform;
  auto g = NewGame(platform);
  int frame = 0;
  for (auto _ : state) {
    if (frame++ % 100 == 0) FillStation(*g);   // refill rooms emptied by kills
    PlayLogic(*g);
    benchmark::DoNotOptimize(g->crew.CrewTable[1].stamina);
  }
}
BENCHMARK(BM_PlayLogicFullStation);

// The crew's own share of a frame: selection, both players' turns, the upkeep
// and the hive check.
void BM_CrewLogic(benchmark::State& state) {
  HeadlessPlatform platform;
  auto g = NewGame(platform);
  FillStation(*g);
  for (auto _ : state) {
    SwitchCrew(*g);
    ControlCrew(*g, 1);
    ControlCrew(*g, 2);
    CrewUpkeep(*g);
    CheckMissionProgress(*g);
    benchmark::DoNotOptimize(g->crew.CrewTable[1].stamina);
  }
}
BENCHMARK(BM_CrewLogic);

}  // namespace
}  // namespace px

BENCHMARK_MAIN();
