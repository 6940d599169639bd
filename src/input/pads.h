// Gamepads as keys: each frame the pads' buttons and left stick become the
// keys they stand for on the current screen, so that the input tracker's hit
// and re-arm rules apply to them unchanged.
//
// Menus: up/down (d-pad or stick) = arrow up/down, A = ENTER, B = ESC.
// Play and the end screens: the directions = the player's aim keys, A = SHOOT,
// B = USE, X or a shoulder button = CHANGE CHAR, Back = P, Start = ESC. In a
// two-player game pad 1 plays player 1 and pad 2 player 2; in a one-player
// game every pad plays player 1. While the binding screen waits for a key
// only B (ESC, abandon) works: keys are bound from the keyboard only.
#pragma once

#include <string>

#include "game.h"

namespace px {

// Left-stick controls, after the buttons.
enum PadStick { StickLeft = kPadButtons + 1, StickUp, StickRight, StickDown };
// How far the stick must lean along an axis before it counts as a direction.
constexpr int kStickDeadZone = 12000;

// Adds the keys the pads stand for to one frame of raw input.
void FoldPads(Game& g, RawInput& raw);

// A button or axis by its lower-case controller name ("a", "dpup", "leftx",
// "righttrigger", ...); 0 for an unknown name.
int PadButtonByName(const std::string& name);
int PadAxisByName(const std::string& name);

}  // namespace px
