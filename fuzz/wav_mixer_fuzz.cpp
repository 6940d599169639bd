// SDL2_mixer's WAV path as the real platform uses it: the fuzz bytes are a
// sound file handed to SdlPlatform::LoadSound with the mixer open on SDL's
// dummy audio driver (no device needed), then played, polled and stopped.
// Opening the mixer takes tens of milliseconds, so one platform serves
// kInputsPerPlatform inputs and is then replaced, which frees every chunk
// it decoded.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "fuzz_platform.h"
#include "platform/sdl/sdl_platform.h"

namespace {

constexpr int kInputsPerPlatform = 512;

std::unique_ptr<px::SdlPlatform> g_platform;
int g_inputs = 0;
int g_sounds = 0;

uint32_t Le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// SDL allocates and clears a chunk's declared size before it finds the file
// short (up to 4 GB for a few bytes), and converting a sound of a very low
// sample rate to the mixer's 44100 Hz multiplies it as many times. Both are
// only time and memory in SDL, not faults of ours: inputs that would cost
// more than 64 MB that way are skipped.
bool TooCostly(const uint8_t* data, size_t size) {
  constexpr uint64_t kMaxBytes = 64u << 20;
  constexpr uint64_t kMixerRate = 44100, kMixerFrameBytes = 4;
  for (size_t pos = 12; pos + 8 <= size;) {
    const uint32_t len = Le32(data + pos + 4);
    if (len > kMaxBytes) return true;
    if (std::memcmp(data + pos, "fmt ", 4) == 0 && pos + 16 <= size) {
      const uint64_t rate = Le32(data + pos + 12);
      if (rate == 0 || kMixerRate * kMixerFrameBytes * size / rate > kMaxBytes) return true;
    }
    pos += 8 + uint64_t(len) + (len & 1);
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (TooCostly(data, size)) return -1;   // -1: not added to the corpus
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
