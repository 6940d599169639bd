// The ENet link on 127.0.0.1 in one process: the handshake, messages both
// ways, a third machine told the game is full, a mismatch refused with both
// versions named, addresses and ports read as written.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "net/enet_link.h"

namespace px::net {
namespace {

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
  for (int turn = 0; turn < 5000 && !done(); ++turn) {
    for (EnetLink* e : ends) e->Service(Ms(start));
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

Endpoint Loopback(const EnetLink& host) { return Endpoint{"127.0.0.1", host.port()}; }

TEST(NetLink, HandshakeThenMessagesBothWaysAndAThirdIsTurnedAway) {
  std::string error;
  auto host = EnetLink::Listen(0, Me(), error, "127.0.0.1");
  ASSERT_TRUE(host) << error;
  ASSERT_NE(host->port(), 0);
  auto guest = EnetLink::Join(Loopback(*host), Me(), error);
  ASSERT_TRUE(guest) << error;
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
  ASSERT_TRUE(third) << error;
  Pump({host.get(), guest.get(), third.get()}, [&] { return third->state() != Handshake::Working; });
  EXPECT_EQ(third->state(), Handshake::Refused);
  EXPECT_EQ(third->message(), "px719: cannot join: the host's game is full");
  EXPECT_TRUE(host->Open());   // the game goes on
}

TEST(NetLink, AnotherVersionIsRefusedNamingBoth) {
  std::string error;
  auto host = EnetLink::Listen(0, Me("1.0.0"), error, "127.0.0.1");
  ASSERT_TRUE(host) << error;
  auto guest = EnetLink::Join(Loopback(*host), Me("1.1.0"), error);
  ASSERT_TRUE(guest) << error;
  Pump({host.get(), guest.get()}, [&] { return guest->state() != Handshake::Working; });
  EXPECT_EQ(guest->state(), Handshake::Refused);
  EXPECT_EQ(guest->message(),
            "px719: cannot join: this game is 1.1.0 (protocol 2, data 000000000000002a), the host's is 1.0.0 "
            "(protocol 2, data 000000000000002a)");
  EXPECT_TRUE(host->TakeTurnedAway());
  EXPECT_FALSE(host->Open());
}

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
  std::string error;
  EXPECT_FALSE(EnetLink::Join(Endpoint{"::1", 4000}, Me(), error));
  EXPECT_NE(error.find("IPv4 only"), std::string::npos);
}

}  // namespace
}  // namespace px::net
