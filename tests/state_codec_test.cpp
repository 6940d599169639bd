// The state encoding: a game decoded from its bytes goes on exactly as the
// one that never stopped; every kind of bad input is refused with the game
// left as it was; the random generator's state survives in either
// library's text form; the layout's fixed points are little-endian.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "../tools/soak/random_input.h"
#include "demo/demo_file.h"
#include "demo/digest.h"
#include "game.h"
#include "panel/status_panel.h"
#include "platform/headless/headless_platform.h"
#include "render/end_screens.h"
#include "shell/assets.h"
#include "shell/play.h"
#include "shell/program.h"
#include "shell/state_paths.h"
#include "state/generator_state.h"
#include "state/state_codec.h"
#include "world/map.h"

namespace px {
namespace {

// A game with the start-up tables and the map, as the program has them
// before its main loop.
std::unique_ptr<Game> LoadedGame(HeadlessPlatform& platform) {
  auto g = std::make_unique<Game>(&platform);
  RegisterEmbeddedFiles(*g);
  InitGameTables(*g);
  const RegisteredFile* map = FindFile(*g, "game.map");
  if (map != nullptr) LoadMap(*g, map->bytes, map->size);
  return g;
}

std::unique_ptr<Game> NewGame(HeadlessPlatform& platform, int players, uint32_t seed) {
  auto g = LoadedGame(platform);
  g->rng.seed(seed);
  g->shell.playerCount = players;
  NewGameSetupStep(*g);
  return g;
}

// One frame of random play, the logic as the main loop runs it; a score
// boost every 700 frames raises the attack waves, with their panels,
// queens and blackouts.
void PlayFrame(Game& g, HeadlessPlatform& platform, soak::RandomInput& input, long frame) {
  input.Frame(g, platform);
  if (frame % 700 == 0) g.crew.PlayerStats[1][5] += 2000;
  switch (g.shell.screenState) {
    case Play:
      if (g.panel.panelOpen) StatusPanelStep(g);
      else PlayLogic(g);
      break;
    case MissionMessage: MissionMessageStep(g); break;
    case MissionFailed: MissionFailedStep(g); break;
    default: break;
  }
}

// The dump without the alert channels, which each platform numbers itself.
std::vector<std::string> DumpOfPlay(Game& g) {
  std::vector<std::string> lines;
  for (std::string& l : DumpState(g, {}))
    if (l.rfind("highAlertChannel ", 0) != 0 && l.rfind("lowAlertChannel ", 0) != 0) lines.push_back(std::move(l));
  return lines;
}

std::string FirstDifference(const std::vector<std::string>& x, const std::vector<std::string>& y) {
  for (size_t i = 0; i < x.size() && i < y.size(); ++i)
    if (x[i] != y[i]) return x[i] + " / " + y[i];
  return x.size() == y.size() ? "" : "lengths differ";
}

class StateRoundTrip : public ::testing::TestWithParam<int> {};

TEST_P(StateRoundTrip, ADecodedGameGoesOnAsTheOneThatNeverStopped) {
  const int players = GetParam();
  HeadlessPlatform platformA, platformB;
  auto a = NewGame(platformA, players, 40 + players);
  soak::RandomInput input(7 + players);
  long frame = 0;
  for (int checkpoint = 1; checkpoint <= 4; ++checkpoint) {
    for (int f = 0; f < 1000; ++f) PlayFrame(*a, platformA, input, ++frame);
    const std::vector<uint8_t> bytes = EncodeState(*a);
    auto b = LoadedGame(platformB);
    std::string why;
    ASSERT_TRUE(DecodeState(bytes, *b, &why)) << "frame " << frame << ": " << why;
    EXPECT_EQ(PlayDigest(*b), PlayDigest(*a)) << "frame " << frame;
    EXPECT_EQ(EncodeState(*b), bytes) << "frame " << frame;

    // Both go on with the same input, from the same keys held.
    for (int k = 1; k <= kKeyCount; ++k) platformB.SetKey(k, platformA.KeyDown(k));
    soak::RandomInput inputB = input;
    long frameB = frame;
    for (int f = 0; f < 600; ++f) {
      PlayFrame(*a, platformA, input, ++frame);
      PlayFrame(*b, platformB, inputB, ++frameB);
    }
    EXPECT_EQ(PlayDigest(*b), PlayDigest(*a)) << "600 frames after frame " << frame - 600;
    if (checkpoint == 4) {
      EXPECT_EQ(FirstDifference(DumpOfPlay(*b), DumpOfPlay(*a)), "");
    }
  }
  EXPECT_GE(a->crew.PlayerStats[1][4], 3) << "the run should have reached a few attack waves";
}

INSTANTIATE_TEST_SUITE_P(Players, StateRoundTrip, ::testing::Values(1, 2));

void PutU32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

uint32_t U32At(const std::vector<uint8_t>& b, size_t at) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(b[at + i]) << (8 * i);
  return v;
}

// Where the body starts: magic, format version, version text, body size.
size_t BodyAt(const std::vector<uint8_t>& b) { return 8 + 4 + 1 + b[12] + 4; }

// The checksum made anew after a change, so that the change itself is what is refused.
void Reseal(std::vector<uint8_t>& b) {
  Digest d;
  for (size_t i = 0; i + 8 < b.size(); ++i) d.Byte(b[i]);
  PutU32(b, b.size() - 8, static_cast<uint32_t>(d.value()));
  PutU32(b, b.size() - 4, static_cast<uint32_t>(d.value() >> 32));
}

TEST(StateCodec, LayoutIsLittleEndianWithItsSizesInTheHeader) {
  HeadlessPlatform platform;
  auto g = NewGame(platform, 2, 5);
  const std::vector<uint8_t> b = EncodeState(*g);
  EXPECT_EQ(std::string(b.begin(), b.begin() + 8), "PX719STA");
  EXPECT_EQ(U32At(b, 8), kStateFormatVersion);
  const std::string version = DemoGameVersion();
  ASSERT_EQ(b[12], version.size());
  EXPECT_EQ(std::string(b.begin() + 13, b.begin() + 13 + b[12]), version);
  const size_t body = BodyAt(b);
  EXPECT_EQ(U32At(b, body - 4), b.size() - body - 8);
  // The body starts with screenState, pendingState, menuSelection, gameInProgress, playerCount.
  const std::vector<uint8_t> shell(b.begin() + body, b.begin() + body + 20);
  EXPECT_EQ(shell, (std::vector<uint8_t>{4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0}));
}

TEST(StateCodec, RefusesBadStatesAndLeavesTheGameAsItWas) {
  HeadlessPlatform platform;
  auto source = NewGame(platform, 1, 3);
  const std::vector<uint8_t> good = EncodeState(*source);
  // A state made from a game with one value changed.
  const auto made = [&](const std::function<void(Game&)>& change) {
    auto g = NewGame(platform, 1, 3);
    change(*g);
    return EncodeState(*g);
  };
  const size_t body = BodyAt(good);
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* why;
  };
  std::vector<Case> cases = {
      {"empty", {}, "not a game state"},
      {"another file", std::vector<uint8_t>(good.size(), 'x'), "not a game state"},
      {"header only", std::vector<uint8_t>(good.begin(), good.begin() + 12), "not a game state"},
      {"cut in the header", std::vector<uint8_t>(good.begin(), good.begin() + body - 2), "truncated"},
      {"cut in the body", std::vector<uint8_t>(good.begin(), good.begin() + body + 1000), "wrong size"},
      {"one byte short", std::vector<uint8_t>(good.begin(), good.end() - 1), "wrong size"},
      {"one byte more", good, "wrong size"},
      {"other format version", good, "format version 2"},
      {"other game version", good, "made by version"},
      {"a flipped bit", good, "damaged"},
      {"a list longer than the body", good, "truncated"},
      {"a list past its limit", good, "an effect list too long"},
      {"screen code", made([](Game& g) { g.shell.screenState = 77; }), "screenState"},
      {"player count", made([](Game& g) { g.shell.playerCount = 3; }), "playerCount"},
      {"tracker flag", made([](Game& g) { g.input.KeyState[13][1] = 2; }), "KeyState"},
      {"crew room", made([](Game& g) { g.crew.CrewTable[2].room = 9999; }), "CrewTable[2].room"},
      {"occupant kind", made([](Game& g) { g.world.RoomTable[9].occupant.kind = 6; }), "RoomTable[9].occupant.kind"},
      {"walk phase", made([](Game& g) { g.render.walkPhase = 4; }), "walkPhase"},
      {"effect object", made([](Game& g) { g.effects.AcidList.push_back(t_acid{1, 0, 1, 7, 0, 0}); }), "AcidList[1]"},
      {"NaN panel speed", made([](Game& g) { g.panel.panelSpeed = std::nanf(""); }), "panelSpeed"},
      {"long name", made([](Game& g) { g.render.SurvivorNames[1] = std::string(65, 'A'); }), "a name too long"},
  };
  cases[6].bytes.push_back(0);
  PutU32(cases[6].bytes, body - 4, U32At(good, body - 4) + 1);
  Reseal(cases[6].bytes);
  PutU32(cases[7].bytes, 8, kStateFormatVersion + 1);
  cases[8].bytes[13] ^= 1;
  cases[9].bytes[body + 5000] ^= 4;
  // The last effect list's count says more objects than the body holds, or
  // more than any game makes.
  for (uint32_t count : {9999u, 10001u}) {
    std::vector<uint8_t>& b = cases[count == 9999u ? 10 : 11].bytes;
    b = made([](Game& g) { g.effects.ScoreList.clear(); });
    const size_t scoreCount = b.size() - 8 - (kGeneratorWords + 1) * 4 - 4 * (4 + 2004 + 2 + 191 + 573 + 1) -
                              4 * 7 - 4;   // the empty names, one length each
    ASSERT_EQ(U32At(b, scoreCount), 0u);
    PutU32(b, scoreCount, count);
    Reseal(b);
  }
  // An accepted state for contrast, into a game that differs from it.
  HeadlessPlatform other;
  auto target = NewGame(other, 2, 99);
  const std::vector<uint8_t> before = EncodeState(*target);
  const uint64_t digestBefore = StateDigest(*target);
  for (const Case& c : cases) {
    std::string why;
    EXPECT_FALSE(DecodeState(c.bytes, *target, &why)) << c.what;
    EXPECT_NE(why.find(c.why), std::string::npos) << c.what << ": " << why;
    EXPECT_EQ(StateDigest(*target), digestBefore) << c.what;
  }
  EXPECT_EQ(EncodeState(*target), before);
  std::string why;
  EXPECT_TRUE(DecodeState(good, *target, &why)) << why;
  EXPECT_EQ(EncodeState(*target), good);
}

