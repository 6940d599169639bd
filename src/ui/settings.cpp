// Placeholder bodies; the owner of this file replaces them.
#include "ui/settings.h"

namespace px {

void SetDefaultSettings(Game& g) { (void)g; }
bool SettingOn(const Game& g, int index) { (void)g; (void)index; return false; }
void ReadSettings(Game& g) { (void)g; }
void WriteSettings(Game& g) { (void)g; }

}  // namespace px
