// Bitmap fonts: the three text fonts, their tables, and the bordered box.
#pragma once

#include <string>

#include "game.h"

namespace px {

int GlyphFrame(int code);      // frame of the large and small fonts
int DigitFrame(int code);      // frame of the number font
int GlyphAdvance(int frame);
int DigitAdvance(int frame);

void DrawLargeText(Game& g, float x, float y, const std::string& text, int centred);
void DrawLauncherText(Game& g, float x, float y, const std::string& text, int centred);
void DrawLargeTextScaled(Game& g, float x, float y, const std::string& text, int centred);
void DrawSmallText(Game& g, float x, float y, const std::string& text, int centred);
void DrawSmallTextScaled(Game& g, float x, float y, const std::string& text, int centred);
void DrawNumber(Game& g, float x, float y, const std::string& text, int centred, int digits);
void DrawNumberScaled(Game& g, float x, float y, const std::string& text, int centred, int digits);
void DrawBorderBox(Game& g, int x, int y, int w, int h, int centred);

}  // namespace px
