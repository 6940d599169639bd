// One player's input as the two machines exchange it, and the tracker's raw
// input that both machines build from the two players' inputs alike.
#pragma once

#include "game.h"
#include "net/protocol.h"

namespace px::net {

// The local player's input of one frame: the actions of the machine's own
// player-1 keys, and of either player's keys as the pads and a program that
// plays give them (`sim` are the bindings the game plays with); P, SPACE,
// ENTER and a pause request. ESC and F12 stay local.
FrameInput LocalInput(const RawInput& raw, const int (&own)[9], const int (&sim)[3][9]);

// What the tracker takes in a frame of an online game: player 1's and
// player 2's actions on their bound keys, the shared keys from either.
RawInput ComposeInput(FrameInput player1, FrameInput player2, const int (&sim)[3][9]);

}  // namespace px::net
