// Image decoding, masks, strips, handle points and the draw state of Gfx,
// observed through the headless platform.
#include <gtest/gtest.h>

#include "platform/gfx.h"
#include "platform/headless/headless_platform.h"
#include "platform_png.h"

using pxtest::EncodePng;
using pxtest::PngKind;
using pxtest::SolidPng;

namespace {

// Colours are packed with alpha in the top byte, then red, green and blue.
constexpr uint32_t kMagenta = 0xFFFF00FFu;
constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kBlue = 0xFF0000FFu;

// Keeps the draw calls as submitted, besides the headless log.
class CapturingPlatform : public px::HeadlessPlatform {
 public:
  // Passes the call on after keeping it, so the text log and the captured calls describe the same
  // draws.
  void Draw(const px::DrawCall& call) override {
    calls.push_back(call);
    HeadlessPlatform::Draw(call);
  }
  // Grows over the whole test and is not emptied by Present, so indexes count from the test's
  // first draw.
  std::vector<px::DrawCall> calls;
};

class GfxTest : public ::testing::Test {
 protected:
  int Load(const std::vector<uint8_t>& png, int options) {
    return gfx.LoadImage("img", png.data(), png.size(), options);
  }
  // Needs a live handle: Get gives null for a freed one, and the result is dereferenced unchecked.
  const std::vector<uint32_t>& Pixels(int image) {
    return *platform.TexturePixels(gfx.Get(image)->texture);
  }

