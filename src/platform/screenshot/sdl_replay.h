// Screenshots of the headless platform drawn by SDL's software renderer, the
// way the SDL platform draws a frame, so that they match the real game's.
#pragma once

#include <memory>

#include "platform/headless/frame_replay.h"

namespace px {

// Builds its renderer on the first frame it draws.
std::unique_ptr<FrameReplay> MakeSdlReplay();

}  // namespace px
