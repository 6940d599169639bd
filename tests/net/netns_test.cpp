// Two headless games through px719-server over real networks: each player
// behind a home router of its own (network namespaces with nftables NAT),
// the server in a public namespace. Root only; skipped elsewhere. And the
// server's answers on 127.0.0.1: refusals, join links, and two servers
// sharing one redis-server.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <random>
#include <regex>
#include <string>

#include "net/netns.h"
#include "net/rendezvous.h"
#include "server/redis_process.h"

namespace px {
namespace {

using testing::CableFaults;
using testing::HomeNetworks;
using testing::Nat;
using testing::Process;

constexpr int kFrames = 900;
const std::string kServer = std::string(testing::kServerIp) + ":27191";

struct Outcome {
  std::string frames, digest, path;
};

// The driver's last line: "netplay: OUTCOME frames=N digest HEX ... path=P".
Outcome LastLine(const Process& p) {
  const auto lines = p.lines();
  static const std::regex form(R"(netplay: \w+ frames=(\d+) digest ([0-9a-f]+) rollbacks=\d+ resyncs=\d+ path=(\w+))");
  std::smatch m;
  if (lines.empty() || !std::regex_match(lines.back(), m, form)) return {};
  return {m[1], m[2], m[3]};
}

// The host's invite code, once it prints it (empty after 10 s).
std::string WaitForCode(Process& host) {
  for (int i = 0; i < 500 && !host.Exited(); ++i) {
    for (const std::string& line : host.lines())
      if (line.rfind("netplay: code ", 0) == 0) return line.substr(14);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return "";
}

struct Game {
  Process &host, &guest;
};

Game StartGame(HomeNetworks& net, const std::string& tag, const std::string& guestNs = "b") {
  Process& host = net.Start("a", "host" + tag,
                            std::string(PX_HEADLESS_BIN) + " --server " + kServer + " --host --autopilot --frames " +
                                std::to_string(kFrames) + " --verbose");
  const std::string code = WaitForCode(host);
  Process& guest = net.Start(guestNs, "guest" + tag,
                             std::string(PX_HEADLESS_BIN) + " --server " + kServer + " --join " +
                                 (code.empty() ? "NO-CODE" : code) + " --autopilot --verbose");
  return {host, guest};
}

bool StartServer(HomeNetworks& net) {
  Process& server = net.Start("pub", "server",
                              std::string(PX_SERVER_BIN) + " --bind " + testing::kServerIp +
                                  " --udp-port 27191 --http-port 8719 --verbose");
  for (int i = 0; i < 250 && !server.Exited(); ++i) {
    if (server.out().find("px719-server: udp") != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

void ExpectOneDigest(Game game, const std::string& path) {
  EXPECT_EQ(game.host.Wait(120), 0) << game.host.err();
  EXPECT_EQ(game.guest.Wait(30), 0) << game.guest.err();
  const Outcome h = LastLine(game.host), g = LastLine(game.guest);
  ASSERT_FALSE(h.digest.empty()) << game.host.out() << game.host.err();
  EXPECT_EQ(h.frames, g.frames);
  EXPECT_EQ(h.digest, g.digest);
  EXPECT_EQ(h.path, path);
  EXPECT_EQ(g.path, path);
}

#define SKIP_UNLESS_NETWORKS(net)                                                            \
  if (getuid() != 0) GTEST_SKIP() << "network namespaces need root";                         \
  if (!(net).ok()) GTEST_SKIP() << "cannot make the networks here: " << (net).failed()

struct Profile {
  const char* name;
  Nat nat;
  CableFaults guestCable;
  const char* guestNs;   // "a": the host's own network
  const char* path;
};

class HomeRouters : public ::testing::TestWithParam<Profile> {};

TEST_P(HomeRouters, TwoGamesBehindTheirRoutersEndInOneDigestOnTheExpectedPath) {
  const Profile& p = GetParam();
  HomeNetworks net(p.nat, p.guestCable);
  SKIP_UNLESS_NETWORKS(net);
  ASSERT_TRUE(StartServer(net));
  ExpectOneDigest(StartGame(net, "", p.guestNs), p.path);
}

INSTANTIATE_TEST_SUITE_P(
    Networks, HomeRouters,
    ::testing::Values(Profile{"SameNetwork", Nat::FullyRandom, {}, "a", "direct"},
                      Profile{"PortKeepingNat", Nat::KeepsPort, {}, "b", "direct"},
                      Profile{"FullyRandomNat", Nat::FullyRandom, {}, "b", "relayed"},
                      Profile{"FullyRandomNatOnASlowLossyCable", Nat::FullyRandom, {40, 15, 0.03}, "b", "relayed"},
                      Profile{"PortKeepingNatOnASlowLossyCable", Nat::KeepsPort, {40, 15, 0.03}, "b", "direct"}),
    [](const ::testing::TestParamInfo<Profile>& info) { return std::string(info.param.name); });

// What a bad client sends the server from the public network while a game
// plays through it: garbage, cut and oversized datagrams, a flood of
// registrations, wrong codes.
void Misbehave(const std::string& server) {
  const int fd = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(27191);
  inet_pton(AF_INET, server.c_str(), &to.sin_addr);
  auto send = [&](const std::vector<uint8_t>& bytes) {
    sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
  };
  std::mt19937 rng(7);
  namespace rv = rendezvous;
  const std::vector<uint8_t> join = rv::Encode(rv::Join{1, *rv::ParseCode("2345-6789"), {}});
  for (int round = 0; round < 200; ++round) {
    const std::vector<uint8_t> reg = rv::Encode(rv::Register{1000u + round, {}});   // a new room each time
    std::vector<uint8_t> garbage(1 + rng() % 600);
    for (auto& b : garbage) b = static_cast<uint8_t>(rng());
    send(garbage);
    send(std::vector<uint8_t>(join.begin(), join.begin() + 1 + rng() % (join.size() - 1)));   // cut short
    std::vector<uint8_t> oversized = reg;
    oversized.resize(1400, 0xAA);
    send(oversized);
    send(reg);
    send(join);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  close(fd);
}

TEST(HomeRouters, AGameInProgressGoesOnWhileABadClientHitsTheServer) {
  HomeNetworks net(Nat::KeepsPort, {});
  SKIP_UNLESS_NETWORKS(net);
  ASSERT_TRUE(StartServer(net));
  const Game game = StartGame(net, "");
  ASSERT_TRUE(testing::InNamespace(net.Ns("pub"), [] { Misbehave(testing::kServerIp); }));
  ExpectOneDigest(game, "direct");
}

// px719-server on a free port of 127.0.0.1; its UDP port (0 when it did
// not start). The output of an earlier run is removed first, so that its
// port is never read.
unsigned StartLoopbackServer(std::unique_ptr<Process>& server, const std::string& name, const std::string& options) {
  std::remove((name + ".out").c_str());
  server = std::make_unique<Process>(name, std::string(PX_SERVER_BIN) +
                                               " --bind 127.0.0.1 --udp-port 0 --http-port 0" + options);
  unsigned udp = 0;
  for (int i = 0; i < 250 && udp == 0; ++i) {
    std::sscanf(server->out().c_str(), "px719-server: udp %u", &udp);
    if (udp == 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return udp;
}

// The server's join page reaches the host with its code, and a server
// without a public URL leaves the game its own px719:// link (on 127.0.0.1).
TEST(ServerRefusals, TheHostsLinkIsTheServersJoinPage) {
  for (const std::string url : {"https://play.example.org/", ""}) {
    std::unique_ptr<Process> server;
    const unsigned udp = StartLoopbackServer(server, "link_server", url.empty() ? "" : " --public-url " + url);
    ASSERT_NE(udp, 0u) << server->err();
    const std::string at = "127.0.0.1:" + std::to_string(udp);
    std::remove("link_host.out");
    testing::Process host("link_host", std::string(PX_HEADLESS_BIN) + " --server " + at + " --host --autopilot");
    const std::string code = WaitForCode(host);
    ASSERT_FALSE(code.empty()) << host.err();
    const std::string link = url.empty() ? "px719://" + at + "/join/" + code : "https://play.example.org/join/" + code;
    const std::string line = "clipboard (none here): " + link + "\n";
    for (int i = 0; i < 100 && host.err().find(line) == std::string::npos; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_NE(host.err().find(line), std::string::npos) << host.err();
  }
}

// A join the server refuses, or a server that never answers, ends the
// driver with a line naming the reason and status 1 (on 127.0.0.1).
TEST(ServerRefusals, ARefusedJoinEndsWithItsReason) {
  std::unique_ptr<Process> server;
  const unsigned udp = StartLoopbackServer(server, "refusals_server", "");
  ASSERT_NE(udp, 0u) << server->err();
  const struct {
    std::string server, code, line;
  } cases[] = {
      {"127.0.0.1:" + std::to_string(udp), "2345-6789", "netplay: refused wrong_code"},
      {"127.0.0.1:" + std::to_string(testing::FreeUdpPort()), "2345 6789", "netplay: refused no_server"},
  };
  for (const auto& c : cases) {
    testing::Process guest("refusals_guest", std::string(PX_HEADLESS_BIN) + " --server " + c.server + " --join '" +
                                                 c.code + "' --autopilot");
    EXPECT_EQ(guest.Wait(30), 1) << c.line;
    ASSERT_FALSE(guest.lines().empty()) << c.line;
    EXPECT_EQ(guest.lines().back(), c.line) << guest.err();
  }
}

// The host registers with server A, the guest asks server B for the code:
// B finds the room in the shared redis-server and sends the guest to A,
// where both games meet and play to one end (on 127.0.0.1).
TEST(SharedRooms, AGuestJoiningThroughAnotherServerPlaysTheHostsGame) {
  if (!testing::RedisInstalled()) GTEST_SKIP() << "redis-server is not installed";
  testing::RedisProcess redis;
  ASSERT_TRUE(redis.ready);
  const std::string shared = " --redis " + redis.Url() + " --verbose";
  std::unique_ptr<Process> a, b;
  const unsigned udpA = StartLoopbackServer(a, "shared_server_a", shared);
  ASSERT_NE(udpA, 0u) << a->err();
  const unsigned udpB = StartLoopbackServer(b, "shared_server_b", shared);
  ASSERT_NE(udpB, 0u) << b->err();
  std::remove("shared_host.out");
  Process host("shared_host", std::string(PX_HEADLESS_BIN) + " --server 127.0.0.1:" + std::to_string(udpA) +
                                  " --host --autopilot --frames " + std::to_string(kFrames));
  const std::string code = WaitForCode(host);
  ASSERT_FALSE(code.empty()) << host.err();
  Process guest("shared_guest", std::string(PX_HEADLESS_BIN) + " --server 127.0.0.1:" + std::to_string(udpB) +
                                    " --join " + code + " --autopilot");
  EXPECT_EQ(host.Wait(120), 0) << host.err();
  EXPECT_EQ(guest.Wait(30), 0) << guest.err();
  EXPECT_NE(b->err().find(" to 127.0.0.1:" + std::to_string(udpA) + "\n"), std::string::npos) << b->err();
  const Outcome h = LastLine(host), g = LastLine(guest);
  ASSERT_FALSE(h.digest.empty()) << host.out() << host.err();
  EXPECT_EQ(h.frames, g.frames);
  EXPECT_EQ(h.digest, g.digest) << guest.out() << guest.err();
}

}  // namespace
}  // namespace px
