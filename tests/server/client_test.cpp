// The game's rendezvous client against a real server on 127.0.0.1, its
// datagrams on plain sockets as the ENet socket would carry them.
#include <gtest/gtest.h>

#include "net/rendezvous_client.h"
#include "server_process.h"
#include "ws_client.h"

using namespace px::server::test;
using rv::Client;

namespace {

int64_t Now() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// One game's socket and client. `direct` false drops every datagram it would
// send to anyone but the server, as a router that gives each destination a
// new port makes punching fail.
struct Game {
  Socket socket;
  std::unique_ptr<Client> client;
  bool direct = true;
  int sentToOthers = 0;  // datagrams for anyone but the server: punches
  std::vector<std::vector<uint8_t>> gameDatagrams;
  Game(asio::io_context& io, const rv::Address& server, bool announceLocals, uint64_t nonce) : socket(io) {
    std::vector<rv::Address> locals;
    if (announceLocals) locals.push_back(socket.Address());
    client = std::make_unique<Client>(server, locals, nonce, [this, server](const rv::Address& to, const std::vector<uint8_t>& b) {
      if (to != server) ++sentToOthers;
      if (direct || to == server) socket.Send({asio::ip::address_v4(to.ip), to.port}, b);
    });
  }
  void Pump() {
    for (;;) {
      udp::endpoint from;
      auto d = socket.Receive(0, &from);
      if (d.empty()) break;
      const rv::Address a{from.address().to_v4().to_uint(), from.port()};
      if (!client->Receive(a, d.data(), d.size(), Now())) gameDatagrams.push_back(d);
    }
    client->Update(Now());
  }
};

void PumpUntil(const std::function<bool()>& done, std::initializer_list<Game*> games, int ms = 5000) {
  const int64_t until = Now() + ms;
  while (!done() && Now() < until) {
    for (Game* g : games) g->Pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

}  // namespace

TEST(RendezvousClient, HostAndGuestSettleOnThePathTheNetworkAllows) {
  ServerProcess server;
  ASSERT_TRUE(server.Running());
  const struct {
    const char* name;
    bool announceLocals, direct;
    rv::Path path;
  } cases[] = {
      {"same network", true, true, rv::Path::kSameNetwork},
      {"through routers", false, true, rv::Path::kThroughRouters},
      {"relayed", true, false, rv::Path::kRelayed},
  };
  uint64_t nonce = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    asio::io_context io;
    Game host(io, server.UdpAddress(), c.announceLocals, nonce++), guest(io, server.UdpAddress(), c.announceLocals, nonce++);
    host.direct = guest.direct = c.direct;
    host.client->Host(Now());
    PumpUntil([&] { return host.client->state() == Client::State::kWaiting; }, {&host});
    ASSERT_EQ(host.client->state(), Client::State::kWaiting);
    guest.client->Join(*rv::ParseCode(rv::FormatCode(host.client->code(), ' ')), Now());
    PumpUntil([&] { return guest.client->state() == Client::State::kConnected && host.client->state() == Client::State::kConnected; },
              {&host, &guest});
    ASSERT_EQ(guest.client->state(), Client::State::kConnected);
    EXPECT_EQ(guest.client->path(), c.path);
    EXPECT_STREQ(rv::PathWords(guest.client->path()), rv::PathWords(c.path));
    // The host names the path by where the guest's game comes from.
    const rv::Address from = c.path == rv::Path::kRelayed ? server.UdpAddress() : guest.socket.Address();
    EXPECT_EQ(host.client->PathOf(from), c.path);
    // Game datagrams reach the partner on that path and pass the client by.
    const std::vector<uint8_t> hello = {1, 2, 3, 4};
    const rv::Address to = guest.client->peer();
    guest.socket.Send({asio::ip::address_v4(to.ip), to.port}, hello);
    PumpUntil([&] { return !host.gameDatagrams.empty(); }, {&host, &guest});
    ASSERT_EQ(host.gameDatagrams.size(), 1u);
    EXPECT_EQ(host.gameDatagrams[0], hello);
    host.client->Leave();
    guest.client->Leave();
  }
}

TEST(RendezvousClient, RefusalsAndASilentServerEndTheAttempt) {
  ServerProcess server;
  ASSERT_TRUE(server.Running());
  asio::io_context io;
  Game guest(io, server.UdpAddress(), true, 7);
  guest.client->Join(*rv::ParseCode("2222-2222"), Now());
  PumpUntil([&] { return guest.client->state() != Client::State::kJoining; }, {&guest});
  EXPECT_EQ(guest.client->state(), Client::State::kRefused);
  EXPECT_EQ(guest.client->refusal(), rv::Reason::kWrongCode);

  // A server of another protocol version: its refusal is read by its version byte alone.
  Socket other(io);
  Game outdated(io, other.Address(), true, 9);
  outdated.client->Join(*rv::ParseCode("2222-2222"), Now());
  udp::endpoint asked;
  ASSERT_FALSE(other.Receive(1000, &asked).empty());
  auto reply = rv::Encode(rv::Refused{9, rv::Reason::kWrongCode});
  reply[6] = rv::kVersion + 1;
  other.Send(asked, reply);
  PumpUntil([&] { return outdated.client->state() != Client::State::kJoining; }, {&outdated});
  EXPECT_EQ(outdated.client->state(), Client::State::kRefused);
  EXPECT_EQ(outdated.client->refusal(), rv::Reason::kVersion);

  // Nobody listens at the socket's own port: the client gives up after its retries.
  Socket nobody(io);
  Game lost(io, nobody.Address(), true, 8);
  int64_t fake = 0;
  lost.client->Host(fake);
  while (lost.client->state() == Client::State::kRegistering && fake < 10 * Client::kGiveUpMs)
    lost.client->Update(fake += 100);
  EXPECT_EQ(lost.client->state(), Client::State::kNoServer);
  EXPECT_GE(fake, Client::kGiveUpMs);
  // It retried meanwhile.
  int requests = 0;
  while (!nobody.Receive(0).empty()) ++requests;
  EXPECT_GE(requests, 5);
}

TEST(RendezvousClient, APartnerOnAWebSocketMeansTheRelayAtOnce) {
  ServerProcess server;
  ASSERT_TRUE(server.Running());
  for (const bool desktopHosts : {true, false}) {
    SCOPED_TRACE(desktopHosts ? "desktop hosts, browser joins" : "browser hosts, desktop joins");
    asio::io_context io;
    Game desktop(io, server.UdpAddress(), true, desktopHosts ? 20 : 21);
    WsClient browser(server.httpPort);
    ASSERT_TRUE(browser.open());
    rv::Token browserToken{};
    if (desktopHosts) {
      desktop.client->Host(Now());
      PumpUntil([&] { return desktop.client->state() == Client::State::kWaiting; }, {&desktop});
      const auto intro = browser.Ask(rv::Join{30, desktop.client->code(), {}});
      ASSERT_TRUE(intro && std::holds_alternative<rv::Intro>(*intro));
      browserToken = std::get<rv::Intro>(*intro).token;
    } else {
      const auto reg = browser.Ask(rv::Register{31, {}});
      ASSERT_TRUE(reg && std::holds_alternative<rv::Registered>(*reg));
      browserToken = std::get<rv::Registered>(*reg).token;
      desktop.client->Join(std::get<rv::Registered>(*reg).code, Now());
    }
    PumpUntil([&] { return desktop.client->state() == Client::State::kConnected; }, {&desktop});
    ASSERT_EQ(desktop.client->state(), Client::State::kConnected);
    // Settled on the relay without a single punch, so without the punching wait.
    EXPECT_EQ(desktop.sentToOthers, 0);
    EXPECT_EQ(desktop.client->path(), rv::Path::kRelayed);
    EXPECT_EQ(desktop.client->peer(), server.UdpAddress());
    EXPECT_EQ(desktop.client->PathOf(server.UdpAddress()), rv::Path::kRelayed);
    // The relay carries the game both ways between the doors.
    const std::vector<uint8_t> fromBrowser = {9, 8, 7}, fromDesktop = {1, 2, 3, 4, 5};
    browser.Send(fromBrowser);
    PumpUntil([&] { return !desktop.gameDatagrams.empty(); }, {&desktop});
    ASSERT_EQ(desktop.gameDatagrams.size(), 1u);
    EXPECT_EQ(desktop.gameDatagrams[0], fromBrowser);
    desktop.socket.Send(server.Udp(), fromDesktop);
    // Rendezvous messages for the browser (a host's introduction) come first.
    std::vector<uint8_t> got;
    do got = browser.Receive();
    while (!got.empty() && rv::IsRendezvous(got.data(), got.size()));
    EXPECT_EQ(got, fromDesktop);
    desktop.client->Leave();
    browser.Send(rv::Leave{browserToken});
  }
}
