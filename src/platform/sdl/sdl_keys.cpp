/*
 * Translates SDL's physical key positions into virtual-key codes, for one key or a whole keyboard
 * state. VirtualKeyFromScancode computes codes where both numberings run in step and searches a
 * table for the others. VirtualKeysDown applies it to each held key, except where a key acts as
 * AltGr, and marks the results in a 256-entry array. Nothing is remembered between calls.
 */
#include "platform/sdl/sdl_keys.h"

#include <algorithm>
#include <iterator>

namespace px::sdl {

namespace {

struct KeyPair {
  SDL_Scancode scancode;
  int vk;
};

// Keys whose codes do not follow from a contiguous range.
constexpr KeyPair kKeys[] = {
    {SDL_SCANCODE_BACKSPACE, 8},     {SDL_SCANCODE_TAB, 9},
    {SDL_SCANCODE_CLEAR, 12},        {SDL_SCANCODE_RETURN, 13},
    {SDL_SCANCODE_KP_ENTER, 13},     {SDL_SCANCODE_PAUSE, 19},
    {SDL_SCANCODE_CAPSLOCK, 20},     {SDL_SCANCODE_ESCAPE, 27},
    {SDL_SCANCODE_SPACE, 32},        {SDL_SCANCODE_PAGEUP, 33},
    {SDL_SCANCODE_PAGEDOWN, 34},     {SDL_SCANCODE_END, 35},
    {SDL_SCANCODE_HOME, 36},         {SDL_SCANCODE_LEFT, 37},
    {SDL_SCANCODE_UP, 38},           {SDL_SCANCODE_RIGHT, 39},
    {SDL_SCANCODE_DOWN, 40},         {SDL_SCANCODE_PRINTSCREEN, 44},
    {SDL_SCANCODE_INSERT, 45},       {SDL_SCANCODE_DELETE, 46},
    {SDL_SCANCODE_0, 48},            {SDL_SCANCODE_LGUI, 91},
    {SDL_SCANCODE_RGUI, 92},         {SDL_SCANCODE_APPLICATION, 93},
    {SDL_SCANCODE_KP_0, 96},         {SDL_SCANCODE_KP_MULTIPLY, 106},
    {SDL_SCANCODE_KP_PLUS, 107},     {SDL_SCANCODE_KP_COMMA, 108},
    {SDL_SCANCODE_KP_MINUS, 109},    {SDL_SCANCODE_KP_PERIOD, 110},
    {SDL_SCANCODE_KP_DIVIDE, 111},   {SDL_SCANCODE_NUMLOCKCLEAR, 144},
    {SDL_SCANCODE_SCROLLLOCK, 145},  {SDL_SCANCODE_LSHIFT, 160},
    {SDL_SCANCODE_RSHIFT, 161},      {SDL_SCANCODE_LCTRL, 162},
    {SDL_SCANCODE_RCTRL, 163},       {SDL_SCANCODE_LALT, 164},
    {SDL_SCANCODE_RALT, 165},        {SDL_SCANCODE_SEMICOLON, 186},
    {SDL_SCANCODE_EQUALS, 187},      {SDL_SCANCODE_COMMA, 188},
    {SDL_SCANCODE_MINUS, 189},       {SDL_SCANCODE_PERIOD, 190},
    {SDL_SCANCODE_SLASH, 191},       {SDL_SCANCODE_GRAVE, 192},
    {SDL_SCANCODE_LEFTBRACKET, 219}, {SDL_SCANCODE_BACKSLASH, 220},
    {SDL_SCANCODE_RIGHTBRACKET, 221}, {SDL_SCANCODE_APOSTROPHE, 222},
    {SDL_SCANCODE_NONUSHASH, 220},   {SDL_SCANCODE_NONUSBACKSLASH, 226},
};

}  // namespace

int VirtualKeyFromScancode(SDL_Scancode sc) {
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return 65 + (sc - SDL_SCANCODE_A);
  // SDL puts 0 after 9 while the virtual codes put it before 1, so 0 comes from the table. The 5
  // key gives 49 + 4 = 53.
  if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return 49 + (sc - SDL_SCANCODE_1);
  if (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_9) return 97 + (sc - SDL_SCANCODE_KP_1);
  if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12) return 112 + (sc - SDL_SCANCODE_F1);
  // SDL's scancodes for F13 onwards do not follow F12 directly, so they need their own range,
  // though the codes run on from 123 to 124.
  if (sc >= SDL_SCANCODE_F13 && sc <= SDL_SCANCODE_F24) return 124 + (sc - SDL_SCANCODE_F13);
  const KeyPair* end = std::end(kKeys);
  const KeyPair* it =
      std::find_if(std::begin(kKeys), end, [sc](const KeyPair& k) { return k.scancode == sc; });
  return it == end ? 0 : it->vk;
}

void VirtualKeysDown(const Uint8* state, int numkeys, bool rightAltIsAltGr, bool down[256]) {
  // Starting from all false makes released keys disappear from the result.
  std::fill(down, down + 256, false);
  for (int sc = 0; sc < numkeys; ++sc) {
    if (!state[sc]) continue;
    const bool altGr = sc == SDL_SCANCODE_MODE || (sc == SDL_SCANCODE_RALT && rightAltIsAltGr);
    if (altGr) {
      down[kVkLeftControl] = true;
      down[kVkRightAlt] = true;
      // Skips the lookup, which has no code for the Mode_switch key.
      continue;
    }
    // Keys without a code give 0 and are skipped, so down[0] stays false. Return and keypad Enter
    // share 13, which is down while either is held.
    if (const int vk = VirtualKeyFromScancode(static_cast<SDL_Scancode>(sc))) down[vk] = true;
  }
}

}  // namespace px::sdl
