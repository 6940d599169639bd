// Online sessions in one process: two programs over an in-memory link with
// a delay, each with its own player's scripted input, end in the digest of
// the same game played at one keyboard; a local key acts in the very next
// frame; re-run frames draw nothing and start no sound twice; settings that
// change the game come from the host; a divergence is repaired; leaving,
// silence and foreign messages. Trouble and recovery: net_session_recovery_test.cpp.
#include <gtest/gtest.h>

#include "net/session.h"
#include "net_session_fixture.h"

namespace px::net {
namespace {

using namespace session_test;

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

// Rollbacks happen while the session services the link: the frames run
// again there call the logic alone, so nothing is drawn then.
TEST(NetSession, RerunFramesDrawNothing) {
  TempWorkDir dir;
  auto [a, b] = MemoryLink::Pair(5);
  Side host(BusyAs(0), *a, Options(true, 300));
  Side guest(BusyAs(5), *b, Options(false, 0));
  host.session->StartGame(kSeed);
  long drawnInService = 0;
  uint32_t now = 1;
  for (int turn = 0; turn < 3000 && !(host.session->betweenGames() && guest.session->betweenGames());
       ++turn, now += 16) {
    a->Advance();
    b->Advance();
    for (Side* side : {&host, &guest}) {
      const long before = side->m.platform.drawn;
      side->session->Service(now);
      drawnInService += side->m.platform.drawn - before;
      if (side->session->ReadyForFrame()) side->m.program->Step();
    }
  }
  ASSERT_TRUE(host.session->betweenGames());
  EXPECT_GT(host.session->stats().rollbacks + guest.session->stats().rollbacks, 10u);
  EXPECT_GT(host.m.platform.drawn, 0);
  EXPECT_EQ(drawnInService, 0);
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
  guest.m.platform.SetKey(kKeyEsc, true);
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
