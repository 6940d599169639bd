// Gamepads through SDL's game-controller interface, with hot-plug: the first
// two controllers take slots 1 and 2 and keep them until they are unplugged;
// a freed slot goes to the next controller that is attached.
#pragma once

#include <SDL2/SDL.h>

#include "platform/platform.h"

namespace px::sdl {

class Pads {
 public:
  Pads() = default;
  Pads(const Pads&) = delete;
  Pads& operator=(const Pads&) = delete;
  ~Pads() { Close(); }

  // Starts the game-controller subsystem; controllers already attached then
  // arrive as device-added events.
  void Init();
  // Closes every pad and the subsystem; call before SDL_Quit.
  void Close();
  // Takes one event; returns true when it removed a pad from its slot.
  bool HandleEvent(const SDL_Event& e);
  PadState State(int slot) const;

 private:
  bool IsOpen(SDL_JoystickID id) const;
  void FillSlots();

  bool up_ = false;
  SDL_GameController* slots_[kPadSlots + 1] = {};
};

}  // namespace px::sdl
