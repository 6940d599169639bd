// The drawing layer the game draws through: decoded images with frames and
// handle points, the draw state (colour, alpha, blend, scale, rotation,
// origin, viewport) and the built-in text, over a Platform back end.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace px {

// Image load option bits.
constexpr int kMasked = 1;
constexpr int kFiltered = 2;
constexpr int kDefaultOptions = -1;  // = kMasked | kFiltered

struct Image {
  std::string name;
  int texture = 0;
  int width = 0, height = 0;        // of one frame
  int columns = 1;                  // frame grid inside the texture
  int firstCell = 0, frames = 1;
  float handleX = 0, handleY = 0;
  std::vector<bool> opaqueFrame;    // per frame: no transparent pixel
};

class Gfx {
 public:
  explicit Gfx(Platform* platform) : platform_(platform) {}
  Platform* platform() { return platform_; }

  // ---- loading (handle 0 = empty; drawing it does nothing)
  void SetMaskColor(int r, int g, int b);
  int LoadImage(const std::string& name, const uint8_t* png, size_t size, int options);
  int LoadStrip(const std::string& name, const uint8_t* png, size_t size, int cellW, int cellH,
                int firstCell, int count, int options);
  void SetHandle(int image, float x, float y);
  int MidHandle(int image);       // (w / 2, h / 2), integer halves
  void CentreHandle(int image);   // exact halves (w / 2.0, h / 2.0)
  void FreeImage(int image);
  const Image* Get(int image) const;
  int Width(int image) const;
  int Height(int image) const;

  // ---- draw state
  void SetColor(int r, int g, int b);   // clamped to 0..255
  void SetAlpha(float a);
  void SetBlend(Blend b);
  void SetScale(float sx, float sy);
  void SetRotation(float degrees);
  void SetOrigin(float x, float y);
  void SetViewport(int x, int y, int w, int h);
  void ResetState();   // white, alpha 1, mask, scale 1, rotation 0, origin 0, full viewport

  int colorR() const { return r_; }
  int colorG() const { return g_; }
  int colorB() const { return b_; }
  float alpha() const { return alpha_; }
  Blend blend() const { return blend_; }
  float scaleX() const { return sx_; }
  float scaleY() const { return sy_; }
  float rotation() const { return rot_; }
  float originX() const { return ox_; }
  float originY() const { return oy_; }

  // ---- drawing
  void DrawImage(int image, float x, float y, int frame = 0);
  void DrawText(int x, int y, const std::string& text);  // built-in font, current colour
  void Clear();
  void Present();

 private:
  // Masks, bleeds and uploads a decoded picture as an image of frames.
  int AddImage(const std::string& name, std::vector<uint32_t>& argb, int w, int h, bool hasAlpha,
               int cellW, int cellH, int firstCell, int count, int options);

  Platform* platform_;
  std::vector<Image> images_{Image{}};  // index 0 is the empty handle
  int maskR_ = 0, maskG_ = 0, maskB_ = 0;
  int r_ = 255, g_ = 255, b_ = 255;
  float alpha_ = 1;
  Blend blend_ = Blend::Mask;
  float sx_ = 1, sy_ = 1, rot_ = 0, ox_ = 0, oy_ = 0;
  int vx_ = 0, vy_ = 0, vw_ = 1024, vh_ = 768;
};

}  // namespace px
