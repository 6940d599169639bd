/*
 * Runs a game's side of the rendezvous as a state machine: ask the server, get introduced to the
 * partner, punch, and settle on a direct path or the relay. It opens no socket and reads no clock:
 * datagrams leave through send_, arrive through Receive, and each step is given the time. Host or
 * Join starts it, and Update must then be called regularly, since the resends, keep-alives and
 * timeouts happen there. lastSentMs_ is shared by requests, punches and keep-alives, and changing
 * it decides when the next one is due.
 */
#include "net/rendezvous_client.h"

#include <algorithm>
#include <limits>

namespace px::rendezvous {

const char* PathWords(Path p) {
  switch (p) {
    case Path::kSameNetwork: return "DIRECT: SAME NETWORK";
    case Path::kThroughRouters: return "DIRECT: THROUGH ROUTERS";
    case Path::kRelayed: return "RELAYED";
    case Path::kNone: break;
  }
  return "";
}

Client::Client(Address server, std::vector<Address> locals, uint64_t nonce, Send send)
    : server_(server), locals_(std::move(locals)), nonce_(nonce), send_(std::move(send)) {
  if (locals_.size() > kMaxLocals) locals_.resize(kMaxLocals);
}

void Client::Host(int64_t nowMs) {
  role_ = Role::kHost;
  state_ = State::kRegistering;
  startedMs_ = nowMs;
  SendRequest(nowMs);
}

void Client::Join(const Code& code, int64_t nowMs) {
  role_ = Role::kGuest;
  code_ = code;
  state_ = State::kJoining;
  startedMs_ = nowMs;
  SendRequest(nowMs);
}

// Retries repeat the same nonce, so a late reply to an earlier request still matches.
void Client::SendRequest(int64_t nowMs) {
  lastSentMs_ = nowMs;
  if (state_ == State::kRegistering) send_(server_, Encode(Register{nonce_, locals_}));
  // Inside the class, plain Join is the method; the qualified name picks the message.
  if (state_ == State::kJoining) send_(server_, Encode(rendezvous::Join{nonce_, code_, locals_}));
}

void Client::SendKeepAlive(int64_t nowMs) {
  lastSentMs_ = nowMs;
  PathReport report = PathReport::kWaiting;
  if (state_ == State::kConnected) report = path_ == Path::kRelayed ? PathReport::kRelayed : PathReport::kDirect;
  send_(server_, Encode(KeepAlive{token_, report}));
}

Path Client::PathOf(const Address& a) const {
  // The server is tested first: whatever comes from its address is relayed, even if the partner
  // also lists that address.
  if (a == server_) return Path::kRelayed;
  if (std::find(peerLocals_.begin(), peerLocals_.end(), a) != peerLocals_.end()) return Path::kSameNetwork;
  return Path::kThroughRouters;
}

// True means the datagram was a rendezvous one and is used up, even if malformed or ignored; false
// leaves it to the caller. Punches are handled before the sender check because they come from the
// partner, not from the server.
bool Client::Receive(const Address& from, const uint8_t* data, size_t size, int64_t nowMs) {
  if (!IsRendezvous(data, size)) return false;
  const std::optional<Message> m = Decode(data, size);
  if (!m) {
    // A server of another protocol version answers in its own: say so
    // rather than wait for a reply this game could read.
    const bool waiting = state_ == State::kRegistering || state_ == State::kJoining;
    if (waiting && from == server_ && VersionOf(data, size) != kVersion) {
      refusal_ = Reason::kVersion;
      state_ = State::kRefused;
    }
    return true;
  }
  if (const auto* punch = std::get_if<Punch>(&*m)) {
    OnPunch(from, *punch, nowMs);
    return true;
  }
  if (from != server_) return true;  // only the server speaks for the server
  if (const auto* r = std::get_if<Registered>(&*m)) {
    if (state_ == State::kRegistering && r->nonce == nonce_) {
      code_ = r->code;
      publicUrl_ = r->publicUrl;
      token_ = r->token;
      // The floor of one second matters for a refresh of 0, which would make Update send a
      // keep-alive on every call.
      keepAliveMs_ = std::max<int64_t>(1000, int64_t{r->refreshSeconds} * 1000);
      state_ = State::kWaiting;
      lastSentMs_ = nowMs;
    }
  } else if (const auto* intro = std::get_if<Intro>(&*m)) {
    // kRegistering is accepted too, as the introduction can arrive before the REGISTERED does.
    // Once punching has begun a repeated one is ignored, so it cannot restart the punching time.
    if (intro->role == role_ && (intro->nonce == nonce_) &&
        (state_ == State::kWaiting || state_ == State::kJoining || state_ == State::kRegistering))
      OnIntro(*intro, nowMs);
  } else if (const auto* redirect = std::get_if<Redirect>(&*m)) {
    // The room lives on another server of the same community: join there.
    if (state_ == State::kJoining && redirect->nonce == nonce_ && !redirected_) {
      // One redirect at most, so two servers that name each other cannot send the guest back and
      // forth. The new server gets the full kGiveUpMs.
      redirected_ = true;
      server_ = redirect->server;
      startedMs_ = nowMs;
      SendRequest(nowMs);
    }
  } else if (const auto* refused = std::get_if<Refused>(&*m)) {
    // A keep-alive carries no nonce, so an unknown room is also accepted with nonce 0.
    const bool ours = refused->nonce == nonce_ || (refused->nonce == 0 && refused->reason == Reason::kUnknownRoom);
    if (ours && state_ != State::kConnected && state_ != State::kIdle) {
      refusal_ = refused->reason == Reason::kUnknownRoom ? Reason::kCodeExpired : refused->reason;
      state_ = State::kRefused;
    }
  }
  return true;
}

void Client::OnIntro(const Intro& m, int64_t nowMs) {
  token_ = m.token;
  punchKey_ = m.punchKey;
  peerPublic_ = m.peerPublic;
  peerLocals_ = m.peerLocals;
  introduced_ = true;
  keepAliveMs_ = kPlayingKeepAliveMs;
  // A partner the server names no address of (a browser, on a WebSocket)
  // cannot be punched to: the relay at once.
  if (peerPublic_ == Address{} && peerLocals_.empty()) {
    // No address to punch to means the server itself becomes the peer.
    Settle(Path::kRelayed, server_);
    return;
  }
  state_ = State::kPunching;
  punchStartMs_ = nowMs;
  lastSentMs_ = nowMs - kPunchEveryMs;  // punch at the next Update
}

// Either a punch or an ack proves that the partner's datagrams get through, so the first of them
// settles the path. Punches are still answered once connected, because the partner may not have
// heard anything yet; acks are not, or the two sides would answer each other forever.
void Client::OnPunch(const Address& from, const Punch& m, int64_t /*nowMs*/) {
  if (!introduced_ || m.punchKey != punchKey_ || m.from == role_) return;
  if (!m.ack) send_(from, Encode(Punch{punchKey_, role_, true}));
  if (state_ == State::kPunching) Settle(PathOf(from), from);
}

void Client::Settle(Path p, const Address& peer) {
  path_ = p;
  peer_ = peer;
  state_ = State::kConnected;
  // Half the minimum, because subtracting the full minimum from nowMs would overflow.
  lastSentMs_ = std::numeric_limits<int64_t>::min() / 2;  // report the path at the next Update
}

void Client::Update(int64_t nowMs) {
  switch (state_) {
    case State::kRegistering:
    case State::kJoining:
      // Counted from the start of the attempt, not from the last send, so retries do not prolong
      // it.
      if (nowMs - startedMs_ >= kGiveUpMs) {
        state_ = State::kNoServer;
      } else if (nowMs - lastSentMs_ >= kRetryMs) {
        SendRequest(nowMs);
      }
      break;
    case State::kWaiting:
      // A lost introduction comes again with the reply to a refresh.
      if (nowMs - lastSentMs_ >= keepAliveMs_) SendKeepAlive(nowMs);
      break;
    case State::kPunching:
      if (nowMs - punchStartMs_ >= kPunchForMs) {
        Settle(Path::kRelayed, server_);
        // Sent at once, which also replaces the far-past time that Settle left in lastSentMs_.
        SendKeepAlive(nowMs);
      } else if (nowMs - lastSentMs_ >= kPunchEveryMs) {
        lastSentMs_ = nowMs;
        const auto punch = Encode(Punch{punchKey_, role_, false});
        for (const Address& a : peerLocals_) send_(a, punch);
        // The public address may be among the local ones; it is then not punched twice.
        if (std::find(peerLocals_.begin(), peerLocals_.end(), peerPublic_) == peerLocals_.end())
          send_(peerPublic_, punch);
      }
      break;
    case State::kConnected:
      if (nowMs - lastSentMs_ >= keepAliveMs_) SendKeepAlive(nowMs);
      break;
    default:
      break;
  }
}

void Client::Leave() {
  // Only these states hold a token from the server; before them there is no room to name. The
  // message goes out once, with no retry.
  if (state_ == State::kWaiting || state_ == State::kPunching || state_ == State::kConnected)
    send_(server_, Encode(rendezvous::Leave{token_}));
  state_ = State::kIdle;
}

}  // namespace px::rendezvous
