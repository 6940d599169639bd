// Music switching and the sound-effect gate.
#pragma once

#include <string>

#include "game.h"

namespace px {

constexpr const char* kMenuTrack = "data\\music\\track0.ogg";
constexpr const char* kPlayTrack = "data\\music\\track1.ogg";

void InitMusic(Game& g);
void SwitchMusic(Game& g, const std::string& track);  // stop, close, open in loop mode, play
void MusicOff(Game& g);
// Plays an effect when sound playback is on; returns its channel (0 if none).
int PlayEffect(Game& g, int sound);
// Plays an effect whatever the settings say (the launcher's tick); handle 0 plays nothing.
int PlayUngated(Game& g, int sound);

}  // namespace px
