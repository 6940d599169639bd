// The link between two machines over UDP with ENet: channel 0 reliable
// (handshake, control, states), channel 1 unreliable and sequenced (inputs,
// acks, digests). The host listens on its port and takes the first machine
// that says HELLO with the same identity; once a game runs, another is told
// it is full. Nothing listens unless a host is made. This ENet speaks IPv4
// only.
//
// A waiting host nobody can block: ENet raises no event for a machine whose
// CONNECT it answered but which never acknowledged the answer, so the host
// scans its peers and resets those still half-open after kHalfOpenMs (before
// ENet sends its answer a second time: an unknown address gets no more bytes
// than it sent); a connected machine that has said no valid HELLO after
// kHelloTimeoutMs is dropped as well. Any number of machines may be saying
// HELLO at once (two per address), so a silent one never keeps the real
// guest out. A guest with no WELCOME kWelcomeWaitMs after its CONNECT
// connects again, and a guest told "full" before its game began tries again
// for kFullRetryMs, then ends with "full" whether the host still answers or
// not.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "net/link.h"
#include "net/protocol.h"

typedef struct _ENetHost ENetHost;
typedef struct _ENetPeer ENetPeer;
typedef struct _ENetEvent ENetEvent;

namespace px::net {

constexpr uint16_t kDefaultPort = 27190;
constexpr uint32_t kJoinGiveUpMs = 30000;    // a guest that has no answer by then gives up
constexpr uint32_t kHalfOpenMs = 450;        // a CONNECT answered but never acknowledged is dropped
constexpr uint32_t kHelloTimeoutMs = 1000;   // a connected machine that says no HELLO is dropped
constexpr uint32_t kWelcomeWaitMs = 2000;    // a guest without WELCOME connects again
constexpr uint32_t kFullRetryMs = 3000;      // a guest told "full" tries again this long
constexpr uint32_t kCloseWaitMs = 1000;      // a goodbye not acknowledged by then is dropped

// HOST, HOST:PORT, [IPV6] or [IPV6]:PORT.
struct Endpoint {
  std::string host;
  uint16_t port = kDefaultPort;
};
bool ParseEndpoint(const std::string& text, Endpoint& out, std::string& error);
bool ParsePort(const std::string& text, uint16_t& port);

// The IPv4 address (host byte order) of a name or dotted quad. It may wait
// for the name service: call it off the game's thread.
bool ResolveIPv4(const std::string& host, uint32_t& ip);

// This machine's IPv4 addresses other than loopback, for the host's screen.
std::vector<std::string> LocalAddresses();

enum class Handshake { Working, Connected, Refused, Failed };

// Why a link could not be made: the line for the log, and the reason in
// the words (and the letters) of the game's screens.
struct OpenError {
  std::string line;
  std::string reason;
};

class EnetLink : public Link {
 public:
  ~EnetLink() override;
  EnetLink(const EnetLink&) = delete;
  EnetLink& operator=(const EnetLink&) = delete;

  // Listens on `port` of every local IPv4 address (or of `address` only);
  // null with `error` set when it cannot.
  static std::unique_ptr<EnetLink> Listen(uint16_t port, const Identity& me, OpenError& error,
                                          const char* address = nullptr);
  static std::unique_ptr<EnetLink> Join(const Endpoint& to, const Identity& me, OpenError& error);
  // A guest that learns later whom to connect to (through px719-server): its
  // socket is bound at once, to a port of the system's choice, so that the
  // server and the partner see the port it will play on.
  static std::unique_ptr<EnetLink> Unconnected(const Identity& me, OpenError& error);
  // The guest connects to IP:PORT (IPv4, host byte order) from its socket;
  // `target` names it in messages. The join's time limit starts now.
  void ConnectTo(uint32_t ip, uint16_t port, const std::string& target);

  // Raw datagrams on the link's own socket, for the messages of
  // px719-server and the partner's punches: `intercept` sees every datagram
  // received before ENet does and returns true for those it takes; SendRaw
  // sends one from the link's port. Addresses in host byte order.
  using Intercept = std::function<bool(uint32_t ip, uint16_t port, const uint8_t* data, size_t size)>;
  void SetIntercept(Intercept intercept);
  void SendRaw(uint32_t ip, uint16_t port, const std::vector<uint8_t>& bytes);
  // The connected peer's address; false while there is none.
  bool PeerAddress(uint32_t& ip, uint16_t& port) const;

