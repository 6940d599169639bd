// The five on/off settings and the opt.dat file.
#pragma once

#include "game.h"

namespace px {

enum SettingIndex { SetMusic = 1, SetSound = 2, SetMinimap = 3, SetCompass = 4, SetBioTrace = 5 };

void SetDefaultSettings(Game& g);
bool SettingOn(const Game& g, int index);   // on only when exactly 1
void ReadSettings(Game& g);
void WriteSettings(Game& g);

}  // namespace px
