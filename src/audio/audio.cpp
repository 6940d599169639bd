// Placeholder bodies; the owner of this file replaces them.
#include "audio/audio.h"

namespace px {

void InitMusic(Game& g) { (void)g; }
void SwitchMusic(Game& g, const std::string& track) { (void)g; (void)track; }
void MusicOff(Game& g) { (void)g; }
int PlayEffect(Game& g, int sound) { (void)g; (void)sound; return 0; }

}  // namespace px
