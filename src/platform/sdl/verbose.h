// --verbose: one line on stderr per fact about the machine the game runs on
// (video driver, renderer, display, audio device, file locations).
#pragma once

#include <string>

namespace px {

void SetVerbose(bool on);
// Prints "px719: TEXT" on stderr when --verbose was given.
void VerboseLine(const std::string& text);

}  // namespace px
