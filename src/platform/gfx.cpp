// Image loading (libpng), frame strips, handle points and the draw state.
// Every draw is forwarded to the platform back end as one DrawCall.
#include "platform/gfx.h"

#include <png.h>

#include <algorithm>
#include <cstring>

namespace px {

namespace {

constexpr int kMaxImageSide = 16384;  // anything larger is a corrupt header
constexpr uint32_t kAlphaMask = 0xFF000000u;

struct Decoded {
  std::vector<uint32_t> argb;  // 0xAARRGGBB
  int w = 0, h = 0;
  bool hasAlpha = false;       // the file carries alpha (alpha channel or tRNS)
};

// Decodes PNG bytes of any colour type into 8-bit ARGB. False on corrupt or
// truncated data.
bool DecodePng(const uint8_t* bytes, size_t size, Decoded& out) {
  if (!bytes || size == 0) return false;
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes, size)) return false;
  // Checked before the pixel vector is sized from these values. At the limit a picture takes 16384
  // x 16384 x 4 bytes, which is 1 GiB.
  if (image.width == 0 || image.height == 0 || image.width > kMaxImageSide ||
      image.height > kMaxImageSide) {
    png_image_free(&image);
    return false;
  }
  // Has to be read before the format is overwritten, because the requested output format has an
  // alpha channel for every picture.
  out.hasAlpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
  // BGRA in memory is 0xAARRGGBB as a little-endian 32-bit word.
  image.format = PNG_FORMAT_BGRA;
  out.w = static_cast<int>(image.width);
  out.h = static_cast<int>(image.height);
  out.argb.assign(static_cast<size_t>(out.w) * out.h, 0);
  if (!png_image_finish_read(&image, nullptr, out.argb.data(), 0, nullptr)) {
    png_image_free(&image);
    return false;
  }
  png_image_free(&image);
  return true;
}

// Clears the pixels that match the mask colour exactly and are fully opaque. Mask 255,0,255 gives
// the key 0xFFFF00FF; a pixel 0xFFFE00FF differs by one step of red and stays.
void ApplyMask(std::vector<uint32_t>& argb, int r, int g, int b) {
  const uint32_t key = kAlphaMask | (uint32_t(r) << 16) | (uint32_t(g) << 8) | uint32_t(b);
  for (uint32_t& p : argb)
    if (p == key) p = 0;
}

// Gives every fully transparent pixel the average colour of its opaque
// 8-neighbours, so linear filtering blends edges with real colours instead
// of the mask colour.
void BleedTransparent(std::vector<uint32_t>& argb, int w, int h) {
  // Neighbours are read from a copy, so colours written in this pass do not spread on to further
  // pixels.
  const std::vector<uint32_t> src = argb;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (src[size_t(y) * w + x] & kAlphaMask) continue;
      int sr = 0, sg = 0, sb = 0, n = 0;
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
          const int nx = x + dx, ny = y + dy;
          if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
          const uint32_t p = src[size_t(ny) * w + nx];
          if (!(p & kAlphaMask)) continue;
          sr += (p >> 16) & 0xFF;
          sg += (p >> 8) & 0xFF;
          sb += p & 0xFF;
          ++n;
        }
      }
      // The alpha byte stays 0, so the pixel remains invisible. Two neighbours with red 200 and
      // 101 give 301 / 2 = 150. Partly transparent neighbours count like opaque ones; with no
      // visible neighbour the pixel becomes 0.
      const uint32_t colour =
          n ? (uint32_t(sr / n) << 16) | (uint32_t(sg / n) << 8) | uint32_t(sb / n) : 0;
      argb[size_t(y) * w + x] = colour;
    }
  }
}

// A single pixel with alpha below 255 makes the region not opaque. The region has to lie inside
// the picture, which the cell checks in LoadStrip ensure for AddImage.
bool RegionOpaque(const std::vector<uint32_t>& argb, int stride, int x0, int y0, int w, int h) {
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x)
      if ((argb[size_t(y) * stride + x] & kAlphaMask) != kAlphaMask) return false;
  return true;
}

