// The server's limits (all settable on the command line) and the token
// bucket that enforces the rates among them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace px::server {

struct Limits {
  int maxRooms = 10000;
  int roomsPerAddress = 4;
  int joinsPerMinute = 10;
  // Wrong codes: a burst, then one more try every wrongCodeSeconds.
  int wrongCodeBurst = 5;
  int wrongCodeSeconds = 60;
  // Relay bytes per room per second (both directions together) and the
  // burst above it (a resync sends a whole state at once).
  int relayBytesPerSecond = 64 * 1024;
  int relayBurstBytes = 512 * 1024;
  size_t maxRelayDatagram = 4096;
  int waitingSeconds = 15 * 60;  // a code nobody joined expires
  int silenceSeconds = 60;      // a side unheard this long has left
  int maxAddresses = 200000;    // per-address records kept at once
};

// Holds up to `capacity` tokens, refilled at `perSecond`.
class Bucket {
 public:
  Bucket() = default;
  Bucket(double capacity, int64_t nowMs) : tokens_(capacity), lastMs_(nowMs) {}
  // Takes `n` tokens if there are that many.
  bool Take(double n, double capacity, double perSecond, int64_t nowMs) {
    Refill(capacity, perSecond, nowMs);
    if (tokens_ < n) return false;
    tokens_ -= n;
    return true;
  }
  bool Has(double n, double capacity, double perSecond, int64_t nowMs) {
    Refill(capacity, perSecond, nowMs);
    return tokens_ >= n;
  }
  bool Full(double capacity, double perSecond, int64_t nowMs) {
    Refill(capacity, perSecond, nowMs);
    return tokens_ >= capacity;
  }

 private:
  void Refill(double capacity, double perSecond, int64_t nowMs) {
    if (nowMs > lastMs_) {
      tokens_ += static_cast<double>(nowMs - lastMs_) * perSecond / 1000.0;
      if (tokens_ > capacity) tokens_ = capacity;
      lastMs_ = nowMs;
    }
  }
  double tokens_ = 0;
  int64_t lastMs_ = 0;
};

}  // namespace px::server
