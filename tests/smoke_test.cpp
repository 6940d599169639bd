/*
 * Checks that 1000 draws from RAND stay within its bounds.
 */
#include <gtest/gtest.h>

#include "game.h"

TEST(Rand, StaysInRange) {
  px::Game g(nullptr);
  for (int i = 0; i < 1000; ++i) {
    int v = px::RAND(g, 1, 3);
    EXPECT_GE(v, 1);
    EXPECT_LE(v, 3);
  }
}
