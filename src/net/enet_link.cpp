#include "net/enet_link.h"

#include <enet/enet.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <random>
#include <vector>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#include <emscripten/eventloop.h>
#endif

namespace px::net {

namespace {

constexpr size_t kChannels = 2;
constexpr enet_uint8 kReliableChannel = 0, kUnreliableChannel = 1;
// The guest, machines saying HELLO at once, and room to tell others the game is full.
constexpr size_t kPeers = 16;
constexpr size_t kPeersPerAddress = 2;   // a guest reconnecting while its old peer lingers
constexpr int kMaxEventsPerService = 256;
constexpr size_t kMaxInbox = 4096;
constexpr enet_uint32 kPeerTimeoutMs = 30000;
constexpr uint32_t kFullRetryDelayMs = 500;
constexpr int kExitWaitMs = 250;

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

// The link whose host is being serviced: ENet's intercept callback gets the
// host only, and runs only inside enet_host_service.
thread_local EnetLink* servicing = nullptr;

OpenError NoLibrary() { return {"the network library could not start", "THE NETWORK LIBRARY COULD NOT START"}; }

}  // namespace

bool ResolveIPv4(const std::string& host, uint32_t& ip) {
  if (!InitEnet() || host.find(':') != std::string::npos) return false;
  ENetAddress a;
  if (enet_address_set_host(&a, host.c_str()) != 0) return false;
  ip = ENET_NET_TO_HOST_32(a.host);
  return true;
}

EnetLink::EnetLink(ENetHost* host, bool listening, const Identity& me) : host_(host), listening_(listening), me_(me) {}

namespace {

// One event of a goodbye's end (false when none came): `peer` becomes null
// once it has gone.
bool GoodbyeEvent(ENetHost* host, ENetPeer*& peer, enet_uint32 waitMs) {
  ENetEvent ev;
  if (enet_host_service(host, &ev, waitMs) <= 0) return false;
  if (ev.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(ev.packet);
  if (ev.type == ENET_EVENT_TYPE_DISCONNECT && ev.peer == peer) peer = nullptr;
  return true;
}

#ifdef __EMSCRIPTEN__
// A page never waits: a goodbye still under way when its link is destroyed
// is ended by a timer, a step every few milliseconds, until the peer has
// gone or the moment is over; then the host is destroyed.
struct Goodbye {
  ENetHost* host;
  ENetPeer* peer;
  double untilMs;
};
std::vector<Goodbye> goodbyes;
long goodbyeTimer = 0;
constexpr double kGoodbyeStepMs = 10;

void GoodbyeStep(void*) {
  const double now = emscripten_get_now();
  for (auto it = goodbyes.begin(); it != goodbyes.end();) {
    // The events that have come, up to the usual bound.
    int events = 0;
    while (events < kMaxEventsPerService && it->peer && GoodbyeEvent(it->host, it->peer, 0)) ++events;
    if (it->peer && now < it->untilMs) {
      ++it;
      continue;
    }
    enet_host_destroy(it->host);
    it = goodbyes.erase(it);
  }
  if (goodbyes.empty()) {
    emscripten_clear_interval(goodbyeTimer);
    goodbyeTimer = 0;
  }
}

void FinishGoodbyeLater(ENetHost* host, ENetPeer* peer) {
  goodbyes.push_back({host, peer, emscripten_get_now() + kExitWaitMs});
  if (!goodbyeTimer) goodbyeTimer = emscripten_set_interval(GoodbyeStep, kGoodbyeStepMs, nullptr);
}
#endif

}  // namespace

// A goodbye still under way when the program ends gets a moment to finish:
// the other machine drops what it has not yet read when the disconnect
// comes, so the last messages (a LEAVE) must be acknowledged first.
EnetLink::~EnetLink() {
  if (!host_) return;
#ifdef __EMSCRIPTEN__
  if (closing_ && peer_) {
    FinishGoodbyeLater(host_, peer_);
    return;
  }
#else
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kExitWaitMs);
  while (closing_ && peer_ && std::chrono::steady_clock::now() < until) GoodbyeEvent(host_, peer_, 5);
#endif
  enet_host_destroy(host_);
}

std::unique_ptr<EnetLink> EnetLink::Listen(uint16_t port, const Identity& me, OpenError& error, const char* only) {
  if (!InitEnet()) {
    error = NoLibrary();
    return nullptr;
  }
  ENetAddress address;
  address.host = ENET_HOST_ANY;
  address.port = port;
  if (only && enet_address_set_host_ip(&address, only) != 0) {
    error = {std::string("bad address ") + only, "A BAD ADDRESS TO LISTEN ON"};
    return nullptr;
  }
  ENetHost* host = enet_host_create(&address, kPeers, kChannels, 0, 0);
  if (!host) {
    error = {"cannot listen on UDP port " + std::to_string(port) + " (is it in use?)",
             "UDP PORT " + std::to_string(port) + " IS IN USE"};
    return nullptr;
  }
  host->duplicatePeers = kPeersPerAddress;
  return std::unique_ptr<EnetLink>(new EnetLink(host, true, me));
}

std::unique_ptr<EnetLink> EnetLink::Join(const Endpoint& to, const Identity& me, OpenError& error) {
  if (!InitEnet()) {
    error = NoLibrary();
    return nullptr;
  }
  if (to.host.find(':') != std::string::npos) {
    error = {"cannot join " + to.host + ": this build's network library (ENet 1.3) speaks IPv4 only; "
             "use an IPv4 address or a host name",
             "THIS BUILD CANNOT JOIN AN IPV6 ADDRESS"};
    return nullptr;
  }
  ENetAddress address;
  if (enet_address_set_host(&address, to.host.c_str()) != 0) {
    error = {"cannot find the host '" + to.host + "'", "CANNOT FIND THE HOST"};
    return nullptr;
  }
  address.port = to.port;
  ENetHost* host = enet_host_create(nullptr, 1, kChannels, 0, 0);
  if (!host) {
    error = {"cannot open a UDP socket", "CANNOT OPEN A UDP SOCKET"};
    return nullptr;
  }
  std::unique_ptr<EnetLink> link(new EnetLink(host, false, me));
  link->toHost_ = address.host;
  link->toPort_ = address.port;
  link->target_ = to.host + ":" + std::to_string(to.port);
  link->peer_ = enet_host_connect(host, &address, kChannels, 0);
  if (!link->peer_) {
    error = {"cannot connect to " + to.host, "CANNOT CONNECT TO THE HOST"};
    return nullptr;
  }
  link->message_ = "px719: cannot join: no answer from " + link->target_;
  return link;
}

std::unique_ptr<EnetLink> EnetLink::Unconnected(const Identity& me, OpenError& error) {
  if (!InitEnet()) {
    error = NoLibrary();
    return nullptr;
  }
  ENetAddress any;
  any.host = ENET_HOST_ANY;
  any.port = 0;
  ENetHost* host = enet_host_create(&any, 1, kChannels, 0, 0);
  if (!host) {
    error = {"cannot open a UDP socket", "CANNOT OPEN A UDP SOCKET"};
    return nullptr;
  }
  std::unique_ptr<EnetLink> link(new EnetLink(host, false, me));
  link->awaitingTarget_ = true;
  return link;
}

void EnetLink::ConnectTo(uint32_t ip, uint16_t port, const std::string& target) {
  awaitingTarget_ = false;
  toHost_ = ENET_HOST_TO_NET_32(ip);
  toPort_ = port;
  target_ = target;
  message_ = "px719: cannot join: no answer from " + target_;
  started_ = true;
  startMs_ = nowMs_;
  ConnectAgain(nowMs_);
}

void EnetLink::SetIntercept(Intercept intercept) {
  intercept_ = std::move(intercept);
  host_->intercept = intercept_ ? &EnetLink::OnRawDatagram : nullptr;
}

int EnetLink::OnRawDatagram(ENetHost* host, ENetEvent* /*event*/) {
  EnetLink* self = servicing;
  if (!self || self->host_ != host || !self->intercept_) return 0;
  const bool taken = self->intercept_(ENET_NET_TO_HOST_32(host->receivedAddress.host), host->receivedAddress.port,
                                      host->receivedData, host->receivedDataLength);
  return taken ? 1 : 0;
}

void EnetLink::SendRaw(uint32_t ip, uint16_t port, const std::vector<uint8_t>& bytes) {
  ENetAddress to;
  to.host = ENET_HOST_TO_NET_32(ip);
  to.port = port;
  ENetBuffer buffer;
  buffer.data = const_cast<uint8_t*>(bytes.data());
  buffer.dataLength = bytes.size();
  enet_socket_send(host_->socket, &to, &buffer, 1);
}

bool EnetLink::PeerAddress(uint32_t& ip, uint16_t& port) const {
  if (!peer_ || state_ != Handshake::Connected) return false;
  ip = ENET_NET_TO_HOST_32(peer_->address.host);
  port = peer_->address.port;
  return true;
}

Handshake EnetLink::Service(uint32_t nowMs) {
  nowMs_ = nowMs;
  if (!started_) {
    startMs_ = connectedMs_ = nowMs;
    started_ = true;
  }
  ENetEvent ev;
  servicing = this;
  for (int n = 0; n < kMaxEventsPerService && enet_host_service(host_, &ev, 0) > 0; ++n) {
    switch (ev.type) {
      case ENET_EVENT_TYPE_CONNECT: OnConnect(ev.peer); break;
      case ENET_EVENT_TYPE_RECEIVE:
        OnReceive(ev.peer, ev.packet->data, ev.packet->dataLength);
        enet_packet_destroy(ev.packet);
        break;
      case ENET_EVENT_TYPE_DISCONNECT: OnDisconnect(ev.peer); break;
      case ENET_EVENT_TYPE_NONE: break;
    }
  }
  servicing = nullptr;
  if (closing_) FinishClosing();
  if (listening_) {
    DropHalfOpen();
    DropSilent();
  } else if (state_ == Handshake::Working) {
    GuestTurn();
  }
  return state_;
}

// ENet answers a CONNECT with VERIFY_CONNECT and waits for its
// acknowledgement, resending the answer after about 500 ms; the peer is
// dropped before that.
void EnetLink::DropHalfOpen() {
  std::vector<Seen> still;
  for (size_t i = 0; i < host_->peerCount; ++i) {
    ENetPeer* p = &host_->peers[i];
    if (p->state != ENET_PEER_STATE_ACKNOWLEDGING_CONNECT) continue;
    auto seen = std::find_if(halfOpen_.begin(), halfOpen_.end(),
                             [&](const Seen& s) { return s.peer == p && s.connectId == p->connectID; });
    const uint32_t since = seen == halfOpen_.end() ? nowMs_ : seen->sinceMs;
    if (nowMs_ - since >= kHalfOpenMs) enet_peer_reset(p);
    else still.push_back({p, p->connectID, since});
  }
  halfOpen_.swap(still);
}

void EnetLink::DropSilent() {
  for (auto it = pending_.begin(); it != pending_.end();) {
    if (nowMs_ - it->sinceMs < kHelloTimeoutMs) {
      ++it;
      continue;
    }
    enet_peer_reset(it->peer);
    it = pending_.erase(it);
  }
}

void EnetLink::ForgetPending(ENetPeer* peer) {
  pending_.erase(std::remove_if(pending_.begin(), pending_.end(), [&](const Seen& s) { return s.peer == peer; }),
                 pending_.end());
}

// A guest's wait: connects again when no WELCOME came, gives up in the end.
void EnetLink::GuestTurn() {
  if (awaitingTarget_) return;
  if (nowMs_ - startMs_ >= kJoinGiveUpMs) {
    const std::string seconds = std::to_string((nowMs_ - startMs_) / 1000);
    message_ += " (gave up after " + seconds + " s)";
    reason_ = "GAVE UP AFTER " + seconds + " S";
    state_ = Handshake::Failed;
    return;
  }
  // A host that said "full" may be gone by now (its game over, say): the
  // guest ends as it was told rather than wait for an answer.
  if (toldFull_ && nowMs_ - fullSinceMs_ >= kFullRetryMs) return EndFull();
  if (retryAfterFull_) {
    if (nowMs_ < reconnectAtMs_) return;
    retryAfterFull_ = false;
    return ConnectAgain(nowMs_);
  }
  if (!peer_ || (nowMs_ - connectedMs_ >= kWelcomeWaitMs && !helloTaken_)) ConnectAgain(nowMs_);
}

void EnetLink::ConnectAgain(uint32_t atMs) {
  if (peer_) enet_peer_reset(peer_);
  helloTaken_ = false;
  ENetAddress address;
  address.host = toHost_;
  address.port = toPort_;
  peer_ = enet_host_connect(host_, &address, kChannels, 0);
  connectedMs_ = atMs;
}

void EnetLink::OnConnect(ENetPeer* peer) {
  if (!listening_) {
    if (peer != peer_) return;
    enet_peer_timeout(peer, 0, kPeerTimeoutMs, kPeerTimeoutMs);
    SendHello(peer);
    return;
  }
  if (state_ != Handshake::Working) return Refuse(peer, RefuseReason::Full);
  enet_peer_timeout(peer, 0, kPeerTimeoutMs, kPeerTimeoutMs);
  pending_.push_back({peer, peer->connectID, nowMs_});
}

void EnetLink::OnReceive(ENetPeer* peer, const uint8_t* data, size_t size) {
  if (size > kMaxMessageBytes) return;
  if (state_ == Handshake::Working) {
    if (listening_) HostHandshake(peer, data, size);
    else if (peer == peer_) GuestHandshake(data, size);
    return;
  }
  if (peer != peer_ || state_ != Handshake::Connected || inbox_.size() >= kMaxInbox) return;
  inbox_.emplace_back(data, data + size);
  bytesReceived += size;
}

void EnetLink::OnDisconnect(ENetPeer* peer) {
  if (listening_) ForgetPending(peer);
  if (peer != peer_) return;
  // The host's goodbye after "full": the guest connects again (and only
  // then, so that no stray packet of the old connection ends the new one).
  if (retryAfterFull_) {
    enet_peer_reset(peer_);
    peer_ = nullptr;
    return;
  }
  peer_ = nullptr;
  if (state_ == Handshake::Connected) {
    state_ = Handshake::Failed;
    peerGone_ = true;
  }
  // A host keeps waiting for a guest; a guest has lost its host.
  if (!listening_ && state_ == Handshake::Working) state_ = Handshake::Failed;
}

void EnetLink::HostHandshake(ENetPeer* peer, const uint8_t* data, size_t size) {
  if (std::none_of(pending_.begin(), pending_.end(), [&](const Seen& s) { return s.peer == peer; })) return;
  ForgetPending(peer);
  Hello hello;
  if (!DecodeHello(data, size, hello)) {
    enet_peer_reset(peer);
    return;
  }
  if (!SameIdentity(hello.identity, me_)) {
    message_ = "px719: refused a guest: this game is " + Describe(me_) + ", the guest's is " +
               Describe(hello.identity);
    turnedAway_ = true;
    Refuse(peer, RefuseReason::Mismatch);
    return;
  }
  peer_ = peer;
  token_ = NewToken();
  SendTo(peer, Encode(Welcome{me_, token_}), true);
  state_ = Handshake::Connected;
  // The game runs: the others saying HELLO are told it is full.
  for (const Seen& s : pending_) Refuse(s.peer, RefuseReason::Full);
  pending_.clear();
}

void EnetLink::GuestHandshake(const uint8_t* data, size_t size) {
  Welcome welcome;
  net::Refuse refuse;
  if (DecodeWelcome(data, size, welcome)) {
    if (!SameIdentity(welcome.identity, me_)) {
      message_ = "px719: cannot join: this game is " + Describe(me_) + ", the host's is " +
                 Describe(welcome.identity);
      reason_ = "IT PLAYS ANOTHER VERSION";
      state_ = Handshake::Refused;
      return;
    }
    token_ = welcome.token;
    state_ = Handshake::Connected;
  } else if (DecodeRefuse(data, size, refuse)) {
    if (refuse.reason == RefuseReason::Full) {
      if (!toldFull_) fullSinceMs_ = nowMs_;
      toldFull_ = true;
      if (nowMs_ - fullSinceMs_ < kFullRetryMs) {
        // The game that filled the host may end before it begins: ask again soon.
        retryAfterFull_ = true;
        reconnectAtMs_ = nowMs_ + kFullRetryDelayMs;
        return;
      }
      return EndFull();
    } else {
      message_ = "px719: cannot join: this game is " + Describe(me_) + ", the host's is " +
                 Describe(refuse.identity);
      reason_ = "IT PLAYS ANOTHER VERSION";
    }
    state_ = Handshake::Refused;
  }
}

// The last connection, if any, is dropped at once: nothing more is asked.
void EnetLink::EndFull() {
  if (peer_) enet_peer_disconnect_now(peer_, 0);
  peer_ = nullptr;
  retryAfterFull_ = false;
  message_ = "px719: cannot join: the host's game is full";
  reason_ = "ITS GAME IS FULL";
  state_ = Handshake::Refused;
}

// ENet frees a reliable packet once the other end acknowledged it: then the
// host has our HELLO and its answer is on the way (a host that dropped this
// peer acknowledges nothing).
void EnetLink::SendHello(ENetPeer* peer) {
  const std::vector<uint8_t> hello = Encode(Hello{me_});
  ENetPacket* packet = enet_packet_create(hello.data(), hello.size(), ENET_PACKET_FLAG_RELIABLE);
  if (!packet) return;
  packet->userData = this;
  packet->freeCallback = [](ENetPacket* sent) { static_cast<EnetLink*>(sent->userData)->helloTaken_ = true; };
  if (enet_peer_send(peer, kReliableChannel, packet) != 0) enet_packet_destroy(packet);
  enet_host_flush(host_);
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

void EnetLink::Close() {
  if (closing_ || closed_) return;
  state_ = Handshake::Failed;
  peerGone_ = false;
  inbox_.clear();
  for (const Seen& s : pending_) enet_peer_reset(s.peer);
  pending_.clear();
  if (!peer_) {
    closed_ = true;
    return;
  }
  enet_peer_disconnect_later(peer_, 0);
  enet_host_flush(host_);
  closing_ = true;
  closingSinceMs_ = nowMs_;
}

void EnetLink::FinishClosing() {
  if (peer_ && nowMs_ - closingSinceMs_ < kCloseWaitMs) return;
  if (peer_) enet_peer_reset(peer_);
  peer_ = nullptr;
  closing_ = false;
  closed_ = true;
}

uint16_t EnetLink::port() const {
  ENetAddress address{};
  if (enet_socket_get_address(host_->socket, &address) != 0) return 0;
  return address.port;
}

uint64_t EnetLink::wireBytesSent() const { return host_->totalSentData; }
uint64_t EnetLink::wireBytesReceived() const { return host_->totalReceivedData; }

}  // namespace px::net
