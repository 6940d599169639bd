// A long seeded run of random play in one- and two-player games on the
// shipped map, checking after every frame that every table stays within the
// values the game can reach (the checker px719-soak uses). Runs the play
// logic, the status panel and the end screens; the views are drawn only in
// a short run, as drawing is too slow under the sanitizers for this many
// frames. Also: a seed replays the same game, state digest and all.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../tools/soak/soak.h"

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

// One field of each kind of table: integers in records and grids, floats,
// strings, list lengths and list items, and the random generator.
TEST(StateDigest, EveryKindOfFieldCounts) {
  const std::vector<std::pair<const char*, std::function<void(Game&)>>> changes = {
      {"screenState", [](Game& g) { g.shell.screenState = Play; }},
      {"KeyState", [](Game& g) { g.input.KeyState[250][2] = 1; }},
      {"MenuTitle", [](Game& g) { g.menu.MenuTitle = "X"; }},
      {"KeyBindings", [](Game& g) { g.KeyBindings[2][8] = 1; }},
      {"MapGrid", [](Game& g) { g.world.Map(26, 51, 100) = 1; }},
      {"MinimapGrid", [](Game& g) { g.world.Minimap(0, 0, 0) = 1; }},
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
  const uint64_t unchanged = soak::StateDigest(*base);
  EXPECT_EQ(soak::StateDigest(*std::make_unique<Game>(&platform)), unchanged);
  for (const auto& [what, change] : changes) {
    auto g = std::make_unique<Game>(&platform);
    change(*g);
    EXPECT_NE(soak::StateDigest(*g), unchanged) << what;
  }
}

}  // namespace
}  // namespace px
