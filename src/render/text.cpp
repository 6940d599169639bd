// The bitmap fonts: glyph and digit tables, advance tables, the seven text
// operations and the bordered box. Positions are truncated toward zero at
// every step, in single precision, so that every glyph lands on the pixel
// the layout gives it.
#include "render/text.h"

#include <cmath>

namespace px {

namespace {

constexpr float kTextScale = 0.66f;
constexpr int kLargeSpacing = 8;
constexpr int kSmallSpacing = 4;
constexpr int kNumberSpacing = 6;
constexpr int kNumberScaledSpacing = 4;

// Indexed by the frames of GlyphFrame: entry 0 serves the space and unknown characters, entry 1 is
// A.
constexpr int kGlyphAdvance[41] = {10, 20, 20, 17, 19, 17, 16, 20, 20, 9,  20, 20, 16, 23,
                                   20, 19, 19, 19, 21, 17, 19, 18, 17, 23, 18, 17, 19, 23,
                                   6,  11, 17, 18, 21, 24, 21, 25, 22, 28, 25, 28, 0};
constexpr int kDigitWidth = 31;

enum class Centre { Large, Small, Number, NumberScaled };

// What sets one text operation apart from another: frameOf turns a character code into a frame,
// and advanceOf turns that frame into a width.
struct TextStyle {
  int font;
  int (*frameOf)(int code);
  int (*advanceOf)(int frame);
  int spacing;
  bool scaled;
  Centre centre;
  int digits;   // leading zeros up to this length (0 = none)
};

// Offset of the first glyph from the centre. The total includes the spacing after the last glyph,
// which the number styles take off: three digits make 3 x 37 = 111, so the text starts at -((111 -
// 6) / 2) = -52.
int StartOffset(Centre c, int total) {
  switch (c) {
    case Centre::Large: return 2 - total / 2;
    case Centre::Small: return 1 - total / 2;
    case Centre::Number: return -((total - 6) / 2);
    case Centre::NumberScaled: return -((total - 5) / 2);
  }
  return 0;
}

// offset + (advance + spacing) x scale, truncated toward zero.
int Advance(int offset, int advance, int spacing, bool scaled) {
  if (!scaled) return offset + advance + spacing;
  // Truncating at each glyph adds up. Three glyphs of advance 20 and spacing 8 are 18.48 each and
  // give 18, 36, 54, where one truncation at the end would give 55.
  return static_cast<int>(std::trunc(static_cast<float>(offset) +
                                     static_cast<float>(advance + spacing) * kTextScale));
}

// A frame the font does not have (digits in the small font) draws its blank cell.
int DrawableFrame(const Game& g, int font, int f) {
  const Image* image = g.gfx.Get(font);
  // Without an image there is no frame count to compare with, and the frame is passed on as it is.
  return (image != nullptr && f >= image->frames) ? 0 : f;
}

// The text is taken by value because the padding changes it. Padding comes before measuring, so
// the zeros count towards the centring.
void DrawText(Game& g, float x, float y, std::string text, int centred, const TextStyle& s) {
  while (static_cast<int>(text.size()) < s.digits) text.insert(text.begin(), '0');
  int offset = 0;
  if (centred == 1) {
    int total = 0;
    // Measures with the same Advance as the drawing loop below; a different rounding here would
    // put centred text off its middle.
    for (unsigned char c : text) total = Advance(total, s.advanceOf(s.frameOf(c)), s.spacing, s.scaled);
    offset = StartOffset(s.centre, total);
  }
  // As unsigned char, a byte above 127 is a positive code and falls through to the default frame.
  for (unsigned char c : text) {
    int f = s.frameOf(c);
    if (s.scaled) g.gfx.SetScale(kTextScale, kTextScale);
    // Adding a half before the truncation rounds positive positions to the nearest pixel.
    int gx = static_cast<int>(std::trunc((x + 0.5f) + static_cast<float>(offset)));
    g.gfx.DrawImage(s.font, static_cast<float>(gx), y, DrawableFrame(g, s.font, f));
    // Scaled text leaves the scale at 1, whatever the caller had set; unscaled text keeps the
    // caller's scale.
    if (s.scaled) g.gfx.SetScale(1, 1);
    // Uses f, not the frame that was drawn, so a glyph the font lacks still takes up its own
    // width.
    offset = Advance(offset, s.advanceOf(f), s.spacing, s.scaled);
  }
}

}  // namespace

// Lower case shares the capitals' frames, and 0 follows 9 as in the font's order: '5' is frame 34,
// '0' is 39. Other characters give the blank frame 0.
int GlyphFrame(int code) {
  if (code >= 'A' && code <= 'Z') return code - 'A' + 1;
  if (code >= 'a' && code <= 'z') return code - 'a' + 1;
  if (code == '&') return 27;
  if (code == '.') return 28;
  if (code == ':') return 29;
  if (code >= '1' && code <= '9') return code - '1' + 30;
  if (code == '0') return 39;
  return 0;
}

// Frame 0 is the digit 0 here, so an unexpected character shows as a zero, not as a blank.
int DigitFrame(int code) {
  if (code >= '0' && code <= '9') return code - '0';
  if (code == '-') return 10;
  return 0;
}

int GlyphAdvance(int frame) { return frame >= 0 && frame <= 40 ? kGlyphAdvance[frame] : 0; }

int DigitAdvance(int frame) { return frame >= 0 && frame <= 10 ? kDigitWidth : 0; }

void DrawLargeText(Game& g, float x, float y, const std::string& text, int centred) {
  DrawText(g, x, y, text, centred, {g.h.largeFont, GlyphFrame, GlyphAdvance, kLargeSpacing, false, Centre::Large, 0});
}

void DrawLauncherText(Game& g, float x, float y, const std::string& text, int centred) {
  // Another font image with the large font's widths and spacing, so both set a text to the same
  // length.
  DrawText(g, x, y, text, centred, {g.h.launcherFont, GlyphFrame, GlyphAdvance, kLargeSpacing, false, Centre::Large, 0});
}

void DrawLargeTextScaled(Game& g, float x, float y, const std::string& text, int centred) {
  DrawText(g, x, y, text, centred, {g.h.largeFont, GlyphFrame, GlyphAdvance, kLargeSpacing, true, Centre::Large, 0});
}

void DrawSmallText(Game& g, float x, float y, const std::string& text, int centred) {
  DrawText(g, x, y, text, centred, {g.h.smallFont, GlyphFrame, GlyphAdvance, kSmallSpacing, false, Centre::Small, 0});
}

void DrawSmallTextScaled(Game& g, float x, float y, const std::string& text, int centred) {
  DrawText(g, x, y, text, centred, {g.h.smallFont, GlyphFrame, GlyphAdvance, kSmallSpacing, true, Centre::Small, 0});
}

void DrawNumber(Game& g, float x, float y, const std::string& text, int centred, int digits) {
  DrawText(g, x, y, text, centred, {g.h.numberFont, DigitFrame, DigitAdvance, kNumberSpacing, false, Centre::Number, digits});
}

void DrawNumberScaled(Game& g, float x, float y, const std::string& text, int centred, int digits) {
  // Centred with its own rule, as the scaled digits are spaced more tightly.
  DrawText(g, x, y, text, centred, {g.h.numberFont, DigitFrame, DigitAdvance, kNumberScaledSpacing, true, Centre::NumberScaled, digits});
}

// With centred = 1, x and y are the middle: a box of 400 x 100 at 512, 384 starts at 312, 334. The
// drawing colour is the caller's, as it is not set here.
void DrawBorderBox(Game& g, int x, int y, int w, int h, int centred) {
  if (centred == 1) {
    x = static_cast<int>(std::trunc(static_cast<float>(x) - static_cast<float>(w) / 2));
    y = static_cast<int>(std::trunc(static_cast<float>(y) - static_cast<float>(h) / 2));
  }
  const float fw = static_cast<float>(w), fh = static_cast<float>(h);
  Gfx& d = g.gfx;
  // Stretches the fill from 32 pixels to the box's size: a width of 400 needs a scale of 12.5.
  d.SetScale(fw / 32, fh / 32);
  d.SetBlend(Blend::Alpha);
  d.SetAlpha(0.9f);
  d.DrawImage(g.h.black, x, y, 0);
  d.SetBlend(Blend::Mask);
  d.SetAlpha(1);
  d.SetScale(1, 1);

  const int line = g.h.BorderImages[2];
  // One line image makes the four sides. It is stretched along its own length, then turned, so the
  // upright sides use fh in the x scale. Going clockwise, each side starts at the corner where the
  // one before ended.
  d.SetScale(fw / 5, 1);
  d.SetRotation(0);
  d.DrawImage(line, x, y);
  d.SetScale(fh / 5, 1);
  d.SetRotation(90);
  d.DrawImage(line, x + w, y);
  d.SetScale(fw / 5, 1);
  d.SetRotation(180);
  d.DrawImage(line, x + w, y + h);
  d.SetScale(fh / 5, 1);
  d.SetRotation(270);
  d.DrawImage(line, x, y + h);

  const int corner = g.h.BorderImages[1];
  // The corners come after the sides, at scale 1, and cover the line ends.
  d.SetRotation(0);
  d.SetScale(1, 1);
  d.DrawImage(corner, x, y);
  d.SetRotation(90);
  d.DrawImage(corner, x + w, y);
  d.SetRotation(180);
  d.DrawImage(corner, x + w, y + h);
  d.SetRotation(270);
  d.DrawImage(corner, x, y + h);
  // Leaves rotation 0, scale 1, alpha 1 and the mask blend for whatever is drawn next.
  d.SetRotation(0);
}

}  // namespace px
