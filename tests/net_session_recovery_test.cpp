// Online sessions through trouble: outages (on a lossy link, in the middle
// of a resync) resume from the inputs, a state crosses only on a digest
// mismatch, compressed and once, the log names the real silence; no
// rollback reaches back before a loaded state; the end of a game is agreed
// when the other's last word is lost.
#include <gtest/gtest.h>

#include "net/input_timeline.h"
#include "net/session.h"
#include "net_session_fixture.h"

namespace px::net {
namespace {

using namespace session_test;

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

}  // namespace
}  // namespace px::net
