// px719-netproxy, the UDP fault proxy of the online tests: its fault model
// (the same decisions for the same seed, rates and windows as asked), its
// command line (loopback ends only), and the proxy itself on loopback.
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "fault_model.h"
#include "netplay_process.h"
#include "options.h"
#include "shell_fixture.h"

namespace px {
namespace {

using netproxy::Direction;
using netproxy::FaultModel;
using netproxy::Profile;
using netproxy::Window;

// Every datagram's delivery times for `count` datagrams each way, 5 ms apart,
// the two directions interleaved.
std::vector<std::vector<int64_t>> Trace(FaultModel& m, int count, const std::vector<Direction>& order) {
  // The list is flat: with two directions in `order`, datagram i gives entries 2i and 2i+1, both
  // routed at i * 5 ms. For i = 3 these are entries 6 and 7 at 15 ms. An empty entry is a lost
  // datagram.
  std::vector<std::vector<int64_t>> out;
  for (int i = 0; i < count; ++i)
    for (const Direction d : order) out.push_back(m.Route(d, i * 5));
  return out;
}

TEST(NetproxyFaultModel, SameSeedSameDecisionsAndEachDirectionItsOwnStream) {
  Profile p;
  p.loss = 0.2;
  p.delay_ms = 40;
  p.jitter_ms = 15;
  p.duplicate = 0.1;
  p.reorder = 0.1;
  // Start, length, loss: the burst covers 200 to 499 ms, which is i = 40 to 99 in Trace, so the
  // comparison takes in datagrams before, inside and after it.
  p.bursts = {{200, 300, 0.5}};
  // A model moves on with each datagram it routes, so the repeat needs a second model with the
  // same seed, not a second run of `a`.
  FaultModel a(p, 7), b(p, 7), other(p, 8);
  const auto both = {Direction::kToTarget, Direction::kToClient};
  const auto ta = Trace(a, 500, both);
  EXPECT_EQ(ta, Trace(b, 500, both));
  EXPECT_NE(ta, Trace(other, 500, both));

  // Traffic to the clients, or none at all, leaves the decisions towards
  // the server as they were.
  FaultModel alone(p, 7);
  // The times must match those of `ta`: datagram i towards the server leaves at i * 5 ms in both
  // traces, and only the traffic the other way is missing.
  const auto up = Trace(alone, 500, {Direction::kToTarget});
  std::vector<std::vector<int64_t>> upOfBoth;
  // Even entries belong to kToTarget because it comes first in `both`; swapping the two there
  // would make this pick the wrong direction.
  for (size_t i = 0; i < ta.size(); i += 2) upOfBoth.push_back(ta[i]);
  EXPECT_EQ(up, upOfBoth);
}

// The shares are fractions of all datagrams sent, while the delays are taken over the copies that
// were delivered. A case that loses everything has no copies, so its delays are not checked.
struct RateCase {
  const char* what;
  Profile profile;
  double lost, duplicated, reordered;  // expected shares of the datagrams
  int min_delay, max_delay;            // of every copy
};

TEST(NetproxyFaultModel, RatesAndDelaysFollowTheProfile) {
  // reorder_ms, bursts and cuts are not set here and keep the Profile's own defaults.
  const auto profile = [](double loss, int delay, int jitter, double dup, double reorder) {
    Profile p;
    p.loss = loss;
    p.delay_ms = delay;
    p.jitter_ms = jitter;
    p.duplicate = dup;
    p.reorder = reorder;
    return p;
  };
  // The delay range is delay minus jitter to delay plus jitter, cut off at 0: 30 +- 10 gives 20 to
  // 40, but 5 +- 20 gives 0 to 25, not -15 to 25. With everything lost, the expected duplicates
  // and reorderings are 0 although both are asked for at 0.5, since a lost datagram has no copies
  // to count.
  const RateCase cases[] = {
      {"no faults", profile(0, 0, 0, 0, 0), 0, 0, 0, 0, 0},
      {"30 +- 10 ms", profile(0, 30, 10, 0, 0), 0, 0, 0, 20, 40},
      {"80 +- 30 ms, 5 % loss", profile(0.05, 80, 30, 0, 0), 0.05, 0, 0, 50, 110},
      {"jitter larger than the delay stays at 0 or more", profile(0, 5, 20, 0, 0), 0, 0, 0, 0, 25},
      {"duplicates and reordering", profile(0, 10, 0, 0.25, 0.1), 0, 0.25, 0.1, 10, 10 + 25},
      {"everything lost", profile(1, 10, 0, 0.5, 0.5), 1, 0, 0, 0, 0},
  };
  // Enough draws for the 0.01 tolerance: at a share of 0.25 the standard deviation is about 0.003.
  // The exact checks of the smallest and largest delay also need both ends of the jitter range to
  // turn up. The fixed seed makes each run give the same result.
  constexpr int kDatagrams = 20000;
  for (const RateCase& c : cases) {
    SCOPED_TRACE(c.what);
    FaultModel m(c.profile, 42);
    // The delays start beyond what a copy can have, so the first copy sets both.
    int lost = 0, duplicated = 0, reordered = 0, minDelay = 1 << 30, maxDelay = -1;
    for (int i = 0; i < kDatagrams; ++i) {
      const int64_t now = i * 3;
      const auto copies = m.Route(Direction::kToClient, now);
      lost += copies.empty();
      duplicated += copies.size() == 2;
      for (const int64_t t : copies) {
        minDelay = std::min<int>(minDelay, int(t - now));
        maxDelay = std::max<int>(maxDelay, int(t - now));
      }
      // Reordering is seen from outside, as a first copy later than delay and jitter together
      // allow: with 10 ms and no jitter, one that takes more than 10 ms. The test for empty must
      // come first, as a lost datagram has no copies[0].
      reordered += !copies.empty() && copies[0] - now > c.profile.delay_ms + c.profile.jitter_ms;
    }
    EXPECT_NEAR(double(lost) / kDatagrams, c.lost, 0.01);
    EXPECT_NEAR(double(duplicated) / kDatagrams, c.duplicated, 0.01);
    EXPECT_NEAR(double(reordered) / kDatagrams, c.reordered, 0.01);
    if (c.lost < 1) {
      EXPECT_EQ(minDelay, c.min_delay);
      EXPECT_EQ(maxDelay, c.max_delay);
    }
    const auto& n = m.counters(Direction::kToClient);
    EXPECT_EQ(n.received, kDatagrams);
    EXPECT_EQ(n.lost, lost);
    EXPECT_EQ(n.duplicated, duplicated);
    // Forwarded counts copies, not datagrams: a lost one takes one away and a duplicated one adds
    // one. With a quarter duplicated and none lost, that is about 25000 for 20000 received.
    EXPECT_EQ(n.forwarded, kDatagrams - lost + duplicated);
    EXPECT_EQ(m.counters(Direction::kToTarget).received, 0);
  }
}

TEST(NetproxyFaultModel, CutsStopEverythingBothWaysAndBurstsOnlyInsideTheirWindow) {
  Profile p;
  p.delay_ms = 20;
  // The cut covers 1000 to 5999 ms and the burst 8000 to 9999 ms. The profile has no loss of its
  // own, so a datagram lost outside both windows is an error.
  p.cuts = {{1000, 5000, 1.0}};
  p.bursts = {{8000, 2000, 0.5}};
  FaultModel m(p, 3);
  int cut = 0, burstLost = 0, burstSeen = 0, lostOutside = 0;
  for (int64_t t = 0; t < 12000; ++t) {
    for (const Direction d : {Direction::kToTarget, Direction::kToClient}) {
      // Windows go by the time a datagram arrives, not when it is due: one at 999 ms is due at
      // 1019 ms, inside the cut, and must still get through.
      const bool lost = m.Route(d, t).empty();
      if (t >= 1000 && t < 6000) {
        cut += lost;
      } else if (t >= 8000 && t < 10000) {
        burstLost += lost;
        ++burstSeen;
      } else {
        lostOutside += lost;
      }
    }
  }
  EXPECT_EQ(cut, 2 * 5000) << "the first and last millisecond of the cut included";
  EXPECT_EQ(lostOutside, 0);
  // About 4000 datagrams fall into the burst, one each way per millisecond, so 0.03 is more than
  // three standard deviations.
  EXPECT_NEAR(double(burstLost) / burstSeen, 0.5, 0.03);
  EXPECT_EQ(m.counters(Direction::kToTarget).cut, 5000);
  EXPECT_EQ(m.counters(Direction::kToClient).cut, 5000);
}

// ---------------------------------------------------------------- command line

TEST(NetproxyOptions, OnlyNumericLoopbackEndsAreAccepted) {
  const std::pair<const char*, bool> cases[] = {
      {"127.0.0.1:7190", true},   {"127.3.2.1:1", true},       {"[::1]:7190", true},
      {"127.0.0.1:0", true},      {"0.0.0.0:7190", false},     {"192.168.1.10:7190", false},
      {"10.0.0.1:53", false},     {"8.8.8.8:53", false},       {"[::]:7190", false},
      {"[2001:db8::1]:1", false}, {"[::ffff:127.0.0.1]:1", false}, {"localhost:7190", false},
      {"example.org:7190", false}, {"127.0.0.1", false},       {"127.0.0.1:65536", false},
      {"127.0.0.1:-1", false},    {"127.0.0.1:x", false},      {"::1:7190", false},
      {"[::1]7190", false},       {"[::1:7190", false},        {"", false},
  };
  for (const auto& [text, accepted] : cases) {
    netproxy::Endpoint e;
    std::string error;
    EXPECT_EQ(netproxy::ParseLoopbackEndpoint(text, e, error), accepted) << text << ": " << error;
    if (accepted) {
      EXPECT_TRUE(netproxy::IsLoopback(reinterpret_cast<const sockaddr*>(&e.addr))) << text;
    } else {
      EXPECT_FALSE(error.empty()) << text;
    }
  }
}

// Puts a program name in front, as in main's argv, so that the tests list only options. `args` is
// a copy, so the caller's list stays as it was. No null pointer follows the last argument; the
// count alone marks the end.
bool Parse(std::vector<const char*> args, netproxy::Options& o, std::string& error) {
  args.insert(args.begin(), "px719-netproxy");
  return netproxy::ParseOptions(int(args.size()), args.data(), o, error);
}

TEST(NetproxyOptions, EveryFaultOptionReachesTheProfile) {
  netproxy::Options o;
  std::string error;
  ASSERT_TRUE(Parse({"--listen", "127.0.0.1:5000", "--forward", "[::1]:5001", "--seed", "99", "--loss", "5",
                     "--delay", "80", "--jitter", "30", "--duplicate", "2.5", "--reorder", "10", "--reorder-ms", "7",
                     "--burst", "2000:2000:50", "--cut", "3000:5000", "--cut", "20000:1", "--lifetime", "90"},
                    o, error))
      << error;
  EXPECT_EQ(o.seed, 99u);
  // Percentages on the command line become fractions in the profile: 5 is 0.05, 2.5 is 0.025, and
  // the burst's 50 is 0.5.
  EXPECT_DOUBLE_EQ(o.profile.loss, 0.05);
  EXPECT_EQ(o.profile.delay_ms, 80);
  EXPECT_EQ(o.profile.jitter_ms, 30);
  EXPECT_DOUBLE_EQ(o.profile.duplicate, 0.025);
  EXPECT_DOUBLE_EQ(o.profile.reorder, 0.1);
  EXPECT_EQ(o.profile.reorder_ms, 7);
  ASSERT_EQ(o.profile.bursts.size(), 1u);
  EXPECT_EQ(o.profile.bursts[0].start_ms, 2000);
  EXPECT_EQ(o.profile.bursts[0].length_ms, 2000);
  EXPECT_DOUBLE_EQ(o.profile.bursts[0].loss, 0.5);
  // A repeated --cut adds a window instead of replacing the one before, and the order is kept.
  ASSERT_EQ(o.profile.cuts.size(), 2u);
  EXPECT_EQ(o.profile.cuts[0].start_ms, 3000);
  EXPECT_EQ(o.profile.cuts[0].length_ms, 5000);
  EXPECT_EQ(o.profile.cuts[1].start_ms, 20000);
  EXPECT_EQ(o.lifetime_s, 90);
  EXPECT_EQ(o.forward.addr.ss_family, AF_INET6);
}

TEST(NetproxyOptions, BadCommandLinesAreRefused) {
  // Apart from the first four, which lack an end or name one outside loopback, each list has two
  // good ends and one bad option. "nan" needs a case of its own because comparisons with it are
  // false, so it can slip past a range check. 4294967296 is 2^32, one more than 32 bits hold.
  const std::vector<std::vector<const char*>> cases = {
      {"--listen", "127.0.0.1:5000"},
      {"--forward", "127.0.0.1:5000"},
      {"--listen", "127.0.0.1:5000", "--forward", "192.0.2.1:5000"},
      {"--listen", "0.0.0.0:5000", "--forward", "127.0.0.1:5000"},
      {"--listen", "127.0.0.1:5000", "--forward", "127.0.0.1:5001", "--loss"},
      {"--listen", "127.0.0.1:5000", "--forward", "127.0.0.1:5001", "--loss", "101"},
      {"--listen", "127.0.0.1:5000", "--forward", "127.0.0.1:5001", "--loss", "nan"},
      {"--listen", "127.0.0.1:5000", "--forward", "127.0.0.1:5001", "--delay", "-1"},
      {"--listen", "127.0.0.1:5000", "--forward", "127.0.0.1:5001", "--burst", "1000:2000"},
      {"--listen", "127.0.0.1:5000", "--forward", "127.0.0.1:5001", "--cut", "1000:0"},
      {"--listen", "127.0.0.1:5000", "--forward", "127.0.0.1:5001", "--cut", "1000:5:5"},
      {"--listen", "127.0.0.1:5000", "--forward", "127.0.0.1:5001", "--lifetime", "0"},
      {"--listen", "127.0.0.1:5000", "--forward", "127.0.0.1:5001", "--lifetime", "3601"},
      {"--listen", "127.0.0.1:5000", "--forward", "127.0.0.1:5001", "--seed", "4294967296"},
      {"--listen", "127.0.0.1:5000", "--forward", "127.0.0.1:5001", "--frobnicate", "1"},
  };
  for (const auto& args : cases) {
    netproxy::Options o;
    std::string error;
    EXPECT_FALSE(Parse(args, o, error)) << args.back();
    EXPECT_FALSE(error.empty());
  }
}

// ---------------------------------------------------------------- the proxy on loopback

// Starts the proxy between the test's two sockets and waits until it listens.
class ProxyRun {
 public:
  // Output goes to proxy.out in the working directory, so two of these must not run there at once.
  // The lifetime ends the proxy after 20 s even if nothing kills it.
  ProxyRun(int listen, int forward, const std::string& faults)
      : process_("proxy", std::string(PX_NETPROXY_BIN) + " --listen 127.0.0.1:" + std::to_string(listen) +
                              " --forward 127.0.0.1:" + std::to_string(forward) + " --lifetime 20 " + faults) {
    // UDP does not send again, so a datagram sent before the proxy listens would be lost. This
    // gives up after 5 s (250 * 20 ms) without reporting it.
    for (int i = 0; i < 250 && process_.out().find("netproxy: listening") == std::string::npos; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  testing::Process& process() { return process_; }

 private:
  testing::Process process_;
};

TEST(NetproxyProcess, ForwardsBothWaysAndEachClientHasItsOwnAddress) {
  testing::TempWorkDir dir;
  testing::LoopbackSocket server, alice, bob;
  const int port = testing::FreeUdpPort();
  ProxyRun proxy(port, server.port(), "");
  ASSERT_NE(proxy.process().out().find("netproxy: listening 127.0.0.1:" + std::to_string(port)), std::string::npos)
      << proxy.process().err();

  // Each message is received before the next is sent, which ties each source port the server sees
  // to its client.
  alice.SendTo(port, "from alice");
  int aliceSeenFrom = 0, bobSeenFrom = 0;
  EXPECT_EQ(server.Receive(&aliceSeenFrom), "from alice");
  bob.SendTo(port, "from bob");
  EXPECT_EQ(server.Receive(&bobSeenFrom), "from bob");
  EXPECT_NE(aliceSeenFrom, bobSeenFrom);
  // The answers go out in the opposite order, so a proxy that picked clients by order and not by
  // port would mix them up.
  server.SendTo(bobSeenFrom, "to bob");
  server.SendTo(aliceSeenFrom, "to alice");
  int from = 0;
  EXPECT_EQ(bob.Receive(&from), "to bob");
  EXPECT_EQ(from, port) << "answers come from the proxy's own port";
  EXPECT_EQ(alice.Receive(), "to alice");
  EXPECT_EQ(alice.Receive(), "") << "nothing else arrives";

  // Kill waits for the process group to go, so the closing counts are in the file before it is
  // read.
  proxy.process().Kill();
  const auto lines = proxy.process().lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "netproxy: to-server received=2 forwarded=2 lost=0 cut=0 duplicated=0 reordered=0"),
            lines.end())
      << proxy.process().out();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "netproxy: clients=2 refused=0 overflow=0"), lines.end());
}

