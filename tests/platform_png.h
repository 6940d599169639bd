// Builds and reads small PNG files in memory for the platform tests.
#pragma once

#include <png.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace pxtest {

enum class PngKind { Rgb, Rgba, Palette, Gray };

// Encodes w x h pixels given as 0xAARRGGBB. Rgb and Gray drop the alpha;
// Palette builds a colour map of the distinct colours (no transparency).
inline std::vector<uint8_t> EncodePng(const std::vector<uint32_t>& argb, int w, int h, PngKind kind) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = w;
  image.height = h;
  std::vector<uint8_t> pixels;
  std::vector<uint8_t> colormap;
  switch (kind) {
    case PngKind::Rgba:
      image.format = PNG_FORMAT_RGBA;
      for (uint32_t p : argb)
        pixels.insert(pixels.end(), {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p), uint8_t(p >> 24)});
      break;
    case PngKind::Rgb:
      image.format = PNG_FORMAT_RGB;
      for (uint32_t p : argb) pixels.insert(pixels.end(), {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)});
      break;
    case PngKind::Gray:
      image.format = PNG_FORMAT_GRAY;
      for (uint32_t p : argb) pixels.push_back(uint8_t(p));
      break;
    case PngKind::Palette: {
      image.format = PNG_FORMAT_RGB_COLORMAP;
      std::vector<uint32_t> colours;
      for (uint32_t p : argb) {
        const uint32_t c = p & 0xFFFFFF;
        size_t i = 0;
        while (i < colours.size() && colours[i] != c) ++i;
        if (i == colours.size()) colours.push_back(c);
        pixels.push_back(uint8_t(i));
      }
      for (uint32_t c : colours) colormap.insert(colormap.end(), {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)});
      image.colormap_entries = static_cast<png_uint_32>(colours.size());
      break;
    }
  }
  png_alloc_size_t size = 0;
  png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0,
                            colormap.empty() ? nullptr : colormap.data());
  std::vector<uint8_t> out(size);
  if (!png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0,
                                 colormap.empty() ? nullptr : colormap.data()))
    out.clear();
  out.resize(size);
  return out;
}

// A w x h picture of one colour.
inline std::vector<uint8_t> SolidPng(int w, int h, uint32_t argb, PngKind kind = PngKind::Rgb) {
  return EncodePng(std::vector<uint32_t>(size_t(w) * h, argb), w, h, kind);
}

// Reads a PNG file as 0xAARRGGBB pixels; false when it cannot be read.
inline bool ReadPngFile(const std::string& file, std::vector<uint32_t>& argb, int& w, int& h) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, file.c_str())) return false;
  image.format = PNG_FORMAT_BGRA;
  w = image.width;
  h = image.height;
  argb.assign(size_t(w) * h, 0);
  const bool ok = png_image_finish_read(&image, nullptr, argb.data(), 0, nullptr) != 0;
  png_image_free(&image);
  return ok;
}

}  // namespace pxtest
