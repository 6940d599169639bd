// Keyboard, mouse and window events.
#include "platform/sdl/sdl_platform.h"

#include <algorithm>

#include "platform/sdl/sdl_keys.h"
#include "platform/termination.h"

namespace px {

void SdlPlatform::PumpEvents() {
  if (!videoUp_) return;
  pressedKeys_.clear();
  pressedButtons_ = 0;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if (e.type == SDL_QUIT) closeRequested_ = true;
    if (e.type == SDL_WINDOWEVENT) HandleWindowEvent(e.window);
    if (e.type == SDL_KEYDOWN) HandleKeyDown(e.key);
    // (A key that switched the display stays hidden, however short the press.)
    if (e.type == SDL_KEYDOWN && !e.key.repeat &&
        std::find(maskedKeys_.begin(), maskedKeys_.end(), e.key.keysym.scancode) == maskedKeys_.end())
      pressedKeys_.push_back(e.key.keysym.scancode);
    if (e.type == SDL_MOUSEBUTTONDOWN) pressedButtons_ |= SDL_BUTTON(e.button.button);
    if (pads_.HandleEvent(e)) pauseRequested_ = true;
  }
  int numkeys = 0;
  const Uint8* state = SDL_GetKeyboardState(&numkeys);
  Uint8 visible[SDL_NUM_SCANCODES] = {};
  numkeys = std::min(numkeys, int(SDL_NUM_SCANCODES));
  std::copy(state, state + numkeys, visible);
  for (SDL_Scancode sc : pressedKeys_)
    if (sc < numkeys) visible[sc] = 1;
  maskedKeys_.erase(std::remove_if(maskedKeys_.begin(), maskedKeys_.end(),
                                   [&](SDL_Scancode sc) { return !state[sc]; }),
                    maskedKeys_.end());
  for (SDL_Scancode sc : maskedKeys_) visible[sc] = 0;
  const bool altGr = SDL_GetKeyFromScancode(SDL_SCANCODE_RALT) == SDLK_MODE;
  sdl::VirtualKeysDown(visible, numkeys, altGr, keys_);
}

bool SdlPlatform::TerminationRequested() { return TerminationSignalled(); }

void SdlPlatform::HandleWindowEvent(const SDL_WindowEvent& event) {
  if (event.event == SDL_WINDOWEVENT_CLOSE) closeRequested_ = true;
  if (event.event == SDL_WINDOWEVENT_FOCUS_LOST) pauseRequested_ = true;
}

// Alt+Enter and F11 switch the game display between full screen and a
// window. The key that switched stays hidden from the game until it is
// released, so that it never confirms a menu item; the other keys held
// (Alt among them) stay down.
void SdlPlatform::HandleKeyDown(const SDL_KeyboardEvent& key) {
  if (!gameDisplay_ || key.repeat) return;
  const SDL_Keycode sym = key.keysym.sym;
  const bool altEnter = (sym == SDLK_RETURN || sym == SDLK_KP_ENTER) && (key.keysym.mod & KMOD_ALT) != 0;
  if (!altEnter && key.keysym.scancode != SDL_SCANCODE_F11) return;
  maskedKeys_.push_back(key.keysym.scancode);
  ToggleFullscreen();
}

bool SdlPlatform::KeyDown(int vk) { return vk >= 0 && vk < 256 && keys_[vk]; }

bool SdlPlatform::ButtonDown(int button) {
  static constexpr int kSdlButton[4] = {0, SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT, SDL_BUTTON_MIDDLE};
  if (button < 1 || button > 3 || !videoUp_) return false;
  return ((SDL_GetMouseState(nullptr, nullptr) | pressedButtons_) & SDL_BUTTON(kSdlButton[button])) != 0;
}

// Window pixels to frame pixels through the picture box, clamped to the frame.
// Without mouse focus (no window manager, pointer outside) SDL's window
// position is stale, so the desktop position relative to the window is used.
void SdlPlatform::MousePos(int& x, int& y) {
  x = y = 0;
  if (!window_) return;
  int wx = 0, wy = 0, ww = 0, wh = 0;
  if (SDL_GetMouseFocus() == window_) {
    SDL_GetMouseState(&wx, &wy);
  } else {
    int left = 0, top = 0;
    SDL_GetGlobalMouseState(&wx, &wy);
    WindowPos(left, top);
    wx -= left;
    wy -= top;
  }
  SDL_GetWindowSize(window_, &ww, &wh);
  if (ww <= 0 || wh <= 0) return;
  // Window units to the renderer's real pixels (they differ on high-DPI
  // desktops), then through the picture box the last frame was drawn in.
  const int outW = outW_ > 0 ? outW_ : ww, outH = outH_ > 0 ? outH_ : wh;
  const Box box = PictureBox(outW, outH, logicalW_, logicalH_, CurrentScale());
  OutputToFrame(int(int64_t(wx) * outW / ww), int(int64_t(wy) * outH / wh), box, logicalW_, logicalH_, x, y);
}

}  // namespace px
