// Sound effects and music through SDL2_mixer.
#include "platform/sdl/sdl_platform.h"

#include "platform/sdl/verbose.h"

namespace px {

namespace {

constexpr int kMixChannels = 64;
constexpr int kMaxMixChannels = 256;

}  // namespace

// ---------------------------------------------------------------- sound

// A mixer that cannot open leaves the game silent; nothing else changes.
bool SdlPlatform::InitAudio() {
  // A repeated call is harmless: it neither reopens the mixer nor converts the sounds again.
  if (audioOpen_) return true;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    VerboseLine(std::string("audio device: none (") + SDL_GetError() + ")");
    return false;
  }
  Mix_Init(MIX_INIT_OGG);
  if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    VerboseLine(std::string("audio device: none (") + Mix_GetError() + ")");
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  audioOpen_ = true;
  DescribeAudio();
  // Sized by the count the mixer really granted, so every mixer channel has an entry; 0 marks one
  // that no handle has used yet.
  channelOwner_.assign(Mix_AllocateChannels(kMixChannels), 0);
  for (Sound& s : sounds_) LoadChunk(s);
  return true;
}

void SdlPlatform::DescribeAudio() const {
  int rate = 0, channels = 0;
  Uint16 format = 0;
  Mix_QuerySpec(&rate, &format, &channels);
  VerboseLine(std::string("audio device: ") + SDL_GetCurrentAudioDriver() + " driver, " + std::to_string(rate) +
              " Hz, " + std::to_string(channels) + " channels");
}

void SdlPlatform::LoadChunk(Sound& sound) {
  // Empty for a sound already converted, or for an entry that never held data.
  if (sound.wav.empty()) return;
  // The RWops only points into wav, so the bytes must outlive the load. The final 1 makes the
  // mixer free the RWops even on failure. The chunk holds its own converted samples, so wav can go
  // afterwards; after a failure chunk is null and PlaySound returns 0 for it.
  sound.chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(sound.wav.data(), int(sound.wav.size())), 1);
  sound.wav.clear();
  sound.wav.shrink_to_fit();
}

// Sounds loaded before the mixer opens are checked now and converted to the
// mixer's format when it opens.
int SdlPlatform::LoadSound(const uint8_t* bytes, size_t size, const std::string&) {
  // The RWops takes its size as an int, hence the upper limit.
  if (!bytes || size == 0 || size > static_cast<size_t>(INT32_MAX)) return 0;
  Sound s;
  s.wav.assign(bytes, bytes + size);
  if (audioOpen_) {
    LoadChunk(s);
    if (!s.chunk) return 0;
  } else {
    SDL_AudioSpec format;
    Uint8* samples = nullptr;
    Uint32 length = 0;
    // Decoded only to learn whether the data is a readable WAV, so that a bad file returns 0 now
    // as it would with the mixer open. The raw bytes stay in s.wav for InitAudio.
    if (!SDL_LoadWAV_RW(SDL_RWFromConstMem(bytes, static_cast<int>(size)), 1, &format, &samples, &length))
      return 0;
    SDL_FreeWAV(samples);
  }
  sounds_.push_back(std::move(s));
  return static_cast<int>(sounds_.size()) - 1;
}

// Returns a fresh handle instead of the mixer channel, because the mixer reuses channels. If
// handle 5 played on channel 3 and handle 9 now gets that channel, 5 is forgotten, so
// StopChannel(5) cannot cut off the newer sound.
int SdlPlatform::PlaySound(int sound) {
  if (!audioOpen_ || sound <= 0 || sound >= static_cast<int>(sounds_.size())) return 0;
  Mix_Chunk* chunk = sounds_[sound].chunk;
  if (!chunk) return 0;
  int ch = Mix_PlayChannel(-1, chunk, 0);
  // No channel was free: double the pool, 64 to 128 to 256, and retry once. With all 256 busy the
  // sound is dropped and 0 returned.
  if (ch < 0 && static_cast<int>(channelOwner_.size()) < kMaxMixChannels) {
    channelOwner_.resize(Mix_AllocateChannels(static_cast<int>(channelOwner_.size()) * 2), 0);
    ch = Mix_PlayChannel(-1, chunk, 0);
  }
  if (ch < 0 || ch >= static_cast<int>(channelOwner_.size())) return 0;
  handleChannel_.erase(channelOwner_[ch]);  // the previous sound there has ended
  const int handle = nextHandle_++;
  channelOwner_[ch] = handle;
  handleChannel_[handle] = ch;
  return handle;
}

bool SdlPlatform::ChannelPlaying(int channel) {
  auto it = handleChannel_.find(channel);
  return it != handleChannel_.end() && Mix_Playing(it->second) != 0;
}

void SdlPlatform::StopChannel(int channel) {
  auto it = handleChannel_.find(channel);
  if (it != handleChannel_.end()) Mix_HaltChannel(it->second);
}

// ---------------------------------------------------------------- music

void SdlPlatform::MusicStop() {
  if (music_) Mix_HaltMusic();
}

void SdlPlatform::MusicClose() {
  if (music_) Mix_FreeMusic(music_);
  music_ = nullptr;
}

bool SdlPlatform::MusicOpen(const std::string& file) {
  // The old stream goes first, so a failed open leaves no music and MusicPlay then does nothing.
  MusicClose();
  const std::string path = files_.Resolve(file);
  if (!audioOpen_ || !PathIsRegular(path)) return false;
  music_ = Mix_LoadMUS(path.c_str());
  return music_ != nullptr;
}

void SdlPlatform::MusicPlay() {
  // -1 repeats the stream until it is stopped.
  if (music_) Mix_PlayMusic(music_, -1);
}

void SdlPlatform::CloseAudio() {
  if (!audioOpen_) return;
  // Playback halts before the chunks and music are freed, and both are freed while the mixer is
  // still open, since they belong to it.
  Mix_HaltChannel(-1);
  Mix_HaltMusic();
  if (music_) Mix_FreeMusic(music_);
  for (Sound& s : sounds_)
    if (s.chunk) Mix_FreeChunk(s.chunk);
  Mix_CloseAudio();
  Mix_Quit();
}

}  // namespace px