  // Runs ENet for a bounded number of events; while the handshake is not
  // done, takes it one step further; while closing, ends the goodbye.
  Handshake Service(uint32_t nowMs);
  Handshake state() const { return state_; }
  // The session token of the handshake.
  uint32_t token() const { return token_; }
  // The line that says why the handshake failed or was refused; for a host,
  // why the last guest was turned away.
  const std::string& message() const { return message_; }
  // The same in the words of the game's screens ("" when there is none).
  const std::string& reason() const { return reason_; }
  // A host turned a guest away since the last call (mismatch).
  bool TakeTurnedAway();
  // The UDP port this end uses (the one chosen when listening on port 0).
  uint16_t port() const;
  // ENet's own bytes on the wire, headers included.
  uint64_t wireBytesSent() const;
  uint64_t wireBytesReceived() const;

  void Send(const std::vector<uint8_t>& message, bool reliable) override;
  bool Receive(std::vector<uint8_t>& message) override;
  // What came before the peer's goodbye is still read: its last words
  // (a LEAVE, say) arrive with the goodbye.
  bool Open() const override { return state_ == Handshake::Connected || (peerGone_ && !inbox_.empty()); }
  // Says goodbye without waiting: what is queued is delivered while Service
  // runs on (for up to kCloseWaitMs, or a moment when the program ends), and
  // the link is closed at once.
  void Close();
  // Closed, and the goodbye delivered or given up.
  bool closed() const { return closed_; }

 private:
  EnetLink(ENetHost* host, bool listening, const Identity& me);
  void OnConnect(ENetPeer* peer);
  void OnReceive(ENetPeer* peer, const uint8_t* data, size_t size);
  void OnDisconnect(ENetPeer* peer);
  void HostHandshake(ENetPeer* peer, const uint8_t* data, size_t size);
  void GuestHandshake(const uint8_t* data, size_t size);
  void SendTo(ENetPeer* peer, const std::vector<uint8_t>& message, bool reliable);
  void SendHello(ENetPeer* peer);
  void Refuse(ENetPeer* peer, RefuseReason why);
  void DropHalfOpen();
  void DropSilent();
  void ForgetPending(ENetPeer* peer);
  void GuestTurn();
  void EndFull();
  void ConnectAgain(uint32_t atMs);
  void FinishClosing();
  static int OnRawDatagram(ENetHost* host, ENetEvent* event);

  // A peer of the host that has connected and not yet said HELLO, or one
  // still half-open, with the time the host first saw it so.
  struct Seen {
    ENetPeer* peer;
    uint32_t connectId;
    uint32_t sinceMs;
  };

  ENetHost* host_;
  bool listening_;
  Identity me_;
  ENetPeer* peer_ = nullptr;   // the one peer that counts (the guest's: its host)
  Handshake state_ = Handshake::Working;
  uint32_t token_ = 0;
  uint32_t nowMs_ = 0, startMs_ = 0;
  bool started_ = false;
  bool turnedAway_ = false;
  std::string message_, reason_;
  std::deque<std::vector<uint8_t>> inbox_;
  std::vector<Seen> pending_, halfOpen_;   // host
  std::string target_;                     // guest: HOST:PORT as given
  uint32_t toHost_ = 0;                    // guest: the host's address ...
  uint16_t toPort_ = 0;                    // ... and port
  uint32_t connectedMs_ = 0;               // guest: the last CONNECT sent
  uint32_t reconnectAtMs_ = 0;             // guest: when to connect again after "full"
  bool toldFull_ = false;                  // guest: the host said "full" ...
  uint32_t fullSinceMs_ = 0;               // ... first at this time
  bool retryAfterFull_ = false;            // guest: connects again at reconnectAtMs_
  bool helloTaken_ = false;                // guest: the host acknowledged the HELLO
  bool peerGone_ = false;                  // the connected peer said goodbye
  bool closing_ = false, closed_ = false;
  uint32_t closingSinceMs_ = 0;
  bool awaitingTarget_ = false;            // guest: made by Unconnected, no ConnectTo yet
  Intercept intercept_;
};

}  // namespace px::net