// A state cut anywhere, each cut in a buffer of exactly its size so that
// the sanitizers see any read past it: inside the magic, the version text,
// the body size, the checksum, the body.
TEST(StateCodec, RefusesAStateCutAnywhere) {
  HeadlessPlatform platform;
  const std::vector<uint8_t> good = EncodeState(*NewGame(platform, 1, 3));
  const size_t body = BodyAt(good), text = 13;
  const struct {
    size_t length;
    const char* why;
  } cuts[] = {
      {1, "not a game state"},      {7, "not a game state"},     {8, "not a game state"},
      {12, "not a game state"},     {text, "truncated"},         {text + 1, "truncated"},
      {body - 4, "truncated"},      {body - 1, "truncated"},     {body, "truncated"},
      {body + 7, "truncated"},      {body + 8, "wrong size"},    {good.size() / 2, "wrong size"},
      {good.size() - 8, "wrong size"}, {good.size() - 1, "wrong size"},
  };
  HeadlessPlatform other;
  auto target = NewGame(other, 2, 99);
  const std::vector<uint8_t> before = EncodeState(*target);
  for (const auto& c : cuts) {
    auto cut = std::make_unique<std::vector<uint8_t>>(good.begin(), good.begin() + c.length);
    cut->shrink_to_fit();
    std::string why;
    EXPECT_FALSE(DecodeState(*cut, *target, &why)) << c.length;
    EXPECT_NE(why.find(c.why), std::string::npos) << c.length << ": " << why;
  }
  // A version text that claims more bytes than the file holds.
  for (size_t length : {size_t{14}, size_t{40}, body}) {
    std::vector<uint8_t> cut(good.begin(), good.begin() + length);
    cut[12] = 255;
    cut.shrink_to_fit();
    std::string why;
    EXPECT_FALSE(DecodeState(cut, *target, &why)) << length;
    EXPECT_NE(why.find("truncated"), std::string::npos) << length << ": " << why;
  }
  EXPECT_EQ(EncodeState(*target), before);
}

