/*
 * Each end puts its messages straight into the other's inbox_, so both ends must live as long as
 * either is used.
 */
#include "net/link.h"

namespace px::net {

std::pair<std::unique_ptr<MemoryLink>, std::unique_ptr<MemoryLink>> MemoryLink::Pair(int delay) {
  auto a = std::make_unique<MemoryLink>();
  auto b = std::make_unique<MemoryLink>();
  a->peer_ = b.get();
  b->peer_ = a.get();
  a->delay_ = b->delay_ = delay;
  return {std::move(a), std::move(b)};
}

void MemoryLink::Send(const std::vector<uint8_t>& message, bool reliable) {
  if (!peer_) return;
  bytesSent += message.size();
  if (!reliable) {
    ++sentUnreliable_;
    // With dropEvery_ 3, the 3rd, 6th and 9th are lost; those sent while cut count too.
    if (cut_ || (dropEvery_ > 0 && sentUnreliable_ % dropEvery_ == 0)) return;
  }
  // Stamped by the receiver's clock: sent at its tick 5 with delay 2, due at 7.
  peer_->inbox_.push_back({message, peer_->clock_ + delay_});
}

bool MemoryLink::Receive(std::vector<uint8_t>& message) {
  if (cut_ || (peer_ && peer_->cut_) || inbox_.empty() || inbox_.front().due > clock_) return false;
  message = std::move(inbox_.front().bytes);
  inbox_.pop_front();
  bytesReceived += message.size();
  return true;
}

}  // namespace px::net
