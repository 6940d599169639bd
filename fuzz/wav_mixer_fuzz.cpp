// SDL2_mixer's WAV path as the real platform uses it: the fuzz bytes are a
// sound file handed to SdlPlatform::LoadSound with the mixer open on SDL's
// dummy audio driver (no device needed), then played, polled and stopped.
// Opening the mixer takes tens of milliseconds, so one platform serves
// kInputsPerPlatform inputs and is then replaced, which frees every chunk
// it decoded.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "fuzz_platform.h"
#include "platform/sdl/sdl_platform.h"

namespace {

constexpr int kInputsPerPlatform = 512;

std::unique_ptr<px::SdlPlatform> g_platform;
int g_inputs = 0;
int g_sounds = 0;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!g_platform || g_inputs++ % kInputsPerPlatform == 0) {
    g_platform.reset();
    g_platform = std::make_unique<px::SdlPlatform>();
    FUZZ_CHECK(g_platform->InitAudio());
    g_sounds = 0;
  }
  px::SdlPlatform& p = *g_platform;
  const int sound = p.LoadSound(data, size, "data\\sfx\\fuzz.wav");
  if (sound == 0) return 0;
  FUZZ_CHECK(sound == ++g_sounds);
  const int channel = p.PlaySound(sound);
  if (channel != 0) {
    (void)p.ChannelPlaying(channel);
    p.StopChannel(channel);
    FUZZ_CHECK(!p.ChannelPlaying(channel));
  }
  return 0;
}

// SDL keeps a few small allocations of its own past SDL_Quit.
extern "C" const char* __lsan_default_suppressions() { return "leak:libSDL2-2.0.so\n"; }
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
