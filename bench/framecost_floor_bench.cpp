// The floors of the frame-cost bench (scripts/frame_cost): straight
// SDL_Renderer programs paced like the game (presents 16 or 17 ms apart, a
// sleep to each deadline), on the same render driver. bare, image and
// replay open the game's fullscreen-desktop window with the game's hints
// and finish the drawing before the sleep on OpenGL, as the game does;
// window is a plain program.
//
//   framecost_floor_bench bare DRIVER SECONDS STATS_FILE
//   framecost_floor_bench image DRIVER SECONDS STATS_FILE
//   framecost_floor_bench window DRIVER SECONDS STATS_FILE
//   framecost_floor_bench replay DRIVER SECONDS STATS_FILE DRAWS_FILE ROOT
//
// bare:   clears and presents 1024 x 768 frames, nothing else.
// image:  copies one 1024 x 768 picture into the window per frame, as the
//         game shows a finished frame (sampled nearest at 1:1, linear when
//         scaled), and presents it: the least a frame of the game can cost.
// window: a plain SDL program (SDL's default hints, nothing finished ahead)
//         in a 1024 x 768 window that clears the window, copies the picture
//         into it and presents, every frame: the floor of the in-play
//         measure (a demo played back in a window of that size).
// replay: loads the PNGs a recorded frame uses (ROOT/data/gfx, with libpng,
//         the recorded mask colour made transparent) and draws that frame's
//         calls every frame with SDL_RenderCopyEx into a 1024 x 768 target
//         that is then scaled once to the window, as the game does.
// DRIVER is an SDL render driver name ("opengl", "software"). STATS_FILE
// gets one line per present in the game's PX719_FRAME_STATS format.
#include <SDL2/SDL.h>
#include <png.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/pacing.h"

namespace {

struct Call {
  std::string name;
  bool filtered = false;
  int maskPixel = -1;
  double v[23] = {};
};

enum Field {
  SrcX, SrcY, SrcW, SrcH, HandleX, HandleY, X, Y, R, G, B, Alpha, BlendAlpha, ScaleX, ScaleY, Rot,
  OriginX, OriginY, ViewX, ViewY, ViewW, ViewH, Opaque
};

bool ReadCalls(const char* file, std::vector<Call>& calls) {
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    std::istringstream f(line);
    Call c;
    std::string filtered, mask;
    if (!std::getline(f, c.name, '\t') || !std::getline(f, filtered, '\t') || !std::getline(f, mask, '\t'))
      return false;
    c.filtered = filtered == "1";
    c.maskPixel = std::atoi(mask.c_str());
    for (double& v : c.v)
      if (!(f >> v)) return false;
    calls.push_back(c);
  }
  return !calls.empty();
}

bool LoadPng(const std::string& file, std::vector<uint32_t>& argb, int& w, int& h) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, file.c_str())) return false;
  image.format = PNG_FORMAT_BGRA;  // 0xAARRGGBB words on a little-endian machine
  w = static_cast<int>(image.width);
  h = static_cast<int>(image.height);
  argb.assign(size_t(w) * h, 0);
  if (!png_image_finish_read(&image, nullptr, argb.data(), 0, nullptr)) {
    png_image_free(&image);
    return false;
  }
  return true;
}

