// The table of the state's fields (sim_fields.h): it covers every byte of
// the simulation state and of what is fixed for a game, so that a field
// added to a record and not to the table fails here with the field it
// follows; the state file and the play digest each take exactly the
// fields the table gives them; the invariant checker holds every field to
// the table's range; and the invariants report by its paths.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "demo/digest.h"
#include "game.h"
#include "net/snapshot.h"
#include "platform/headless/headless_platform.h"
#include "shell/assets.h"
#include "shell/play.h"
#include "shell/program.h"
#include "shell/state_registry.h"
#include "sim_fields.h"
#include "state/invariants.h"
#include "state/state_codec.h"
#include "world/map.h"

namespace px {
namespace {

struct Leaf {
  std::string path;
  const unsigned char* at;
  size_t size;
  size_t align;
  unsigned roles;
  bool word;   // a 32-bit integer that can be poked
  ValueRange range;
  bool number;         // an integer or a float (a table: its elements)
  std::string last;    // a table's last index, as "[4]" or "[2][5]"
  bool sampled;        // in records the checker takes in its sampled scans only
};

// Every leaf of the table with its place in memory.
struct Collector {
  std::vector<Leaf> leaves;
  std::string base;
  bool sampled = false;

  template <typename T>
  void Add(const char* name, T& v, unsigned roles, bool word, ValueRange range = kAnyValue, bool number = false,
           std::string last = "") {
    leaves.push_back({base + name, reinterpret_cast<const unsigned char*>(&v), sizeof v, alignof(T), roles, word,
                      range, number, std::move(last), sampled});
  }
  void Int(const char* name, int& v, unsigned roles, ValueRange r = kAnyValue) { Add(name, v, roles, true, r, true); }
  void Float(const char* name, float& v, unsigned roles, ValueRange r = kAnyValue) {
    Add(name, v, roles, false, r, true);
  }
  void Str(const char* name, std::string& v, unsigned roles) { Add(name, v, roles, false); }
  template <typename T>
  void Table(const char* name, T& t, unsigned roles, ValueRange r = kAnyValue) {
    std::string last = "[" + std::to_string(std::extent_v<T> - 1) + "]";
    if constexpr (std::rank_v<T> == 2) last += "[" + std::to_string(std::extent_v<T, 1> - 1) + "]";
    static_assert(std::rank_v<T> <= 2, "a table of three ranks to name here");
    Add(name, t, roles, true, r, true, last);
  }
  template <typename T>
  void Strs(const char* name, T& t, unsigned roles) { Add(name, t, roles, false); }
  template <typename Body>
  void Group(const char* name, Body body) {
    const std::string saved = base;
    base += std::string(name) + ".";
    body();
    base = saved;
  }
  template <typename R, size_t N, typename Body>
  void Records(const char* name, R (&t)[N], Body body, Scan scan = Scan::EveryFrame) {
    sampled = scan == Scan::Sampled;
    for (size_t i = 0; i < N; ++i) Group((std::string(name) + "[" + std::to_string(i) + "]").c_str(), [&] { body(*this, t[i]); });
    sampled = false;
  }
  // The list itself, then its objects.
  template <typename T, typename Body>
  void List(const char* name, std::vector<T>& list, Body body) {
    Add(name, list, kSavedHashed, false);
    for (size_t i = 0; i < list.size(); ++i)
      Group((std::string(name) + "[" + std::to_string(i + 1) + "]").c_str(), [&] { body(*this, list[i]); });
  }
  void Grid(const char* name, std::vector<int32_t>& grid, int, int, int, unsigned roles) {
    Add(name, grid, roles, false);
  }
  void Generator(std::mt19937& rng, unsigned roles) { Add("rng", rng, roles, false); }
  void Zeros(size_t, unsigned) {}
};

// The first byte in [begin, begin + size) that no leaf covers and that is
// no padding before an aligned leaf, as "after PATH"; "" when there is none.
std::string Uncovered(std::vector<Leaf> leaves, const void* object, size_t size, size_t align) {
  const auto* begin = static_cast<const unsigned char*>(object);
  leaves.erase(std::remove_if(leaves.begin(), leaves.end(),
                              [&](const Leaf& l) { return l.at < begin || l.at >= begin + size; }),
               leaves.end());
  std::sort(leaves.begin(), leaves.end(), [](const Leaf& a, const Leaf& b) { return a.at < b.at; });
  size_t at = 0;
  std::string last = "the start";
  for (const Leaf& l : leaves) {
    const size_t offset = static_cast<size_t>(l.at - begin);
    if (offset < at) return "a leaf twice: " + l.path;
    if (offset - at >= l.align) return "after " + last;
    at = offset + l.size;
    last = l.path;
  }
  return size - at >= align ? "after " + last : "";
}

std::unique_ptr<Game> GameInPlay(HeadlessPlatform& platform) {
  auto g = std::make_unique<Game>(&platform);
  RegisterEmbeddedFiles(*g);
  InitGameTables(*g);
  const RegisteredFile* map = FindFile(*g, "game.map");
  if (map != nullptr) LoadMap(*g, map->bytes, map->size);
  g->shell.playerCount = 2;
  NewGameSetupStep(*g);
  for (int f = 0; f < 50; ++f) PlayLogic(*g);
  return g;
}

TEST(SimFields, TheTableCoversEveryByteOfTheStateAndOfWhatIsFixed) {
  HeadlessPlatform platform;
  Game g(&platform);
  Collector c;
  VisitFields(c, g);
  // Member by member (sim_state.h's size check ties the list to SimState),
  // so that only a record's own trailing padding is left uncovered.
#define PX_EXPECT_COVERED(m) EXPECT_EQ(Uncovered(c.leaves, &g.m, sizeof g.m, alignof(decltype(g.m))), "") << #m;
  PX_SIM_STATE_MEMBERS(PX_EXPECT_COVERED)
  PX_EXPECT_COVERED(Settings)
  PX_EXPECT_COVERED(KeyBindings)
  PX_EXPECT_COVERED(map)
#undef PX_EXPECT_COVERED
  static_assert(sizeof(GameFixed) == sizeof(int) * (11 + 3 * 9) + sizeof(MapGrids), "a GameFixed member to add here");
  // The effect objects, whose lists the table walks item by item.
  const auto objectCovered = [](auto object) {
    Collector o;
    EffectFields(o, object);
    return Uncovered(o.leaves, &object, sizeof object, alignof(decltype(object)));
  };
  EXPECT_EQ(objectCovered(t_exp{}), "");
  EXPECT_EQ(objectCovered(t_death{}), "");
  EXPECT_EQ(objectCovered(t_cor{}), "");
  EXPECT_EQ(objectCovered(t_acid{}), "");
  EXPECT_EQ(objectCovered(t_score{}), "");
}

// The byte coverage above cannot see a 4-byte field added into the padding
// before an 8-byte member (a string, a vector, the generator): no offset
// moves. The records that have such padding are bound here member by
// member, so that a member added to one fails to build until it is named
// here, and each member named must be a leaf of the table (SimState's
// members: its list PX_SIM_STATE_MEMBERS, which the coverage walks).
TEST(SimFields, TheRecordsWithPaddingHaveNoFieldOutsideTheTable) {
  HeadlessPlatform platform;
  Game g(&platform);
  Collector c;
  VisitFields(c, g);
  const auto leaves = [&](std::initializer_list<const void*> members) {
    std::string missing;
    int n = 0;
    for (const void* m : members) {
      ++n;
      if (std::none_of(c.leaves.begin(), c.leaves.end(), [&](const Leaf& l) { return l.at == m; }))
        missing += " member " + std::to_string(n) + " is no leaf;";
    }
    return missing;
  };
  auto& [labels, title, itemCount, boxHeight, firstRowY, pulseValue, pulseRising, lastMouseX, lastMouseY,
         bindingsPlayer, captureRow] = g.menu;
  EXPECT_EQ(leaves({&labels, &title, &itemCount, &boxHeight, &firstRowY, &pulseValue, &pulseRising, &lastMouseX,
                    &lastMouseY, &bindingsPlayer, &captureRow}),
            "")
      << "MenuState";
  auto& [walkPhase, walkClock, attackFrame, attackClock, staticNoise, blinkLevel, blinkFalling, bioTrace, bioTraces,
         traceDivider, survivorNames] = g.render;
  EXPECT_EQ(leaves({&walkPhase, &walkClock, &attackFrame, &attackClock, &staticNoise, &blinkLevel, &blinkFalling,
                    &bioTrace, &bioTraces, &traceDivider, &survivorNames}),
            "")
      << "RenderState";
  SimState& sim = g;
  auto& [rng, shell, input, menu, world, crew, panel, aliens, effects, render, musicStream] = sim;
  const std::vector<const void*> bound = {&rng,  &shell,   &input,   &menu,   &world,      &crew,
                                          &panel, &aliens, &effects, &render, &musicStream};
#define PX_ADDRESS(m) static_cast<const void*>(&sim.m),
  const std::vector<const void*> listed = {PX_SIM_STATE_MEMBERS(PX_ADDRESS)};
#undef PX_ADDRESS
  EXPECT_EQ(bound, listed) << "PX_SIM_STATE_MEMBERS";
}

// Each integer field poked in turn (the first room and crew member stand
// for the others): the state file changes exactly for the saved ones, the
// play digest exactly for the hashed ones, and a rollback copy takes every
// field of the simulation state.
TEST(SimFields, TheStateFileAndThePlayDigestTakeTheirRolesFields) {
  HeadlessPlatform platform;
  auto g = GameInPlay(platform);
  Collector c;
  VisitFields(c, *g);
  const std::vector<uint8_t> file = EncodeState(*g);
  const uint64_t digest = PlayDigest(*g);
  const auto* simBegin = reinterpret_cast<const unsigned char*>(static_cast<const SimState*>(g.get()));
  net::Snapshot copy;
  int poked = 0;
  for (const Leaf& l : c.leaves) {
    if (!l.word) continue;
    if ((l.path.rfind("RoomTable[", 0) == 0 && l.path.rfind("RoomTable[1].", 0) != 0) ||
        (l.path.rfind("CrewTable[", 0) == 0 && l.path.rfind("CrewTable[1].", 0) != 0))
      continue;
    // The last word of the field: index 0 of a table is never used.
    auto* word = const_cast<unsigned char*>(l.at + l.size - 4);
    int32_t old = 0;
    std::memcpy(&old, word, 4);
    const int32_t poke = old ^ 1;
    std::memcpy(word, &poke, 4);
    EXPECT_EQ(EncodeState(*g) != file, (l.roles & kSaved) != 0) << l.path << ": the state file";
    EXPECT_EQ(PlayDigest(*g) != digest, (l.roles & kHashed) != 0) << l.path << ": the play digest";
    if (l.at >= simBegin && l.at < simBegin + sizeof(SimState)) {
      net::Save(*g, copy);
      const auto* copied = reinterpret_cast<const unsigned char*>(&copy) + (word - simBegin);
      EXPECT_EQ(std::memcmp(copied, word, 4), 0) << l.path << ": the rollback copy";
    }
    std::memcpy(word, &old, 4);
    ++poked;
  }
  EXPECT_GT(poked, 100);
}

// The invariants name what they find broken by the table's paths: each
// path a broken invariant reports is one the registry can set.
TEST(SimFields, BrokenInvariantsNameTheTablesPaths) {
  const struct {
    const char* path;
    const char* value;
  } cases[] = {
      {"CrewTable[3].ammo", "99"},      {"RoomTable[9].occupant.kind", "6"}, {"walkPhase", "4"},
      {"PlayerStats[1][4]", "0"},       {"panelSlide", "-5"},                {"blackoutCount", "-1"},
      {"ActiveCrew[1]", "9"},           {"alertLevel", "77"},
  };
  for (const auto& c : cases) {
    HeadlessPlatform platform;
    auto g = GameInPlay(platform);
    ASSERT_TRUE(SetState(*g, c.path, c.value)) << c.path;
    InvariantChecker check(*g);
    check.CheckFrame(true);
    const std::string& errors = check.errors();
    ASSERT_FALSE(errors.empty()) << c.path;
    size_t at = 0;
    while (at < errors.size()) {
      const size_t end = errors.find('\n', at);
      const std::string line = errors.substr(at, end - at);
      const std::string path = line.substr(0, line.find(" = "));
      EXPECT_FALSE(DumpState(*g, {path}).empty()) << c.path << ": " << line;
      at = end + 1;
    }
    EXPECT_NE(errors.find(std::string(c.path) + " = "), std::string::npos) << errors;
  }
}

// A game in play with one object in each effect list, every invariant holding.
std::unique_ptr<Game> GameWithEffects(HeadlessPlatform& platform) {
  auto g = GameInPlay(platform);
  EffectState& e = g->effects;
  e.ExplosionList.push_back(t_exp{5, 100, 200, 5, 90});
  e.DeathList.push_back(t_death{5, 100, 10.0f, 1.0f, 2, Warrior});
  e.CorpseList.push_back(t_cor{5, 100, 1, Warrior, 1});
  e.AcidList.push_back(t_acid{1, 100, 10, 4, 0, 0});   // at the extraction door
  e.ScoreList.push_back(t_score{5, 0, 1});
  return g;
}

// Every field the table gives a range to, poked just outside it at either
// end (the last index of a table; one room, crew member and object of each
// list stand for the others): the checker names it by its path and range,
// in every frame's check unless the records are a sampled scan's. So a range
// written in the table is checked with nothing added to the checker.
TEST(SimFields, TheCheckerHoldsEveryFieldToTheTablesRange) {
  HeadlessPlatform platform;
  auto g = GameWithEffects(platform);
  InvariantChecker clean(*g);
  clean.CheckFrame(true);
  ASSERT_EQ(clean.errors(), "");
  Collector c;
  VisitFields(c, *g);
  int poked = 0;
  for (const Leaf& l : c.leaves) {
    if (!l.number || l.range.any()) continue;
    if ((l.path.rfind("RoomTable[", 0) == 0 && l.path.rfind("RoomTable[9].", 0) != 0) ||
        (l.path.rfind("CrewTable[", 0) == 0 && l.path.rfind("CrewTable[3].", 0) != 0))
      continue;
    auto* word = const_cast<unsigned char*>(l.at + l.size - 4);
    unsigned char old[4];
    std::memcpy(old, word, 4);
    for (const int value : {l.range.lo - 1, l.range.hi + 1}) {
      if (l.word) {
        std::memcpy(word, &value, 4);
      } else {
        const float f = static_cast<float>(value);
        std::memcpy(word, &f, 4);
      }
      InvariantChecker check(*g);
      check.CheckFrame(l.sampled);
      const std::string line = l.path + l.last + " = " + std::to_string(value) + ": outside " +
                               std::to_string(l.range.lo) + ".." + std::to_string(l.range.hi) + "\n";
      EXPECT_NE(check.errors().find(line), std::string::npos) << "not named: " << line << "but:\n" << check.errors();
      std::memcpy(word, old, 4);
      ++poked;
    }
  }
  EXPECT_GT(poked, 100);
}

// How a field out of the table's range reads, in records, groups, tables
// and lists, set by its registry path.
TEST(SimFields, AFieldOutOfItsRangeIsNamedByItsPath) {
  const struct {
    const char* path;
    const char* value;
    const char* line;
  } cases[] = {
      {"RoomTable[9].info.slime_tick", "60", "RoomTable[9].info.slime_tick = 60: outside 0..59"},
      {"RoomTable[9].info.door_at[2]", "61", "RoomTable[9].info.door_at[2] = 61: outside 0..60"},
      {"RoomTable[12].slime[40]", "2", "RoomTable[12].slime[40] = 2: outside 0..1"},
      {"CrewTable[3].ammo", "49", "CrewTable[3].ammo = 49: outside 0..48"},
      {"MissionFlags[2]", "3", "MissionFlags[2] = 3: outside 0..2"},
      {"panelSpeed", "80.5", "panelSpeed = 80: outside 1..75"},
      {"DeathList[1].age", "20", "DeathList[1].age = 20: outside 1..19"},
      {"ExplosionList[1].angle", "0", "ExplosionList[1].angle = 0: outside 1..359"},
  };
  for (const auto& c : cases) {
    HeadlessPlatform platform;
    auto g = GameWithEffects(platform);
    ASSERT_TRUE(SetState(*g, c.path, c.value)) << c.path;
    InvariantChecker check(*g);
    check.CheckFrame(true);
    EXPECT_NE(check.errors().find(std::string(c.line) + "\n"), std::string::npos) << c.path << ":\n" << check.errors();
  }
}

}  // namespace
}  // namespace px
