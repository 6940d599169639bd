// The rendezvous client on a real ENet host's socket, as the game will
// drive it: ENet's intercept hands it the raw datagrams, enet_socket_send
// sends from the game's port. ENet ignores the protocol's datagrams, and
// the ENet connection then runs on the path the client settled on, relayed
// or not.
#include <enet/enet.h>
#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "net/rendezvous_client.h"
#include "server_process.h"

using namespace px::server::test;
using rv::Client;

namespace {

int64_t Now() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

rv::Address FromEnet(const ENetAddress& a) { return {ntohl(a.host), a.port}; }
ENetAddress ToEnet(const rv::Address& a) { return {htonl(a.ip), a.port}; }

// One game: an ENet host on 127.0.0.1 and its client. `direct` false drops
// the client's datagrams to anyone but the server, as a router that gives
// each destination a new port would make them useless.
struct EnetGame {
  ENetHost* host = nullptr;
  std::unique_ptr<Client> client;
  bool direct = true;
  int intercepted = 0;

  EnetGame(const rv::Address& server, uint64_t nonce) {
    ENetAddress at{};
    enet_address_set_host(&at, "127.0.0.1");
    host = enet_host_create(&at, 2, 1, 0, 0);
    ENetAddress bound{};
    enet_socket_get_address(host->socket, &bound);
    host->intercept = &EnetGame::Intercept;
    client = std::make_unique<Client>(server, std::vector<rv::Address>{FromEnet(bound)}, nonce,
                                      [this, server](const rv::Address& to, const std::vector<uint8_t>& bytes) {
                                        if (!direct && to != server) return;
                                        const ENetAddress dest = ToEnet(to);
                                        ENetBuffer buffer;
                                        buffer.data = const_cast<uint8_t*>(bytes.data());
                                        buffer.dataLength = bytes.size();
                                        enet_socket_send(host->socket, &dest, &buffer, 1);
                                      });
    Games()[host] = this;
  }
  ~EnetGame() {
    Games().erase(host);
    enet_host_destroy(host);
  }
  static std::map<ENetHost*, EnetGame*>& Games() {
    static std::map<ENetHost*, EnetGame*> games;
    return games;
  }
  static int ENET_CALLBACK Intercept(ENetHost* h, ENetEvent*) {
    EnetGame* g = Games()[h];
    const bool ours = g->client->Receive(FromEnet(h->receivedAddress), h->receivedData, h->receivedDataLength, Now());
    g->intercepted += ours;
    return ours ? 1 : 0;
  }
  // One frame: ENet's events, then the client's work.
  std::vector<ENetEvent> Frame() {
    std::vector<ENetEvent> events;
    ENetEvent e;
    while (enet_host_service(host, &e, 0) > 0) events.push_back(e);
    client->Update(Now());
    return events;
  }
};

}  // namespace

TEST(EnetSocketSharing, EnetIgnoresTheProtocolAndConnectsOnTheSettledPath) {
  ASSERT_EQ(enet_initialize(), 0);
  ServerProcess server;
  ASSERT_TRUE(server.Running());
  for (const bool direct : {true, false}) {
    SCOPED_TRACE(direct ? "direct" : "relayed");
    EnetGame host(server.UdpAddress(), 1), guest(server.UdpAddress(), 2);
    host.direct = guest.direct = direct;

    // Without the intercept, ENet drops every protocol datagram as a packet
    // for a peer it does not have.
    host.host->intercept = nullptr;
    asio::io_context io;
    Socket stranger(io);
    ENetAddress bound{};
    enet_socket_get_address(host.host->socket, &bound);
    for (const rv::Message& m : {rv::Message(rv::Register{1, {}}), rv::Message(rv::Punch{5, rv::Role::kGuest, false})})
      stranger.Send({asio::ip::make_address_v4("127.0.0.1"), bound.port}, m);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(host.Frame().empty());
    host.host->intercept = &EnetGame::Intercept;

    host.client->Host(Now());
    const int64_t until = Now() + 5000;
    while (host.client->state() != Client::State::kWaiting && Now() < until) host.Frame();
    ASSERT_EQ(host.client->state(), Client::State::kWaiting);
    guest.client->Join(host.client->code(), Now());
    ENetPeer* toHost = nullptr;
    ENetPeer* atHost = nullptr;
    bool delivered = false;
    while (!delivered && Now() < until + 5000) {
      for (const ENetEvent& e : host.Frame()) {
        if (e.type == ENET_EVENT_TYPE_CONNECT) atHost = e.peer;
        if (e.type == ENET_EVENT_TYPE_RECEIVE) {
          delivered = e.packet->dataLength == 5 && std::memcmp(e.packet->data, "hello", 5) == 0;
          enet_packet_destroy(e.packet);
        }
      }
      for (const ENetEvent& e : guest.Frame()) {
        if (e.type == ENET_EVENT_TYPE_CONNECT)
          enet_peer_send(e.peer, 0, enet_packet_create("hello", 5, ENET_PACKET_FLAG_RELIABLE));
      }
      if (!toHost && guest.client->state() == Client::State::kConnected) {
        const ENetAddress to = ToEnet(guest.client->peer());
        toHost = enet_host_connect(guest.host, &to, 1, 0);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(delivered);
    ASSERT_NE(atHost, nullptr);
    const rv::Path expected = direct ? rv::Path::kSameNetwork : rv::Path::kRelayed;
    EXPECT_EQ(guest.client->path(), expected);
    EXPECT_EQ(host.client->PathOf(FromEnet(atHost->address)), expected);
    EXPECT_GT(host.intercepted, 0);
  }
  enet_deinitialize();
}
