// Each frame's input of both players in one online game: this machine's own
// (decided as it plays, `delay` frames ahead), the other's as it arrives
// (confirmed), and the other's input each frame was run with (predicted:
// the last confirmed one, while the true one is still on its way). A frame
// whose true input differs from the one it ran with needs a rollback.
#pragma once

#include <cstdint>
#include <vector>

#include "net/protocol.h"

namespace px::net {

class InputTimeline {
 public:
  // A new game: `delay` empty frames of this machine's input lead.
  void Reset(int delay);

  uint32_t localCount() const { return static_cast<uint32_t>(local_.size()); }
  uint32_t remoteCount() const { return static_cast<uint32_t>(remote_.size()); }
  FrameInput Local(uint32_t frame) const { return local_[frame]; }
  const std::vector<FrameInput>& local() const { return local_; }
  void AddLocal(FrameInput in) { local_.push_back(in); }
  // Empty frames of this machine's input up to `count` (after a loaded state).
  void PadLocal(uint32_t count);

  // The other's input of `frame`: confirmed, or else predicted.
  FrameInput Remote(uint32_t frame) const;
  // Frames up to `frame` with both inputs confirmed.
  uint32_t Confirmed(uint32_t frame) const { return frame < remoteCount() ? frame : remoteCount(); }

  // The other's inputs from `first` on (repeats skipped). Returns the first
  // frame at or after the rollback base that ran with another input, or
  // UINT32_MAX when every prediction held.
  uint32_t AddRemote(uint32_t first, const std::vector<FrameInput>& inputs);

  // Frame `frame` runs (again) with the other's input it is given now; the
  // frames after it have not run.
  FrameInput Use(uint32_t frame);
  // Only frames before `frame` have run.
  void Forget(uint32_t frame);

  // No rollback goes back before `frame` (the frame of a loaded state).
  void SetBase(uint32_t frame) { base_ = frame; }
  uint32_t base() const { return base_; }

 private:
  std::vector<FrameInput> local_, remote_, used_;
  uint32_t base_ = 0;
};

}  // namespace px::net
