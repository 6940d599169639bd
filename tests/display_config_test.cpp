// display.cfg and the geometry of the game display: the parser with its
// defaults for anything it cannot use, the first window size, the picture
// box of both scale modes and the mouse mapping through it.
#include <gtest/gtest.h>

#include <string>

#include "platform/display_config.h"

namespace px {
namespace {

// Builds the expected value for a windowed setup. A size of 0 x 0 means that no size is set: the
// text "mode = windowed" without a size must parse to Windowed(0, 0).
DisplayConfig Windowed(int w, int h, DisplayScale scale = DisplayScale::Fit) {
  DisplayConfig c;
  c.mode = DisplayMode::Windowed;
  c.scale = scale;
  c.windowW = w;
  c.windowH = h;
  return c;
}

TEST(DisplayConfigFile, FormatThenParseGivesTheSameSettings) {
  // The smallest and the largest window are both in the list because the limits themselves must be
  // accepted. 0 x 0 lies below the minimum but must survive the round trip too, as the mark for no
  // stored size.
  const DisplayConfig configs[] = {DisplayConfig{}, Windowed(0, 0), Windowed(1280, 960, DisplayScale::Integer),
                                   Windowed(kMinWindowW, kMinWindowH), Windowed(kMaxWindowSide, kMaxWindowSide)};
  for (const DisplayConfig& c : configs) {
    const std::string text = FormatDisplayConfig(c);
    EXPECT_EQ(ParseDisplayConfig(text), c) << text;
  }
}

TEST(DisplayConfigFile, ReadsSpacingCommentsAndLineEndsAsThePlayerMayWriteThem) {
  // The last line has no line end on purpose, so the height is kept only if the parser also takes
  // a final line that stops at the end of the text.
  EXPECT_EQ(ParseDisplayConfig("# mine\r\n  mode=windowed  \r\nscale\t=\tinteger\r\n"
                               "window_width = 2048\nwindow_height=1536"),
            Windowed(2048, 1536, DisplayScale::Integer));
}

TEST(DisplayConfigFile, AnythingUnusableLeavesTheDefault) {
  using namespace std::string_literals;
  // The text is a std::string, not a char pointer, so that the cases with the s suffix keep the
  // bytes after an embedded NUL. Each case compares the whole config: when one side of the window
  // size is unusable, the valid 960 beside it must be dropped as well.
  const struct {
    std::string text;
    DisplayConfig expected;
  } cases[] = {
      {"", DisplayConfig{}},
      {"mode = Windowed\nscale = smooth\n", DisplayConfig{}},            // values are exact words
      {"mode windowed\n= windowed\nmode = \n", DisplayConfig{}},        // no key, no value, no '='
      {"colour = green\nmode = windowed\n", Windowed(0, 0)},           // unknown keys are skipped
      {"mode = windowed\nmode = fullscreen\n", DisplayConfig{}},        // the last line wins
      {"window_width = 1280\n", DisplayConfig{}},                       // a size needs both sides
      {"window_width = 1280\nwindow_height = 100\n", DisplayConfig{}},  // below the smallest window
      {"window_width = 16385\nwindow_height = 960\n", DisplayConfig{}},
      {"window_width = -1280\nwindow_height = 960\n", DisplayConfig{}},
      {"window_width = 1280px\nwindow_height = 960\n", DisplayConfig{}},
      {"window_width = 99999999999999999999\nwindow_height = 960\n", DisplayConfig{}},
      {"window_width = 0x500\nwindow_height = 960\n", DisplayConfig{}},
      // a NUL spoils its own line only
      {"mode = windowed\0garbage\nscale = integer"s, {DisplayMode::Fullscreen, DisplayScale::Integer, 0, 0}},
      {"\xff\xfe\x00\x01=\x80\n"s, DisplayConfig{}},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseDisplayConfig(c.text), c.expected) << c.text;
}

TEST(DisplayConfigFile, BinaryGarbageWithNulBytesParsesToDefaults) {
  std::string garbage;
  // 7919 is odd, so its multiples run through all 256 byte values before they repeat: 0, 239, 222,
  // 205 and so on, 16 rounds in 4096 bytes. Line feeds, '=' and NUL therefore all occur, and the
  // first byte is a NUL.
  for (int i = 0; i < 4096; ++i) garbage += static_cast<char>((i * 7919) & 0xff);
  EXPECT_EQ(ParseDisplayConfig(garbage), DisplayConfig{});
}

TEST(DisplayGeometry, FirstWindowIsTheLargestWholeMultipleInNinetyPercentOfTheDesktop) {
  const struct {
    int desktopW, desktopH, w, h;
  } cases[] = {
      {1920, 1080, 1024, 768},  // 1728 x 972 has room for one
      {1024, 768, 1024, 768},   // not even one fits: the frame itself
      {800, 600, 1024, 768},
      {2560, 1440, 1024, 768},
      {2560, 1800, 2048, 1536},  // 2304 x 1620: exactly two
      {2275, 1707, 1024, 768},   // 2047.5 x 1536.3: just short of two
      {3840, 2160, 2048, 1536},
      {7680, 4320, 5120, 3840},
      {0, 0, 1024, 768},
  };
  // The tighter side decides the multiple, and it never falls below one. For 7680 x 4320, 90
  // percent is 6912 x 3888, which holds 6 frames across but only 5 down, hence 5120 x 3840. An
  // unknown desktop of 0 x 0 also gets one frame.
  for (const auto& c : cases) {
    const Size s = FirstWindowSize(c.desktopW, c.desktopH, 1024, 768);
    EXPECT_EQ(s.w, c.w) << c.desktopW << "x" << c.desktopH;
    EXPECT_EQ(s.h, c.h) << c.desktopW << "x" << c.desktopH;
  }
}

TEST(DisplayGeometry, PictureBoxOfBothScaleModes) {
  const struct {
    int outW, outH;
    DisplayScale scale;
    Box box;
  } cases[] = {
      {1920, 1080, DisplayScale::Fit, {240, 0, 1440, 1080}},
      {1920, 1080, DisplayScale::Integer, {448, 156, 1024, 768}},
      {2048, 1536, DisplayScale::Integer, {0, 0, 2048, 1536}},
      {3000, 1600, DisplayScale::Integer, {476, 32, 2048, 1536}},
      {768, 288, DisplayScale::Fit, {192, 0, 384, 288}},
      {768, 288, DisplayScale::Integer, {192, 0, 384, 288}},  // smaller than the frame: scaled down
      {1024, 768, DisplayScale::Fit, {0, 0, 1024, 768}},
  };
  // The smaller of the two side ratios sets the scale, and the rest is split evenly into bars. Fit
  // in 1920 x 1080 scales by 1080 / 768 = 1.40625, so the picture is 1440 wide and starts at (1920
  // - 1440) / 2 = 240. Integer in 3000 x 1600 rounds 2.08 down to 2, leaving bars of 476 and 32.
  for (const auto& c : cases) {
    const Box b = PictureBox(c.outW, c.outH, 1024, 768, c.scale);
    EXPECT_EQ(b.x, c.box.x) << c.outW << "x" << c.outH;
    EXPECT_EQ(b.y, c.box.y) << c.outW << "x" << c.outH;
    EXPECT_EQ(b.w, c.box.w) << c.outW << "x" << c.outH;
    EXPECT_EQ(b.h, c.box.h) << c.outW << "x" << c.outH;
  }
}

TEST(DisplayGeometry, OutputPixelsMapToFramePixelsAndTheBarsClampToTheEdges) {
  const Box fit{240, 0, 1440, 1080};
  const Box integer{448, 156, 1024, 768};
  const struct {
    Box box;
    int ox, oy, x, y;
  } cases[] = {
      {fit, 240, 0, 0, 0},          {fit, 1679, 1079, 1023, 767}, {fit, 960, 540, 512, 384},
      {fit, 10, 500, 0, 355},       {fit, 1900, 500, 1023, 355},  {integer, 448, 156, 0, 0},
      {integer, 1471, 923, 1023, 767}, {integer, 0, 0, 0, 0},     {integer, 1919, 1079, 1023, 767},
      {Box{0, 0, 0, 0}, 5, 5, 0, 0},
  };
  // The offset into the box is scaled to the frame and rounded down: y 500 gives 500 * 768 / 1080
  // = 355.6, so 355. Points in the bars clamp, as x 10 does to 0 and x 1900 to 1023. The empty box
  // must give 0, 0 rather than divide by its zero size.
  for (const auto& c : cases) {
    // No case expects -1, so an output that is left unwritten fails even where 0 is the right
    // answer.
    int x = -1, y = -1;
    OutputToFrame(c.ox, c.oy, c.box, 1024, 768, x, y);
    EXPECT_EQ(x, c.x) << c.ox << "," << c.oy;
    EXPECT_EQ(y, c.y) << c.ox << "," << c.oy;
  }
}

}  // namespace
}  // namespace px
