// Placeholder bodies; the owner of this file replaces them.
#include "ui/menus.h"

namespace px {

void MainMenuStep(Game& g) { (void)g; }
void NewGameMenuStep(Game& g) { (void)g; }
void OptionsMenuStep(Game& g) { (void)g; }
void KeysMenuStep(Game& g) { (void)g; }
void SettingsMenuStep(Game& g) { (void)g; }
void BindingMenuStep(Game& g) { (void)g; }

}  // namespace px
