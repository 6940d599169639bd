// Bitmap text: the character and advance tables, the glyph positions of
// all seven operations, and the bordered box's draw calls.
#include "render/text.h"

#include <regex>

#include "shell/assets.h"
#include "shell_fixture.h"

namespace px {
namespace {

// The fonts and border images come in through the game's own loaders, and the platform records
// each draw as a line of text. A test draws first, then reads positions or frames back out of that
// record.
class TextTest : public testing::GameFixture {
 protected:
  void SetUp() override {
    RegisterEmbeddedFiles(*g);
    g->gfx.SetMaskColor(255, 0, 255);
    LoadFonts(*g);
    g->h.black = LoadImageFile(*g, "data\\gfx\\black.png", 1);
    g->h.BorderImages[1] = LoadImageFile(*g, "data\\gfx\\bord_corner.png", 1);
    g->h.BorderImages[2] = LoadImageFile(*g, "data\\gfx\\bord_line.png", 1);
    ASSERT_NE(g->h.largeFont, 0);
    ASSERT_NE(g->h.numberFont, 0);
  }
  // Presenting closes the frame, so a second call sees only what was drawn after the first. Xs and
  // Frames both go through here, so a test that wants both has to draw its text twice.
  std::vector<std::string> Frame() {
    g->gfx.Present();
    std::vector<std::string> lines = platform.LastFrameDraws();
    lines.pop_back();   // "present"
    return lines;
  }
  // The leading space in the pattern ties the match to a whole field name, so x does not match the
  // end of a longer one. Only the integer part is read, and -99999 stands for a missing field so
  // that a comparison with a real position fails.
  static int Field(const std::string& line, const std::string& name) {
    std::smatch m;
    std::regex re(" " + name + "=(-?[0-9]+)");
    return std::regex_search(line, m, re) ? std::stoi(m[1]) : -99999;
  }
  std::vector<int> Xs() {
    std::vector<int> xs;
    for (const std::string& l : Frame()) xs.push_back(Field(l, "x"));
    return xs;
  }
  std::vector<int> Frames() {
    std::vector<int> fs;
    for (const std::string& l : Frame()) fs.push_back(Field(l, "frame"));
    return fs;
  }
};

// Letters share frames 1 to 26 in either case, and 0 follows 9 at frame 39 instead of leading the
// digits. Characters without a glyph, and codes as far out as 501 and -1, fall back to frame 0,
// the blank.
TEST(TextTables, GlyphAndDigitFrames) {
  const std::pair<int, int> glyphs[] = {{'A', 1}, {'Z', 26}, {'a', 1}, {'q', 17}, {'&', 27}, {'.', 28},
                                        {':', 29}, {'1', 30}, {'9', 38}, {'0', 39}, {' ', 0},  {'-', 0},
                                        {0, 0},   {500, 0},  {501, 0}, {-1, 0}};
  for (const auto& [code, frame] : glyphs) EXPECT_EQ(GlyphFrame(code), frame) << code;
  // Frame 0 is the digit 0 here and not a blank, so a character without a digit frame comes out as
  // a zero.
  const std::pair<int, int> digits[] = {{'0', 0}, {'9', 9}, {'-', 10}, {' ', 0}, {'A', 0}};
  for (const auto& [code, frame] : digits) EXPECT_EQ(DigitFrame(code), frame) << code;
  EXPECT_EQ(GlyphAdvance(0), 10);
  EXPECT_EQ(GlyphAdvance(9), 9);
  EXPECT_EQ(GlyphAdvance(39), 28);
  EXPECT_EQ(GlyphAdvance(40), 0);
  EXPECT_EQ(DigitAdvance(10), 31);
  EXPECT_EQ(DigitAdvance(11), 0);
}

// The gaps of 27, 26, 25, 25 and 28 show that each letter moves the next one along by its own
// width.
TEST_F(TextTest, QueensCentredInTheLargeFont) {
  DrawLargeText(*g, 512, 100, "QUEENS", 1);
  EXPECT_EQ(Xs(), (std::vector<int>{436, 463, 489, 514, 539, 567}));
}

TEST_F(TextTest, NumberWithLeadingZeros) {
  DrawNumber(*g, 512, 100, "7", 1, 3);
  EXPECT_EQ(Xs(), (std::vector<int>{460, 497, 534}));
  DrawNumber(*g, 512, 100, "7", 1, 3);
  EXPECT_EQ(Frames(), (std::vector<int>{0, 0, 7}));
  DrawNumber(*g, 0, 0, "1234", 0, 3);
  EXPECT_EQ(Xs(), (std::vector<int>{0, 37, 74, 111}));
}

TEST_F(TextTest, ScaledNumberTruncatesEveryStep) {
  DrawNumberScaled(*g, 512, 100, "7", 1, 3);
  std::vector<std::string> lines = Frame();
  ASSERT_EQ(lines.size(), 3u);
  // Both gaps follow a zero, yet they are 24 and 23 pixels, because the fraction is dropped after
  // each glyph and the loss adds up.
  EXPECT_EQ(Field(lines[0], "x"), 480);
  EXPECT_EQ(Field(lines[1], "x"), 504);
  EXPECT_EQ(Field(lines[2], "x"), 527);
  EXPECT_NE(lines[0].find("scale=0.66,0.66"), std::string::npos);
  EXPECT_EQ(g->gfx.scaleX(), 1);
}

TEST_F(TextTest, CentringFlagOtherThanOneIsLeftAligned) {
  for (int flag : {0, 2, -1}) {
    DrawLargeText(*g, 100, 0, "AB", flag);
    EXPECT_EQ(Xs(), (std::vector<int>{100, 128})) << flag;
  }
}

TEST_F(TextTest, SpacesAndUnlistedCharactersAdvanceByTheBlankWidth) {
  DrawLargeText(*g, 0, 0, "A B#C", 0);
  // A and B advance by 28, the space and # by 18. Blanks are still drawn, hence five positions for
  // five characters.
  EXPECT_EQ(Xs(), (std::vector<int>{0, 28, 46, 74, 92}));
  DrawSmallText(*g, 0, 0, "A B", 0);
  EXPECT_EQ(Xs(), (std::vector<int>{0, 24, 38}));
}

TEST_F(TextTest, SmallFontDrawsPunctuationBlankButAdvancesByItsWidth) {
  DrawSmallText(*g, 0, 0, "&.:A", 0);
  EXPECT_EQ(Xs(), (std::vector<int>{0, 27, 37, 52}));
  DrawSmallText(*g, 0, 0, "&.:7", 0);
  // The marks keep their glyph frames, but the 7 comes out as frame 0 although the glyph table
  // gives digits frames from 30 up.
  EXPECT_EQ(Frames(), (std::vector<int>{27, 28, 29, 0}));
}

TEST_F(TextTest, LowerCaseDrawsAsUpperCase) {
  DrawLargeText(*g, 512, 0, "Queens", 1);
  std::vector<std::string> lower = Frame();
  DrawLargeText(*g, 512, 0, "QUEENS", 1);
  EXPECT_EQ(lower, Frame());
}

TEST_F(TextTest, EmptyTextDrawsNothing) {
  DrawLargeText(*g, 512, 0, "", 1);
  DrawNumber(*g, 512, 0, "", 0, 0);
  EXPECT_TRUE(Frame().empty());
}

TEST_F(TextTest, SmallAndScaledCentring) {
  // "AB" small: T = 24 + 24 = 48, offset 1 - 24 = -23.
  DrawSmallText(*g, 512, 0, "AB", 1);
  EXPECT_EQ(Xs(), (std::vector<int>{489, 513}));
  // Scaled large: steps of 28 x 0.66 = 18.48; T = 18 then 36, offset 2 - 18;
  // the second glyph at trunc(-16 + 18.48) = 2.
  DrawLargeTextScaled(*g, 512, 0, "AB", 1);
  EXPECT_EQ(Xs(), (std::vector<int>{496, 514}));
  // Scaled small: steps of 24 x 0.66 = 15.84; T = 15 then 30, offset 1 - 15;
  // the second glyph at trunc(-14 + 15.84) = 1.
  DrawSmallTextScaled(*g, 512, 0, "AB", 1);
  EXPECT_EQ(Xs(), (std::vector<int>{498, 513}));
}

TEST_F(TextTest, BorderBoxCallsInOrder) {
  g->gfx.SetColor(0, 255, 0);
  DrawBorderBox(*g, 512, 384, 380, 200, 1);
  // Centred on (512, 384), a 380 by 200 box spans x 322 to 702 and y 284 to 484. The background
  // goes first so that the edges and corners lie over it. Edges scale by a fifth of their length,
  // 380 / 5 = 76 and 200 / 5 = 40, and each quarter turn starts from the next corner clockwise.
  const std::vector<std::string> expected = {
      "image data\\gfx\\black.png frame=0 x=322 y=284 color=0,255,0 alpha=0.9 blend=alpha scale=11.875,6.25 rot=0",
      "image data\\gfx\\bord_line.png frame=0 x=322 y=284 color=0,255,0 alpha=1 blend=mask scale=76,1 rot=0",
      "image data\\gfx\\bord_line.png frame=0 x=702 y=284 color=0,255,0 alpha=1 blend=mask scale=40,1 rot=90",
      "image data\\gfx\\bord_line.png frame=0 x=702 y=484 color=0,255,0 alpha=1 blend=mask scale=76,1 rot=180",
      "image data\\gfx\\bord_line.png frame=0 x=322 y=484 color=0,255,0 alpha=1 blend=mask scale=40,1 rot=270",
      "image data\\gfx\\bord_corner.png frame=0 x=322 y=284 color=0,255,0 alpha=1 blend=mask scale=1,1 rot=0",
      "image data\\gfx\\bord_corner.png frame=0 x=702 y=284 color=0,255,0 alpha=1 blend=mask scale=1,1 rot=90",
      "image data\\gfx\\bord_corner.png frame=0 x=702 y=484 color=0,255,0 alpha=1 blend=mask scale=1,1 rot=180",
      "image data\\gfx\\bord_corner.png frame=0 x=322 y=484 color=0,255,0 alpha=1 blend=mask scale=1,1 rot=270",
  };
  std::vector<std::string> lines = Frame();
  ASSERT_EQ(lines.size(), expected.size());
  // rfind from position 0 is a prefix test, so further fields at the end of a line do not matter.
  for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i].rfind(expected[i], 0), 0u) << lines[i];
  EXPECT_EQ(g->gfx.blend(), Blend::Mask);
  EXPECT_EQ(g->gfx.alpha(), 1);
  EXPECT_EQ(g->gfx.scaleX(), 1);
  EXPECT_EQ(g->gfx.rotation(), 0);
}

TEST_F(TextTest, BorderBoxHalvesInFloatingPoint) {
  DrawBorderBox(*g, 100, 100, 31, 7, 1);
  // Integer halving would take 31 / 2 as 15 and give 85.
  EXPECT_EQ(Field(Frame()[0], "x"), 84);   // trunc(100 - 15.5)
  DrawBorderBox(*g, 10, 20, 31, 7, 0);
  std::vector<std::string> lines = Frame();
  EXPECT_EQ(Field(lines[0], "x"), 10);
  EXPECT_EQ(Field(lines[0], "y"), 20);
}

}  // namespace
}  // namespace px
