// px719-server's WebSocket door as a process on 127.0.0.1: rooms between
// the two doors, the relay across them, the web root, and bad input at /ws.
#include <gtest/gtest.h>

#include <memory>

#include "server_process.h"
#include "ws_client.h"

using namespace px::server::test;

namespace {

// One side of a room, through the UDP door or a WebSocket.
struct Side {
  std::unique_ptr<Socket> udp;
  std::unique_ptr<WsClient> ws;
  const ServerProcess& server;
  Side(asio::io_context& io, const ServerProcess& s, bool webSocket, const char* ip = "127.0.0.1") : server(s) {
    if (webSocket) ws = std::make_unique<WsClient>(s.httpPort, ip);
    else udp = std::make_unique<Socket>(io, ip);
  }
  void Send(const std::vector<uint8_t>& bytes) {
    if (udp) udp->Send(server.Udp(), bytes);
    else ws->Send(bytes);
  }
  std::vector<uint8_t> Receive(int ms = 1000) { return udp ? udp->Receive(ms) : ws->Receive(ms); }
  std::optional<rv::Message> Ask(const rv::Message& m) {
    Send(rv::Encode(m));
    const auto reply = Receive();
    return rv::Decode(reply.data(), reply.size());
  }
  std::vector<rv::Address> Locals() const { return udp ? std::vector<rv::Address>{udp->Address()} : std::vector<rv::Address>{}; }
};

template <typename T>
T As(const std::optional<rv::Message>& m) {
  EXPECT_TRUE(m && std::holds_alternative<T>(*m));
  return m && std::holds_alternative<T>(*m) ? std::get<T>(*m) : T{};
}

// A host and a guest joined by code through the doors asked for.
struct Room {
  Side host, guest;
  rv::Registered reg;
  rv::Intro hostIntro, guestIntro;
  Room(asio::io_context& io, const ServerProcess& s, bool hostWs, bool guestWs, const char* guestIp = "127.0.0.1")
      : host(io, s, hostWs), guest(io, s, guestWs, guestIp) {
    reg = As<rv::Registered>(host.Ask(rv::Register{1, host.Locals()}));
    guestIntro = As<rv::Intro>(guest.Ask(rv::Join{2, reg.code, guest.Locals()}));
    const auto h = host.Receive();
    hostIntro = As<rv::Intro>(rv::Decode(h.data(), h.size()));
  }
  // Game datagrams each way through the relay, the guest's first as its
  // ENet connection would open the path.
  bool Relays(uint8_t tag) {
    const std::vector<uint8_t> a(300, tag), b(40, static_cast<uint8_t>(tag + 1));
    guest.Send(b);
    host.Send(a);
    return host.Receive() == b && guest.Receive() == a;
  }
};

}  // namespace

TEST(WebSocketDoor, RoomsAcrossTheDoorsRelayBothWaysAndIntroduceNothingToPunch) {
  ServerProcess server;
  ASSERT_TRUE(server.Running());
  const struct {
    const char* name;
    bool hostWs, guestWs;
  } cases[] = {
      {"desktop host, browser guest", false, true},
      {"browser host, desktop guest", true, false},
      {"two browsers", true, true},
      {"two desktops punch as before", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    asio::io_context io;
    Room room(io, server, c.hostWs, c.guestWs);
    EXPECT_EQ(room.hostIntro.role, rv::Role::kHost);
    EXPECT_EQ(room.guestIntro.role, rv::Role::kGuest);
    const bool browser = c.hostWs || c.guestWs;
    for (const rv::Intro* intro : {&room.hostIntro, &room.guestIntro}) {
      EXPECT_EQ(intro->peerPublic == rv::Address{}, browser);
      EXPECT_EQ(intro->peerLocals.empty(), browser);
    }
    for (uint8_t tag = 1; tag < 40; tag += 2) ASSERT_TRUE(room.Relays(tag)) << int{tag};
    room.host.Send(rv::Encode(rv::Leave{room.reg.token}));
    room.guest.Send(rv::Encode(rv::Leave{room.guestIntro.token}));
  }
}
