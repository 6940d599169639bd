/*
 * Keeps three lists indexed by frame number, so that a late true input can be compared with the
 * one its frame ran with.
 */
#include "net/input_timeline.h"

namespace px::net {

void InputTimeline::Reset(int delay) {
  local_.assign(static_cast<size_t>(delay), 0);
  remote_.clear();
  used_.clear();
  base_ = 0;
}

void InputTimeline::PadLocal(uint32_t count) {
  if (local_.size() < count) local_.resize(count, 0);
}

FrameInput InputTimeline::Remote(uint32_t frame) const {
  if (frame < remote_.size()) return remote_[frame];
  return remote_.empty() ? 0 : remote_.back();
}

// `first` must be at most remoteCount(), since new inputs are appended. With 3 confirmed, `first`
// 2 and 3 inputs, frame 2 is skipped and 3 and 4 are added.
uint32_t InputTimeline::AddRemote(uint32_t first, const std::vector<FrameInput>& inputs) {
  uint32_t mispredicted = UINT32_MAX;
  for (uint32_t f = first; f < first + inputs.size(); ++f) {
    if (f < remote_.size()) continue;   // a repeat
    const FrameInput in = inputs[f - first];
    remote_.push_back(in);
    if (f >= base_ && f < used_.size() && used_[f] != in && mispredicted == UINT32_MAX) mispredicted = f;
  }
  return mispredicted;
}

FrameInput InputTimeline::Use(uint32_t frame) {
  const FrameInput in = Remote(frame);
  // Cuts off later frames, or pads with zeros, so that `in` lands at index `frame`.
  used_.resize(frame);
  used_.push_back(in);
  return in;
}

void InputTimeline::Forget(uint32_t frame) {
  if (used_.size() > frame) used_.resize(frame);
}

}  // namespace px::net
