// A press and its release between two frames count as a press: a click,
// a tap or a key stroke shorter than a frame reaches the input tracker as
// one hit, and the next frame sees it up (re-armed).
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "game.h"
#include "input/input.h"
#include "platform/sdl/sdl_platform.h"

namespace px {
namespace {

void PushKey(Uint32 type, SDL_Scancode sc) {
  SDL_Event e{};
  e.type = type;
  e.key.type = type;
  e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.scancode = sc;
  e.key.keysym.sym = SDL_GetKeyFromScancode(sc);
  SDL_PushEvent(&e);
}

void PushButton(Uint32 type, Uint8 button) {
  SDL_Event e{};
  e.type = type;
  e.button.type = type;
  e.button.button = button;
  e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
  SDL_PushEvent(&e);
}

TEST(SdlShortPress, APressAndReleaseWithinOneFrameIsOneHit) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  SdlPlatform p;
  ASSERT_TRUE(p.OpenWindow("short press", 480, 360));
  auto g = std::make_unique<Game>(&p);
  ResetInput(*g);
  struct Case {
    const char* what;
    void (*press)();
    bool (*hit)(const Game&);
  };
  const Case cases[] = {
      {"key A",
       [] {
         PushKey(SDL_KEYDOWN, SDL_SCANCODE_A);
         PushKey(SDL_KEYUP, SDL_SCANCODE_A);
       },
       [](const Game& game) { return KeyHit(game, 'A'); }},
      {"left button",
       [] {
         PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT);
         PushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT);
       },
       [](const Game& game) { return MouseHit(game, 1); }},
  };
  auto frame = [&] {
    p.PumpEvents();
    TrackInput(*g, ReadPlatformInput(p));
  };
  frame();   // seen up: armed
  for (const Case& c : cases) {
    for (int stroke = 1; stroke <= 2; ++stroke) {
      c.press();
      frame();
      EXPECT_TRUE(c.hit(*g)) << c.what << ", stroke " << stroke;
      frame();
      EXPECT_FALSE(c.hit(*g)) << c.what << ", stroke " << stroke << ": up again";
    }
  }
}

}  // namespace
}  // namespace px
