// Placeholder bodies; the owner of this file replaces them.
#include "platform/gfx.h"

namespace px {
void Gfx::SetMaskColor(int r, int g, int b) { maskR_ = r; maskG_ = g; maskB_ = b; }
int Gfx::LoadImage(const std::string&, const uint8_t*, size_t, int) { return 0; }
int Gfx::LoadStrip(const std::string&, const uint8_t*, size_t, int, int, int, int, int) { return 0; }
void Gfx::SetHandle(int, float, float) {}
int Gfx::MidHandle(int image) { return image; }
void Gfx::CentreHandle(int) {}
void Gfx::FreeImage(int) {}
const Image* Gfx::Get(int) const { return nullptr; }
int Gfx::Width(int) const { return 0; }
int Gfx::Height(int) const { return 0; }
void Gfx::SetColor(int r, int g, int b) { r_ = r; g_ = g; b_ = b; }
void Gfx::SetAlpha(float a) { alpha_ = a; }
void Gfx::SetBlend(Blend b) { blend_ = b; }
void Gfx::SetScale(float sx, float sy) { sx_ = sx; sy_ = sy; }
void Gfx::SetRotation(float d) { rot_ = d; }
void Gfx::SetOrigin(float x, float y) { ox_ = x; oy_ = y; }
void Gfx::SetViewport(int x, int y, int w, int h) { vx_ = x; vy_ = y; vw_ = w; vh_ = h; }
void Gfx::ResetState() {}
void Gfx::DrawImage(int, float, float, int) {}
void Gfx::DrawText(int, int, const std::string&) {}
void Gfx::Clear() {}
void Gfx::Present() {}
}  // namespace px