int ClampByte(int v) { return std::clamp(v, 0, 255); }

}  // namespace

void Gfx::SetMaskColor(int r, int g, int b) {
  maskR_ = ClampByte(r);
  maskG_ = ClampByte(g);
  maskB_ = ClampByte(b);
}

// The whole picture is one cell of its own size, so AddImage treats a single image as a strip of
// one frame.
int Gfx::LoadImage(const std::string& name, const uint8_t* png, size_t size, int options) {
  Decoded d;
  if (!platform_ || !DecodePng(png, size, d)) return 0;
  return AddImage(name, d.argb, d.w, d.h, d.hasAlpha, d.w, d.h, 0, 1, options);
}

int Gfx::LoadStrip(const std::string& name, const uint8_t* png, size_t size, int cellW, int cellH,
                   int firstCell, int count, int options) {
  // A cell side of zero has to be refused before the divisions below.
  if (cellW <= 0 || cellH <= 0 || firstCell < 0 || count <= 0) return 0;
  Decoded d;
  if (!platform_ || !DecodePng(png, size, d)) return 0;
  // Only whole cells count: a 100 x 70 picture with 32 x 32 cells has 3 x 2 = 6, and the rest at
  // the right and bottom is ignored.
  const int cells = (d.w / cellW) * (d.h / cellH);
  // Added in 64 bits, so that a large firstCell and count cannot overflow and slip past the check.
  if (int64_t(firstCell) + count > cells) return 0;
  return AddImage(name, d.argb, d.w, d.h, d.hasAlpha, cellW, cellH, firstCell, count, options);
}

int Gfx::AddImage(const std::string& name, std::vector<uint32_t>& argb, int w, int h,
                  bool hasAlpha, int cellW, int cellH, int firstCell, int count, int options) {
  if (options == kDefaultOptions) options = kMasked | kFiltered;
  // A picture that carries its own alpha keeps it; the mask colour is applied only to one without.
  if ((options & kMasked) && !hasAlpha) ApplyMask(argb, maskR_, maskG_, maskB_);
  // Has to follow the masking, which creates the transparent pixels it looks for, and come before
  // the upload. It changes no alpha, so the opacity test further down is not affected.
  BleedTransparent(argb, w, h);

  const int texture = platform_->CreateTexture(argb, w, h, (options & kFiltered) != 0);
  if (texture == 0) return 0;

  Image img;
  img.name = name;
  img.texture = texture;
  img.width = cellW;
  img.height = cellH;
  img.columns = w / cellW;
  img.firstCell = firstCell;
  img.frames = count;
  img.opaqueFrame.resize(count);
  for (int f = 0; f < count; ++f) {
    const int cell = firstCell + f;
    // Cells are numbered row by row. With 4 columns of 32 x 32 cells, cell 7 is column 3 of row 1
    // and starts at (96, 32).
    img.opaqueFrame[f] = RegionOpaque(argb, w, (cell % img.columns) * cellW,
                                      (cell / img.columns) * cellH, cellW, cellH);
  }
  images_.push_back(std::move(img));
  // Entry 0 is the empty image from the start, so the first loaded image is 1 and 0 can stand for
  // failure.
  return static_cast<int>(images_.size()) - 1;
}

void Gfx::SetHandle(int image, float x, float y) {
  if (image <= 0 || image >= static_cast<int>(images_.size())) return;
  images_[image].handleX = x;
  images_[image].handleY = y;
}

// An image 33 pixels wide gets handle x 16 here and 16.5 from CentreHandle. The handle is returned
// unchanged, so a load can be wrapped in this call.
int Gfx::MidHandle(int image) {
  if (const Image* img = Get(image)) SetHandle(image, float(img->width / 2), float(img->height / 2));
  return image;
}

