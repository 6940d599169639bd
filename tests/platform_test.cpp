// The headless platform (virtual clock, logs, files, screenshots) and the
// machine-facing parts of the SDL platform that run without a display.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/gfx.h"
#include "platform/headless/headless_platform.h"
#include "platform/pacing.h"
#include "platform/screenshot/sdl_replay.h"
#include "platform/sdl/sdl_keys.h"
#include "platform/sdl/sdl_platform.h"
#include "platform_png.h"

namespace fs = std::filesystem;
using pxtest::EncodePng;
using pxtest::PngKind;
using pxtest::SolidPng;

namespace {

// A mono PCM WAV of the given length in sample frames.
std::vector<uint8_t> MakeWav(int rate, int bits, int frames) {
  // The sound is mono, so one sample frame is one sample: 1 byte at 8 bits, 2 bytes at 16. 4851
  // frames at 16 bits give 9702 data bytes, which last 0.22 s at 22050 Hz.
  const int blockAlign = bits / 8;
  const uint32_t dataBytes = uint32_t(frames) * blockAlign;
  std::vector<uint8_t> w;
  // WAV numbers are little-endian, so the low byte is pushed first whatever the byte order of the
  // host.
  auto put32 = [&w](uint32_t v) { for (int i = 0; i < 4; ++i) w.push_back(uint8_t(v >> (8 * i))); };
  auto put16 = [&w](uint16_t v) { w.push_back(uint8_t(v)); w.push_back(uint8_t(v >> 8)); };
  auto tag = [&w](const char* t) { for (int i = 0; i < 4; ++i) w.push_back(uint8_t(t[i])); };
  // The RIFF size counts what follows its own 8 bytes: 36 bytes of the 44-byte header plus the
  // samples.
  tag("RIFF"); put32(36 + dataBytes); tag("WAVE");
  tag("fmt "); put32(16); put16(1); put16(1); put32(rate); put32(rate * blockAlign);
  put16(uint16_t(blockAlign)); put16(uint16_t(bits));
  tag("data"); put32(dataBytes);
  // Fills the data with silence. 8-bit PCM is unsigned with its middle at 128, while 16-bit PCM is
  // signed and rests at 0.
  w.resize(w.size() + dataBytes, bits == 8 ? 128 : 0);
  return w;
}

// Runs a test inside a fresh temporary working directory.
class TempDirTest : public ::testing::Test {
 protected:
  // The directory name joins the process id and the test name, so tests running in parallel
  // processes do not share files. The old working directory is kept because the tests use relative
  // paths and TearDown has to go back.
  void SetUp() override {
    old_ = fs::current_path();
    dir_ = fs::temp_directory_path() / ("px719_platform_" + std::to_string(getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
    fs::current_path(dir_);
  }
  // Leaves the directory before deleting it, so the process never stands in a removed working
  // directory and the next test can read a valid current path.
  void TearDown() override {
    fs::current_path(old_);
    fs::remove_all(dir_);
  }
  fs::path old_, dir_;
};

// Rounding comes before trailing zeros are dropped: 0.9f widens to slightly less than 0.9 yet
// prints as 0.9, and 2.99999 prints as 3 with no point. A value that rounds to zero also loses its
// sign, so -0.00001 prints as 0 and not as -0.
TEST(FormatNumber, WholeNumbersAsIntegersOthersWithUpToFourDecimals) {
  const struct {
    double v;
    const char* text;
  } cases[] = {{0, "0"},       {-0.0, "0"},         {384, "384"},        {-90, "-90"},
               {0.9f, "0.9"},  {14.375, "14.375"},  {1.72f, "1.72"},     {166.5, "166.5"},
               {1.0 / 3, "0.3333"}, {-0.00001, "0"}, {2.99999, "3"},    {-1.5, "-1.5"}};
  for (const auto& c : cases) EXPECT_EQ(px::FormatNumber(c.v), c.text) << c.v;
}

// A frame at 60 Hz lasts 16.67 ms, which whole milliseconds can only average. The steps 16, 17, 17
// add up to 50 ms for three presents, so 20 such groups make exactly 1000 ms and no drift builds
// up.
TEST(Pacing, PresentStepsAre16Plus1On40Of60) {
  EXPECT_EQ(px::PresentStepMs(1), 16);
  EXPECT_EQ(px::PresentStepMs(2), 17);
  EXPECT_EQ(px::PresentStepMs(3), 17);
  int total = 0;
  for (int n = 1; n <= 60; ++n) total += px::PresentStepMs(n);
  EXPECT_EQ(total, 1000);
  EXPECT_EQ(px::PresentStepMs(61), px::PresentStepMs(1));
}

// Both checks take a narrow band around 60 Hz. A reported rate passes from 59 to 61, since
// displays may round 59.94 either way, and 0 for an unknown rate fails. Measured flips pass at
// 16.4 to 17.0 ms but fail at 16.0 and 17.2; 8.33 ms is a 120 Hz display.
TEST(Pacing, VsyncOnlyAtSixtyHertz) {
  const struct {
    int hz;
    bool sixty;
  } rates[] = {{0, false}, {50, false}, {58, false}, {59, true}, {60, true},
               {61, true}, {62, false}, {75, false}, {120, false}, {144, false}};
  for (const auto& r : rates) EXPECT_EQ(px::RefreshIsSixty(r.hz), r.sixty) << r.hz;
  const struct {
    double ms;
    bool sixty;
  } flips[] = {{0.5, false}, {8.33, false}, {6.94, false}, {16.0, false},
               {16.4, true}, {16.67, true}, {17.0, true}, {17.2, false}, {33.3, false}};
  for (const auto& f : flips) EXPECT_EQ(px::FlipsAtSixty(f.ms), f.sixty) << f.ms;
}

// The smaller of the two ratios sets the scale: 1080 / 768 = 1.40625 against 1920 / 1024 = 1.875.
// The width becomes 1024 * 1.40625 = 1440, and the 480 pixels left over are split into 240 on each
// side.
TEST(Pacing, TheLetterboxIsTheLargestCentredFrame) {
  const px::Box wide = px::Letterbox(1920, 1080, 1024, 768);
  EXPECT_EQ(wide.x, 240);
  EXPECT_EQ(wide.y, 0);
  EXPECT_EQ(wide.w, 1440);
  EXPECT_EQ(wide.h, 1080);
}

// The clock is virtual: Present moves it by 16 or 17 ms and no real time has to pass. 40 long and
// 20 short steps give 680 + 320 = 1000 ms, and the 600 further presents add exactly ten seconds.
TEST(HeadlessClock, SixtyPresentsTakeOneSecond) {
  px::HeadlessPlatform p;
  int seventeens = 0;
  for (int i = 1; i <= 60; ++i) {
    const uint32_t before = p.Millis();
    p.Present();
    const uint32_t step = p.Millis() - before;
    EXPECT_TRUE(step == 16 || step == 17) << "present " << i;
    seventeens += step == 17;
  }
  EXPECT_EQ(p.Millis(), 1000u);
  EXPECT_EQ(seventeens, 40);
  EXPECT_EQ(p.presents(), 60);
  for (int i = 0; i < 600; ++i) p.Present();
  EXPECT_EQ(p.Millis(), 11000u);
}

TEST(HeadlessClock, WaitTickReportsTicksPassedAndBlocksForAtLeastOne) {
  px::HeadlessPlatform p;
  // No present in between: each wait lasts one tick, 100 waits about 1.7 s.
  for (int i = 0; i < 100; ++i) EXPECT_EQ(p.WaitTick(), 1);
  // 100 ticks of 1000 / 60 ms are 1666.67 ms, rounded to 1667. Adding a rounded 17 ms for each
  // wait would have given 1700.
  EXPECT_EQ(p.Millis(), 1667u);
  // Presents move the clock; the wait returns what passed, at once.
  for (int i = 0; i < 6; ++i) p.Present();
  // Six presents are two groups of 16 + 17 + 17, or 100 ms, which is exactly six ticks. As they
  // have already passed, WaitTick reports them without moving the clock any further.
  const uint32_t now = p.Millis();
  EXPECT_EQ(p.WaitTick(), 6);
  EXPECT_EQ(p.Millis(), now);
  p.Present();
  EXPECT_EQ(p.WaitTick(), 1);
}

// Draws collect in a pending frame that LastFrameDraws does not show until Present closes it. The
// clear and the second text therefore stay hidden at first, and after the next Present they
// replace the old list instead of being added to it.
TEST(HeadlessDrawLog, HoldsOnlyTheLastPresentedFrame) {
  px::HeadlessPlatform p;
  px::Gfx gfx(&p);
  EXPECT_TRUE(p.LastFrameDraws().empty());
  gfx.DrawText(20, 20, "FPS: 1");
  gfx.Present();
  gfx.Clear();
  gfx.DrawText(20, 40, "MODE: 0");
  EXPECT_EQ(p.LastFrameDraws(), (std::vector<std::string>{"text 20 20 \"FPS: 1\"", "present"}));
  gfx.Present();
  EXPECT_EQ(p.LastFrameDraws(),
            (std::vector<std::string>{"clear", "text 20 40 \"MODE: 0\"", "present"}));
}

TEST(HeadlessSound, PlaysOnNewChannelsForTheLengthOfTheWave) {
  px::HeadlessPlatform p;
  const std::vector<uint8_t> tick = MakeWav(22050, 16, 4851);  // 0.22 s
  const std::vector<uint8_t> alert = MakeWav(56000, 16, 21840); // 0.39 s
  const int s1 = p.LoadSound(tick.data(), tick.size(), "data\\sfx\\tick.wav");
  const int s2 = p.LoadSound(alert.data(), alert.size(), "data\\sfx\\alert_high_5.wav");
  ASSERT_GT(s1, 0);
  ASSERT_GT(s2, 0);
  // Begins with the right tag but ends before any format or data chunk, so the load must fail with
  // handle 0 instead of reading past the six bytes.
  const std::vector<uint8_t> junk = {'R', 'I', 'F', 'F', 0, 0};
  EXPECT_EQ(p.LoadSound(junk.data(), junk.size(), "bad"), 0);
  EXPECT_EQ(p.LoadSound(nullptr, 0, "none"), 0);
  EXPECT_EQ(p.PlaySound(0), 0);  // an empty handle plays nothing and logs nothing

  const int c1 = p.PlaySound(s1);
  const int c2 = p.PlaySound(s2);
  EXPECT_EQ(c1, 1);
  EXPECT_EQ(c2, 2);
  // 13 presents are four groups of 50 ms and one step of 16 ms, so 216 ms, just short of the 220
  // ms sound. The 14th adds 17 ms and passes its end, while the 390 ms sound goes on.
  for (int i = 0; i < 13; ++i) p.Present();  // 216 ms
  EXPECT_TRUE(p.ChannelPlaying(c1));
  p.Present();  // 233 ms
  EXPECT_FALSE(p.ChannelPlaying(c1));
  EXPECT_TRUE(p.ChannelPlaying(c2));
  p.StopChannel(c2);
  EXPECT_FALSE(p.ChannelPlaying(c2));
  const int c3 = p.PlaySound(s1);
  EXPECT_EQ(c3, 3);  // never an old channel
  EXPECT_FALSE(p.ChannelPlaying(c1));
  EXPECT_FALSE(p.ChannelPlaying(0));
  EXPECT_FALSE(p.ChannelPlaying(99));
  // Stopping a channel that was never handed out does no harm but is still logged, as the last
  // expected line shows. A sound that simply runs out, like the one on c1, leaves no stop line.
  p.StopChannel(99);

  EXPECT_EQ(p.TakeSoundLog(),
            (std::vector<std::string>{"sound data\\sfx\\tick.wav channel=1",
                                      "sound data\\sfx\\alert_high_5.wav channel=2",
                                      "stop channel=2", "sound data\\sfx\\tick.wav channel=3",
                                      "stop channel=99"}));
  // Taking the log also empties it, so a second call returns only what happened since the first.
  EXPECT_TRUE(p.TakeSoundLog().empty());
}

// A sound is over at the present where its last millisecond ends, one frame
// before a sound that is a millisecond longer; alerts restart on that frame.
TEST(HeadlessSound, ASoundEndingExactlyOnAPresentIsOverAtThatPresent) {
  constexpr int kRate = 8000;  // 8 sample frames a millisecond: lengths are exact
  // lastPlayingPresent is the number of the last present after which the sound must still be
  // heard; 0 means that it is already over at present 1.
  struct Case { int startPresent, ms, lastPlayingPresent; };
  const Case cases[] = {
      {0, 16, 0},    // ends on present 1 (16 ms)
      {0, 100, 5},   // ends on present 6 (100 ms)
      {0, 101, 6},   // ends a millisecond after present 6
      {1, 34, 2},    // started at 16 ms, ends on present 3 (50 ms)
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.ms) + " ms from present " + std::to_string(c.startPresent));
    px::HeadlessPlatform p;
    const std::vector<uint8_t> wav = MakeWav(kRate, 16, c.ms * kRate / 1000);
    // With 8 sample frames a millisecond the division leaves no remainder: 101 ms become 808
    // frames. A rounded length could move the end across a present and hide the edge under test.
    const int sound = p.LoadSound(wav.data(), wav.size(), "beep");
    ASSERT_GT(sound, 0);
    for (int n = 1; n <= c.startPresent; ++n) p.Present();
    const int channel = p.PlaySound(sound);
    EXPECT_TRUE(p.ChannelPlaying(channel));
    // Runs one present past the last playing one, so both sides of the edge are checked. For the
    // 100 ms sound these are presents 1 to 6: playing through 5 (83 ms) and over at 6 (100 ms).
    for (int n = c.startPresent + 1; n <= c.lastPlayingPresent + 1; ++n) {
      p.Present();
      EXPECT_EQ(p.ChannelPlaying(channel), n <= c.lastPlayingPresent)
          << "present " << n << " at " << p.Millis() << " ms";
    }
  }
}

using HeadlessFiles = TempDirTest;

// Only the presence of a regular file counts here: four bytes that no decoder could play are
// enough for "ok". The backslashes in the path are translated to find the file, but the log keeps
// the path as it was passed. Stop and close are logged even when nothing has been opened.
TEST_F(HeadlessFiles, MusicOpenReportsWhetherTheTrackExists) {
  fs::create_directories("data/music");
  std::ofstream("data/music/track0.ogg") << "OggS";
  px::HeadlessPlatform p;
  p.MusicStop();
  p.MusicClose();
  EXPECT_TRUE(p.MusicOpen("data\\music\\track0.ogg"));
  p.MusicPlay();
  EXPECT_FALSE(p.MusicOpen("data\\music\\track1.ogg"));
  EXPECT_FALSE(p.MusicOpen("data\\music"));  // a directory is no track
  EXPECT_EQ(p.TakeSoundLog(),
            (std::vector<std::string>{"music stop", "music close",
                                      "music open data\\music\\track0.ogg ok", "music play",
                                      "music open data\\music\\track1.ogg missing",
                                      "music open data\\music missing"}));
}

TEST_F(HeadlessFiles, ReadWriteRemoveFailCleanly) {
  px::HeadlessPlatform p;
  fs::create_directories("opt.dat");  // a directory where a file is expected
  EXPECT_FALSE(p.IsRegularFile("opt.dat"));
  std::vector<uint8_t> bytes = {9};
  EXPECT_FALSE(p.ReadFile("opt.dat", bytes));
  // A failed read must leave the caller's buffer as it was, which is why it starts with a marker
  // byte instead of empty.
  EXPECT_EQ(bytes, std::vector<uint8_t>{9});
  EXPECT_FALSE(p.RemoveFile("opt.dat"));
  EXPECT_FALSE(p.ReadFile("api.dat", bytes));
  // Writing does not create missing parent directories.
  EXPECT_FALSE(p.WriteFile("no/such/dir/api.dat", {1, 2}));
  EXPECT_FALSE(p.RemoveFile("api.dat"));

  const std::vector<uint8_t> api = {0xE1, 0x10, 0, 0, 1, 0, 0, 0};
  EXPECT_TRUE(p.WriteFile("api.dat", api));
  EXPECT_TRUE(p.IsRegularFile("api.dat"));
  EXPECT_TRUE(p.ReadFile("api.dat", bytes));
  EXPECT_EQ(bytes, api);
  EXPECT_TRUE(p.WriteFile("api.dat", {}));  // truncates
  // An empty file is a successful read that clears the buffer, unlike a missing file, which
  // returns false.
  EXPECT_TRUE(p.ReadFile("api.dat", bytes));
  EXPECT_TRUE(bytes.empty());
  EXPECT_TRUE(p.RemoveFile("api.dat"));
  EXPECT_FALSE(p.IsRegularFile("api.dat"));
}

TEST(HeadlessInput, ScriptedStateAndWindowOperations) {
  px::HeadlessPlatform p;
  p.SetKey(27, true);
  p.SetKey(300, true);  // out of range: ignored
  p.SetButton(1, true);
  // Like key 300, button 4 is outside the accepted range: setting it is ignored and asking for it
  // returns false.
  p.SetButton(4, true);
  EXPECT_TRUE(p.KeyDown(27));
  EXPECT_FALSE(p.KeyDown(-1));
  EXPECT_FALSE(p.KeyDown(300));
  EXPECT_TRUE(p.ButtonDown(1));
  EXPECT_FALSE(p.ButtonDown(4));
  p.SetKey(27, false);
  EXPECT_FALSE(p.KeyDown(27));

  // A close request is handed out once. Taking it clears it, so the same request cannot close two
  // screens in turn.
  EXPECT_FALSE(p.TakeCloseRequest());
  p.RequestClose();
  EXPECT_TRUE(p.TakeCloseRequest());
  EXPECT_FALSE(p.TakeCloseRequest());

  EXPECT_TRUE(p.ModeExists(1024, 768, 32, 60));
  p.SetNoDisplay(true);
  EXPECT_FALSE(p.ModeExists(1024, 768, 32, 0));
  EXPECT_TRUE(p.OpenDisplay("PX-719", 1, 0));  // only the mode test fails

  int l, t, r, b;
  // The two sums are those of a centred 480 x 360 window. They hold for a desktop of 1920 x 1080:
  // 960 - 240 = 720 and 540 - 180 = 360.
  p.DesktopRect(l, t, r, b);
  EXPECT_EQ(r / 2 - 240, 720);
  EXPECT_EQ(b / 2 - 180, 360);
  EXPECT_TRUE(p.OpenWindow("PX-719 - Startup Menu", 480, 360));
  p.MoveWindow(720, 360);
  p.SetMouse(30, 40);
  int x, y;
  // The desktop position is the window corner plus the mouse position inside the window: 720 + 30
  // = 750 and 360 + 40 = 400. MousePos stays relative to the window.
  p.CursorDesktop(x, y);
  EXPECT_EQ(x, 750);
  EXPECT_EQ(y, 400);
  p.MousePos(x, y);
  EXPECT_EQ(x, 30);
  EXPECT_EQ(y, 40);
}

// ---------------------------------------------------------------- screenshots

class HeadlessScreenshot : public TempDirTest {
 protected:
  // Screenshots need a frame replay to turn the logged draws into pixels; without one Screenshot
  // returns false.
  HeadlessScreenshot() { platform.SetFrameReplay(px::MakeSdlReplay()); }
  // Encodes with alpha so that the test colours arrive unchanged, and loads with nearest-pixel
  // sampling. Edges then stay hard under scaling, which lets the tests compare exact colours on
  // both sides of an edge.
  int Image(int w, int h, const std::vector<uint32_t>& argb) {
    const std::vector<uint8_t> png = EncodePng(argb, w, h, PngKind::Rgba);
    return gfx.LoadImage("img", png.data(), png.size(), 0);  // nearest pixel
  }
  int Solid(int w, int h, uint32_t argb) { return Image(w, h, std::vector<uint32_t>(size_t(w) * h, argb)); }
  // Left half green, right half blue.
  int Halves(int w, int h) {
    std::vector<uint32_t> px(size_t(w) * h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) px[size_t(y) * w + x] = x < w / 2 ? 0xFF00FF00u : 0xFF0000FFu;
    return Image(w, h, px);
  }
  // Goes through a real file: writes the shot into the test's temporary directory and reads it
  // back into `shot`. The size check matters because At works with a fixed row length of 1024.
  void Shoot() {
    ASSERT_TRUE(platform.Screenshot("shot.png"));
    int w = 0, h = 0;
    ASSERT_TRUE(pxtest::ReadPngFile("shot.png", shot, w, h));
    ASSERT_EQ(w, 1024);
    ASSERT_EQ(h, 768);
  }
  // Drops the alpha byte, so results compare with plain 0xRRGGBB values. Valid positions are 0 to
  // 1023 and 0 to 767.
  uint32_t At(int x, int y) const { return shot[size_t(y) * 1024 + x] & 0xFFFFFF; }

