// Checks the shipped sound effects (headers, format, byte counts, levels,
// quiet ends) and the two music loops (decode, length, seamless join).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// An empty result stands for a file that can't be opened as well as for an empty one. The readers
// below do no bounds checks, so callers test the size before they index into the bytes.
std::vector<uint8_t> ReadFile(const std::string& path) {
  std::vector<uint8_t> out;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return out;
  uint8_t buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
  std::fclose(f);
  return out;
}

// Little-endian, as RIFF stores its numbers. Each byte is widened before the shift, because a
// uint8_t promotes to signed int and a top byte of 0x80 or more would not fit there after a shift
// by 24.
uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
uint16_t U16(const std::vector<uint8_t>& b, size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }
std::string Tag(const std::vector<uint8_t>& b, size_t at) { return std::string(b.begin() + at, b.begin() + at + 4); }

struct Effect {
  const char* name;
  uint32_t rate;
  int bits;
  // Size of the whole file with its 44-byte header: tick.wav has 10022 - 44 = 9978 bytes of sound,
  // which is 4989 samples of 16 bits.
  size_t bytes;
};

const Effect kEffects[] = {
    {"tick.wav", 22050, 16, 10022},         {"shoot_1.wav", 22050, 16, 40254},
    {"shoot_2.wav", 22050, 16, 41006},      {"shoot_3.wav", 22050, 8, 21258},
    {"attack_1.wav", 44100, 16, 90160},     {"attack_2.wav", 22050, 16, 57916},
    {"attack_3.wav", 22050, 16, 105674},    {"death_1.wav", 44100, 16, 95116},
    {"death_2.wav", 22050, 16, 32300},      {"death_3.wav", 11025, 8, 24190},
    {"alert_high_1.wav", 56000, 16, 76722}, {"alert_high_2.wav", 56000, 16, 68364},
    {"alert_high_3.wav", 56000, 16, 60006}, {"alert_high_4.wav", 56000, 16, 51648},
    {"alert_high_5.wav", 56000, 16, 43290}, {"alert_low.wav", 40000, 16, 42552},
    {"pausein.wav", 22050, 16, 53016},      {"pauseout.wav", 22050, 16, 33502},
    {"rescue.wav", 22050, 16, 34516},
};

class SoundEffect : public ::testing::TestWithParam<Effect> {};

TEST_P(SoundEffect, HeaderFormatAndSize) {
  const Effect& e = GetParam();
  auto b = ReadFile(std::string(PX_SOURCE_DIR "/data/sfx/") + e.name);
  // Has to stop the test on failure, since the header reads below reach byte 43 and a missing file
  // gives no bytes at all.
  ASSERT_EQ(b.size(), e.bytes);
  const uint16_t block = uint16_t(e.bits / 8);
  EXPECT_EQ(Tag(b, 0), "RIFF");
  // The RIFF size leaves out its own tag and size field: 10022 - 8 = 10014 for tick.wav.
  EXPECT_EQ(U32(b, 4), e.bytes - 8);
  EXPECT_EQ(Tag(b, 8), "WAVE");
  EXPECT_EQ(Tag(b, 12), "fmt ");
  // A 16-byte format chunk puts the data tag at 12 + 8 + 16 = 36 and the first sample at 44, the
  // offset that Samples starts from.
  EXPECT_EQ(U32(b, 16), 16u);
  EXPECT_EQ(U16(b, 20), 1) << "PCM";
  EXPECT_EQ(U16(b, 22), 1) << "mono";
  EXPECT_EQ(U32(b, 24), e.rate);
  EXPECT_EQ(U32(b, 28), e.rate * block);
  EXPECT_EQ(U16(b, 32), block);
  EXPECT_EQ(U16(b, 34), e.bits);
  EXPECT_EQ(Tag(b, 36), "data");
  // The samples must run to the last byte, so no other chunk may follow them and be taken for
  // sound.
  EXPECT_EQ(U32(b, 40), e.bytes - 44);
}

// Samples scaled to -1..1.
std::vector<double> Samples(const Effect& e, const std::vector<uint8_t>& b) {
  std::vector<double> s;
  // 16-bit samples are signed, while 8-bit ones are unsigned with 128 as silence: byte 0 gives
  // -1.0 and 255 gives 127 / 128. An incomplete sample at the end is dropped.
  for (size_t at = 44; at + e.bits / 8 <= b.size(); at += e.bits / 8)
    s.push_back(e.bits == 16 ? int16_t(U16(b, at)) / 32768.0 : (int(b[at]) - 128) / 128.0);
  return s;
}

