// The fault model of px719-netproxy: what happens to each datagram that
// passes through (lost, delayed, duplicated, held back so that later ones
// overtake it), decided by a seeded generator per direction, so that one
// seed and one sequence of arrival times always give the same decisions.
// Times are milliseconds since the first datagram of the session.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

namespace px::netproxy {

// A timed stretch of the session: [start_ms, start_ms + length_ms).
struct Window {
  int64_t start_ms = 0;
  int64_t length_ms = 0;
  double loss = 1.0;  // chance of losing a datagram inside the window (bursts)

  bool Contains(int64_t t) const { return t >= start_ms && t < start_ms + length_ms; }
};

struct Profile {
  double loss = 0;       // chance of losing a datagram, 0..1
  int delay_ms = 0;      // one-way delay
  int jitter_ms = 0;     // the delay varies uniformly by up to this either way, never below 0
  double duplicate = 0;  // chance of sending a second copy (with its own delay)
  double reorder = 0;    // chance of holding a datagram back by reorder_ms more
  int reorder_ms = 25;
  std::vector<Window> bursts;  // loss raised to the window's loss
  std::vector<Window> cuts;    // every datagram lost, both ways
};

enum class Direction { kToTarget = 0, kToClient = 1 };

struct Counters {
  int64_t received = 0;
  int64_t lost = 0;        // by the base loss or a burst
  int64_t cut = 0;         // inside a cut
  int64_t duplicated = 0;  // second copies made
  int64_t reordered = 0;   // datagrams held back
  int64_t forwarded = 0;   // copies scheduled for delivery
};

class FaultModel {
 public:
  FaultModel(const Profile& profile, uint32_t seed);

  // The delivery times of the copies of a datagram that arrived at now_ms
  // going in direction d: empty when it is lost, two when it is duplicated.
  std::vector<int64_t> Route(Direction d, int64_t now_ms);

  const Counters& counters(Direction d) const { return lanes_[int(d)].counters; }

 private:
  struct Lane {
    std::mt19937 rng;
    Counters counters;
  };
  double Chance(Lane& lane);  // uniform in [0, 1)
  int64_t DeliveryTime(Lane& lane, int64_t now_ms);
  double LossAt(int64_t now_ms) const;

  Profile profile_;
  Lane lanes_[2];
};

}  // namespace px::netproxy
