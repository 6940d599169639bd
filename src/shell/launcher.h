// The launcher window: RUN GAME, CHANGE MODE, QUIT and a close box, the
// driver choice kept in api.dat, and the opening of the game display.
#pragma once

#include "game.h"

namespace px {

constexpr int kLauncherRunning = 0;
constexpr int kLauncherRun = 1;
constexpr int kLauncherQuit = 3;
constexpr int kLauncherNoWindow = 4;   // no window at all: the program cannot run

// Opens the 480 x 360 window centred on the desktop, reads api.dat and
// loads the launcher's pictures. False when no window could be opened.
bool OpenLauncher(Game& g);
// One launcher frame, presented. With runNow the frame acts as if RUN GAME
// were clicked (the headless driver's default start).
void LauncherFrame(Game& g, bool runNow = false);
// Closes the launcher and opens the game display with the chosen back end,
// setting displayMode. When the display cannot open, the launcher window is
// opened again with the mode error shown and false is returned (with
// result kLauncherNoWindow when not even that window opens).
bool OpenGameDisplay(Game& g);
void ReadApiFile(Game& g);
void WriteApiFile(Game& g);

}  // namespace px