SDL_Texture* LoadTexture(SDL_Renderer* renderer, const std::string& root, const Call& c) {
  std::string path = c.name;
  for (char& ch : path)
    if (ch == '\\') ch = '/';
  std::vector<uint32_t> argb;
  int w = 0, h = 0;
  if (!LoadPng(root + "/" + path, argb, w, h)) {
    std::fprintf(stderr, "framecost_floor: cannot load %s\n", path.c_str());
    return nullptr;
  }
  if (c.maskPixel >= 0 && size_t(c.maskPixel) < argb.size() && (argb[c.maskPixel] >> 24) != 0) {
    const uint32_t key = argb[c.maskPixel] & 0xFFFFFFu;
    for (uint32_t& p : argb)
      if ((p & 0xFFFFFFu) == key) p = key;
  }
  SDL_Texture* t = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
  if (!t) return nullptr;
  SDL_UpdateTexture(t, nullptr, argb.data(), w * 4);
  SDL_SetTextureScaleMode(t, c.filtered ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
  return t;
}

void DrawCall(SDL_Renderer* renderer, SDL_Texture* t, const Call& call) {
  const double* v = call.v;
  const float ax = std::fabs(float(v[ScaleX])), ay = std::fabs(float(v[ScaleY]));
  const float px = float(v[X] + v[OriginX]), py = float(v[Y] + v[OriginY]);
  SDL_FRect dst;
  dst.w = float(v[SrcW]) * ax;
  dst.h = float(v[SrcH]) * ay;
  dst.x = px - float(v[ScaleX] < 0 ? v[SrcW] - v[HandleX] : v[HandleX]) * ax;
  dst.y = py - float(v[ScaleY] < 0 ? v[SrcH] - v[HandleY] : v[HandleY]) * ay;
  const SDL_Rect src{int(v[SrcX]), int(v[SrcY]), int(v[SrcW]), int(v[SrcH])};
  const SDL_Rect clip{int(v[ViewX]), int(v[ViewY]), int(v[ViewW]), int(v[ViewH])};
  SDL_RenderSetClipRect(renderer, &clip);
  const Uint8 alpha = v[BlendAlpha] != 0 ? Uint8(std::lround(std::fmin(std::fmax(v[Alpha], 0.0), 1.0) * 255)) : 255;
  SDL_SetTextureColorMod(t, Uint8(v[R]), Uint8(v[G]), Uint8(v[B]));
  SDL_SetTextureAlphaMod(t, alpha);
  SDL_SetTextureBlendMode(t, v[Opaque] != 0 && alpha == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  const int flip = (v[ScaleX] < 0 ? SDL_FLIP_HORIZONTAL : 0) | (v[ScaleY] < 0 ? SDL_FLIP_VERTICAL : 0);
  const SDL_FPoint centre{px - dst.x, py - dst.y};
  SDL_RenderCopyExF(renderer, t, &src, &dst, v[Rot], &centre, static_cast<SDL_RendererFlip>(flip));
}

// A 1024 x 768 picture of colour bands, opaque.
SDL_Texture* ImageTexture(SDL_Renderer* renderer) {
  std::vector<uint32_t> argb(size_t(1024) * 768);
  for (int y = 0; y < 768; ++y)
    for (int x = 0; x < 1024; ++x)
      argb[size_t(y) * 1024 + x] = 0xFF000000u | uint32_t(x / 4) << 16 | uint32_t(y / 3) << 8 | uint32_t((x + y) & 0xFF);
  SDL_Texture* t = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 1024, 768);
  if (!t) return nullptr;
  SDL_UpdateTexture(t, nullptr, argb.data(), 1024 * 4);
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_NONE);
  return t;
}

// The picture into its box, the bars around it cleared.
void ShowImage(SDL_Renderer* renderer, SDL_Texture* picture) {
  int outW = 0, outH = 0;
  SDL_GetRendererOutputSize(renderer, &outW, &outH);
  const px::Box b = px::Letterbox(outW, outH, 1024, 768);
  const SDL_Rect box{b.x, b.y, b.w, b.h};
  if (b.w != outW || b.h != outH) SDL_RenderClear(renderer);
  SDL_SetTextureScaleMode(picture, b.w == 1024 && b.h == 768 ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
  SDL_RenderCopy(renderer, picture, nullptr, &box);
}

double NowMs(Uint64 start, double freq) { return double(SDL_GetPerformanceCounter() - start) * 1000.0 / freq; }

}  // namespace

