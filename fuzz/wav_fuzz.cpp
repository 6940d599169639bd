// The headless platform's WAV reader: the fuzz bytes are a sound file.
// LoadSound must refuse anything without a RIFF/WAVE header, a fmt chunk
// and a data chunk, and a loaded sound must play on a new channel that is
// playing exactly while its duration has not passed.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzz_platform.h"
#include "platform/headless/headless_platform.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  px::HeadlessPlatform p;
  const int sound = p.LoadSound(data, size, "data\\sfx\\fuzz.wav");
  FUZZ_CHECK(p.LoadSound(nullptr, size, "none") == 0);
  if (sound == 0) return 0;
  FUZZ_CHECK(sound == 1);
  FUZZ_CHECK(size >= 12 && !std::memcmp(data, "RIFF", 4) && !std::memcmp(data + 8, "WAVE", 4));
  bool fmt = false, chunk = false;
  for (size_t i = 12; i + 4 <= size; ++i) {
    fmt = fmt || !std::memcmp(data + i, "fmt ", 4);
    chunk = chunk || !std::memcmp(data + i, "data", 4);
  }
  FUZZ_CHECK(fmt && chunk);

  const int channel = p.PlaySound(sound);
  FUZZ_CHECK(channel == 1);
  FUZZ_CHECK(p.TakeSoundLog().size() == 1);
  // Presents advance the clock 16 or 17 ms; the channel stays playing until
  // its duration has passed and never starts again.
  bool was = p.ChannelPlaying(channel);
  for (int i = 0; i < 8; ++i) {
    p.Present();
    const bool now = p.ChannelPlaying(channel);
    FUZZ_CHECK(was || !now);
    was = now;
  }
  p.StopChannel(channel);
  FUZZ_CHECK(!p.ChannelPlaying(channel));
  FUZZ_CHECK(p.PlaySound(sound + 1) == 0);
  return 0;
}
