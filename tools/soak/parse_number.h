// Whole decimal numbers from the command lines of px719-soak and of
// px719-headless --autopilot.
#pragma once

#include <cstdlib>

namespace px::soak {

// A whole decimal number within lo..hi; false for anything else.
inline bool ParseNumber(const char* text, long long lo, long long hi, long long& out) {
  char* end = nullptr;
  const long long v = std::strtoll(text, &end, 10);
  if (end == text || *end != '\0' || v < lo || v > hi) return false;
  out = v;
  return true;
}

}  // namespace px::soak