int main(int argc, char** argv) {
  const bool replay = argc == 7 && std::strcmp(argv[1], "replay") == 0;
  const bool windowed = argc == 5 && std::strcmp(argv[1], "window") == 0;
  const bool image = windowed || (argc == 5 && std::strcmp(argv[1], "image") == 0);
  if (!replay && !image && !(argc == 5 && std::strcmp(argv[1], "bare") == 0)) {
    std::fprintf(stderr,
                 "usage: %s bare DRIVER SECONDS STATS_FILE\n"
                 "       %s image DRIVER SECONDS STATS_FILE\n"
                 "       %s window DRIVER SECONDS STATS_FILE\n"
                 "       %s replay DRIVER SECONDS STATS_FILE DRAWS_FILE ROOT\n",
                 argv[0], argv[0], argv[0], argv[0]);
    return 2;
  }
  const std::string driver = argv[2];
  const double seconds = std::atof(argv[3]);
  std::vector<Call> calls;
  if (replay && !ReadCalls(argv[5], calls)) {
    std::fprintf(stderr, "framecost_floor: no draws in %s\n", argv[5]);
    return 1;
  }

  // The game's window and renderer set-up; the plain program keeps SDL's defaults.
  if (!windowed) {
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  }
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_Rect place;
  SDL_GetDisplayBounds(0, &place);
  Uint32 flags = SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS | SDL_WINDOW_SHOWN;
  if (windowed) {
    place = SDL_Rect{int(SDL_WINDOWPOS_CENTERED), int(SDL_WINDOWPOS_CENTERED), 1024, 768};
    flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_SHOWN;
  }
  if (driver == "opengl") flags |= SDL_WINDOW_OPENGL;
  SDL_Window* window = SDL_CreateWindow("floor", place.x, place.y, place.w, place.h, flags);
  int index = -1;
  for (int i = 0; i < SDL_GetNumRenderDrivers(); ++i) {
    SDL_RendererInfo info;
    if (SDL_GetRenderDriverInfo(i, &info) == 0 && driver == info.name) index = i;
  }
  SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, index, SDL_RENDERER_TARGETTEXTURE) : nullptr;
  if (!renderer || index < 0) {
    std::fprintf(stderr, "framecost_floor: no %s renderer: %s\n", driver.c_str(), SDL_GetError());
    return 1;
  }
  auto glFinish = driver == "opengl" && !windowed ? reinterpret_cast<void (*)()>(SDL_GL_GetProcAddress("glFinish")) : nullptr;
  SDL_Texture* target = nullptr;
  std::map<std::string, SDL_Texture*> textures;
  if (replay) {
    const Uint32 windowFormat = SDL_GetWindowPixelFormat(window);
    const Uint32 format = driver == "software" && SDL_BYTESPERPIXEL(windowFormat) == 4 ? windowFormat
                                                                                      : Uint32(SDL_PIXELFORMAT_ARGB8888);
    target = SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_TARGET, 1024, 768);
    SDL_SetTextureScaleMode(target, SDL_ScaleModeLinear);
    SDL_SetTextureBlendMode(target, SDL_BLENDMODE_NONE);
    for (const Call& c : calls)
      if (!textures.count(c.name)) textures[c.name] = LoadTexture(renderer, argv[6], c);
    SDL_SetRenderTarget(renderer, target);
  }

  SDL_Texture* picture = image ? ImageTexture(renderer) : nullptr;
  if (image && !picture) return 1;

  std::FILE* stats = std::fopen(argv[4], "w");
  if (!stats) return 1;
  const Uint64 start = SDL_GetPerformanceCounter();
  const double freq = double(SDL_GetPerformanceFrequency());
  double deadline = NowMs(start, freq);
  for (int n = 1; NowMs(start, freq) < seconds * 1000.0; ++n) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
    }
    SDL_RenderSetClipRect(renderer, nullptr);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    if (windowed) {
      SDL_RenderClear(renderer);
      SDL_RenderCopy(renderer, picture, nullptr, nullptr);
    } else if (image) {
      ShowImage(renderer, picture);
    } else {
      SDL_RenderClear(renderer);
    }
    if (replay) {
      for (const Call& c : calls)
        if (SDL_Texture* t = textures[c.name]) DrawCall(renderer, t, c);
      SDL_SetRenderTarget(renderer, nullptr);
      int outW = 0, outH = 0;
      SDL_GetRendererOutputSize(renderer, &outW, &outH);
      SDL_RenderSetClipRect(renderer, nullptr);
      SDL_RenderClear(renderer);
      const px::Box b = px::Letterbox(outW, outH, 1024, 768);
      const SDL_Rect box{b.x, b.y, b.w, b.h};
      SDL_RenderCopy(renderer, target, nullptr, &box);
    }
    SDL_RenderFlush(renderer);
    if (glFinish) glFinish();
    deadline += px::PresentStepMs(n);
    const double now = NowMs(start, freq);
    if (now >= deadline)
      deadline = now;
    else
      for (double left = deadline - now; left > 0; left = deadline - NowMs(start, freq))
        std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(left));
    SDL_RenderPresent(renderer);
    if (replay) SDL_SetRenderTarget(renderer, target);
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
    std::fprintf(stats, "%.3f 1\n", ms);
  }
  std::fclose(stats);
  for (auto& t : textures)
    if (t.second) SDL_DestroyTexture(t.second);
  if (target) SDL_DestroyTexture(target);
  if (picture) SDL_DestroyTexture(picture);
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
