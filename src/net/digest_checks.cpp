/*
 * Holds both machines' digests in maps ordered by frame and reports the pairs that differ. TakeDue
 * moves the checked mark forward, so a frame comes due once unless RestartAfter sets the mark
 * back.
 */
#include "net/digest_checks.h"

#include <cstddef>

namespace px::net {

namespace {

// Digests kept unanswered: the other machine will never answer those of a
// game it was given a new state for.
constexpr size_t kUnanswered = 16;

}  // namespace

void DigestChecks::RestartAfter(uint32_t frame) {
  if (frame == 0) {
    own_.clear();
    peer_.clear();
  }
  own_.erase(own_.upper_bound(frame), own_.end());
  checkedUpTo_ = frame;
}

std::vector<uint32_t> DigestChecks::TakeDue(uint32_t confirmed) {
  std::vector<uint32_t> due;
  // Starts at the first multiple of 60 above the mark: with checkedUpTo_ 130 and confirmed 250,
  // 180 and 240 are due.
  for (uint32_t c = (checkedUpTo_ / kDigestInterval + 1) * kDigestInterval; c <= confirmed; c += kDigestInterval) {
    checkedUpTo_ = c;
    due.push_back(c);
  }
  return due;
}

std::vector<DigestChecks::Mismatch> DigestChecks::Compare(uint32_t confirmed) {
  std::vector<Mismatch> found;
  for (auto it = own_.begin(); it != own_.end() && it->first <= confirmed;) {
    auto peer = peer_.find(it->first);
    if (peer == peer_.end()) {
      // No peer digest to pair with yet, so ours stays for a later call.
      ++it;
      continue;
    }
    if (peer->second != it->second) found.push_back({it->first, it->second, peer->second});
    peer_.erase(peer);
    it = own_.erase(it);
  }
  while (peer_.size() > kUnanswered) peer_.erase(peer_.begin());
  while (own_.size() > kUnanswered) own_.erase(own_.begin());
  return found;
}

}  // namespace px::net
