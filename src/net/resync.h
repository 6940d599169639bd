// The resync: once the play digests of a confirmed frame differ, the host
// sends its whole state of the frame it is at (as a Transfer, which
// state_transfer.h carries in chunks) and waits; the guest loads it in
// place of its own, runs again from it the frames it had run past it, and
// answers Ready. Both machines count and log each one.
//
// The session's core decides when (a mismatch found, a frame confirmed, a
// state arrived) and calls it; the resync asks of the core only what
// ResyncCore gives, and works the input timeline's base and the digest
// checks' restart itself.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game.h"
#include "net/digest_checks.h"
#include "net/input_timeline.h"
#include "net/state_transfer.h"

namespace px::net {

// The whole game state as the resync sends it (the game's state encoding).
struct StateCodec {
  std::function<std::vector<uint8_t>(const Game&)> encode;
  std::function<bool(const std::vector<uint8_t>&, Game&, std::string*)> decode;
};

// What the resync needs of the session's core.
class ResyncCore {
 public:
  virtual uint32_t FramesRun() const = 0;
  // Whether the game can be run again from frame `base` (the saved states
  // reach back that far, and it is not too far ahead to be genuine).
  virtual bool CanRunAgainFrom(uint32_t base) const = 0;
  // A state of frame `base` has been loaded: the core keeps this machine's
  // own display settings, and runs the game again from it to the frame it
  // was at (or moves to `base`, when it had not reached it).
  virtual void RunAgainFrom(uint32_t base) = 0;
  // Sends a whole state; returns the bytes that travel.
  virtual size_t SendWhole(const Transfer& t) = 0;
  virtual void SendReady(uint32_t base) = 0;
  virtual void Fail() = 0;   // the session ends: it cannot go on
  virtual void Log(const std::string& line) const = 0;

 protected:
  ~ResyncCore() = default;
};

class Resync {
 public:
  // `resyncs` counts the states sent and loaded; `delay` is this machine's input delay.
  Resync(ResyncCore& core, Game& g, const StateCodec& codec, InputTimeline& timeline, DigestChecks& digests,
         int delay, uint32_t& resyncs)
      : core_(core), g_(g), codec_(codec), timeline_(timeline), digests_(digests), delay_(delay), resyncs_(resyncs) {}

  // A new game: nothing due, nothing awaited.
  void Reset() { due_ = waiting_ = false; }

  // Host: a mismatch was found; the state goes once the game's frames are
  // confirmed (without an encoder there is no resync).
  void Want() {
    if (codec_.encode) due_ = true;
  }
  bool due() const { return due_; }
  // Host: sends the state of the frame the game is at, then waits for Ready.
  void Send(uint16_t game);
  bool waiting() const { return waiting_; }
  void ReadyHeard() { waiting_ = false; }

  // Guest: the host's state of t.frame replaces this one.
  void Load(const Transfer& t);

 private:
  ResyncCore& core_;
  Game& g_;
  const StateCodec& codec_;
  InputTimeline& timeline_;
  DigestChecks& digests_;
  const int delay_;
  uint32_t& resyncs_;
  bool due_ = false;       // host: send the state once it is confirmed
  bool waiting_ = false;   // host: the guest is loading a state
};

}  // namespace px::net