TEST_P(SoundEffect, LoudButNotClippedAndSilentAtBothEnds) {
  const Effect& e = GetParam();
  auto b = ReadFile(std::string(PX_SOURCE_DIR "/data/sfx/") + e.name);
  ASSERT_EQ(b.size(), e.bytes);
  auto s = Samples(e, b);
  ASSERT_FALSE(s.empty());
  double peak = 0;
  for (double v : s) peak = std::max(peak, std::fabs(v));
  // normalised near -1 dBFS: well above silence, clear of full scale
  EXPECT_GT(peak, 0.7) << e.name;
  EXPECT_LT(peak, 0.99) << e.name;
  // faded in and out: no click when it starts or is cut off at its end
  EXPECT_LT(std::fabs(s.front()), 0.02) << e.name;
  // For 16-bit sound the limit allows values up to 655 either way; for 8-bit sound it allows only
  // bytes 126 to 130.
  EXPECT_LT(std::fabs(s.back()), 0.02) << e.name;
}

INSTANTIATE_TEST_SUITE_P(AudioAsset, SoundEffect, ::testing::ValuesIn(kEffects),
                         [](const ::testing::TestParamInfo<Effect>& info) {
                           std::string n = info.param.name;
                           // Test names may hold only letters, digits and underscores, so the
                           // extension goes: shoot_1.wav becomes shoot_1. The shortened names must
                           // still differ from each other.
                           n = n.substr(0, n.find('.'));
                           return n;
                         });

// ---- music ------------------------------------------------------------------

struct Pcm {
  int channels = 0;
  uint32_t rate = 0;
  std::vector<int16_t> data;  // interleaved
  // A frame is one sample for each channel. Before a successful parse channels may be 0, which
  // gives 0 frames instead of a division by zero.
  size_t frames() const { return channels ? data.size() / size_t(channels) : 0; }
};

// Walks the chunks instead of relying on fixed offsets, so others may stand before the samples.
// The format chunk must come before the data chunk: until it is read, bits is 0 and the data is
// refused.
bool ParseWav(const std::vector<uint8_t>& b, Pcm* out) {
  if (b.size() < 12 || Tag(b, 0) != "RIFF" || Tag(b, 8) != "WAVE") return false;
  size_t at = 12;
  int bits = 0;
  while (at + 8 <= b.size()) {
    std::string tag = Tag(b, at);
    size_t size = U32(b, at + 4);
    if (tag == "fmt ") {
      // Offsets count from the chunk's tag, so the body starts at 8: channels are 2 bytes into it,
      // the rate 4 and the sample width 14.
      out->channels = U16(b, at + 10);
      out->rate = U32(b, at + 12);
      bits = U16(b, at + 22);
    } else if (tag == "data") {
      if (bits != 16 || out->channels < 1) return false;
      // A declared size that runs past the end of the file is cut to the bytes present, which
      // keeps the copy below in bounds.
      size = std::min(size, b.size() - at - 8);
      out->data.resize(size / 2);
      for (size_t i = 0; i < out->data.size(); ++i) out->data[i] = int16_t(U16(b, at + 8 + 2 * i));
      return true;
    }
    // Chunks are padded to an even length that the size field doesn't count: a body of 5 bytes
    // moves on by 8 + 5 + 1 = 14.
    at += 8 + size + (size & 1);
  }
  return false;
}