// The standard's form of the state continues the same sequence, whatever
// the point in the generator's refill cycle.
TEST(GeneratorState, StandardFormContinuesTheSameSequence) {
  for (int drawn : {0, 1, 2, 226, 227, 396, 397, 398, 623, 624, 625, 1000, 5000}) {
    std::mt19937 rng(12345);
    rng.discard(static_cast<unsigned long long>(drawn));
    const GeneratorState state = SaveGenerator(rng);
    uint32_t standard[kGeneratorWords];
    StandardForm(state, standard);
    GeneratorState refilledNext;
    for (int i = 0; i < kGeneratorWords; ++i) refilledNext.words[i] = standard[i];
    std::mt19937 fromStandard, fromWords;
    ASSERT_TRUE(LoadGenerator(refilledNext, fromStandard));
    ASSERT_TRUE(LoadGenerator(state, fromWords));
    EXPECT_TRUE(fromWords == rng) << drawn;
    for (int i = 0; i < 2000; ++i) {
      const uint32_t want = rng();
      ASSERT_EQ(fromStandard(), want) << "after " << drawn << ", number " << i;
      ASSERT_EQ(fromWords(), want) << "after " << drawn << ", number " << i;
    }
  }
  GeneratorState past;
  past.next = kGeneratorWords + 1;
  std::mt19937 rng;
  EXPECT_FALSE(LoadGenerator(past, rng));
}

}  // namespace
}  // namespace px
