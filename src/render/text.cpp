// Placeholder bodies; the owner of this file replaces them.
#include "render/text.h"

namespace px {

int GlyphFrame(int code) { (void)code; return 0; }
int DigitFrame(int code) { (void)code; return 0; }
int GlyphAdvance(int frame) { (void)frame; return 0; }
int DigitAdvance(int frame) { (void)frame; return 0; }
void DrawLargeText(Game& g, float x, float y, const std::string& text, int centred) { (void)g; (void)x; (void)y; (void)text; (void)centred; }
void DrawLauncherText(Game& g, float x, float y, const std::string& text, int centred) { (void)g; (void)x; (void)y; (void)text; (void)centred; }
void DrawLargeTextScaled(Game& g, float x, float y, const std::string& text, int centred) { (void)g; (void)x; (void)y; (void)text; (void)centred; }
void DrawSmallText(Game& g, float x, float y, const std::string& text, int centred) { (void)g; (void)x; (void)y; (void)text; (void)centred; }
void DrawSmallTextScaled(Game& g, float x, float y, const std::string& text, int centred) { (void)g; (void)x; (void)y; (void)text; (void)centred; }
void DrawNumber(Game& g, float x, float y, const std::string& text, int centred, int digits) { (void)g; (void)x; (void)y; (void)text; (void)centred; (void)digits; }
void DrawNumberScaled(Game& g, float x, float y, const std::string& text, int centred, int digits) { (void)g; (void)x; (void)y; (void)text; (void)centred; (void)digits; }
void DrawBorderBox(Game& g, int x, int y, int w, int h, int centred) { (void)g; (void)x; (void)y; (void)w; (void)h; (void)centred; }

}  // namespace px
