/*
 * Measures how long a guest needs from asking to join a room until its ENet link is up, with both
 * games in this process and on one thread. Each run makes a host and a guest whose rendezvous
 * client shares the ENet socket: ENet's intercept hook hands incoming datagrams to the client, and
 * the client sends through the same socket. A loop runs frames on both sides in turn, and once the
 * guest's client reports a peer, an ordinary ENet connect goes to that address. The relayed case
 * is forced by dropping what the clients send to anyone but the server.
 */
#include "join_time.h"

#include <arpa/inet.h>
#include <enet/enet.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <thread>
#include <vector>

#include "net/rendezvous_client.h"

namespace px::server::tools {
namespace rv = rendezvous;
namespace {

using Clock = std::chrono::steady_clock;

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
}

// ENet keeps the host in network byte order but the port in the machine's own, so only the host is
// converted.
rv::Address FromEnet(const ENetAddress& a) { return {ntohl(a.host), a.port}; }

// A game's ENet host with the rendezvous client on its socket, as the game
// drives it. `direct` false keeps punches from leaving (routers that let
// none through).
struct Game {
  ENetHost* host;
  std::unique_ptr<rv::Client> client;
  bool direct;
  // The intercept hook is a plain function pointer and can capture nothing, so it finds its Game
  // by looking up the ENet host here.
  static std::map<ENetHost*, Game*>& All() {
    static std::map<ENetHost*, Game*> all;
    return all;
  }
  Game(const rv::Address& server, uint64_t nonce, bool directPath) : direct(directPath) {
    ENetAddress at{};
    enet_address_set_host(&at, "127.0.0.1");
    host = enet_host_create(&at, 2, 1, 0, 0);
    ENetAddress bound{};
    enet_socket_get_address(host->socket, &bound);
    host->intercept = [](ENetHost* h, ENetEvent*) -> int {
      return All()[h]->client->Receive(FromEnet(h->receivedAddress), h->receivedData, h->receivedDataLength, NowMs());
    };
    client = std::make_unique<rv::Client>(server, std::vector<rv::Address>{FromEnet(bound)}, nonce,
                                          [this, server](const rv::Address& to, const std::vector<uint8_t>& b) {
                                            // Only the client's own datagrams are held back.
                                            // ENet's traffic does not pass through here and goes
                                            // to whichever peer address the client settled on.
                                            if (!direct && to != server) return;
                                            const ENetAddress dest{htonl(to.ip), to.port};
                                            ENetBuffer buffer;
                                            buffer.data = const_cast<uint8_t*>(b.data());
                                            buffer.dataLength = b.size();
                                            enet_socket_send(host->socket, &dest, &buffer, 1);
                                          });
    // Must be done before the first Frame(), because the hook looks this entry up on each
    // datagram. The map and the send callback both hold `this`, so a Game has to stay where it was
    // built.
    All()[host] = this;
  }
  ~Game() {
    All().erase(host);
    enet_host_destroy(host);
  }
  bool Frame() {  // true on a connection
    ENetEvent e;
    bool connected = false;
    while (enet_host_service(host, &e, 0) > 0) connected |= e.type == ENET_EVENT_TYPE_CONNECT;
    client->Update(NowMs());
    return connected;
  }
};

// Milliseconds from JOIN to the guest's ENet connection, or -1.
double JoinOnce(const rv::Address& server, bool direct, uint64_t nonce) {
  // Each run uses up two nonces, which is why the caller steps by 2.
  Game host(server, nonce, direct), guest(server, nonce + 1, direct);
  host.client->Host(NowMs());
  // The one deadline of 10 s covers both the host's registration and the guest's join.
  const auto deadline = Clock::now() + std::chrono::seconds(10);
  while (host.client->state() != rv::Client::State::kWaiting && Clock::now() < deadline) {
    host.Frame();
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  const auto start = Clock::now();
  guest.client->Join(host.client->code(), NowMs());
  bool asked = false;
  while (Clock::now() < deadline) {
    // The host needs its frames too: without them it would answer neither the server nor the
    // guest's connect.
    host.Frame();
    if (guest.Frame()) return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    // `asked` keeps this to one connect, as the client's state can stay kConnected over many
    // frames.
    if (!asked && guest.client->state() == rv::Client::State::kConnected) {
      const ENetAddress to{htonl(guest.client->peer().ip), guest.client->peer().port};
      enet_host_connect(guest.host, &to, 1, 0);
      asked = true;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return -1;
}

}  // namespace

void PrintJoinTimes(const rv::Address& server, int runs) {
  enet_initialize();
  uint64_t nonce = 900000;
  for (const bool direct : {true, false}) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i, nonce += 2) times.push_back(JoinOnce(server, direct, nonce));
    std::sort(times.begin(), times.end());
    // Takes the upper middle of the sorted times: index 2 of 5, index 5 of 10. `runs` must be at
    // least 1 for there to be an element.
    std::printf("JOIN to a connected ENet link, %s: median %.1f ms of %d\n",
                direct ? "direct (same network)" : "relayed (punching finds nothing for 2 s)", times[times.size() / 2],
                runs);
  }
  enet_deinitialize();
}

}  // namespace px::server::tools