// One argument for /bin/sh, single-quoted so that no character in it is special.
std::string ShellQuoted(const std::string& arg) {
  std::string out = "'";
  // A single quote can't stand inside single quotes, so each one closes the string, adds an
  // escaped quote and opens the string again.
  for (char c : arg) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// A new empty file in the test temporary directory, named after the track;
// its name is unique, so tests decoding the same track at once never share it.
std::string NewTempWav(const std::string& track) {
  std::string path = ::testing::TempDir() + "px719_" + track + "_XXXXXX.wav";
  // mkstemps overwrites the six X's in place, hence the writable pointer; 4 is the length of the
  // suffix it must leave alone.
  const int fd = mkstemps(&path[0], 4);
  if (fd < 0) return "";
  close(fd);
  return path;
}

class MusicTrack : public ::testing::TestWithParam<const char*> {
 protected:
  // Decodes the track with oggdec into a temporary WAV of this test's own.
  void Decode(Pcm* pcm) {
    std::string ogg = std::string(PX_SOURCE_DIR "/data/music/") + GetParam();
    auto head = ReadFile(ogg);
    ASSERT_GE(head.size(), 4u) << ogg << " missing";
    ASSERT_EQ(Tag(head, 0), "OggS");
    // Comes after the file checks, so a missing track fails even where oggdec isn't installed. The
    // skip, like a failed ASSERT, returns from Decode only, so each caller must test for both
    // before it uses pcm.
    if (std::system("command -v oggdec >/dev/null 2>&1") != 0) GTEST_SKIP() << "oggdec not installed";
    const std::string wav = NewTempWav(GetParam());
    ASSERT_FALSE(wav.empty()) << "no temporary file in " << ::testing::TempDir();
    const std::string cmd = "oggdec -Q -o " + ShellQuoted(wav) + " " + ShellQuoted(ogg);
    const int status = std::system(cmd.c_str());
    auto bytes = ReadFile(wav);
    // Removed before the status is checked, because a failed ASSERT returns at once and would
    // leave the file behind.
    std::remove(wav.c_str());
    ASSERT_EQ(status, 0) << cmd;
    ASSERT_TRUE(ParseWav(bytes, pcm)) << "oggdec wrote no PCM for " << ogg;
  }
};

TEST_P(MusicTrack, DecodesToOneToTwoMinutes) {
  Pcm pcm;
  Decode(&pcm);
  if (IsSkipped() || HasFatalFailure()) return;
  ASSERT_GT(pcm.rate, 0u);
  double seconds = double(pcm.frames()) / pcm.rate;
  EXPECT_GE(seconds, 60.0);
  EXPECT_LE(seconds, 120.0);
}

TEST_P(MusicTrack, LoopsWithoutAJumpOrSilenceAtTheSeam) {
  Pcm pcm;
  Decode(&pcm);
  if (IsSkipped() || HasFatalFailure()) return;
  const size_t n = pcm.frames();
  const size_t window = pcm.rate / 10;  // 0.1 s at each end
  // Keeps the two end windows apart and turns away an empty decode, for which n - 1 below would
  // wrap round.
  ASSERT_GT(n, 4 * window);
  for (int ch = 0; ch < pcm.channels; ++ch) {
    auto at = [&](size_t i) { return double(pcm.data[i * pcm.channels + ch]); };
    std::vector<double> steps(n - 1);
    double sum2 = 0, peak = 0;
    for (size_t i = 0; i + 1 < n; ++i) steps[i] = std::fabs(at(i + 1) - at(i));
    for (size_t i = 0; i < n; ++i) sum2 += at(i) * at(i), peak = std::max(peak, std::fabs(at(i)));
    // Finds the 99th percentile without a full sort: of 1000 steps, the one at index 990. It
    // reorders steps, which no longer matters here. Unlike the maximum, it isn't raised by a few
    // sharp attacks in the music.
    std::nth_element(steps.begin(), steps.begin() + steps.size() * 99 / 100, steps.end());
    const double typical = steps[steps.size() * 99 / 100];
    // A loop plays frame 0 straight after frame n - 1, so this is the step a listener would hear
    // at the join.
    const double seam = std::fabs(at(0) - at(n - 1));
    EXPECT_LE(seam, 2 * typical) << GetParam() << " channel " << ch << ": the end does not join the start";
    EXPECT_LT(peak, 32767) << GetParam() << " clips";
    // both ends carry music, at a loudness close to each other
    double head = 0, tail = 0;
    // The tail is summed backwards from the last frame. Both hold sums of squares until they are
    // turned into RMS levels below.
    for (size_t i = 0; i < window; ++i) head += at(i) * at(i), tail += at(n - 1 - i) * at(n - 1 - i);
    const double rms = std::sqrt(sum2 / n);
    head = std::sqrt(head / window);
    tail = std::sqrt(tail / window);
    // Measured against the channel's own level, so a quiet track isn't mistaken for silence.
    EXPECT_GT(head, 0.2 * rms) << GetParam() << " channel " << ch << " starts in silence";
    EXPECT_GT(tail, 0.2 * rms) << GetParam() << " channel " << ch << " ends in silence";
    // A factor of 4 in amplitude is about 12 dB.
    EXPECT_LT(std::max(head, tail), 4 * std::min(head, tail)) << GetParam() << " channel " << ch;
  }
}

INSTANTIATE_TEST_SUITE_P(AudioAsset, MusicTrack, ::testing::Values("track0.ogg", "track1.ogg"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           std::string n = info.param;
                           return n.substr(0, n.find('.'));
                         });

}  // namespace