void Gfx::CentreHandle(int image) {
  if (const Image* img = Get(image)) SetHandle(image, img->width / 2.0f, img->height / 2.0f);
}

// Handles are never reused, so a stale handle draws nothing rather than
// some later image.
void Gfx::FreeImage(int image) {
  if (!Get(image)) return;
  if (platform_) platform_->DestroyTexture(images_[image].texture);
  // The slot stays, with texture 0, which Get reports as no image. Erasing it would shift the
  // handles of all later images.
  images_[image] = Image{};
}

// The pointer leads into images_, which may move when another image is added, so it must not be
// kept across a load.
const Image* Gfx::Get(int image) const {
  if (image <= 0 || image >= static_cast<int>(images_.size())) return nullptr;
  const Image& img = images_[image];
  return img.texture ? &img : nullptr;
}

int Gfx::Width(int image) const {
  const Image* img = Get(image);
  return img ? img->width : 0;
}

int Gfx::Height(int image) const {
  const Image* img = Get(image);
  return img ? img->height : 0;
}

void Gfx::SetColor(int r, int g, int b) {
  r_ = ClampByte(r);
  g_ = ClampByte(g);
  b_ = ClampByte(b);
}

void Gfx::SetAlpha(float a) { alpha_ = a; }
void Gfx::SetBlend(Blend b) { blend_ = b; }
void Gfx::SetScale(float sx, float sy) { sx_ = sx; sy_ = sy; }
void Gfx::SetRotation(float d) { rot_ = d; }
void Gfx::SetOrigin(float x, float y) { ox_ = x; oy_ = y; }

void Gfx::SetViewport(int x, int y, int w, int h) {
  vx_ = x;
  vy_ = y;
  vw_ = std::max(w, 0);
  vh_ = std::max(h, 0);
}

// The mask colour and the handle points of the images are not part of this state and stay as they
// are.
void Gfx::ResetState() {
  r_ = g_ = b_ = 255;
  alpha_ = 1;
  blend_ = Blend::Mask;
  sx_ = sy_ = 1;
  rot_ = 0;
  ox_ = oy_ = 0;
  vx_ = vy_ = 0;
  vw_ = 1024;
  vh_ = 768;
}

void Gfx::DrawImage(int image, float x, float y, int frame) {
  const Image* img = Get(image);
  if (!img || !platform_ || frame < 0 || frame >= img->frames) return;
  // Frames count from the strip's first cell: frame 3 of a strip that starts at cell 4 is cell 7
  // of the texture.
  const int cell = img->firstCell + frame;
  DrawCall c;
  c.texture = img->texture;
  c.srcX = (cell % img->columns) * img->width;
  c.srcY = (cell / img->columns) * img->height;
  c.srcW = img->width;
  c.srcH = img->height;
  // Points into the image table, so a back end that keeps the call for later has to copy the name
  // or drop the pointer.
  c.name = &img->name;
  c.frame = frame;
  c.x = x;
  c.y = y;
  c.handleX = img->handleX;
  c.handleY = img->handleY;
  c.r = r_;
  c.g = g_;
  c.b = b_;
  c.alpha = alpha_;
  c.blend = blend_;
  c.scaleX = sx_;
  c.scaleY = sy_;
  c.rotation = rot_;
  c.originX = ox_;
  c.originY = oy_;
  c.viewX = vx_;
  c.viewY = vy_;
  c.viewW = vw_;
  c.viewH = vh_;
  c.opaque = img->opaqueFrame[frame];
  platform_->Draw(c);
}

// Only position, text and colour are passed on; alpha, blend, scale, rotation, origin and viewport
// have no effect here.
void Gfx::DrawText(int x, int y, const std::string& text) {
  if (platform_) platform_->DrawText(x, y, text, r_, g_, b_);
}

void Gfx::Clear() {
  if (platform_) platform_->Clear();
}

void Gfx::Present() {
  if (platform_) platform_->Present();
}

}  // namespace px
