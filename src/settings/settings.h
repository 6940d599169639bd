// The five on/off settings and the opt.dat file.
#pragma once

#include "game.h"

namespace px {

enum SettingIndex { SetMusic = 1, SetSound = 2, SetMinimap = 3, SetCompass = 4, SetBioTrace = 5 };

void SetDefaultSettings(Game& g);
bool SettingOn(const Game& g, int index);   // on only when exactly 1
// Reads opt.dat over the values in memory; a missing or foreign file changes nothing.
void ReadSettings(Game& g);
// Replaces opt.dat with the full table; a failed write is silent.
void WriteSettings(Game& g);

}  // namespace px
