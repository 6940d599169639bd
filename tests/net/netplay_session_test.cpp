// Online sessions of two px719-headless autopilots on loopback, the guest
// reaching the host through px719-netproxy: under each fault profile both
// end in one digest without a resync and both demos replay to it; a forced
// divergence is repaired by the host's state; a cut link resumes or, past
// the limit, ends both sides; the handshake refuses a mismatch and a third
// machine; garbage at the host's port changes nothing.
#include <random>

#include "net/protocol.h"
#include "netplay_session.h"
#include "shell_fixture.h"

namespace px {
namespace {

using testing::ExpectSameEnd;
using testing::RunSession;
using testing::SessionResult;
using testing::SessionSetup;

struct FaultProfile {
  const char* name;
  const char* faults;
  int seed;
  int frames;
};

void PrintTo(const FaultProfile& p, std::ostream* os) { *os << p.name << " (" << p.faults << ")"; }

class NetplayFaultProfiles : public ::testing::TestWithParam<FaultProfile> {
 protected:
  testing::TempWorkDir dir;
};

TEST_P(NetplayFaultProfiles, BothSidesEndInOneDigestWithoutResyncAndBothDemosReplayToIt) {
  const FaultProfile& p = GetParam();
  SessionSetup s;
  s.name = p.name;
  s.faults = p.faults;
  s.seed = p.seed;
  s.frames = p.frames;
  const SessionResult r = RunSession(s);
  ExpectSameEnd(r);
  EXPECT_EQ(r.host.line.resyncs, 0) << r.host;
  EXPECT_EQ(r.guest.line.resyncs, 0) << r.guest;
  RecordProperty("host_rollbacks", std::to_string(r.host.line.rollbacks));
  RecordProperty("guest_rollbacks", std::to_string(r.guest.line.rollbacks));
  const std::string digest = r.host.line.digest;
  EXPECT_EQ(testing::DemoDigest("host.dem"), digest);
  EXPECT_EQ(testing::DemoDigest("guest.dem"), digest);
}

INSTANTIATE_TEST_SUITE_P(
    Loopback, NetplayFaultProfiles,
    ::testing::Values(FaultProfile{"NoFaults", "", 3, 1800},
                      FaultProfile{"Delay30Jitter10", "--delay 30 --jitter 10", 5, 1200},
                      FaultProfile{"Delay80Jitter30Loss5", "--delay 80 --jitter 30 --loss 5", 7, 1200},
                      FaultProfile{"Burst2sOf50PercentLoss", "--delay 10 --burst 1000:2000:50", 11, 1200}),
    [](const ::testing::TestParamInfo<FaultProfile>& i) { return std::string(i.param.name); });

// ---------------------------------------------------------------- repairs

// The lines of a log that contain `part`.
std::vector<std::string> LinesWith(const std::string& text, const std::string& part) {
  return testing::Matching(testing::TextLines(text), part);
}

TEST(NetplaySession, ForcedDivergenceIsFoundWithin60FramesAndRepairedByTheHostsState) {
  testing::TempWorkDir dir;
  // The hook adds 1 to player 1's score on the guest after that frame;
  // nothing resets the score, so the games differ from then on and the next
  // digest check must see it.
  constexpr int kDivergeAt = 2000;
  SessionSetup s;
  s.name = "ForcedDivergence";
  s.seed = 13;
  s.frames = 2400;
  s.guest_env = "PX719_NET_DIVERGE_AT=" + std::to_string(kDivergeAt);
  s.host_args = s.guest_args = "--verbose";
  s.record = false;
  const SessionResult r = RunSession(s);
  ExpectSameEnd(r);
  EXPECT_EQ(r.guest.line.resyncs, 1) << r.guest;
  EXPECT_EQ(r.host.line.resyncs, 1) << r.host;
  // Each side logs the frame of the mismatch and both digests.
  for (const testing::SideResult* side : {&r.host, &r.guest}) {
    const auto mismatch = LinesWith(side->out + side->err, "digest mismatch after frame ");
    ASSERT_EQ(mismatch.size(), 1u) << *side;
    const long frame = std::stol(mismatch[0].substr(mismatch[0].find("after frame ") + 12));
    EXPECT_GE(frame, kDivergeAt);
    EXPECT_LE(frame, kDivergeAt + 60);
  }
}

TEST(NetplaySession, LinkCutFor5SecondsResumesToTheSameEnd) {
  testing::TempWorkDir dir;
  SessionSetup s;
  s.name = "Cut5s";
  s.seed = 17;
  s.frames = 1200;
  s.faults = "--delay 20 --cut 1500:5000";
  s.host_args = s.guest_args = "--verbose";
  s.record = false;
  const SessionResult r = RunSession(s);
  ExpectSameEnd(r);
  for (const testing::SideResult* side : {&r.host, &r.guest})
    EXPECT_FALSE(LinesWith(side->out + side->err, "connection lost").empty()) << *side;
  EXPECT_GT(testing::ProxyCount(r.proxy_out, "to-server", "cut"), 0) << r.proxy_out;
  EXPECT_GT(testing::ProxyCount(r.proxy_out, "to-clients", "cut"), 0) << r.proxy_out;
}

TEST(NetplaySession, LinkCutPastTheLimitEndsBothSidesWithTheMessage) {
  testing::TempWorkDir dir;
  SessionSetup s;
  s.name = "Cut35s";
  s.seed = 19;
  s.frames = 1200;
  s.faults = "--delay 20 --cut 1500:40000";
  s.record = false;
  s.deadline_s = 120;
  const SessionResult r = RunSession(s);
  for (const testing::SideResult* side : {&r.host, &r.guest}) {
    EXPECT_FALSE(side->timed_out) << *side;
    EXPECT_EQ(side->status, 1) << *side;
    // The end line tells scripts that the game was lost, and after how much.
    ASSERT_TRUE(side->line.found) << *side;
    EXPECT_EQ(side->line.outcome, "lost") << *side;
    EXPECT_GT(side->line.frames, 0) << *side;
    EXPECT_FALSE(LinesWith(side->out + side->err, "connection lost").empty()) << *side;
  }
}

// ---------------------------------------------------------------- handshake

// This build's version, as `px719 --version` prints it ("px719 VERSION",
// maybe followed by the checkout's description).
std::string GameVersion() {
  testing::Process version("version", std::string(PX_GAME_BIN) + " --version");
  version.Wait(30);
  std::istringstream words(version.out());
  std::string name, number;
  words >> name >> number;
  return name == "px719" ? number : "";
}

// One side stands in for another version (PX719_NET_VERSION), the host and
// then the guest: both refuse with one line that names both versions, and
// both end with status 1.
TEST(NetplayHandshake, VersionMismatchIsRefusedOnBothSidesNamingBothVersions) {
  testing::TempWorkDir dir;
  const std::string ours = GameVersion();
  ASSERT_FALSE(ours.empty());
  for (const bool otherIsHost : {true, false}) {
    SCOPED_TRACE(otherIsHost ? "the host is 0.9.9" : "the guest is 0.9.9");
    const std::string other = "PX719_NET_VERSION=0.9.9 ";
    const int port = testing::FreeUdpPort();
    testing::Process host("host", (otherIsHost ? other : "") + testing::Headless() + " --seed 1 --host " +
                                      std::to_string(port) + " --autopilot --frames 600");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    testing::Process guest("guest", (otherIsHost ? "" : other) + testing::Headless() + " --join 127.0.0.1:" +
                                        std::to_string(port) + " --autopilot");
    for (testing::Process* p : {&guest, &host}) {
      EXPECT_EQ(p->Wait(60), 1) << p->out() << p->err();
      const auto refusal = LinesWith(p->out() + p->err(), "0.9.9 (");
      ASSERT_EQ(refusal.size(), 1u) << p->out() << p->err();
      EXPECT_NE(refusal[0].find(ours + " ("), std::string::npos) << refusal[0];
    }
  }
}

TEST(NetplayHandshake, ThirdMachineIsToldTheGameIsFullAndPlayGoesOn) {
  testing::TempWorkDir dir;
  SessionSetup s;
  s.name = "ThirdClient";
  s.seed = 23;
  s.frames = 1200;
  s.faults = "--delay 10";
  s.record = false;
  std::string thirdOut;
  int thirdStatus = -1;
  const SessionResult r = RunSession(s, [&](SessionResult& session) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    testing::Process third("third", testing::Headless() + " --join 127.0.0.1:" + std::to_string(session.host_port) +
                                        " --autopilot");
    thirdStatus = third.Wait(60);
    thirdOut = third.out() + third.err();
  });
  EXPECT_EQ(thirdStatus, 1) << thirdOut;
  EXPECT_FALSE(LinesWith(thirdOut, "full").empty()) << thirdOut;
  ExpectSameEnd(r);
  EXPECT_EQ(r.host.line.resyncs, 0);
}

// Random datagrams, and well-formed messages of every kind with a token
// nobody was given, from a socket that never connected.
std::vector<std::vector<uint8_t>> Garbage(int count) {
  std::mt19937 rng(719);
  std::vector<std::vector<uint8_t>> out;
  net::SessionTag stranger{0x12345678, 1};
  net::InputBatch batch;
  batch.tag = stranger;
  batch.inputs.assign(8, net::InShoot | net::InLeft);
  net::Identity id;
  id.gameVersion = "1.0.0";
  const std::vector<std::vector<uint8_t>> forged = {
      net::Encode(net::Hello{id}),
      net::Encode(batch),
      net::Encode(net::Ack{stranger, 100, {}}),
      net::Encode(net::DigestCheck{stranger, 60, 0xbad}),
      net::Encode(net::Control{stranger, net::ControlCode::Leave, 0}),
      net::Encode(net::Control{stranger, net::ControlCode::ChunkAck, 4096}),
  };
  for (int i = 0; i < count; ++i) {
    if (i % 4 == 0) {
      out.push_back(forged[size_t(i / 4) % forged.size()]);
      continue;
    }
    std::vector<uint8_t> d(rng() % 1400 + 1);
    for (uint8_t& b : d) b = uint8_t(rng());
    out.push_back(d);
  }
  return out;
}

TEST(NetplaySession, GarbageAtTheHostsPortChangesNothing) {
  testing::TempWorkDir dir;
  SessionSetup s;
  s.name = "Garbage";
  s.seed = 29;
  s.frames = 1200;
  s.faults = "--delay 10";
  s.record = false;
  const auto garbage = Garbage(4000);
  const SessionResult r = RunSession(s, [&](SessionResult& session) {
    testing::LoopbackSocket sender;
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    for (size_t i = 0; i < garbage.size(); ++i) {
      sender.SendTo(session.host_port, std::string(garbage[i].begin(), garbage[i].end()));
      if (i % 100 == 99) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  });
  ExpectSameEnd(r);
  EXPECT_EQ(r.host.line.resyncs, 0);
  EXPECT_EQ(r.guest.line.resyncs, 0);
}

}  // namespace
}  // namespace px
