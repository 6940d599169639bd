// A long seeded run of random play in one- and two-player games on the
// shipped map, checking after every frame that every table stays within the
// values the game can reach (the checker px719-soak uses). Runs the play
// logic, the status panel and the end screens; the views are drawn only in
// a short run, as drawing is too slow under the sanitizers for this many
// frames. Also: a seed replays the same game, state digest and all; the
// checker names the field of a broken invariant; the digest counts every
// kind of field.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../tools/soak/soak.h"
#include "aliens/occupants.h"
#include "shell/play.h"
#include "game.h"
#include "platform/headless/headless_platform.h"
#include "shell/assets.h"
#include "shell/program.h"
#include "world/map.h"

namespace px {
namespace {

constexpr long kSoakFrames = 200000;
constexpr long kReplayFrames = 20000;
constexpr long kOtherSeedFrames = 2000;   // seeds part within the first frames
constexpr long kDrawnFrames = 1000;
constexpr int kTableCheckEvery = 8;   // frames between the slime and start-up table scans

soak::Options OptionsFor(int players, uint32_t seed) {
  soak::Options o;
  o.players = players;
  o.seed = seed;
  o.tableCheckEvery = kTableCheckEvery;
  return o;
}

// Runs `frames` frames; fails the test at the first broken invariant.
void RunFrames(soak::Soak& run, long frames) {
  for (long f = 1; f <= frames; ++f) {
    const std::string errors = run.Frame();
    ASSERT_TRUE(errors.empty()) << "frame " << run.frame() << " of game " << run.games() << ":\n" << errors;
  }
}

uint64_t DigestAfter(const soak::Options& options, long frames) {
  soak::Soak run(options);
  RunFrames(run, frames);
  return run.digest();
}

class Soak : public ::testing::TestWithParam<int> {};

TEST_P(Soak, RandomPlayKeepsEveryTableInRange) {
  soak::Soak run(OptionsFor(GetParam(), 1000 + GetParam()));
  RunFrames(run, kSoakFrames);
  const soak::Events& e = run.events();
  EXPECT_GE(run.games(), 1);
  EXPECT_GE(e.highestWave, 5);
  EXPECT_GT(e.kills[Warrior], 0);
  EXPECT_GT(e.crewDeaths, 0);
  EXPECT_GT(e.doorPassages, 0);
}

TEST_P(Soak, ASeedReplaysTheSameGame) {
  const uint64_t first = DigestAfter(OptionsFor(GetParam(), 7), kReplayFrames);
  EXPECT_EQ(DigestAfter(OptionsFor(GetParam(), 7), kReplayFrames), first);
  EXPECT_NE(DigestAfter(OptionsFor(GetParam(), 8), kOtherSeedFrames),
            DigestAfter(OptionsFor(GetParam(), 7), kOtherSeedFrames));
}

// Drawing reads the tables and never changes them.
TEST_P(Soak, DrawingLeavesThePlayUnchanged) {
  soak::Options drawn = OptionsFor(GetParam(), 9);
  drawn.draw = true;
  EXPECT_EQ(DigestAfter(drawn, kDrawnFrames), DigestAfter(OptionsFor(GetParam(), 9), kDrawnFrames));
}

INSTANTIATE_TEST_SUITE_P(Players, Soak, ::testing::Values(1, 2));

// A game of one player on the shipped map, right after the new-game pass.
std::unique_ptr<Game> NewGameOnTheMap(HeadlessPlatform& platform) {
  auto g = std::make_unique<Game>(&platform);
  RegisterEmbeddedFiles(*g);
  InitGameTables(*g);
  const RegisteredFile* map = FindFile(*g, "game.map");
  if (map != nullptr) LoadMap(*g, map->bytes, map->size);
  g->shell.playerCount = 1;
  NewGameSetupStep(*g);
  return g;
}

Occupant& AttackingWarrior(Game& g, int room) {
  Occupant& o = g.world.RoomTable[room].occupant;
  PlaceOccupant(o, Warrior, 100, 1);
  o.mode = Attacking;
  o.victim = 1;
  g.crew.CrewTable[1].room = room;
  return o;
}

// Each case breaks one invariant of a fresh game; the checker names the field.
TEST(InvariantChecker, NamesTheBrokenField) {
  const std::vector<std::pair<const char*, std::function<void(Game&)>>> cases = {
      {"RoomTable[50].occupant.x = 3329", [](Game& g) { AttackingWarrior(g, 50).x = 3329; }},
      {"RoomTable[50].occupant.victim = 2", [](Game& g) { AttackingWarrior(g, 50).victim = 2; }},
      {"RoomTable[50].occupant.meter = 70", [](Game& g) { AttackingWarrior(g, 50).meter = 70; }},
      {"RoomTable[50].occupant.shot_by = 1", [](Game& g) { AttackingWarrior(g, 50).shot_by = 1; }},
      {"RoomTable[248].occupant.kind = 5",
       [](Game& g) { PlaceOccupant(g.world.RoomTable[248].occupant, Survivor, 0, 1); }},
      {"RoomTable[280].occupant.kind = 1", [](Game& g) { g.world.RoomTable[280].occupant.kind = Warrior; }},
      {"RoomTable[60].slime_count = 7", [](Game& g) {
         Room& room = g.world.RoomTable[60];
         room.slime_count_valid = 1;
         room.slime_count = 7;
       }},
      {"RoomTable[2].slime = 1", [](Game& g) { g.world.RoomTable[2].slime[64] = 1; }},
      {"RoomTable[9].info.door_broken[3] = 2", [](Game& g) { g.world.RoomTable[9].info.door_broken[3] = 2; }},
      {"CrewTable[3].stamina = -1", [](Game& g) { g.crew.CrewTable[3].stamina = -1; }},
      {"CrewTable[2].room = 0", [](Game& g) { g.crew.CrewTable[2].room = 0; }},
      {"CrewTable[4].death_room = 12", [](Game& g) { g.crew.CrewTable[4].death_room = 12; }},
      {"ActiveCrew[2] = 4", [](Game& g) { g.crew.ActiveCrew[2] = 4; }},
      {"PlayerStats[2][4] = 5", [](Game& g) { g.crew.PlayerStats[2][4] = 5; }},
      {"PlayerStats[1][4] = 51", [](Game& g) {
         g.crew.PlayerStats[1][4] = 51;
         g.crew.PlayerStats[2][4] = 50;
       }},
      {"panelLeftX = 0", [](Game& g) { g.panel.panelLeftX = 0; }},
      {"blackoutCount = 501", [](Game& g) {
         g.aliens.blackoutDelay = 500;
         g.aliens.blackoutCount = 501;
       }},
      {"SpawnTable[7] = 2", [](Game& g) { g.aliens.SpawnTable[7] = Hugger; }},
      {"CorpseList[1].kind = 3", [](Game& g) {
         t_cor& c = g.effects.CorpseList.emplace_back();
         c.room = 5;
         c.age = 1;
         c.kind = Queen;
         c.facing = 1;
       }},
      {"AcidList[1].pulse = 10", [](Game& g) {
         t_acid& a = g.effects.AcidList.emplace_back();
         a.room = 1;
         a.age = 10;
         a.wall = 4;   // the extraction door
         a.pulse = 10;
       }},
      {"ScoreList.count = 2", [](Game& g) {
         for (int i = 0; i < 2; ++i) g.effects.ScoreList.push_back(t_score{5, 0, 1});
       }},
  };
  HeadlessPlatform platform;
  const auto base = NewGameOnTheMap(platform);
  InvariantChecker clean(*base);
  clean.CheckFrame(true);
  EXPECT_EQ(clean.errors(), "");
  for (const auto& [field, breakIt] : cases) {
    auto g = NewGameOnTheMap(platform);
    breakIt(*g);
    InvariantChecker check(*g);
    check.CheckFrame(true);
    EXPECT_NE(check.errors().find(std::string(field) + ":"), std::string::npos) << check.errors();
  }
}

// One field of each kind of table: integers in records and grids, floats,
// strings, list lengths and list items, and the random generator.
TEST(StateDigest, EveryKindOfFieldCounts) {
  const std::vector<std::pair<const char*, std::function<void(Game&)>>> changes = {
      {"screenState", [](Game& g) { g.shell.screenState = Play; }},
      {"KeyState", [](Game& g) { g.input.KeyState[250][2] = 1; }},
      {"MenuTitle", [](Game& g) { g.menu.MenuTitle = "X"; }},
      {"KeyBindings", [](Game& g) { g.KeyBindings[2][8] = 1; }},
      {"MapGrid", [](Game& g) { g.map.Map(26, 51, 100) = 1; }},
      {"MinimapGrid", [](Game& g) { g.map.Minimap(0, 0, 0) = 1; }},
      {"RoomTable occupant", [](Game& g) { g.world.RoomTable[300].occupant.hit_points = 1; }},
      {"CrewTable", [](Game& g) { g.crew.CrewTable[6].death_room = 1; }},
      {"panelSpeed", [](Game& g) { g.panel.panelSpeed = 75.5f; }},
      {"powerRoomSlime", [](Game& g) { g.aliens.powerRoomSlime = 1; }},
      {"empty t_exp", [](Game& g) { g.effects.ExplosionList.emplace_back(); }},
      {"t_death drop", [](Game& g) { g.effects.DeathList.emplace_back().drop = 0.5f; }},
      {"t_score age", [](Game& g) { g.effects.ScoreList.emplace_back().age = 1; }},
      {"SurvivorNames", [](Game& g) { g.render.SurvivorNames[6] = "Vorne"; }},
      {"BioTraces", [](Game& g) { g.render.BioTraces[2][190] = 1; }},
      {"handles", [](Game& g) { g.h.DeathSounds[4] = 1; }},
      {"musicStream", [](Game& g) { g.musicStream = 1; }},
      {"rng", [](Game& g) { g.rng.discard(1); }},
  };
  HeadlessPlatform platform;
  const auto base = std::make_unique<Game>(&platform);
  const uint64_t unchanged = StateDigest(*base);
  EXPECT_EQ(StateDigest(*std::make_unique<Game>(&platform)), unchanged);
  for (const auto& [what, change] : changes) {
    auto g = std::make_unique<Game>(&platform);
    change(*g);
    EXPECT_NE(StateDigest(*g), unchanged) << what;
  }
}

}  // namespace
}  // namespace px