  // Must stay declared before gfx. Members are built in this order and destroyed in reverse, so
  // the platform outlives the Gfx that points to it.
  CapturingPlatform platform;
  px::Gfx gfx{&platform};
};

// A 3 x 1 picture: red, magenta, blue.
std::vector<uint32_t> RedMagentaBlue() { return {kRed, kMagenta, kBlue}; }

TEST_F(GfxTest, DecodesEveryColourType) {
  struct Case {
    PngKind kind;
    uint32_t expectedMiddle;
  } cases[] = {
      {PngKind::Rgb, kMagenta},
      {PngKind::Rgba, 0x80FF00FFu},
      {PngKind::Palette, kMagenta},
      {PngKind::Gray, 0xFFFFFFFFu},
  };
  for (const Case& c : cases) {
    // Loaded with options 0, so no mask applies and the magenta middle keeps its full alpha.
    std::vector<uint32_t> src = RedMagentaBlue();
    // Half alpha shows that the file's own alpha channel reaches the texture unchanged.
    if (c.kind == PngKind::Rgba) src[1] = 0x80FF00FFu;
    // A grey file can't hold the colours, so the middle pixel is white between black and mid grey.
    if (c.kind == PngKind::Gray) src = {0xFF000000u, 0xFFFFFFFFu, 0xFF808080u};
    const std::vector<uint8_t> png = EncodePng(src, 3, 1, c.kind);
    const int image = Load(png, 0);
    ASSERT_GT(image, 0) << int(c.kind);
    EXPECT_EQ(gfx.Width(image), 3);
    EXPECT_EQ(gfx.Height(image), 1);
    EXPECT_EQ(Pixels(image)[1], c.expectedMiddle) << int(c.kind);
  }
}

TEST_F(GfxTest, CorruptOrTruncatedDataGivesEmptyHandle) {
  const std::vector<uint8_t> good = SolidPng(16, 16, kRed);
  std::vector<uint8_t> badCrc = good;
  // Changes bits without changing the length, so size checks alone can't notice it.
  badCrc[good.size() / 2] ^= 0x55;
  // The cut of 14 bytes takes the 12-byte IEND chunk and the last two bytes of the chunk before
  // it, leaving nearly the whole picture in place.
  const std::vector<std::vector<uint8_t>> cases = {
      {},
      {1, 2, 3, 4},
      std::vector<uint8_t>(good.begin(), good.begin() + 8),             // signature only
      std::vector<uint8_t>(good.begin(), good.begin() + good.size() / 2),  // cut in the data
      std::vector<uint8_t>(good.begin(), good.end() - 14),              // cut in the last CRC
      badCrc,
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(gfx.LoadImage("bad", cases[i].data(), cases[i].size(), 3), 0) << "case " << i;
    EXPECT_EQ(gfx.LoadStrip("bad", cases[i].data(), cases[i].size(), 4, 4, 0, 1, 3), 0) << i;
  }
  // The size claims 100 bytes, so the null pointer itself has to be noticed before anything is
  // read.
  EXPECT_EQ(gfx.LoadImage("null", nullptr, 100, 3), 0);
}

TEST_F(GfxTest, MaskColourAppliesOnlyToImagesWithoutAlpha) {
  gfx.SetMaskColor(255, 0, 255);
  const std::vector<uint8_t> rgb = EncodePng(RedMagentaBlue(), 3, 1, PngKind::Rgb);
  const std::vector<uint8_t> palette = EncodePng(RedMagentaBlue(), 3, 1, PngKind::Palette);
  const std::vector<uint8_t> rgba = EncodePng(RedMagentaBlue(), 3, 1, PngKind::Rgba);
  struct Case {
    const std::vector<uint8_t>* png;
    int options;
    bool transparent;
  } cases[] = {
      {&rgb, px::kMasked, true},       {&rgb, px::kDefaultOptions, true},
      {&rgb, px::kFiltered, false},    {&rgb, 0, false},
      {&palette, px::kMasked, true},   {&rgba, px::kMasked, false},
      {&rgba, px::kDefaultOptions, false},
  };
  // The magenta middle pixel decides each case. An RGBA file keeps it opaque even when masking is
  // asked for, and one masked pixel is enough to make the frame count as not opaque.
  for (const Case& c : cases) {
    const int image = Load(*c.png, c.options);
    ASSERT_GT(image, 0);
    const uint32_t alpha = Pixels(image)[1] >> 24;
    EXPECT_EQ(alpha, c.transparent ? 0u : 255u) << "options " << c.options;
    EXPECT_EQ(gfx.Get(image)->opaqueFrame[0], !c.transparent);
  }
}

// The same file is loaded twice with a different mask colour in force. The first image is
// inspected after the colour changed, which shows that a later SetMaskColor does not reach back to
// it.
TEST_F(GfxTest, MaskColourIsTheOneSetBeforeTheLoad) {
  const std::vector<uint8_t> png = EncodePng({0xFF000000u, 0xFFFFFFFFu}, 2, 1, PngKind::Rgb);
  const int black = Load(png, 1);  // mask starts black
  gfx.SetMaskColor(255, 255, 255);
  const int white = Load(png, 1);
  EXPECT_EQ(Pixels(black)[0] >> 24, 0u);
  EXPECT_EQ(Pixels(black)[1] >> 24, 255u);
  EXPECT_EQ(Pixels(white)[0] >> 24, 255u);
  EXPECT_EQ(Pixels(white)[1] >> 24, 0u);
}

// Colour under zero alpha still matters, because filtering blends neighbouring pixels and would
// show a magenta fringe around the picture.
TEST_F(GfxTest, TransparentPixelsTakeTheColourOfOpaqueNeighbours) {
  gfx.SetMaskColor(255, 0, 255);
  // Magenta between red and blue becomes their average; a magenta pixel far
  // from any opaque one keeps no magenta either.
  std::vector<uint32_t> src = {kRed, kMagenta, kBlue, kMagenta, kMagenta, kMagenta};
  const int image = Load(EncodePng(src, 6, 1, PngKind::Rgb), 1);
  const std::vector<uint32_t>& p = Pixels(image);
  // Red 255 and 0 average to 127, which is 7F, and so do blue 0 and 255. Alpha stays 0.
  EXPECT_EQ(p[1], 0x007F007Fu);
  // Its only opaque neighbour is the blue pixel on the left, so it takes that blue unmixed.
  EXPECT_EQ(p[3], 0x000000FFu);
  // The mask picks alpha and blue. Both neighbours' worth of distance from an opaque pixel leaves
  // no colour to take, so magenta's blue of 255 must have gone to 0.
  EXPECT_EQ(p[5] & 0xFF0000FFu, 0u);
}

TEST_F(GfxTest, StripCellsAreReadRowByRow) {
  // 145 / 29 gives 5 columns and 280 / 35 gives 8 rows, exactly the 40 cells asked for.
  const std::vector<uint8_t> font = SolidPng(145, 280, kRed);
  const int strip = gfx.LoadStrip("font", font.data(), font.size(), 29, 35, 0, 40, 3);
  ASSERT_GT(strip, 0);
  EXPECT_EQ(gfx.Get(strip)->frames, 40);
  EXPECT_EQ(gfx.Width(strip), 29);
  EXPECT_EQ(gfx.Height(strip), 35);

  gfx.DrawImage(strip, 0, 0, 7);   // cell 7: column 2 of row 1
  gfx.DrawImage(strip, 0, 0, 39);  // the last cell
  ASSERT_EQ(platform.calls.size(), 2u);
  // Cell 7 is 7 % 5 = 2 columns in and 7 / 5 = 1 row down: 2 * 29 = 58 and 35. Cell 39 is column 4
  // of row 7: 116 and 245.
  EXPECT_EQ(platform.calls[0].srcX, 58);
  EXPECT_EQ(platform.calls[0].srcY, 35);
  EXPECT_EQ(platform.calls[1].srcX, 116);
  EXPECT_EQ(platform.calls[1].srcY, 245);

  // Frames count from the first cell taken, so frame 0 here is cell 5 of the sheet, the start of
  // row 1.
  const int offset = gfx.LoadStrip("font", font.data(), font.size(), 29, 35, 5, 3, 3);
  gfx.DrawImage(offset, 0, 0, 0);
  EXPECT_EQ(platform.calls.back().srcX, 0);
  EXPECT_EQ(platform.calls.back().srcY, 35);
}

TEST_F(GfxTest, StripWithTooFewCellsOrBadCellsGivesEmptyHandle) {
  const std::vector<uint8_t> font = SolidPng(145, 280, kRed);
  struct Case {
    int cellW, cellH, first, count;
    // The sheet holds 40 cells of 29 x 35, so first + count may reach 40 but not 41. Cells of 23 x
    // 28 fit 6 across and 10 down, and the 7 columns of pixels left over are ignored. A cell of
    // width 146 fits no column at all. In the last case first + count exceeds the range of int, so
    // a plain sum would wrap and seem to fit.
    bool ok;
  } cases[] = {
      {29, 35, 0, 40, true}, {29, 35, 0, 41, false}, {29, 35, 1, 40, false},
      {29, 35, 39, 1, true}, {23, 28, 0, 60, true},  {146, 35, 0, 1, false},
      {0, 35, 0, 1, false},  {29, 35, -1, 2, false}, {29, 35, 0, 0, false},
      {29, 35, 1, 2147483647, false},
  };
  for (const Case& c : cases) {
    const int h = gfx.LoadStrip("s", font.data(), font.size(), c.cellW, c.cellH, c.first, c.count, 3);
    EXPECT_EQ(h > 0, c.ok) << c.cellW << "x" << c.cellH << " from " << c.first << " count " << c.count;
  }
}

TEST_F(GfxTest, OpaqueFlagIsPerFrame) {
  gfx.SetMaskColor(255, 0, 255);
  const int strip = gfx.LoadStrip("s", nullptr, 0, 1, 1, 0, 1, 1);
  EXPECT_EQ(strip, 0);
  const std::vector<uint8_t> png = EncodePng({kRed, kRed, kMagenta, kRed}, 4, 1, PngKind::Rgb);
  // Cut into two cells of 2 x 1: red and red, then magenta and red. Only the second has a masked
  // pixel.
  const int image = gfx.LoadStrip("s", png.data(), png.size(), 2, 1, 0, 2, 1);
  ASSERT_GT(image, 0);
  EXPECT_TRUE(gfx.Get(image)->opaqueFrame[0]);
  EXPECT_FALSE(gfx.Get(image)->opaqueFrame[1]);
  gfx.DrawImage(image, 0, 0, 0);
  gfx.DrawImage(image, 0, 0, 1);
  EXPECT_TRUE(platform.calls[0].opaque);
  EXPECT_FALSE(platform.calls[1].opaque);
}

// MidHandle rounds down to whole pixels, 69 / 2 to 34, and returns the handle it was given.
// CentreHandle keeps the half, 333 / 2 as 166.5.
TEST_F(GfxTest, HandlePoints) {
  const std::vector<uint8_t> blast = SolidPng(69, 74, kRed);
  const int image = Load(blast, 3);
  EXPECT_EQ(gfx.Get(image)->handleX, 0);
  EXPECT_EQ(gfx.MidHandle(image), image);
  EXPECT_EQ(gfx.Get(image)->handleX, 34);
  EXPECT_EQ(gfx.Get(image)->handleY, 37);

  const std::vector<uint8_t> title = SolidPng(333, 121, kRed, PngKind::Rgba);
  const int centred = Load(title, 1);
  gfx.CentreHandle(centred);
  EXPECT_FLOAT_EQ(gfx.Get(centred)->handleX, 166.5f);
  EXPECT_FLOAT_EQ(gfx.Get(centred)->handleY, 60.5f);

  // A handle may lie outside the picture: 186 is well below the 74 rows and is passed on as it is.
  gfx.SetHandle(image, 12, 186);
  gfx.DrawImage(image, 5, 6);
  EXPECT_EQ(platform.calls.back().handleX, 12);
  EXPECT_EQ(platform.calls.back().handleY, 186);

  EXPECT_EQ(gfx.MidHandle(0), 0);  // empty handles are left alone
  gfx.CentreHandle(0);
  gfx.SetHandle(999, 1, 1);
}

// Values stop at the ends of 0 to 255 and do not wrap: 300 gives 255, not 44, and 7 * 40 = 280
// gives 255 too.
TEST_F(GfxTest, ColourIsClamped) {
  struct Case {
    int r, g, b, er, eg, eb;
  } cases[] = {
      {300, -5, 128, 255, 0, 128}, {256, 255, 0, 255, 255, 0}, {-1000, 7 * 40, 140, 0, 255, 140}};
  for (const Case& c : cases) {
    gfx.SetColor(c.r, c.g, c.b);
    EXPECT_EQ(gfx.colorR(), c.er);
    EXPECT_EQ(gfx.colorG(), c.eg);
    EXPECT_EQ(gfx.colorB(), c.eb);
  }
}

TEST_F(GfxTest, EmptyFreedAndOutOfRangeDrawsDoNothing) {
  const std::vector<uint8_t> png = SolidPng(4, 4, kRed);
  const int image = Load(png, 3);
  gfx.DrawImage(0, 10, 10);
  gfx.DrawImage(-3, 10, 10);
  gfx.DrawImage(image + 100, 10, 10);
  // The image has the single frame 0, so 1 and -1 are both out of range.
  gfx.DrawImage(image, 10, 10, 1);
  gfx.DrawImage(image, 10, 10, -1);
  EXPECT_TRUE(platform.calls.empty());
  // Read before the free, because afterwards Get returns null and the texture could no longer be
  // looked up.
  const int texture = gfx.Get(image)->texture;
  gfx.FreeImage(image);
  EXPECT_EQ(platform.TexturePixels(texture), nullptr);
  EXPECT_EQ(gfx.Get(image), nullptr);
  EXPECT_EQ(gfx.Width(image), 0);
  gfx.DrawImage(image, 10, 10);
  EXPECT_TRUE(platform.calls.empty());
  // A later load never gets the freed handle back.
  EXPECT_NE(Load(png, 3), image);
}

TEST_F(GfxTest, DrawLogCarriesTheWholeDrawState) {
  // The integer division makes the picture 32 x 32.
  const std::vector<uint8_t> png = SolidPng(460 / 14, 32, kRed);
  const int image = gfx.LoadImage("data\\gfx\\startblack.png", png.data(), png.size(), 1);
  gfx.SetScale(14.375f, 1.72f);
  gfx.SetBlend(px::Blend::Alpha);
  gfx.SetAlpha(0.9f);
  gfx.SetColor(100, 300, -2);
  gfx.SetRotation(-90);
  gfx.SetOrigin(0, 384);
  gfx.SetViewport(0, 384, 1024, 384);
  gfx.DrawImage(image, 10, 52.5f);
  // Puts each part of the state back to its default, which the second expected line spells out.
  // Without it the scale, tint and viewport set above would stay in force for the next draw.
  gfx.ResetState();
  gfx.DrawImage(image, 3, 4);
  gfx.DrawText(76, 56, "Unable to set screen mode. Please make sure:");
  gfx.Present();
  // The state is logged as clamped, 300 as 255 and -2 as 0, and Present itself closes the frame's
  // log.
  const std::vector<std::string> expected = {
      "image data\\gfx\\startblack.png frame=0 x=10 y=52.5 color=100,255,0 alpha=0.9 blend=alpha "
      "scale=14.375,1.72 rot=-90 origin=0,384 viewport=0,384,1024,384",
      "image data\\gfx\\startblack.png frame=0 x=3 y=4 color=255,255,255 alpha=1 blend=mask "
      "scale=1,1 rot=0 origin=0,0 viewport=0,0,1024,768",
      "text 76 56 \"Unable to set screen mode. Please make sure:\"",
      "present",
  };
  EXPECT_EQ(platform.LastFrameDraws(), expected);
}

TEST(GfxNoPlatform, LoadsNothingAndDrawsNothing) {
  px::Gfx gfx(nullptr);
  const std::vector<uint8_t> png = SolidPng(4, 4, kRed);
  EXPECT_EQ(gfx.LoadImage("x", png.data(), png.size(), 3), 0);
  // Handle 1 was never given out, and these calls must return without reaching for the missing
  // platform.
  gfx.DrawImage(1, 0, 0);
  gfx.DrawText(0, 0, "x");
  gfx.Clear();
  gfx.Present();
}

}  // namespace
