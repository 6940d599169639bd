// The play digest of every 60th confirmed frame, sent to the other machine
// and compared with the one it sends back. Each frame is checked once: never
// again after a rollback, never inside one.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

namespace px::net {

constexpr uint32_t kDigestInterval = 60;   // confirmed frames between digest checks

class DigestChecks {
 public:
  struct Mismatch {
    uint32_t frame;
    uint64_t own, peer;
  };

  // A new game, or a state loaded at `frame`: the checks start after it, and
  // own digests past it (of the game replaced) are forgotten.
  void RestartAfter(uint32_t frame);
  // The frames whose digest is due, frames up to `confirmed` being confirmed.
  std::vector<uint32_t> TakeDue(uint32_t confirmed);
  void AddOwn(uint32_t frame, uint64_t digest) { own_[frame] = digest; }
  void AddPeer(uint32_t frame, uint64_t digest) { peer_[frame] = digest; }
  // The other machine's digests past `frame` were of its own game (it has
  // loaded the host's state of that frame).
  void ForgetPeerAfter(uint32_t frame) { peer_.erase(peer_.upper_bound(frame), peer_.end()); }
  // Compares the frames up to `confirmed` known on both sides; returns the
  // ones that differ.
  std::vector<Mismatch> Compare(uint32_t confirmed);

 private:
  std::map<uint32_t, uint64_t> own_, peer_;
  uint32_t checkedUpTo_ = 0;   // digests of frames up to here were taken (or skipped)
};

}  // namespace px::net
