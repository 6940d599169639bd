#include "shell/keys_in_use.h"

#include "input/keys.h"

namespace px {

namespace {

// Read by the game whatever the bindings: the menus' ENTER, ESC, SPACE and
// arrows, P (pause), F12 (the frame-rate overlay), the one-player crew
// selection letters T D B Q M V, and the modifiers (AltGr is left Ctrl
// with right Alt).
constexpr int kFixedKeys[] = {13, 27, 32, 37, 38, 39, 40, 80, 123, 84, 68, 66, 81, 77, 86,
                              160, 161, 162, 163, 164, 165};

}  // namespace

bool KeyInUse(const Game& g, int code) {
  if (code < 1 || code > kKeyCount) return false;
  if (g.shell.screenState == BindingMenu && g.menu.captureRow != 0) return true;
  for (int key : kFixedKeys)
    if (key == code) return true;
  for (int player = 1; player <= 2; ++player)
    for (int action = 1; action <= kBoundActions; ++action)
      if (BoundKey(g, player, action) == code) return true;
  return false;
}

}  // namespace px
