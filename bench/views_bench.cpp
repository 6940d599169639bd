// Cost of drawing a busy frame of play (the views and the HUD over them) with
// the game's own assets: a fully slimed room with four doors, an attacking
// queen, corpses, acid, deaths, blasts and a score, for one and two players.
// Measured on the headless recorder and on the SDL software back end.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "game.h"
#include "platform/headless/headless_platform.h"
#include "platform/sdl/sdl_platform.h"
#include "render/hud.h"
#include "render/instruments.h"
#include "render/views.h"
#include "settings/settings.h"
#include "shell/assets.h"
#include "world/map.h"

namespace {

using namespace px;

// Builds one crowded scene and draws it over and over, with nothing in the loop advancing the
// game, so each pass starts from the state the last one left. FillBusyRoom sets up the scene
// before timing starts, and DrawFrame is the timed part. The two benchmarks differ in the platform
// under the game, and their argument is the number of players.
constexpr int kRoom = 1;

// Expects a fresh Game, because the effect lists are appended to and not cleared first. The room
// is filled after the map is loaded, so these values replace what the map put there.
void FillBusyRoom(Game& g, int players) {
  RegisterEmbeddedFiles(g);
  LoadFonts(g);
  LoadGameAssets(g);
  if (const RegisteredFile* map = FindFile(g, "game.map")) LoadMap(g, map->bytes, map->size);
  for (int s = 1; s <= 5; ++s) g.Settings[s] = 1;
  g.shell.playerCount = players;
  g.crew.ActiveCrew[1] = 1;
  g.crew.ActiveCrew[2] = players == 2 ? 4 : 0;
  for (int c = 1; c <= kCrewCount; ++c) {
    CrewMember& cm = g.crew.CrewTable[c];
    cm.room = kRoom;
    cm.view_x = 200 * c;
    cm.aim_x = 512;
    cm.aim_y = 172;
    // Spreads the crew over quadrants 1 to 4: member 3 gets 4, member 4 gets 1.
    cm.quadrant = 1 + c % 4;
    cm.stamina = 1000 * c;
    cm.ammo = 8 * c;
    cm.threatened = 1;
  }
  Room& room = g.world.RoomTable[kRoom];
  for (int s = 1; s <= kSegments; ++s) {
    // Cycles through wall values 1 to 25: segment 24 gets 25 and segment 25 starts again at 1.
    room.wall[s] = 1 + s % 25;
    room.slime[s] = 1;
  }
  for (int d = 1; d <= 4; ++d) {
    room.info.link[d] = 2;
    // Puts the doors at segments 4, 20, 36 and 52.
    room.info.door_at[d] = 4 + 16 * (d - 1);
  }
  room.occupant.kind = Queen;
  room.occupant.mode = Attacking;
  room.occupant.meter = 40;
  room.occupant.x = 900;
  g.render.attackFrame = 1;
  for (int i = 0; i < 8; ++i) g.effects.CorpseList.push_back(t_cor{kRoom, 300 * i, 30, 1 + (i % 2), 1});
  for (int i = 0; i < 4; ++i) g.effects.AcidList.push_back(t_acid{kRoom, 700 * i, 500, 1, 0, i});
  for (int i = 0; i < 3; ++i) g.effects.ExplosionList.push_back(t_exp{kRoom, 400 + 200 * i, 170, 3 + i, 40});
  for (int i = 0; i < 2; ++i) g.effects.DeathList.push_back(t_death{kRoom, 1200 + 400 * i, 10, 1.5f, 8, Warrior});
  g.effects.ScoreList.push_back(t_score{kRoom, 1000, 20});
  g.panel.panelOpen = 1;
  g.panel.panelSlide = 300;
  g.panel.panelLeftX = 0;
  g.panel.panelRightX = 1024;
  ResetBioTraces(g);
}

void DrawFrame(Game& g) {
  g.gfx.Clear();
  DrawViews(g);
  DrawHud(g);
  g.gfx.Present();
}

void BM_PlayFrameRecorded(benchmark::State& state) {
  HeadlessPlatform platform;
  auto g = std::make_unique<Game>(&platform);
  FillBusyRoom(*g, static_cast<int>(state.range(0)));
  for (auto _ : state) DrawFrame(*g);
  // Read after the loop, so it counts the draws of one frame, not of the whole run.
  state.counters["draws"] = static_cast<double>(platform.LastFrameDraws().size());
}
BENCHMARK(BM_PlayFrameRecorded)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void BM_PlayFrameSdlSoftware(benchmark::State& state) {
  // The last argument 0 keeps a video driver already set in the environment.
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  SdlPlatform platform;
  if (!platform.OpenDisplay("PX-719 bench", 1, 0)) {
    state.SkipWithError("no software display");
    return;
  }
  auto g = std::make_unique<Game>(&platform);
  FillBusyRoom(*g, static_cast<int>(state.range(0)));
  for (auto _ : state) DrawFrame(*g);
}
BENCHMARK(BM_PlayFrameSdlSoftware)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
