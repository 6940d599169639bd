// The SDL platform's waits sleep to their deadline and never return before
// it: a wait that ended early would run the game faster than 60 ticks a
// second.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/sdl/sdl_platform.h"

namespace px {
namespace {

TEST(SdlPacing, EveryWaitEndsOnOrAfterTheNextTick) {
  SdlPlatform p;
  int64_t tick = 0;
  for (int i = 0; i < 40; ++i) {
    const int passed = p.WaitTick();
    ASSERT_GE(passed, 1);
    tick += passed;
    // The wait returned no earlier than the start of the tick it reports.
    EXPECT_GE(int64_t(p.Millis()), tick * 1000 / 60) << "wait " << i;
  }
}

}  // namespace
}  // namespace px
