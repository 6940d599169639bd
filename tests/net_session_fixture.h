// Two online machines in one process for the session tests: programs run to
// the main menu, scripted players, an in-memory link, and the same game at
// one keyboard to compare with.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "demo/digest.h"
#include "input/input.h"
#include "input/key_codes.h"
#include "input/keys.h"
#include "net/net_input.h"
#include "net/session.h"
#include "shell/program.h"
#include "shell_fixture.h"
#include "state/state_codec.h"
#include "settings/settings.h"

namespace px::net::session_test {

using px::testing::TempWorkDir;

constexpr uint32_t kSeed = 7;
constexpr uint32_t kToken = 0x5eed;

// A player's keys as a function of the frame of play.
using Script = std::function<FrameInput(uint32_t frame)>;

// Holds a direction for a while, shoots now and then, changes crew: the
// other machine mispredicts at every change.
inline FrameInput Busy(uint32_t f, uint32_t salt) {
  const uint32_t phase = (f / (11 + salt)) % 6;
  static const FrameInput kMoves[] = {InLeft, InUp | InRight, InRight, InDown, InLeft | InDown, 0};
  FrameInput in = kMoves[(phase + salt) % 6];
  if ((f + salt) % 37 < 2) in |= InShoot;
  if ((f + 3 * salt) % 150 == 0) in |= InChange;
  return in;
}

inline FrameInput Still(uint32_t) { return 0; }

// Presses the local player's own player-1 keys as the script says.
class ScriptedPlayer : public InputFilter {
 public:
  explicit ScriptedPlayer(Script script) : script_(std::move(script)) {}
  void Filter(const Game& g, RawInput& raw) override {
    if (!InGameScreens(g)) return;
    const FrameInput in = script_(frame_++);
    static const std::pair<int, FrameInput> kActs[] = {{ActLeft, InLeft},   {ActUp, InUp},   {ActRight, InRight},
                                                       {ActDown, InDown},   {ActShoot, InShoot}, {ActUse, InUse},
                                                       {ActChange, InChange}};
    for (const auto& [act, bit] : kActs)
      if (in & bit) raw.keys[g.KeyBindings[1][act]] = true;
  }

 private:
  Script script_;
  uint32_t frame_ = 0;
};

// One machine: its platform, the quiet wrapper, the game and its program,
// run to the main menu.
// The headless platform, counting what is drawn.
class CountingPlatform : public HeadlessPlatform {
 public:
  void Draw(const DrawCall& call) override {
    ++drawn;
    HeadlessPlatform::Draw(call);
  }
  void DrawText(int x, int y, const std::string& text, int r, int g, int b) override {
    ++drawn;
    HeadlessPlatform::DrawText(x, y, text, r, g, b);
  }
  void Present() override {
    ++drawn;
    HeadlessPlatform::Present();
  }
  long drawn = 0;
};

struct Machine {
  CountingPlatform platform;
  QuietPlatform quiet{platform};
  std::unique_ptr<Game> g = std::make_unique<Game>(&quiet);
  std::unique_ptr<Program> program;

  Machine() {
    ProgramOptions o;
    o.runLauncherAtOnce = true;
    o.seedFromClock = false;
    program = std::make_unique<Program>(*g, o);
    program->RunToMainLoop();
    while (g->shell.screenState != MainMenu) program->Step();
    platform.TakeSoundLog();
  }
};

struct Side {
  Machine m;
  ScriptedPlayer player;
  std::unique_ptr<Session> session;
  Side(Script script, Link& link, SessionOptions o, const std::function<void(Game&)>& prepare = {})
      : player(std::move(script)) {
    if (prepare) prepare(*m.g);
    m.g->inputFilters.push_back(&player);
    session = std::make_unique<Session>(*m.g, m.quiet, link, std::move(o));
    m.g->inputFilters.push_back(session.get());
    m.program->AddHook(session.get());
  }
  // One turn of the driver: the link, then a frame when one may run.
  bool Turn(uint32_t now) {
    session->Service(now);
    if (!session->ReadyForFrame()) return false;
    m.program->Step();
    return true;
  }
};

inline SessionOptions Options(bool host, uint32_t frameLimit, int delay = 0) {
  SessionOptions o;
  o.host = host;
  o.token = kToken;
  o.frameLimit = frameLimit;
  o.delay = delay;
  return o;
}

// The same game at one keyboard: both players' inputs composed as the
// session composes them, frame by frame.
class BothPlayers : public InputFilter {
 public:
  BothPlayers(Script p1, Script p2, int delay) : p1_(std::move(p1)), p2_(std::move(p2)), delay_(delay) {}
  void Filter(const Game& g, RawInput& raw) override {
    if (!InGameScreens(g)) return;
    const uint32_t f = frame_++;
    raw = ComposeInput(At(p1_, f), At(p2_, f), g.KeyBindings);
  }

 private:
  FrameInput At(const Script& s, uint32_t f) const {
    return f < static_cast<uint32_t>(delay_) ? 0 : s(f - static_cast<uint32_t>(delay_));
  }
  Script p1_, p2_;
  int delay_;
  uint32_t frame_ = 0;
};

// Starts a two-player game at one keyboard as the session starts one.
inline void BeginOffline(Machine& m) {
  m.g->shell.playerCount = 2;
  m.g->rng.seed(kSeed);
  m.g->shell.screenState = NewGameSetup;
}

inline uint64_t OfflineDigest(Script p1, Script p2, int delay, uint32_t frames, int* sounds = nullptr) {
  Machine m;
  BothPlayers both(std::move(p1), std::move(p2), delay);
  m.g->inputFilters.push_back(&both);
  BeginOffline(m);
  for (uint32_t f = 0; f < frames; ++f) m.program->Step();
  if (sounds) *sounds = static_cast<int>(px::testing::Matching(m.platform.TakeSoundLog(), "sound ").size());
  return PlayDigest(*m.g);
}

struct OnlineRun {
  uint64_t hostDigest = 0, guestDigest = 0;
  SessionStats host, guest;
  int hostSounds = 0;
};

// Host and guest over a link of `delay` turns each way until the game's end
// is confirmed on both.
inline OnlineRun PlayOnline(Script p1, Script p2, int linkDelay, uint32_t frames, int netDelay = 0, int dropEvery = 0) {
  auto [a, b] = MemoryLink::Pair(linkDelay);
  a->DropEvery(dropEvery);
  b->DropEvery(dropEvery);
  Side host(std::move(p1), *a, Options(true, frames, netDelay));
  Side guest(std::move(p2), *b, Options(false, 0, netDelay));
  host.session->StartGame(kSeed);
  uint32_t now = 1;
  for (int turn = 0; turn < 20000; ++turn, now += 16) {
    a->Advance();
    b->Advance();
    host.Turn(now);
    guest.Turn(now);
    if (host.session->betweenGames() && guest.session->betweenGames()) break;
  }
  EXPECT_TRUE(host.session->betweenGames());
  EXPECT_TRUE(guest.session->betweenGames());
  OnlineRun r{host.session->digest(), guest.session->digest(), host.session->stats(), guest.session->stats(), 0};
  r.hostSounds = static_cast<int>(px::testing::Matching(host.m.platform.TakeSoundLog(), "sound ").size());
  EXPECT_EQ(host.session->frames(), frames);
  EXPECT_EQ(guest.session->frames(), frames);
  return r;
}

inline Script BusyAs(uint32_t salt) {
  return [salt](uint32_t f) { return Busy(f, salt); };
}

}  // namespace px::net::session_test
