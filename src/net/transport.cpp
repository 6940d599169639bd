/*
 * Takes one received message at a time, decodes it and sorts it by session token and game;
 * outgoing messages get the same tag. Input batches and acks also carry the clock: Next passes
 * theirs to OnClock, which keeps the peer's stamp and measures the round trip, and TakeClock
 * echoes that stamp in the next batch or ack. Both directions read now_, so SetNow has to be
 * called first.
 */
#include "net/transport.h"

namespace px::net {

namespace {

constexpr uint32_t kPlausibleRttMs = 10000;

}  // namespace

Transport::Received Transport::Next(uint16_t game, SessionMessage& out) {
  std::vector<uint8_t> m;
  if (!link_.Receive(m)) return Received::None;
  MessageKind kind;
  if (!PeekKind(m.data(), m.size(), kind)) return Received::Refused;
  // A message of an earlier game was on its way when the next game began.
  const auto sort = [&](const SessionTag& tag, bool ownGame) {
    // The token is checked before the game, so a foreign message is Refused whatever game it
    // names.
    if (tag.token != token_) return Received::Refused;
    return ownGame && tag.game != game ? Received::Stale : Received::Mine;
  };
  switch (kind) {
    case MessageKind::Inputs: {
      InputBatch b;
      if (!DecodeInputBatch(m.data(), m.size(), b)) return Received::Refused;
      const Received r = sort(b.tag, true);
      // Only a message of this game feeds the clock. `out` is filled for a stale or foreign one
      // too, so the caller must go by the result.
      if (r == Received::Mine) OnClock(b.clock);
      out = std::move(b);
      return r;
    }
    case MessageKind::Ack: {
      Ack a;
      if (!DecodeAck(m.data(), m.size(), a)) return Received::Refused;
      const Received r = sort(a.tag, true);
      if (r == Received::Mine) OnClock(a.clock);
      out = a;
      return r;
    }
    case MessageKind::DigestCheck: {
      DigestCheck d;
      if (!DecodeDigestCheck(m.data(), m.size(), d)) return Received::Refused;
      out = d;
      return sort(d.tag, true);
    }
    case MessageKind::StateChunk: {
      StateChunk c;
      if (!DecodeStateChunk(m.data(), m.size(), c)) return Received::Refused;
      const Received r = sort(c.tag, false);
      out = std::move(c);
      return r;
    }
    case MessageKind::Control: {
      Control c;
      if (!DecodeControl(m.data(), m.size(), c)) return Received::Refused;
      out = c;
      return sort(c.tag, false);
    }
    default: return Received::Refused;   // the handshake is over
  }
}

void Transport::OnClock(const Clock& c) {
  peerStamp_ = c.stamp;
  // Sixteen-bit arithmetic carries the difference over the wrap: a clock at 5 and an echo of 65531
  // give 10 ms.
  const uint32_t sample = static_cast<uint16_t>(static_cast<uint16_t>(now_) - c.echo);
  // An echo of 0 holds no sample. The limit also drops the 65535 that results when stamp 101, sent
  // at 100, comes back within the same millisecond.
  if (c.echo == 0 || sample > kPlausibleRttMs) return;
  // The first sample is taken whole, later ones weigh one eighth: 80 with a sample of 160 becomes
  // 90.
  rttMs_ = rttMs_ == 0 ? sample : (rttMs_ * 7 + sample) / 8;
}

// Our clock, and the other's last stamp echoed once only (0: none), so that
// a stamp held through a wait does not count as a slow round trip.
Clock Transport::TakeClock() {
  // The lowest bit is set so that a stamp is never 0, the value that means none.
  const Clock c{static_cast<uint16_t>(now_ | 1), peerStamp_};
  peerStamp_ = 0;
  return c;
}

void Transport::SendInputs(uint16_t game, uint32_t first, std::vector<FrameInput> inputs, uint32_t ack) {
  InputBatch b;
  b.tag = {token_, game};
  b.firstFrame = first;
  b.inputs = std::move(inputs);
  b.ack = ack;
  b.clock = TakeClock();
  link_.Send(Encode(b), false);
  lastSent_ = now_;
}

void Transport::SendAck(uint16_t game, uint32_t ack) {
  link_.Send(Encode(Ack{{token_, game}, ack, TakeClock()}), false);
  lastSent_ = now_;
}

void Transport::SendDigest(uint16_t game, uint32_t frame, uint64_t digest) {
  // Digests and controls carry no clock and leave lastSent_ alone, so SinceSent goes on counting
  // through them.
  link_.Send(Encode(DigestCheck{{token_, game}, frame, digest}), true);
}

void Transport::SendControl(uint16_t game, ControlCode code, uint32_t arg) {
  link_.Send(Encode(Control{{token_, game}, code, arg}), true);
}

}  // namespace px::net
