/*
 * Keeps game controllers open in numbered slots and reads their buttons and axes. Init must come
 * first; HandleEvent then opens and closes controllers as device events arrive, and State copies
 * the current readings of one slot. Slots count from 1, and a null pointer marks a free one.
 */
#include "platform/sdl/sdl_pads.h"

namespace px::sdl {

namespace {

// Our numbering is SDL's, from 1.
static_assert(SDL_CONTROLLER_BUTTON_A == PadA - 1 && SDL_CONTROLLER_BUTTON_DPAD_RIGHT == PadRight - 1);
static_assert(SDL_CONTROLLER_AXIS_LEFTX == PadLeftX - 1 &&
              SDL_CONTROLLER_AXIS_TRIGGERRIGHT == PadRightTrigger - 1);

SDL_JoystickID InstanceId(SDL_GameController* pad) {
  return SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
}

}  // namespace

void Pads::Init() {
  if (!up_) up_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
}

void Pads::Close() {
  for (SDL_GameController*& pad : slots_) {
    if (pad) SDL_GameControllerClose(pad);
    // Cleared through the reference, so a second Close, such as the destructor's, finds nothing
    // left to release.
    pad = nullptr;
  }
  if (up_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  up_ = false;
}

bool Pads::IsOpen(SDL_JoystickID id) const {
  for (int s = 1; s <= kPadSlots; ++s)
    if (slots_[s] && InstanceId(slots_[s]) == id) return true;
  return false;
}

// Every free slot takes the lowest attached controller that has none yet.
void Pads::FillSlots() {
  const int devices = SDL_NumJoysticks();
  for (int s = 1; s <= kPadSlots; ++s) {
    for (int d = 0; !slots_[s] && d < devices; ++d) {
      // d is only a position in SDL's current device list, so a controller already open is
      // recognised by its instance id.
      if (SDL_IsGameController(d) && !IsOpen(SDL_JoystickGetDeviceInstanceID(d)))
        slots_[s] = SDL_GameControllerOpen(d);
    }
  }
}

bool Pads::HandleEvent(const SDL_Event& e) {
  if (!up_) return false;
  if (e.type == SDL_CONTROLLERDEVICEADDED) FillSlots();
  if (e.type != SDL_CONTROLLERDEVICEREMOVED) return false;
  bool removed = false;
  for (int s = 1; s <= kPadSlots; ++s) {
    // For a removal, which holds an instance id; for an added device it would be a list position.
    if (slots_[s] && InstanceId(slots_[s]) == e.cdevice.which) {
      SDL_GameControllerClose(slots_[s]);
      slots_[s] = nullptr;
      removed = true;
    }
  }
  // A controller that was attached while all slots were taken can move in at once.
  if (removed) FillSlots();
  return removed;
}

PadState Pads::State(int slot) const {
  PadState state;
  if (slot < 1 || slot > kPadSlots || !slots_[slot]) return state;
  SDL_GameController* pad = slots_[slot];
  state.connected = true;
  state.serial = InstanceId(pad) + 1;  // instance ids are never reused
  for (int b = 1; b <= kPadButtons; ++b)
    state.buttons[b] = SDL_GameControllerGetButton(pad, static_cast<SDL_GameControllerButton>(b - 1)) != 0;
  for (int a = 1; a <= kPadAxes; ++a)
    state.axes[a] = SDL_GameControllerGetAxis(pad, static_cast<SDL_GameControllerAxis>(a - 1));
  return state;
}

}  // namespace px::sdl
