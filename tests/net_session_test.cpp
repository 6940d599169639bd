// Online sessions in one process: two programs over an in-memory link with
// a delay, each with its own player's scripted input, end in the digest of
// the same game played at one keyboard; a local key acts in the very next
// frame; re-run frames start no sound twice; settings that change the game
// come from the host.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "demo/digest.h"
#include "input/input.h"
#include "input/keys.h"
#include "net/input_timeline.h"
#include "net/net_input.h"
#include "net/session.h"
#include "settings/settings.h"
#include "shell/program.h"
#include "shell_fixture.h"
#include "state/state_codec.h"

namespace px::net {
namespace {

using px::testing::TempWorkDir;

constexpr uint32_t kSeed = 7;
constexpr uint32_t kToken = 0x5eed;

// A player's keys as a function of the frame of play.
using Script = std::function<FrameInput(uint32_t frame)>;

// Holds a direction for a while, shoots now and then, changes crew: the
// other machine mispredicts at every change.
FrameInput Busy(uint32_t f, uint32_t salt) {
  const uint32_t phase = (f / (11 + salt)) % 6;
  static const FrameInput kMoves[] = {InLeft, InUp | InRight, InRight, InDown, InLeft | InDown, 0};
  FrameInput in = kMoves[(phase + salt) % 6];
  if ((f + salt) % 37 < 2) in |= InShoot;
  if ((f + 3 * salt) % 150 == 0) in |= InChange;
  return in;
}

FrameInput Still(uint32_t) { return 0; }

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
struct Machine {
  HeadlessPlatform platform;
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

SessionOptions Options(bool host, uint32_t frameLimit, int delay = 0) {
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
void BeginOffline(Machine& m) {
  m.g->shell.playerCount = 2;
  m.g->rng.seed(kSeed);
  m.g->shell.screenState = NewGameSetup;
}

uint64_t OfflineDigest(Script p1, Script p2, int delay, uint32_t frames, int* sounds = nullptr) {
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
OnlineRun PlayOnline(Script p1, Script p2, int linkDelay, uint32_t frames, int netDelay = 0, int dropEvery = 0) {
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

Script BusyAs(uint32_t salt) {
  return [salt](uint32_t f) { return Busy(f, salt); };
}

TEST(NetSession, DelayedLinkEndsInTheOneKeyboardDigest) {
  TempWorkDir dir;
  constexpr uint32_t kFrames = 480;
  const uint64_t offline = OfflineDigest(BusyAs(0), BusyAs(5), 0, kFrames);
  struct Case {
    int linkDelay;
    int netDelay;
    int dropEvery;   // unreliable messages lost: the late inputs come with the digest check
  };
  for (const Case c : {Case{0, 0, 0}, Case{3, 0, 0}, Case{6, 0, 0}, Case{4, 2, 0}, Case{5, 0, 2}}) {
    SCOPED_TRACE("link delay " + std::to_string(c.linkDelay) + ", net delay " + std::to_string(c.netDelay) +
                 ", loss 1 in " + std::to_string(c.dropEvery));
    const uint64_t expected = c.netDelay == 0 ? offline : OfflineDigest(BusyAs(0), BusyAs(5), c.netDelay, kFrames);
    const OnlineRun r = PlayOnline(BusyAs(0), BusyAs(5), c.linkDelay, kFrames, c.netDelay, c.dropEvery);
    EXPECT_EQ(DigestHex(r.hostDigest), DigestHex(expected));
    EXPECT_EQ(DigestHex(r.guestDigest), DigestHex(expected));
    EXPECT_EQ(r.host.resyncs + r.guest.resyncs, 0u);
    EXPECT_EQ(r.host.dropped + r.guest.dropped, 0u);
    // The machine behind has the other's input in time; the one ahead corrects.
    if (c.linkDelay >= 3) {
      EXPECT_GT(r.host.rollbacks + r.guest.rollbacks, 0u);
    }
    EXPECT_LE(std::max(r.host.maxRollback, r.guest.maxRollback), static_cast<uint32_t>(kRollbackWindow));
  }
}

// The guest only moves its aim, which starts no sound: the host's
// rollbacks must not start its own sounds again.
TEST(NetSession, RerunFramesStartNoSoundTwice) {
  TempWorkDir dir;
  constexpr uint32_t kFrames = 600;
  Script shooter = [](uint32_t f) -> FrameInput { return (f % 23 < 2 ? InShoot : 0) | (f / 40 % 2 ? InLeft : 0); };
  Script aimer = [](uint32_t f) -> FrameInput { return f / 7 % 2 ? InUp : InDown; };
  int offlineSounds = 0;
  const uint64_t offline = OfflineDigest(shooter, aimer, 0, kFrames, &offlineSounds);
  const OnlineRun r = PlayOnline(shooter, aimer, 5, kFrames);
  EXPECT_EQ(r.hostDigest, offline);
  EXPECT_GT(r.host.rollbacks, 10u) << "the host must be the one that corrects";
  EXPECT_GT(offlineSounds, 10);
  EXPECT_EQ(r.hostSounds, offlineSounds);
}

// With the other player's input late (and right when predicted), the host's
// own key shows in its state in the frame after it went down, as offline.
TEST(NetSession, LocalKeyActsInTheNextFrameAsOffline) {
  TempWorkDir dir;
  Script right = [](uint32_t f) -> FrameInput { return f >= 100 ? InRight : 0; };
  Machine offline;
  BothPlayers both(right, Still, 0);
  offline.g->inputFilters.push_back(&both);
  BeginOffline(offline);

  auto [a, b] = MemoryLink::Pair(6);
  Side host(right, *a, Options(true, 0));
  Side guest(Still, *b, Options(false, 0));
  host.session->StartGame(kSeed);
  uint32_t now = 1, hostFrames = 0;
  for (int turn = 0; turn < 400 && hostFrames < 130; ++turn, now += 16) {
    a->Advance();
    b->Advance();
    guest.Turn(now);
    if (!host.Turn(now)) continue;
    offline.program->Step();
    ++hostFrames;
    if (hostFrames < 98) continue;
    ASSERT_EQ(host.session->Digest(), PlayDigest(*offline.g)) << "frame " << hostFrames;
  }
  EXPECT_EQ(hostFrames, 130u);
  const int c = host.m.g->crew.ActiveCrew[1];
  EXPECT_NE(host.m.g->crew.CrewTable[c].aim_x, 0);
  EXPECT_EQ(host.m.g->crew.CrewTable[c].aim_x, offline.g->crew.CrewTable[offline.g->crew.ActiveCrew[1]].aim_x);
}

TEST(NetSession, QuietPlatformGivesARerunSoundItsChannel) {
  TempWorkDir dir;
  Machine m;
  const int shot = m.g->h.ShootSounds[1], rescue = m.g->h.RescueSound;
  m.quiet.SetFrame(5);
  const int channel = m.quiet.PlaySound(shot);
  ASSERT_NE(channel, 0);
  m.quiet.BeginRerun(5);
  EXPECT_EQ(m.quiet.PlaySound(shot), channel);   // the same frame starts it again
  const int added = m.quiet.PlaySound(rescue);   // the rollback adds one
  EXPECT_NE(added, 0);
  EXPECT_NE(added, channel);
  m.quiet.EndRerun();
  EXPECT_EQ(px::testing::Matching(m.platform.TakeSoundLog(), "sound ").size(), 2u);

  // A re-run that no longer starts the shot forgets it; the next one plays it anew.
  m.quiet.BeginRerun(5);
  m.quiet.EndRerun();
  m.quiet.BeginRerun(5);
  EXPECT_NE(m.quiet.PlaySound(shot), channel);
  m.quiet.EndRerun();
  EXPECT_EQ(px::testing::Matching(m.platform.TakeSoundLog(), "sound ").size(), 1u);
}

TEST(NetSession, RerunFramesDrawNothing) {
  TempWorkDir dir;
  Machine m;
  const int before = m.platform.presents();
  m.quiet.BeginRerun(0);
  m.program->Step();
  m.quiet.EndRerun();
  EXPECT_EQ(m.platform.presents(), before);
}

// The sound setting changes the game (a shot draws its sound at random only
// with sound on), so both machines play with the host's; the display
// settings stay each machine's own and do not change the game.
TEST(NetSession, SettingsThatChangeTheGameComeFromTheHost) {
  TempWorkDir dir;
  Script shooter = [](uint32_t f) -> FrameInput { return f % 23 < 2 ? InShoot : 0; };
  // The sound setting does feed the game.
  const uint64_t withSound = OfflineDigest(shooter, Still, 0, 300);
  uint64_t muted = 0;
  {
    Machine m;
    BothPlayers both(shooter, Still, 0);
    m.g->inputFilters.push_back(&both);
    m.g->Settings[SetSound] = 0;
    BeginOffline(m);
    for (int f = 0; f < 300; ++f) m.program->Step();
    m.g->Settings[SetSound] = 1;   // the same settings, to compare the games alone
    muted = PlayDigest(*m.g);
  }
  EXPECT_NE(withSound, muted);

  auto [a, b] = MemoryLink::Pair(2);
  Side host(shooter, *a, Options(true, 300));
  Side guest(Still, *b, Options(false, 0), [](Game& g) {
    for (int s : {SetMusic, SetSound, SetMinimap, SetCompass, SetBioTrace}) g.Settings[s] = 0;
  });
  host.session->StartGame(kSeed);
  bool checked = false;
  uint32_t now = 1;
  for (int turn = 0; turn < 3000; ++turn, now += 16) {
    a->Advance();
    b->Advance();
    host.Turn(now);
    guest.Turn(now);
    if (!checked && guest.session->inGame() && InGameScreens(*guest.m.g)) {
      EXPECT_EQ(guest.m.g->Settings[SetSound], 1);   // the host's
      EXPECT_EQ(guest.m.g->Settings[SetMinimap], 0);  // its own
      EXPECT_EQ(guest.m.g->Settings[SetBioTrace], 0);
      checked = true;
    }
    if (host.session->betweenGames() && guest.session->betweenGames()) break;
  }
  ASSERT_TRUE(checked);
  EXPECT_EQ(host.session->digest(), withSound);
  EXPECT_EQ(guest.session->digest(), withSound);
  // Muted on this machine: the guest's platform played nothing in the game.
  EXPECT_TRUE(px::testing::Matching(guest.m.platform.TakeSoundLog(), "sound ").empty());
  // Back to its own settings after the game.
  EXPECT_EQ(guest.m.g->Settings[SetSound], 0);
}

// One value changed on the guest is found at the next digest check and
// repaired by the host's whole state; the game ends as if nothing happened.
TEST(NetSession, DivergenceIsRepairedByTheHostsState) {
  TempWorkDir dir;
  constexpr uint32_t kFrames = 300;
  const uint64_t offline = OfflineDigest(BusyAs(0), BusyAs(5), 0, kFrames);
  StateCodec codec{[](const Game& g) { return EncodeState(g); },
                   [](const std::vector<uint8_t>& b, Game& g, std::string* why) { return DecodeState(b, g, why); }};
  auto [a, b] = MemoryLink::Pair(3);
  SessionOptions hostOptions = Options(true, kFrames), guestOptions = Options(false, 0);
  hostOptions.codec = guestOptions.codec = codec;
  guestOptions.divergeAt = 100;
  Side host(BusyAs(0), *a, hostOptions);
  Side guest(BusyAs(5), *b, guestOptions);
  host.session->StartGame(kSeed);
  uint32_t now = 1;
  for (int turn = 0; turn < 5000 && !(host.session->betweenGames() && guest.session->betweenGames()); ++turn) {
    a->Advance();
    b->Advance();
    host.Turn(now);
    guest.Turn(now);
    now += 16;
  }
  ASSERT_TRUE(host.session->betweenGames() && guest.session->betweenGames());
  EXPECT_EQ(host.session->stats().resyncs, 1u);
  EXPECT_EQ(guest.session->stats().resyncs, 1u);
  EXPECT_EQ(host.session->digest(), offline);
  EXPECT_EQ(guest.session->digest(), offline);
}

// ---------------------------------------------------------------- recovery

StateCodec WholeStates() {
  return {[](const Game& g) { return EncodeState(g); },
          [](const std::vector<uint8_t>& b, Game& g, std::string* why) { return DecodeState(b, g, why); }};
}

// The lines a side logged that contain `part`.
struct LogLines {
  std::vector<std::string> lines;
  std::function<void(const std::string&)> Sink() {
    return [this](const std::string& l) { lines.push_back(l); };
  }
  std::vector<std::string> With(const std::string& part) const { return px::testing::Matching(lines, part); }
};

// Play through trouble: a lossy link, one side's game changed, the link cut
// at a frame of the host's or when it begins to send its state.
struct Trouble {
  const char* name;
  int linkDelay;
  int dropEvery;
  long divergeAt;          // on the guest; -1: never
  long cutAtFrame;         // host frame; -1: at the host's first resync; -2: never
  uint32_t cutMs;
  uint32_t resyncs;        // whole states each side sends or loads
};

TEST(NetSession, PlayComesBackFromTroubleToTheOneKeyboardDigest) {
  TempWorkDir dir;
  constexpr uint32_t kFrames = 480;
  const uint64_t offline = OfflineDigest(BusyAs(0), BusyAs(5), 0, kFrames);
  uint32_t rawState = 0;
  {
    Machine m;
    rawState = static_cast<uint32_t>(EncodeState(*m.g).size());
  }
  const Trouble cases[] = {
      // Nothing diverged: no state crosses, play resumes from the inputs.
      {"outage of 3 s", 2, 0, -1, 200, 3000, 0},
      {"outage of 3 s on a lossy link", 4, 3, -1, 150, 3000, 0},
      // The state of a resync is compressed, and an outage in the middle of
      // sending it does not send it again.
      {"outage while the state is sent", 3, 0, 100, -1, 3000, 1},
      {"a resync on a lossy link", 3, 2, 100, -2, 0, 1},
  };
  for (const Trouble& c : cases) {
    SCOPED_TRACE(c.name);
    auto [a, b] = MemoryLink::Pair(c.linkDelay);
    a->DropEvery(c.dropEvery);
    b->DropEvery(c.dropEvery);
    LogLines hostLog, guestLog;
    SessionOptions ho = Options(true, kFrames), go = Options(false, 0);
    ho.codec = go.codec = WholeStates();
    ho.log = hostLog.Sink();
    go.log = guestLog.Sink();
    go.divergeAt = c.divergeAt;
    Side host(BusyAs(0), *a, ho);
    Side guest(BusyAs(5), *b, go);
    host.session->StartGame(kSeed);
    uint32_t now = 1, cutUntil = 0;
    bool cutDone = c.cutAtFrame == -2;
    uint32_t hostFrames = 0;
    for (int turn = 0; turn < 20000; ++turn, now += 16) {
      if (!cutDone && ((c.cutAtFrame >= 0 && hostFrames >= static_cast<uint32_t>(c.cutAtFrame)) ||
                       (c.cutAtFrame == -1 && host.session->stats().resyncs > 0))) {
        a->SetCut(true);
        cutUntil = now + c.cutMs;
        cutDone = true;
      }
      if (cutUntil != 0 && now >= cutUntil) {
        a->SetCut(false);
        cutUntil = 0;
      }
      a->Advance();
      b->Advance();
      if (host.Turn(now)) ++hostFrames;
      guest.Turn(now);
      if (host.session->betweenGames() && guest.session->betweenGames()) break;
    }
    ASSERT_TRUE(host.session->betweenGames() && guest.session->betweenGames());
    EXPECT_EQ(DigestHex(host.session->digest()), DigestHex(offline));
    EXPECT_EQ(DigestHex(guest.session->digest()), DigestHex(offline));
    EXPECT_EQ(host.session->stats().resyncs, c.resyncs);
    EXPECT_EQ(guest.session->stats().resyncs, c.resyncs);
    // A state is sent only on a mismatch, packed, and once.
    EXPECT_LT(a->bytesSent, c.resyncs == 0 ? rawState / 8 : rawState / 2);
    if (c.cutMs == 0) continue;
    for (const LogLines* side : {&hostLog, &guestLog}) {
      const auto back = side->With("connection back after ");
      ASSERT_EQ(back.size(), 1u);
      const long ms = std::stol(back[0].substr(back[0].find("after ") + 6));
      EXPECT_GE(ms, static_cast<long>(kLostAfterMs));
      EXPECT_LE(ms, static_cast<long>(c.cutMs) + 100);
    }
  }
}

// The other's inputs of frames before a loaded state can arrive after it
// (they were on their way, or lost and repeated): the frames they would
// correct belong to the game the state replaced, so no rollback reaches
// back before it.
TEST(NetSession, NoRollbackReachesBackBeforeALoadedState) {
  InputTimeline t;
  t.Reset(0);
  for (uint32_t f = 0; f < 12; ++f) {
    t.AddLocal(0);
    t.Use(f);   // all predicted 0: nothing of the other's has come
  }
  t.SetBase(8);
  const std::vector<FrameInput> late(12, InShoot);
  EXPECT_EQ(t.AddRemote(0, late), 8u);
  InputTimeline none;
  none.Reset(0);
  none.SetBase(4);
  for (uint32_t f = 0; f < 4; ++f) none.Use(f);
  EXPECT_EQ(none.AddRemote(0, {InLeft, InLeft, InLeft, InLeft}), UINT32_MAX);
}

// Both games are over, and the word that the other heard this one's end is
// lost with the other, which has gone: the end counts as agreed once the
// link is silent, instead of when the connection is given up.
TEST(NetSession, TheEndIsAgreedWhenTheOthersLastWordIsLost) {
  TempWorkDir dir;
  constexpr uint32_t kFrames = 240;
  const uint64_t offline = OfflineDigest(BusyAs(0), BusyAs(5), 0, kFrames);
  auto [a, b] = MemoryLink::Pair(3);
  Side host(BusyAs(0), *a, Options(true, kFrames));
  Side guest(BusyAs(5), *b, Options(false, 0));
  host.session->StartGame(kSeed);
  uint32_t now = 1;
  Side* gone = nullptr;
  for (int turn = 0; turn < 3000 && !gone; ++turn, now += 16) {
    a->Advance();
    b->Advance();
    host.Turn(now);
    guest.Turn(now);
    for (Side* side : {&host, &guest})
      if (side->session->gamesPlayed() == 1 && side->session->betweenGames()) gone = side;
  }
  ASSERT_NE(gone, nullptr);
  Side& left = gone == &host ? guest : host;
  ASSERT_FALSE(left.session->betweenGames());
  a->SetCut(true);   // the last messages of the side that went are lost
  const uint32_t cut = now;
  while (!left.session->betweenGames() && !left.session->ended() && now - cut < kGiveUpAfterMs + 1000)
    left.Turn(now += 16);
  EXPECT_TRUE(left.session->betweenGames());
  EXPECT_LT(now - cut, kLostAfterMs + 500);
  EXPECT_EQ(left.session->frames(), kFrames);
  EXPECT_EQ(left.session->digest(), offline);
}

TEST(NetSession, LeavingEndsBothSessions) {
  TempWorkDir dir;
  auto [a, b] = MemoryLink::Pair(1);
  Side host(Still, *a, Options(true, 0));
  Side guest(Still, *b, Options(false, 0));
  host.session->StartGame(kSeed);
  uint32_t now = 1;
  for (int turn = 0; turn < 50; ++turn, now += 16) {
    a->Advance();
    b->Advance();
    host.Turn(now);
    guest.Turn(now);
  }
  ASSERT_TRUE(InGameScreens(*guest.m.g));
  guest.m.platform.SetKey(kEscKey, true);
  for (int turn = 0; turn < 10 && !host.session->ended(); ++turn, now += 16) {
    a->Advance();
    b->Advance();
    host.Turn(now);
    guest.Turn(now);
  }
  EXPECT_EQ(guest.session->endReason(), SessionEnd::LocalLeft);
  EXPECT_EQ(host.session->endReason(), SessionEnd::PeerLeft);
  EXPECT_EQ(host.m.g->shell.screenState, MainMenu);
  EXPECT_EQ(guest.m.g->shell.screenState, MainMenu);
  EXPECT_EQ(host.m.g->shell.gameInProgress, 0);
}

TEST(NetSession, SilenceLosesThenEndsTheSession) {
  TempWorkDir dir;
  auto [a, b] = MemoryLink::Pair(1);
  Side host(Still, *a, Options(true, 0));
  Side guest(Still, *b, Options(false, 0));
  host.session->StartGame(kSeed);
  uint32_t now = 1;
  for (int turn = 0; turn < 30; ++turn, now += 16) {
    a->Advance();
    b->Advance();
    host.Turn(now);
    guest.Turn(now);
  }
  a->SetCut(true);
  b->SetCut(true);
  const uint32_t cut = now;
  while (now - cut < kLostAfterMs + 100) host.Turn(now += 16);
  EXPECT_TRUE(host.session->lost());
  EXPECT_FALSE(host.session->ended());
  // Back within the time: play goes on.
  a->SetCut(false);
  b->SetCut(false);
  for (int turn = 0; turn < 30; ++turn, now += 16) {
    a->Advance();
    b->Advance();
    host.Turn(now);
    guest.Turn(now);
  }
  EXPECT_FALSE(host.session->lost());
  EXPECT_TRUE(InGameScreens(*host.m.g));
  a->SetCut(true);
  const uint32_t second = now;
  while (now - second < kGiveUpAfterMs + 100 && !host.session->ended()) host.Turn(now += 16);
  EXPECT_EQ(host.session->endReason(), SessionEnd::Lost);
  EXPECT_EQ(host.m.g->shell.screenState, MainMenu);
  // The game the connection was lost in is what the end line tells.
  EXPECT_EQ(host.session->outcome(), "lost");
  EXPECT_GT(host.session->frames(), 0u);
}

TEST(NetSession, ForeignAndStaleMessagesAreDroppedAndCounted) {
  TempWorkDir dir;
  auto [a, b] = MemoryLink::Pair(0);
  Side host(Still, *a, Options(true, 0));
  host.session->StartGame(kSeed);
  InputBatch foreign;
  foreign.tag = {kToken + 1, 1};
  foreign.inputs = {InShoot};
  b->Send(Encode(foreign), false);
  InputBatch farAhead;
  farAhead.tag = {kToken, 1};
  farAhead.firstFrame = 5;   // frames 0..4 never came
  farAhead.inputs = {InShoot};
  b->Send(Encode(farAhead), false);
  b->Send({0xff, 1, 2}, false);
  b->Send(Encode(Hello{}), false);
  a->Advance();
  host.session->Service(1);
  EXPECT_EQ(host.session->stats().dropped, 4u);
}

}  // namespace
}  // namespace px::net
