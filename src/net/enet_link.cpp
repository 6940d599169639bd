/*
 * Runs one end of a two-machine link, as host or guest, over an ENet host that it owns. Listen or
 * Join makes the link, and Service must then be called regularly: it passes ENet's events to
 * OnConnect, OnReceive and OnDisconnect. The guest opens with Hello, and the host answers with
 * Welcome and a token or with Refuse. Once state_ is Connected, incoming messages queue in inbox_
 * until Receive takes them. All of this turns on peer_: events from another peer are ignored,
 * apart from the refusal a late arrival gets.
 */
#include "net/enet_link.h"

#include <enet/enet.h>

#include <chrono>
#include <cstdlib>
#include <random>


namespace px::net {

namespace {

constexpr size_t kChannels = 2;
constexpr enet_uint8 kReliableChannel = 0, kUnreliableChannel = 1;
constexpr size_t kPeers = 4;            // the guest, and room to tell others the game is full
constexpr int kMaxEventsPerService = 256;
constexpr size_t kMaxInbox = 4096;
constexpr enet_uint32 kPeerTimeoutMs = 30000;
constexpr uint32_t kCloseWaitMs = 300;

bool InitEnet() {
  // The static runs its initializer once, so ENet starts on first use and a failed start is
  // remembered, not tried again.
  static const bool ok = [] {
    if (enet_initialize() != 0) return false;
    std::atexit(enet_deinitialize);
    return true;
  }();
  return ok;
}

uint32_t NewToken() {
  std::random_device rd;
  // Zero is skipped because token_ holds 0 until a handshake has succeeded.
  uint32_t t = 0;
  while (t == 0) t = rd();
  return t;
}

}  // namespace

EnetLink::EnetLink(ENetHost* host, bool listening, const Identity& me) : host_(host), listening_(listening), me_(me) {}

EnetLink::~EnetLink() {
  if (host_) enet_host_destroy(host_);
}

std::unique_ptr<EnetLink> EnetLink::Listen(uint16_t port, const Identity& me, std::string& error,
                                           const char* only) {
  if (!InitEnet()) {
    error = "the network library could not start";
    return nullptr;
  }
  ENetAddress address;
  address.host = ENET_HOST_ANY;
  address.port = port;
  if (only && enet_address_set_host_ip(&address, only) != 0) {
    error = std::string("bad address ") + only;
    return nullptr;
  }
  ENetHost* host = enet_host_create(&address, kPeers, kChannels, 0, 0);
  if (!host) {
    error = "cannot listen on UDP port " + std::to_string(port) + " (is it in use?)";
    return nullptr;
  }
  // The link owns the ENet host from here on, and its destructor frees it.
  return std::unique_ptr<EnetLink>(new EnetLink(host, true, me));
}

// Returns as soon as the attempt has begun; whether the host answers shows only in later Service
// calls.
std::unique_ptr<EnetLink> EnetLink::Join(const Endpoint& to, const Identity& me, std::string& error) {
  if (!InitEnet()) {
    error = "the network library could not start";
    return nullptr;
  }
  if (to.host.find(':') != std::string::npos) {
    error = "cannot join " + to.host + ": this build's network library (ENet 1.3) speaks IPv4 only; "
            "use an IPv4 address or a host name";
    return nullptr;
  }
  ENetAddress address;
  if (enet_address_set_host(&address, to.host.c_str()) != 0) {
    error = "cannot find the host '" + to.host + "'";
    return nullptr;
  }
  address.port = to.port;
  ENetHost* host = enet_host_create(nullptr, 1, kChannels, 0, 0);
  if (!host) {
    error = "cannot open a UDP socket";
    return nullptr;
  }
  // Wrapped before connecting, so that the early return below also destroys the ENet host.
  std::unique_ptr<EnetLink> link(new EnetLink(host, false, me));
  link->peer_ = enet_host_connect(host, &address, kChannels, 0);
  if (!link->peer_) {
    error = "cannot connect to " + to.host;
    return nullptr;
  }
  // Set in advance: a lost connection or the time limit in Service then already has its reason. An
  // answer that refuses the guest overwrites it.
  link->message_ = "px719: cannot join: no answer from " + to.host + ":" + std::to_string(to.port);
  return link;
}

Handshake EnetLink::Service(uint32_t nowMs) {
  // The time limit for joining counts from the first Service call, not from Join.
  if (!started_) startMs_ = nowMs, started_ = true;
  ENetEvent ev;
  // The zero timeout keeps this from blocking, and the cap of 256 events keeps a busy socket from
  // holding up the caller; what is left waits for the next call.
  for (int n = 0; n < kMaxEventsPerService && enet_host_service(host_, &ev, 0) > 0; ++n) {
    switch (ev.type) {
      case ENET_EVENT_TYPE_CONNECT:
        OnConnect(ev.peer);
        // Compared after OnConnect, which on a host has just set peer_ if the place was free. A
        // refused third machine does not match and so cannot restart the hello timer.
        if (ev.peer == peer_) peerSinceMs_ = nowMs;
        break;
      case ENET_EVENT_TYPE_RECEIVE:
        OnReceive(ev.peer, ev.packet->data, ev.packet->dataLength);
        // OnReceive decodes or copies the data before it returns, so the packet can go now.
        enet_packet_destroy(ev.packet);
        break;
      case ENET_EVENT_TYPE_DISCONNECT: OnDisconnect(ev.peer); break;
      case ENET_EVENT_TYPE_NONE: break;
    }
  }
  if (state_ != Handshake::Working) return state_;
  // Unsigned subtraction stays right when the millisecond clock wraps: from 4294967000 to 500 is
  // 796 ms.
  if (!listening_ && nowMs - startMs_ >= kJoinGiveUpMs) {
    message_ += " (gave up after 30 s)";
    state_ = Handshake::Failed;
  }
  // A machine that connected but never said who it is makes room for another.
  if (listening_ && peer_ && nowMs - peerSinceMs_ >= kHelloTimeoutMs) {
    // A reset raises no disconnect event, so OnDisconnect will not run and peer_ has to be cleared
    // here.
    enet_peer_reset(peer_);
    peer_ = nullptr;
  }
  return state_;
}

void EnetLink::OnConnect(ENetPeer* peer) {
  if (!listening_) {
    if (peer != peer_) return;
    // The 0 keeps ENet's own retry limit. With minimum and maximum both at 30 s, a silent peer is
    // dropped at 30 s whatever its round-trip time.
    enet_peer_timeout(peer, 0, kPeerTimeoutMs, kPeerTimeoutMs);
    SendTo(peer, Encode(Hello{me_}), true);
    return;
  }
  // The place is taken, so peer_ stays as it is and whatever the newcomer sends is ignored.
  if (peer_) return Refuse(peer, RefuseReason::Full);
  peer_ = peer;
  enet_peer_timeout(peer, 0, kPeerTimeoutMs, kPeerTimeoutMs);
}

void EnetLink::OnReceive(ENetPeer* peer, const uint8_t* data, size_t size) {
  if (peer != peer_ || size > kMaxMessageBytes) return;
  if (state_ == Handshake::Working) {
    if (listening_) HostHandshake(peer, data, size);
    else GuestHandshake(data, size);
    return;
  }
  // With 4096 messages unread, further ones are dropped and not counted in bytesReceived.
  if (state_ != Handshake::Connected || inbox_.size() >= kMaxInbox) return;
  inbox_.emplace_back(data, data + size);
  bytesReceived += size;
}

void EnetLink::OnDisconnect(ENetPeer* peer) {
  if (peer != peer_) return;
  peer_ = nullptr;
  // Messages already in inbox_ can still be read, since Receive does not look at state_.
  if (state_ == Handshake::Connected) state_ = Handshake::Failed;
  // A host keeps waiting for a guest; a guest has lost its host.
  if (!listening_ && state_ == Handshake::Working) state_ = Handshake::Failed;
}

void EnetLink::HostHandshake(ENetPeer* peer, const uint8_t* data, size_t size) {
  Hello hello;
  // A first message that is no Hello frees the place at once, without a reply.
  if (!DecodeHello(data, size, hello)) {
    enet_peer_reset(peer);
    peer_ = nullptr;
    return;
  }
  if (!SameIdentity(hello.identity, me_)) {
    message_ = "px719: refused a guest: this game is " + Describe(me_) + ", the guest's is " +
               Describe(hello.identity);
    turnedAway_ = true;
    Refuse(peer, RefuseReason::Mismatch);
    // The place opens while the refused guest is still disconnecting; its later events no longer
    // match peer_. state_ stays Working, so the host goes on waiting.
    peer_ = nullptr;
    return;
  }
  token_ = NewToken();
  // Uses SendTo because Send does nothing before Connected. Going first on the reliable channel,
  // Welcome arrives ahead of every later reliable message.
  SendTo(peer, Encode(Welcome{me_, token_}), true);
  state_ = Handshake::Connected;
}

void EnetLink::GuestHandshake(const uint8_t* data, size_t size) {
  Welcome welcome;
  // Needs the namespace because the member function Refuse hides the type of that name.
  net::Refuse refuse;
  if (DecodeWelcome(data, size, welcome)) {
    // The guest compares identities too, and does not rely on the host's check alone. A message
    // that is neither Welcome nor Refuse is ignored, and the guest waits on.
    if (!SameIdentity(welcome.identity, me_)) {
      message_ = "px719: cannot join: this game is " + Describe(me_) + ", the host's is " +
                 Describe(welcome.identity);
      state_ = Handshake::Refused;
      return;
    }
    token_ = welcome.token;
    state_ = Handshake::Connected;
  } else if (DecodeRefuse(data, size, refuse)) {
    message_ = refuse.reason == RefuseReason::Full
                   ? "px719: cannot join: the host's game is full"
                   : "px719: cannot join: this game is " + Describe(me_) + ", the host's is " +
                         Describe(refuse.identity);
    state_ = Handshake::Refused;
  }
}

void EnetLink::Refuse(ENetPeer* peer, RefuseReason why) {
  SendTo(peer, Encode(net::Refuse{why, me_}), true);
  // The "later" form lets the queued refusal go out first; a plain disconnect would throw it away.
  enet_peer_disconnect_later(peer, 0);
}

bool EnetLink::TakeTurnedAway() {
  // Reading clears the flag, so several refusals between two calls are reported as one.
  const bool t = turnedAway_;
  turnedAway_ = false;
  return t;
}

void EnetLink::SendTo(ENetPeer* peer, const std::vector<uint8_t>& message, bool reliable) {
  ENetPacket* packet =
      enet_packet_create(message.data(), message.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
  if (!packet) return;
  // ENet takes over the packet only when the send succeeds; otherwise it must be freed here.
  if (enet_peer_send(peer, reliable ? kReliableChannel : kUnreliableChannel, packet) != 0)
    enet_packet_destroy(packet);
  // Puts the message on the wire now instead of at the next Service call.
  enet_host_flush(host_);
}

void EnetLink::Send(const std::vector<uint8_t>& message, bool reliable) {
  if (state_ != Handshake::Connected || !peer_) return;
  // Counts message bytes only; the handshake goes through SendTo directly and is left out.
  bytesSent += message.size();
  SendTo(peer_, message, reliable);
}

bool EnetLink::Receive(std::vector<uint8_t>& message) {
  if (inbox_.empty()) return false;
  message = std::move(inbox_.front());
  inbox_.pop_front();
  return true;
}

// Blocks for up to 300 ms while queued messages drain. Without a peer it returns at once and
// leaves state_ alone, so a second call does nothing.
void EnetLink::Close() {
  if (!peer_) return;
  enet_peer_disconnect_later(peer_, 0);
  const auto start = std::chrono::steady_clock::now();
  ENetEvent ev;
  while (peer_ && std::chrono::steady_clock::now() - start < std::chrono::milliseconds(kCloseWaitMs)) {
    if (enet_host_service(host_, &ev, 10) <= 0) continue;
    // Messages that arrive during the goodbye are discarded, but their packets still have to be
    // freed.
    if (ev.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(ev.packet);
    if (ev.type == ENET_EVENT_TYPE_DISCONNECT && ev.peer == peer_) peer_ = nullptr;
  }
  if (peer_) enet_peer_reset(peer_);
  peer_ = nullptr;
  state_ = Handshake::Failed;
}

uint16_t EnetLink::port() const {
  ENetAddress address{};
  if (enet_socket_get_address(host_->socket, &address) != 0) return 0;
  return address.port;
}

uint64_t EnetLink::wireBytesSent() const { return host_->totalSentData; }
uint64_t EnetLink::wireBytesReceived() const { return host_->totalReceivedData; }

}  // namespace px::net
