// The keys a page leaves to the browser: those the game does not read now.
#include "shell/keys_in_use.h"

#include <gtest/gtest.h>

#include <memory>

#include "input/keys.h"
#include "platform/headless/headless_platform.h"

namespace px {
namespace {

// Asks KeyInUse about single keys on one shared Game: under the default bindings, after a
// rebinding, and on the binding screen before and during a capture, so each step builds on the
// state left by the one before.
constexpr int kF5 = 116, kR = 82, kF12 = 123, kEnter = 13, kUp = 38, kA = 65, kLeftCtrl = 162;

TEST(KeysInUse, TheGamesKeysOnlyAndEveryKeyWhileABindingWaits) {
  HeadlessPlatform platform;
  auto g = std::make_unique<Game>(&platform);
  SetDefaultBindings(*g);
  const struct {
    int code;
    bool inUse;
  } defaults[] = {{kF5, false}, {kR, false}, {0, false}, {251, false}, {kF12, true}, {kEnter, true},
                  {kUp, true},  {kA, true},  {kLeftCtrl, true}};
  for (const auto& c : defaults) EXPECT_EQ(KeyInUse(*g, c.code), c.inUse) << c.code;

  // F5 was free under the defaults, so this one write must change the answer.
  g->KeyBindings[2][ActShoot] = kF5;
  EXPECT_TRUE(KeyInUse(*g, kF5)) << "bound to player 2's shoot";

  g->shell.screenState = BindingMenu;
  EXPECT_FALSE(KeyInUse(*g, kR)) << "the binding screen, no row waiting";
  g->menu.captureRow = 3;
  EXPECT_TRUE(KeyInUse(*g, kR)) << "a row waits for its key";
}

}  // namespace
}  // namespace px
