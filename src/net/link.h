// A connection to the other machine once the handshake is done: messages
// go out reliably (control, states) or unreliably in order (inputs, acks,
// digests); only the connected peer's messages come in.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <utility>
#include <vector>

namespace px::net {

class Link {
 public:
  virtual ~Link() = default;
  virtual void Send(const std::vector<uint8_t>& message, bool reliable) = 0;
  // The next message received; false when there is none now.
  virtual bool Receive(std::vector<uint8_t>& message) = 0;
  // False once the peer has gone (disconnected or timed out for good).
  virtual bool Open() const = 0;
  // Bytes of messages sent and received so far.
  uint64_t bytesSent = 0, bytesReceived = 0;
};

// Two ends of a link in memory, for tests and benchmarks: a message sent
// arrives once the receiving end's clock has advanced `delay` ticks.
class MemoryLink : public Link {
 public:
  static std::pair<std::unique_ptr<MemoryLink>, std::unique_ptr<MemoryLink>> Pair(int delay);

  void Send(const std::vector<uint8_t>& message, bool reliable) override;
  bool Receive(std::vector<uint8_t>& message) override;
  bool Open() const override { return peer_ != nullptr; }
  // One tick of this end's clock (a frame, say).
  void Advance() { ++clock_; }
  // Every n-th unreliable message is dropped (0: none).
  void DropEvery(int n) { dropEvery_ = n; }
  // Nothing arrives while cut; reliable messages wait, the others are lost.
  void SetCut(bool cut) { cut_ = cut; }

 private:
  struct InFlight {
    std::vector<uint8_t> bytes;
    int due;
  };
  MemoryLink* peer_ = nullptr;
  int delay_ = 0;
  int clock_ = 0;
  int dropEvery_ = 0;
  int sentUnreliable_ = 0;
  bool cut_ = false;
  std::deque<InFlight> inbox_;
};

}  // namespace px::net
