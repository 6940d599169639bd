// The link between two machines over UDP with ENet: channel 0 reliable
// (handshake, control, states), channel 1 unreliable and sequenced (inputs,
// acks, digests). The host listens on its port and takes one guest; a
// third machine is told the game is full. Nothing listens unless a host is
// made. This ENet speaks IPv4 only.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "net/link.h"
#include "net/protocol.h"

typedef struct _ENetHost ENetHost;
typedef struct _ENetPeer ENetPeer;

namespace px::net {

constexpr uint16_t kDefaultPort = 27190;
constexpr uint32_t kJoinGiveUpMs = 30000;    // a guest that has no answer by then gives up
constexpr uint32_t kHelloTimeoutMs = 5000;   // a connected machine that says nothing is dropped

// HOST, HOST:PORT, [IPV6] or [IPV6]:PORT.
struct Endpoint {
  std::string host;
  uint16_t port = kDefaultPort;
};
bool ParseEndpoint(const std::string& text, Endpoint& out, std::string& error);
bool ParsePort(const std::string& text, uint16_t& port);

// This machine's IPv4 addresses other than loopback, for the host's screen.
std::vector<std::string> LocalAddresses();

enum class Handshake { Working, Connected, Refused, Failed };

class EnetLink : public Link {
 public:
  ~EnetLink() override;
  EnetLink(const EnetLink&) = delete;
  EnetLink& operator=(const EnetLink&) = delete;

  // Listens on `port` of every local IPv4 address (or of `address` only);
  // null with `error` set when it cannot.
  static std::unique_ptr<EnetLink> Listen(uint16_t port, const Identity& me, std::string& error,
                                          const char* address = nullptr);
  static std::unique_ptr<EnetLink> Join(const Endpoint& to, const Identity& me, std::string& error);

  // Runs ENet for a bounded number of events; while the handshake is not
  // done, takes it one step further.
  Handshake Service(uint32_t nowMs);
  Handshake state() const { return state_; }
  // The session token of the handshake.
  uint32_t token() const { return token_; }
  // The line that says why the handshake failed or was refused; for a host,
  // why the last guest was turned away.
  const std::string& message() const { return message_; }
  // A host turned a guest away since the last call (mismatch).
  bool TakeTurnedAway();
  // The UDP port this end uses (the one chosen when listening on port 0).
  uint16_t port() const;
  // ENet's own bytes on the wire, headers included.
  uint64_t wireBytesSent() const;
  uint64_t wireBytesReceived() const;

  void Send(const std::vector<uint8_t>& message, bool reliable) override;
  bool Receive(std::vector<uint8_t>& message) override;
  bool Open() const override { return state_ == Handshake::Connected; }
  // Says goodbye: delivers what is queued (within a short time) and closes.
  void Close();

 private:
  EnetLink(ENetHost* host, bool listening, const Identity& me);
  void OnConnect(ENetPeer* peer);
  void OnReceive(ENetPeer* peer, const uint8_t* data, size_t size);
  void OnDisconnect(ENetPeer* peer);
  void HostHandshake(ENetPeer* peer, const uint8_t* data, size_t size);
  void GuestHandshake(const uint8_t* data, size_t size);
  void SendTo(ENetPeer* peer, const std::vector<uint8_t>& message, bool reliable);
  void Refuse(ENetPeer* peer, RefuseReason why);

  ENetHost* host_;
  bool listening_;
  Identity me_;
  ENetPeer* peer_ = nullptr;   // the one peer that counts
  Handshake state_ = Handshake::Working;
  uint32_t token_ = 0;
  uint32_t startMs_ = 0, peerSinceMs_ = 0;
  bool started_ = false;
  bool turnedAway_ = false;
  std::string message_;
  std::deque<std::vector<uint8_t>> inbox_;
};

}  // namespace px::net
