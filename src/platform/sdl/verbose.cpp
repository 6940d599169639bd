/*
 * Writes lines to stderr only while a process-wide flag, off at first, is set.
 */
#include "platform/sdl/verbose.h"

#include <cstdio>

namespace px {

namespace {
bool verbose = false;
}  // namespace

void SetVerbose(bool on) { verbose = on; }

void VerboseLine(const std::string& text) {
  if (verbose) std::fprintf(stderr, "px719: %s\n", text.c_str());
}

}  // namespace px