TEST(NetproxyProcess, DuplicatesAndCutsAsAsked) {
  testing::TempWorkDir dir;
  {
    // The block ends this proxy before the next one starts, as both write proxy.out.
    testing::LoopbackSocket server, client;
    const int port = testing::FreeUdpPort();
    ProxyRun proxy(port, server.port(), "--duplicate 100");
    client.SendTo(port, "twice");
    EXPECT_EQ(server.Receive(), "twice");
    EXPECT_EQ(server.Receive(), "twice");
    EXPECT_EQ(server.Receive(), "");
  }
  {
    testing::LoopbackSocket server, client;
    const int port = testing::FreeUdpPort();
    // The cut lasts longer than the proxy's 20 s lifetime, so the result does not hang on timing.
    ProxyRun proxy(port, server.port(), "--cut 0:60000");
    client.SendTo(port, "never");
    EXPECT_EQ(server.Receive(), "");
  }
}

TEST(NetproxyProcess, RefusesOtherAddressesAndEndsByItself) {
  testing::TempWorkDir dir;
  // The listening end is a good one, so only the forward address can be the reason for the
  // refusal. Wait gives -1 for a process killed at the deadline, so status 2 also shows that it
  // ended by itself.
  testing::Process foreign("foreign", std::string(PX_NETPROXY_BIN) +
                                          " --listen 127.0.0.1:0 --forward 203.0.113.5:7190");
  EXPECT_EQ(foreign.Wait(20), 2);
  EXPECT_NE(foreign.err().find("203.0.113.5:7190 is not a loopback address"), std::string::npos) << foreign.err();
  testing::Process wildcard("wildcard", std::string(PX_NETPROXY_BIN) +
                                            " --listen 0.0.0.0:0 --forward 127.0.0.1:7190");
  EXPECT_EQ(wildcard.Wait(20), 2);
  testing::Process bounded("bounded", std::string(PX_NETPROXY_BIN) +
                                          " --listen 127.0.0.1:0 --forward 127.0.0.1:7190 --lifetime 1");
  EXPECT_EQ(bounded.Wait(30), 0) << "the proxy ends after its lifetime";
  EXPECT_FALSE(bounded.timed_out());
}

}  // namespace
}  // namespace px
