// The session's messages over the link: each one encoded with the session
// tag, and each one received decoded and sorted (this game's, a stale one of
// an earlier game, or refused). It keeps the round-trip clock: every
// message it sends carries this side's stamp and echoes the other's last.
#pragma once

#include <cstdint>
#include <variant>
#include <vector>

#include "net/link.h"
#include "net/protocol.h"

namespace px::net {

using SessionMessage = std::variant<InputBatch, Ack, DigestCheck, StateChunk, Control>;

class Transport {
 public:
  Transport(Link& link, uint32_t token) : link_(link), token_(token) {}

  enum class Received { None, Mine, Stale, Refused };
  // The next message that arrived, if any: Mine (in `out`) when it belongs
  // to this session and (but for states and controls, which name their own
  // game) to game `game`; Stale when it is of another game; Refused when
  // malformed or foreign.
  Received Next(uint16_t game, SessionMessage& out);

  void SendInputs(uint16_t game, uint32_t first, std::vector<FrameInput> inputs, uint32_t ack);
  void SendAck(uint16_t game, uint32_t ack);
  void SendDigest(uint16_t game, uint32_t frame, uint64_t digest);
  void SendControl(uint16_t game, ControlCode code, uint32_t arg);

  void SetNow(uint32_t nowMs) { now_ = nowMs; }
  // Milliseconds since the last batch or ack went out.
  uint32_t SinceSent() const { return now_ - lastSent_; }
  uint32_t rttMs() const { return rttMs_; }
  uint32_t token() const { return token_; }
  Link& link() { return link_; }

 private:
  void OnClock(const Clock& c);
  Clock TakeClock();

  Link& link_;
  uint32_t token_;
  uint32_t now_ = 0, lastSent_ = 0, rttMs_ = 0;
  uint16_t peerStamp_ = 0;
};

}  // namespace px::net
