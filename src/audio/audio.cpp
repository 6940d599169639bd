// Music switching and the sound-effect gate. The music calls always go in
// one order: stop, close, open in loop mode, play.
#include "audio/audio.h"

#include "settings/settings.h"

namespace px {

void InitMusic(Game& g) { g.musicStream = 0; }

void SwitchMusic(Game& g, const std::string& track) {
  MusicOff(g);
  g.musicStream = g.platform->MusicOpen(track) ? 1 : 0;
  // Issued even when the open failed: playing no stream plays nothing.
  g.platform->MusicPlay();
}

void MusicOff(Game& g) {
  // Stop and close are issued even when no stream is open.
  g.platform->MusicStop();
  g.platform->MusicClose();
  g.musicStream = 0;
}

int PlayEffect(Game& g, int sound) {
  if (!SettingOn(g, SetSound)) return 0;
  return PlayUngated(g, sound);
}

int PlayUngated(Game& g, int sound) {
  if (sound == 0) return 0;
  return g.platform->PlaySound(sound);
}

}  // namespace px
