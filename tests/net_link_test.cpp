// The ENet link on 127.0.0.1 in one process: the handshake, messages both
// ways, a third machine told the game is full (and left with that answer
// when the host goes away), a mismatch refused with both versions named, a
// join that gives up, a host that half-open CONNECTs do not block, addresses
// and ports read as written.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <thread>

#include <enet/enet.h>

#ifndef _WIN32
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include "net/enet_link.h"

namespace px::net {
namespace {

// Two calls with the same version give matching identities. The digest 42 is 0x2a, which appears
// in the refusal text as 000000000000002a.
Identity Me(const std::string& version = "1.0.0") {
  Identity id;
  id.gameVersion = version;
  id.dataDigest = 42;
  return id;
}

uint32_t Ms(std::chrono::steady_clock::time_point start) {
  return static_cast<uint32_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
}

// Services every end until `done` or a bound of turns (each about a millisecond).
template <typename Done>
void Pump(std::initializer_list<EnetLink*> ends, Done done) {
  const auto start = std::chrono::steady_clock::now();
  // One thread serves all the ends in turn. Running out of turns is not reported, so callers must
  // check the outcome themselves.
  for (int turn = 0; turn < 5000 && !done(); ++turn) {
    for (EnetLink* e : ends) e->Service(Ms(start));
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// The port is asked of the host, because tests listen on port 0 and the system picks a free one.
Endpoint Loopback(const EnetLink& host) { return Endpoint{"127.0.0.1", host.port()}; }

TEST(NetLink, HandshakeThenMessagesBothWaysAndAThirdIsTurnedAway) {
  OpenError error;
  auto host = EnetLink::Listen(0, Me(), error, "127.0.0.1");
  ASSERT_TRUE(host) << error.line;
  ASSERT_NE(host->port(), 0);
  auto guest = EnetLink::Join(Loopback(*host), Me(), error);
  ASSERT_TRUE(guest) << error.line;
  Pump({host.get(), guest.get()}, [&] { return host->Open() && guest->Open(); });
  ASSERT_TRUE(host->Open());
  ASSERT_TRUE(guest->Open());
  EXPECT_NE(host->token(), 0u);
  EXPECT_EQ(host->token(), guest->token());

  guest->Send({1, 2, 3}, true);
  host->Send({4, 5}, false);
  std::vector<uint8_t> atHost, atGuest;
  Pump({host.get(), guest.get()}, [&] {
    if (atHost.empty()) host->Receive(atHost);
    if (atGuest.empty()) guest->Receive(atGuest);
    return !atHost.empty() && !atGuest.empty();
  });
  EXPECT_EQ(atHost, (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(atGuest, (std::vector<uint8_t>{4, 5}));

  auto third = EnetLink::Join(Loopback(*host), Me(), error);
  ASSERT_TRUE(third) << error.line;
  Pump({host.get(), guest.get(), third.get()}, [&] { return third->state() != Handshake::Working; });
  EXPECT_EQ(third->state(), Handshake::Refused);
  EXPECT_EQ(third->message(), "px719: cannot join: the host's game is full");
  EXPECT_TRUE(host->Open());   // the game goes on
}

// A host that said "full" and then went away (its game over and the program
// ended) leaves the third with that answer when its time to ask again is up,
// not with "no answer" thirty seconds later.
TEST(NetLink, AThirdToldFullKeepsThatAnswerWhenTheHostGoesAway) {
  OpenError error;
  auto host = EnetLink::Listen(0, Me(), error, "127.0.0.1");
  ASSERT_TRUE(host) << error.line;
  auto guest = EnetLink::Join(Loopback(*host), Me(), error);
  ASSERT_TRUE(guest) << error.line;
  Pump({host.get(), guest.get()}, [&] { return host->Open() && guest->Open(); });
  ASSERT_TRUE(host->Open());
  auto third = EnetLink::Join(Loopback(*host), Me(), error);
  ASSERT_TRUE(third) << error.line;
  // ENet passes the message through as it was sent: its bytes in a datagram are the answer.
  const std::vector<uint8_t> full = Encode(Refuse{RefuseReason::Full, Me()});
  bool toldFull = false;
  third->SetIntercept([&](uint32_t, uint16_t, const uint8_t* data, size_t size) {
    toldFull = toldFull || std::search(data, data + size, full.begin(), full.end()) != data + size;
    return false;
  });
  uint32_t now = 0;
  for (; now < 5000 && !toldFull; ++now) {
    for (EnetLink* e : {host.get(), guest.get(), third.get()}) e->Service(now);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(toldFull);
  ASSERT_EQ(third->state(), Handshake::Working);   // it asks again for a while
  host.reset();
  guest.reset();
  const uint32_t toldAt = now - 1;
  const struct {
    uint32_t at;
    Handshake state;
  } steps[] = {{toldAt + 1000, Handshake::Working},
               {toldAt + kFullRetryMs - 1, Handshake::Working},
               {toldAt + kFullRetryMs, Handshake::Refused}};
  for (const auto& step : steps) EXPECT_EQ(third->Service(step.at), step.state) << step.at - toldAt;
  EXPECT_EQ(third->message(), "px719: cannot join: the host's game is full");
  EXPECT_EQ(third->reason(), "ITS GAME IS FULL");
}

TEST(NetLink, AnotherVersionIsRefusedNamingBoth) {
  OpenError error;
  auto host = EnetLink::Listen(0, Me("1.0.0"), error, "127.0.0.1");
  ASSERT_TRUE(host) << error.line;
  auto guest = EnetLink::Join(Loopback(*host), Me("1.1.0"), error);
  ASSERT_TRUE(guest) << error.line;
  Pump({host.get(), guest.get()}, [&] { return guest->state() != Handshake::Working; });
  EXPECT_EQ(guest->state(), Handshake::Refused);
  EXPECT_EQ(guest->message(),
            "px719: cannot join: this game is 1.1.0 (protocol 2, data 000000000000002a), the host's is 1.0.0 "
            "(protocol 2, data 000000000000002a)");
  EXPECT_TRUE(host->TakeTurnedAway());
  EXPECT_FALSE(host->Open());
}

// The guest's clock is the caller's: it waits the whole time, and says how long.
TEST(NetLink, AJoinWithNoAnswerGivesUpAfterThirtySeconds) {
  OpenError error;
  auto guest = EnetLink::Join(Endpoint{"127.0.0.1", 9}, Me(), error);   // discard: nobody answers
  ASSERT_TRUE(guest) << error.line;
  const struct {
    uint32_t at;
    Handshake state;
  } steps[] = {{0, Handshake::Working},
               {5000, Handshake::Working},
               {kJoinGiveUpMs - 1, Handshake::Working},
               {kJoinGiveUpMs + 400, Handshake::Failed}};
  for (const auto& step : steps) EXPECT_EQ(guest->Service(step.at), step.state) << step.at;
  EXPECT_EQ(guest->message(), "px719: cannot join: no answer from 127.0.0.1:9 (gave up after 30 s)");
  EXPECT_EQ(guest->reason(), "GAVE UP AFTER 30 S");
}

// A machine that connects and never says who it is holds no slot the real
// guest needs: the guest gets in while it is still connected, and the
// silent one is dropped soon after.
TEST(NetLink, ASilentMachineDoesNotKeepTheGuestOut) {
  OpenError error;
  auto host = EnetLink::Listen(0, Me(), error, "127.0.0.1");
  ASSERT_TRUE(host) << error.line;
  ENetHost* silent = enet_host_create(nullptr, 1, 2, 0, 0);
  ASSERT_NE(silent, nullptr);
  ENetAddress to;
  enet_address_set_host_ip(&to, "127.0.0.1");
  to.port = host->port();
  ENetPeer* peer = enet_host_connect(silent, &to, 2, 0);
  ASSERT_NE(peer, nullptr);
  ENetEvent ev;
  auto serviceSilent = [&] {
    while (enet_host_service(silent, &ev, 0) > 0)
      if (ev.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(ev.packet);
  };
  Pump({host.get()}, [&] {
    serviceSilent();
    return peer->state == ENET_PEER_STATE_CONNECTED;
  });
  ASSERT_EQ(peer->state, ENET_PEER_STATE_CONNECTED);
  auto guest = EnetLink::Join(Loopback(*host), Me(), error);
  ASSERT_TRUE(guest) << error.line;
  Pump({host.get(), guest.get()}, [&] {
    serviceSilent();
    return guest->state() != Handshake::Working;
  });
  EXPECT_EQ(guest->state(), Handshake::Connected) << guest->message();
  EXPECT_TRUE(host->Open());
  Pump({host.get(), guest.get()}, [&] {
    serviceSilent();
    return peer->state != ENET_PEER_STATE_CONNECTED;
  });
  EXPECT_NE(peer->state, ENET_PEER_STATE_CONNECTED);   // told the game is full, or dropped
  enet_host_destroy(silent);
}

// A host that dropped the guest's peer (taken for half-open, say) never
// acknowledges its HELLO: the guest connects again after kWelcomeWaitMs of
// its clock, not before.
TEST(NetLink, AGuestWhoseHelloIsNeverTakenConnectsAgain) {
  ENetAddress at;
  enet_address_set_host_ip(&at, "127.0.0.1");
  at.port = 0;
  ENetHost* server = enet_host_create(&at, 4, 2, 0, 0);
  ASSERT_NE(server, nullptr);
  enet_socket_get_address(server->socket, &at);
  OpenError error;
  auto guest = EnetLink::Join(Endpoint{"127.0.0.1", at.port}, Me(), error);
  ASSERT_TRUE(guest) << error.line;
  int connects = 0;
  ENetEvent ev;
  auto run = [&](uint32_t guestMs, int turns) {
    for (int turn = 0; turn < turns; ++turn) {
      guest->Service(guestMs);
      while (enet_host_service(server, &ev, 1) > 0) {
        if (ev.type == ENET_EVENT_TYPE_CONNECT) ++connects, enet_peer_reset(ev.peer);
        if (ev.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(ev.packet);
      }
    }
  };
  run(0, 300);
  EXPECT_EQ(connects, 1);
  run(kWelcomeWaitMs - 1, 300);
  EXPECT_EQ(connects, 1);
  run(kWelcomeWaitMs, 300);
  EXPECT_EQ(connects, 2);
  EXPECT_EQ(guest->state(), Handshake::Working);
  guest.reset();
  enet_host_destroy(server);
}

#ifndef _WIN32
// A machine that sends ENet CONNECTs and never acknowledges the answer, each
// from a new port of its own address; it counts the bytes it sends and gets.
class HalfOpenAttacker {
 public:
  HalfOpenAttacker(const char* from, uint16_t to) : from_(from) {
    target_.sin_family = AF_INET;
    target_.sin_port = htons(to);
    inet_pton(AF_INET, "127.0.0.1", &target_.sin_addr);
  }
  ~HalfOpenAttacker() {
    for (int fd : sockets_) ::close(fd);
  }
  void Burst(int connects) {
    for (int i = 0; i < connects; ++i) {
      const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
      sockaddr_in self{};
      self.sin_family = AF_INET;
      inet_pton(AF_INET, from_, &self.sin_addr);
      if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&self), sizeof self) != 0) continue;
      const std::vector<uint8_t> connect = Connect(rng_());
      sent_ += ::sendto(fd, connect.data(), connect.size(), 0, reinterpret_cast<sockaddr*>(&target_), sizeof target_);
      sockets_.push_back(fd);
    }
  }
  // Reads what came back; the bytes received so far.
  long Received() {
    uint8_t buffer[2048];
    for (int fd : sockets_)
      for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT)) > 0;) received_ += n;
    return received_;
  }
  long sent() const { return sent_; }

 private:
  // ENet's protocol header (no peer yet, with a sent time) and one CONNECT
  // command, big-endian.
  static std::vector<uint8_t> Connect(uint32_t connectId) {
    std::vector<uint8_t> b;
    auto u16 = [&](uint32_t v) { b.insert(b.end(), {uint8_t(v >> 8), uint8_t(v)}); };
    auto u32 = [&](uint32_t v) { u16(v >> 16), u16(v & 0xFFFF); };
    u16(0x8FFF);   // sent-time flag, no peer id
    u16(0);        // sent time
    b.insert(b.end(), {0x82, 0xFF});   // CONNECT, to be acknowledged; no channel
    u16(1);                            // reliable sequence number
    u16(0);                            // the attacker's peer id
    b.insert(b.end(), {0xFF, 0xFF});   // session ids
    for (uint32_t v : {1392u, 32768u, 2u, 0u, 0u, 5000u, 2u, 2u, connectId, 0u}) u32(v);
    return b;
  }

  const char* from_;
  sockaddr_in target_{};
  std::vector<int> sockets_;
  std::mt19937 rng_{719};
  long sent_ = 0, received_ = 0;
};

// Bursts of half-open CONNECTs from four addresses fill more slots than the
// host had; the real guest still gets in while they go on, and no attacker
// gets more bytes back than it sent.
TEST(NetLink, HalfOpenConnectsDoNotKeepTheGuestOut) {
  OpenError error;
  auto host = EnetLink::Listen(0, Me(), error, "127.0.0.1");
  ASSERT_TRUE(host) << error.line;
  std::vector<std::unique_ptr<HalfOpenAttacker>> attackers;
  for (const char* from : {"127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5"})
    attackers.push_back(std::make_unique<HalfOpenAttacker>(from, host->port()));
  for (auto& a : attackers) a->Burst(4);
  std::unique_ptr<EnetLink> guest;
  const auto start = std::chrono::steady_clock::now();
  for (int turn = 0; turn < 8000 && !(guest && guest->Open() && host->Open()); ++turn) {
    if (turn % 300 == 0)
      for (auto& a : attackers) a->Burst(4);
    if (turn == 100) guest = EnetLink::Join(Loopback(*host), Me(), error);
    host->Service(Ms(start));
    if (guest) guest->Service(Ms(start));
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(guest);
  EXPECT_TRUE(guest->Open()) << guest->message();
  EXPECT_TRUE(host->Open());
  for (auto& a : attackers) {
    EXPECT_GT(a->sent(), 0);
    EXPECT_LE(a->Received(), a->sent());
  }
}
#endif

TEST(NetLink, EndpointsAndPorts) {
  struct Case {
    const char* text;
    bool ok;
    const char* host;
    uint16_t port;
  };
  const Case cases[] = {
      {"example.org", true, "example.org", kDefaultPort},
      {"10.0.0.2:4000", true, "10.0.0.2", 4000},
      {"[::1]:5000", true, "::1", 5000},
      {"[fe80::1]", true, "fe80::1", kDefaultPort},
      {"fe80::1", true, "fe80::1", kDefaultPort},
      {"host:", false, "", 0},
      {"host:0", false, "", 0},
      {"host:65536", false, "", 0},
      {"host:12x", false, "", 0},
      {":4000", false, "", 0},
      {"[::1", false, "", 0},
      {"[::1]x", false, "", 0},
      {"", false, "", 0},
      {"256.1.1.1", false, "", 0},
      {"1.2.3", false, "", 0},
      {"1.2.3.4.5", false, "", 0},
      {"10.0.0.255:27190", true, "10.0.0.255", 27190},
      {"my-box.local.", true, "my-box.local.", kDefaultPort},
      {"bad_name", false, "", 0},
      {"-box", false, "", 0},
      {"a..b", false, "", 0},
  };
  for (const Case& c : cases) {
    Endpoint e;
    std::string error;
    EXPECT_EQ(ParseEndpoint(c.text, e, error), c.ok) << c.text;
    if (!c.ok) {
      EXPECT_FALSE(error.empty()) << c.text;
      continue;
    }
    EXPECT_EQ(e.host, c.host) << c.text;
    EXPECT_EQ(e.port, c.port) << c.text;
  }
  OpenError error;
  EXPECT_FALSE(EnetLink::Join(Endpoint{"::1", 4000}, Me(), error));
  EXPECT_NE(error.line.find("IPv4 only"), std::string::npos);
}

}  // namespace
}  // namespace px::net