  // Must stay declared before gfx, which is given its address: members are built in this order and
  // destroyed in reverse, so the platform outlives its user.
  px::HeadlessPlatform platform;
  px::Gfx gfx{&platform};
  std::vector<uint32_t> shot;
};

// Each draw leaves its mark in its own part of the frame, and state carries over from one draw to
// the next until it is set again or reset. Moving a Set call therefore changes the later draws
// too. The checks after Shoot mostly take a pixel just inside and one just outside an expected
// edge.
TEST_F(HeadlessScreenshot, ReplaysTheLastFrameWithTheWholeDrawState) {
  constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kBlack = 0;
  const int red = Solid(4, 4, 0xFFFF0000u);
  const int white = Solid(8, 8, 0xFFFFFFFFu);
  const int halves = Halves(8, 4);

  gfx.DrawImage(red, 500, 700);  // an earlier frame: not in the shot
  gfx.Present();
  gfx.Clear();

  gfx.SetScale(2, 2);
  // 4 pixels at scale 2 cover 10 to 17, so 17 is the last red pixel and 18 is black.
  gfx.DrawImage(red, 10, 10);
  gfx.SetScale(-1, 1);
  // The 8 pixels cover 92 to 99 in reverse order: the blue half lies at 92 to 95 and the green
  // half at 96 to 99.
  gfx.DrawImage(halves, 100, 100);  // mirrored about the handle: ends at x = 100
  gfx.SetScale(1, 1);
  gfx.SetRotation(90);
  // The image's width now runs downwards: green covers y 200 to 203 and blue y 204 to 207. Its 4
  // rows lie at x 196 to 199, so (201, 201) stays black.
  gfx.DrawImage(halves, 200, 200);  // clockwise: runs down from (200, 200), left of x = 200
  gfx.SetRotation(0);
  gfx.SetScale(4, 4);
  // A red base of 16 x 16 pixels, 300 to 315, under the next two draws. Half-transparent white
  // over it keeps red at 255 and lifts green and blue to about 128; the masked white at 308 covers
  // it fully.
  gfx.DrawImage(red, 300, 300);
  gfx.SetScale(1, 1);
  gfx.SetBlend(px::Blend::Alpha);
  gfx.SetAlpha(0.5f);
  gfx.DrawImage(white, 300, 300);
  gfx.SetBlend(px::Blend::Mask);
  gfx.DrawImage(white, 308, 308);   // mask blending ignores the alpha
  gfx.SetAlpha(1);
  // The draw colour multiplies the image colours, so a white image comes out green. It has to go
  // back to white afterwards or the red image would turn black.
  gfx.SetColor(0, 255, 0);
  gfx.DrawImage(white, 400, 400);
  gfx.SetColor(255, 255, 255);
  gfx.SetViewport(500, 500, 4, 4);
  // Scaled to 16 x 16 the image would reach 515, but the viewport lets only 500 to 503 through.
  gfx.SetScale(4, 4);
  gfx.DrawImage(red, 500, 500);
  gfx.ResetState();
  gfx.SetOrigin(10, 20);
  gfx.SetHandle(red, 2, 2);
  // 700 + 10 - 2 = 708 and 300 + 20 - 2 = 318 give the top left corner. At scale 1 the image ends
  // at (711, 321).
  gfx.DrawImage(red, 700, 300);
  gfx.ResetState();
  gfx.DrawText(600, 600, "#");
  gfx.Present();
  Shoot();

  EXPECT_EQ(At(500, 700), kBlack);
  EXPECT_EQ(At(10, 10), kRed);
  EXPECT_EQ(At(17, 17), kRed);
  EXPECT_EQ(At(18, 17), kBlack);
  EXPECT_EQ(At(91, 101), kBlack);
  EXPECT_EQ(At(92, 101), kBlue);
  EXPECT_EQ(At(95, 101), kBlue);
  EXPECT_EQ(At(96, 101), kGreen);
  EXPECT_EQ(At(99, 101), kGreen);
  EXPECT_EQ(At(100, 101), kBlack);
  EXPECT_EQ(At(198, 201), kGreen);
  EXPECT_EQ(At(198, 206), kBlue);
  EXPECT_EQ(At(201, 201), kBlack);
  const uint32_t blended = At(303, 303);
  EXPECT_EQ(blended >> 16, 0xFFu);
  EXPECT_NEAR(int((blended >> 8) & 0xFF), 128, 2);
  EXPECT_NEAR(int(blended & 0xFF), 128, 2);
  EXPECT_EQ(At(312, 312), 0xFFFFFFu);
  EXPECT_EQ(At(403, 403), kGreen);
  EXPECT_EQ(At(503, 503), kRed);
  EXPECT_EQ(At(504, 504), kBlack);  // clipped by the viewport
  EXPECT_EQ(At(708, 318), kRed);    // origin (10, 20) plus position, minus the handle
  EXPECT_EQ(At(711, 321), kRed);
  EXPECT_EQ(At(712, 322), kBlack);
  // Counts white pixels in the 8 x 8 cell instead of comparing a glyph shape, so the test does not
  // depend on the exact font.
  int ink = 0;
  for (int y = 600; y < 608; ++y)
    for (int x = 600; x < 608; ++x) ink += At(x, y) == 0xFFFFFFu;
  EXPECT_GT(ink, 10);
}

// The shot is drawn from the log when Screenshot is called, not when the frame is presented. An
// image freed in between can no longer be drawn: its entry is skipped, the rest succeeds and the
// place stays black.
TEST_F(HeadlessScreenshot, FreedImagesAreSkippedAndBadPathsFail) {
  const int red = Solid(4, 4, 0xFFFF0000u);
  gfx.DrawImage(red, 0, 0);
  gfx.Present();
  gfx.FreeImage(red);
  Shoot();
  EXPECT_EQ(At(1, 1), 0u);
  EXPECT_FALSE(platform.Screenshot("no/such/dir/shot.png"));
  px::HeadlessPlatform withoutReplay;
  EXPECT_FALSE(withoutReplay.Screenshot("shot.png")) << "no frame replay, no screenshot";
}

// ---------------------------------------------------------------- SDL platform

TEST(SdlKeys, ScancodesTranslateToUsVirtualKeys) {
  // Scancodes name key positions, so the result does not depend on the keyboard layout in use.
  // Keys without an entry give 0, which also covers the mute key.
  const struct {
    SDL_Scancode sc;
    int vk;
  } cases[] = {
      {SDL_SCANCODE_A, 65},          {SDL_SCANCODE_Z, 90},          {SDL_SCANCODE_0, 48},
      {SDL_SCANCODE_1, 49},          {SDL_SCANCODE_9, 57},          {SDL_SCANCODE_F1, 112},
      {SDL_SCANCODE_F12, 123},       {SDL_SCANCODE_LEFT, 37},       {SDL_SCANCODE_UP, 38},
      {SDL_SCANCODE_RIGHT, 39},      {SDL_SCANCODE_DOWN, 40},       {SDL_SCANCODE_KP_0, 96},
      {SDL_SCANCODE_KP_9, 105},      {SDL_SCANCODE_KP_MULTIPLY, 106}, {SDL_SCANCODE_KP_DIVIDE, 111},
      {SDL_SCANCODE_NUMLOCKCLEAR, 144}, {SDL_SCANCODE_SCROLLLOCK, 145}, {SDL_SCANCODE_SEMICOLON, 186},
      {SDL_SCANCODE_GRAVE, 192},     {SDL_SCANCODE_LEFTBRACKET, 219}, {SDL_SCANCODE_APOSTROPHE, 222},
      {SDL_SCANCODE_NONUSBACKSLASH, 226}, {SDL_SCANCODE_SPACE, 32}, {SDL_SCANCODE_RETURN, 13},
      {SDL_SCANCODE_ESCAPE, 27},     {SDL_SCANCODE_TAB, 9},         {SDL_SCANCODE_BACKSPACE, 8},
      {SDL_SCANCODE_LSHIFT, 160},    {SDL_SCANCODE_RSHIFT, 161},    {SDL_SCANCODE_LCTRL, 162},
      {SDL_SCANCODE_RCTRL, 163},     {SDL_SCANCODE_LALT, 164},      {SDL_SCANCODE_RALT, 165},
      {SDL_SCANCODE_UNKNOWN, 0},     {SDL_SCANCODE_MUTE, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(px::sdl::VirtualKeyFromScancode(c.sc), c.vk) << c.sc;
}

TEST(SdlKeys, ModifiersAreSidedAndAltGrReportsControlAndAlt) {
  Uint8 state[SDL_NUM_SCANCODES] = {};
  // Left uninitialised on purpose of the check: VirtualKeysDown has to write the false entries as
  // well as the true ones.
  bool down[256];
  state[SDL_SCANCODE_RALT] = 1;
  px::sdl::VirtualKeysDown(state, SDL_NUM_SCANCODES, false, down);
  EXPECT_TRUE(down[165]);
  EXPECT_FALSE(down[162]);
  // With the flag set, right Alt counts as AltGr and also reports left Control (162), as Windows
  // does. The MODE scancode further down does so even without the flag.
  px::sdl::VirtualKeysDown(state, SDL_NUM_SCANCODES, true, down);
  EXPECT_TRUE(down[165]);
  EXPECT_TRUE(down[162]);
  state[SDL_SCANCODE_RALT] = 0;
  state[SDL_SCANCODE_MODE] = 1;
  state[SDL_SCANCODE_LSHIFT] = 1;
  px::sdl::VirtualKeysDown(state, SDL_NUM_SCANCODES, false, down);
  EXPECT_TRUE(down[162] && down[165] && down[160]);
  // The side-neutral codes for Shift, Control and Alt stay false; only the codes 160 to 165 report
  // modifiers.
  for (int generic : {16, 17, 18}) EXPECT_FALSE(down[generic]);
}

class SdlDummy : public ::testing::Test {
 protected:
  // SDL reads these variables when its subsystems start, so they must be set before a test opens a
  // display or audio. The final 1 replaces values already present in the environment.
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
  }
};

TEST_F(SdlDummy, SoftwareDisplayOpensAndMissingDriverFails) {
  px::SdlPlatform p;
  // The failed attempt must leave the platform usable, because the same object opens the software
  // display next.
  EXPECT_FALSE(p.OpenDisplay("PX-719", 0, 60));  // no OpenGL on the dummy driver
  ASSERT_TRUE(p.OpenDisplay("PX-719", 1, 0));
  EXPECT_EQ(p.RendererName(), "software");
  px::Gfx gfx(&p);
  const std::vector<uint8_t> png = SolidPng(8, 8, 0xFFFF0000u);
  const int image = gfx.LoadImage("img", png.data(), png.size(), 3);
  EXPECT_GT(image, 0);
  gfx.DrawImage(image, 10, 10);
  gfx.DrawText(20, 20, "FPS: 60");
  gfx.Present();
  // Starts outside the valid range, so the checks fail if MousePos writes nothing.
  int x = -1, y = -1;
  p.MousePos(x, y);
  EXPECT_GE(x, 0);
  EXPECT_LT(x, 1024);
  EXPECT_GE(y, 0);
  EXPECT_LT(y, 768);
  EXPECT_FALSE(p.TakeCloseRequest());
}

TEST_F(SdlDummy, ChannelHandlesStayTiedToTheirSound) {
  px::SdlPlatform p;
  const std::vector<uint8_t> shortWav = MakeWav(22050, 16, 441);     // 20 ms
  // Long enough to be still playing while the checks below run in real time.
  const std::vector<uint8_t> longWav = MakeWav(22050, 16, 22050 * 3);  // 3 s
  // A sound loaded before InitAudio gets a lasting handle: playing it returns 0 for now, and the
  // same handle plays once audio is up.
  const int early = p.LoadSound(shortWav.data(), shortWav.size(), "short");  // before the mixer
  ASSERT_GT(early, 0);
  // 30 bytes end inside the 44-byte header, before the data chunk.
  const std::vector<uint8_t> truncated(shortWav.begin(), shortWav.begin() + 30);
  EXPECT_EQ(p.LoadSound(truncated.data(), truncated.size(), "cut"), 0);
  EXPECT_EQ(p.PlaySound(early), 0);  // silent until audio is up
  ASSERT_TRUE(p.InitAudio());
  const int later = p.LoadSound(longWav.data(), longWav.size(), "long");
  ASSERT_GT(later, 0);
  const std::vector<uint8_t> junk = {1, 2, 3};
  EXPECT_EQ(p.LoadSound(junk.data(), junk.size(), "junk"), 0);

  const int a = p.PlaySound(early);
  ASSERT_GT(a, 0);
  // Audio runs in real time here, so this polls for at most 200 * 10 ms = 2 s until the 20 ms
  // sound has ended.
  for (int i = 0; i < 200 && p.ChannelPlaying(a); ++i) SDL_Delay(10);
  EXPECT_FALSE(p.ChannelPlaying(a));
  const int b = p.PlaySound(later);  // very likely the same mixer channel as a
  ASSERT_GT(b, 0);
  // The handle names one playing of a sound, not the mixer channel. If it were the bare channel
  // number, the finished sound would seem to play again and stopping it would cut off the new one.
  EXPECT_NE(a, b);
  EXPECT_TRUE(p.ChannelPlaying(b));
  EXPECT_FALSE(p.ChannelPlaying(a));
  p.StopChannel(a);  // a stale handle stops nothing
  EXPECT_TRUE(p.ChannelPlaying(b));
  p.StopChannel(b);
  EXPECT_FALSE(p.ChannelPlaying(b));
  EXPECT_EQ(p.PlaySound(0), 0);
  EXPECT_FALSE(p.ChannelPlaying(0));
}

using SdlMusic = TempDirTest;

TEST_F(SdlMusic, MissingTrackOpensNothing) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  px::SdlPlatform p;
  ASSERT_TRUE(p.InitAudio());
  p.MusicStop();
  p.MusicClose();
  EXPECT_FALSE(p.MusicOpen("data\\music\\track0.ogg"));
  p.MusicPlay();  // plays nothing
  fs::create_directories("data/music");
  // The file exists but is no music, so the open must fail. The headless platform would accept it,
  // as it does not look at the contents.
  std::ofstream("data/music/track1.ogg") << "not an ogg";
  EXPECT_FALSE(p.MusicOpen("data\\music\\track1.ogg"));
}

TEST_F(SdlMusic, ShippedTrackOpensAndLoops) {
  const fs::path track = fs::path(PX_SOURCE_DIR) / "data/music/track0.ogg";
  // Skips instead of failing where the source tree has no track.
  if (!fs::is_regular_file(track)) GTEST_SKIP() << "no music track in this tree";
  fs::create_directories("data/music");
  // Copied into the temporary directory because the game's music paths are relative to the working
  // directory.
  fs::copy_file(track, "data/music/track0.ogg");
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  px::SdlPlatform p;
  ASSERT_TRUE(p.InitAudio());
  ASSERT_TRUE(p.MusicOpen("data\\music\\track0.ogg"));
  p.MusicPlay();
  // Asks the mixer itself, since the platform calls used here return nothing that shows whether
  // music is playing.
  EXPECT_EQ(Mix_PlayingMusic(), 1);
  p.MusicStop();
  EXPECT_EQ(Mix_PlayingMusic(), 0);
  p.MusicClose();
  p.MusicPlay();  // closed: plays nothing
  EXPECT_EQ(Mix_PlayingMusic(), 0);
}

}  // namespace
