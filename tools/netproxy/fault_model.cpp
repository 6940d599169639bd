#include "fault_model.h"

#include <algorithm>

namespace px::netproxy {

FaultModel::FaultModel(const Profile& profile, uint32_t seed) : profile_(profile) {
  // Each direction draws from its own stream, so that traffic one way never
  // changes the decisions the other way.
  lanes_[0].rng.seed(seed);
  lanes_[1].rng.seed(seed ^ 0x9E3779B9u);
}

double FaultModel::Chance(Lane& lane) { return double(lane.rng()) / 4294967296.0; }

int64_t FaultModel::DeliveryTime(Lane& lane, int64_t now_ms) {
  int64_t delay = profile_.delay_ms;
  if (profile_.jitter_ms > 0) delay += int64_t(lane.rng() % uint32_t(2 * profile_.jitter_ms + 1)) - profile_.jitter_ms;
  return now_ms + std::max<int64_t>(delay, 0);
}

double FaultModel::LossAt(int64_t now_ms) const {
  double loss = profile_.loss;
  for (const Window& b : profile_.bursts)
    if (b.Contains(now_ms)) loss = std::max(loss, b.loss);
  return loss;
}

std::vector<int64_t> FaultModel::Route(Direction d, int64_t now_ms) {
  Lane& lane = lanes_[int(d)];
  ++lane.counters.received;
  // Every decision draws the same numbers whatever the outcome, so that one
  // datagram's fate never shifts the stream of the ones after it.
  const double lose = Chance(lane), duplicate = Chance(lane), hold = Chance(lane);
  const int64_t first = DeliveryTime(lane, now_ms), second = DeliveryTime(lane, now_ms);
  for (const Window& c : profile_.cuts) {
    if (c.Contains(now_ms)) {
      ++lane.counters.cut;
      return {};
    }
  }
  if (lose < LossAt(now_ms)) {
    ++lane.counters.lost;
    return {};
  }
  std::vector<int64_t> out{first};
  if (hold < profile_.reorder) {
    out[0] += profile_.reorder_ms;
    ++lane.counters.reordered;
  }
  if (duplicate < profile_.duplicate) {
    out.push_back(second);
    ++lane.counters.duplicated;
  }
  lane.counters.forwarded += int64_t(out.size());
  return out;
}

}  // namespace px::netproxy
