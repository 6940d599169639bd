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

}  // namespace px
