// The game's rendezvous client against a real server on 127.0.0.1, its
// datagrams on plain sockets as the ENet socket would carry them.
#include <gtest/gtest.h>

#include "net/rendezvous_client.h"
#include "server_process.h"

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
  std::vector<std::vector<uint8_t>> gameDatagrams;
  Game(asio::io_context& io, const rv::Address& server, bool announceLocals, uint64_t nonce) : socket(io) {
    std::vector<rv::Address> locals;
    if (announceLocals) locals.push_back(socket.Address());
    client = std::make_unique<Client>(server, locals, nonce, [this, server](const rv::Address& to, const std::vector<uint8_t>& b) {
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
