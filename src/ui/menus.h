// The six menu screens.
#pragma once

#include "game.h"

namespace px {

void MainMenuStep(Game& g);
void NewGameMenuStep(Game& g);
void OptionsMenuStep(Game& g);
void KeysMenuStep(Game& g);
void SettingsMenuStep(Game& g);
void BindingMenuStep(Game& g);

// The screen CONTINUE GAME and ESC in the main menu enter: the screen a
// loaded kept game was left on, the first time; play otherwise.
int ContinueScreen(Game& g);

}  // namespace px
