// SDL scancodes to the Windows virtual-key codes the game stores and names
// (US key positions; Shift, Ctrl and Alt always by side).
#pragma once

#include <SDL2/SDL.h>

namespace px::sdl {

constexpr int kVkLeftControl = 162;
constexpr int kVkRightAlt = 165;

// The virtual-key code of a physical key, 0 for keys the game has no code for.
int VirtualKeyFromScancode(SDL_Scancode scancode);

// Sets down[vk] for every key down in SDL's keyboard state (numkeys entries).
// AltGr reports left Control and right Alt together: the Mode_switch key
// always, and the right Alt key when the layout turns it into AltGr.
void VirtualKeysDown(const Uint8* state, int numkeys, bool rightAltIsAltGr, bool down[256]);

}  // namespace px::sdl
