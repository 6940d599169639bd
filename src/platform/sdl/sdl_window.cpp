// The game display and the launcher window: opening, closing, full screen
// and windowed, the display settings, and the pacing of presents.
#include "platform/sdl/sdl_platform.h"

#include <algorithm>
#include <cstdlib>

#include "platform/pacing.h"
#include "platform/sdl/verbose.h"

namespace px {

namespace {

constexpr int kVsyncProbeFrames = 12;        // timed flips when the display opens
constexpr double kTooFastMs = 12.0;          // a "vsynced" present this early means >60 Hz
constexpr int kTooFastLimit = 3;
[[maybe_unused]] constexpr double kReleaseWaitMs = 500.0;  // longest wait for a held click when a window closes
// Back end 1 is Direct3D on Windows, SDL's software renderer elsewhere.
// In a browser back end 0 is OpenGL ES 2 (WebGL).
#ifdef _WIN32
constexpr const char* kDriverNames[] = {"opengl", "direct3d"};
#elif defined(__EMSCRIPTEN__)
constexpr const char* kDriverNames[] = {"opengles2", "software"};
#else
constexpr const char* kDriverNames[] = {"opengl", "software"};
#endif
constexpr int kFrameW = 1024, kFrameH = 768;

int RenderDriverIndex(const char* name) {
  for (int i = 0; i < SDL_GetNumRenderDrivers(); ++i) {
    SDL_RendererInfo info;
    if (SDL_GetRenderDriverInfo(i, &info) == 0 && SDL_strcmp(info.name, name) == 0) return i;
  }
  return -1;
}

}  // namespace

bool SdlPlatform::InitVideo() {
  if (!videoUp_) {
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");  // naming a driver would turn batching off
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // The software driver's window surface goes straight to the window
    // system; SDL would otherwise show it through an OpenGL texture, which
    // on a machine without a GPU doubles the cost of every frame.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    videoUp_ = SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
    if (videoUp_) {
      SDL_StopTextInput();  // keys are polled; no input method windows
      pads_.Init();
      VerboseLine(std::string("video driver: ") + SDL_GetCurrentVideoDriver());
    } else {
      VerboseLine(std::string("video driver: none (") + SDL_GetError() + ")");
    }
  }
  return videoUp_;
}

bool SdlPlatform::NoDisplay() {
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  if (asked != nullptr && asked[0] != '\0') return false;
  if (!InitVideo()) return true;
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver == nullptr || SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0;
}

// Fullscreen-desktop output scales the fixed frame, so any desktop size
// works; what must match is the colour depth and, when one is asked for,
// the refresh rate the desktop really runs at (0 = unknown counts as a match).
bool SdlPlatform::ModeExists(int, int, int depth, int refresh) {
  if (!InitVideo() || SDL_GetNumVideoDisplays() < 1) return false;
  SDL_DisplayMode desktop;
  if (SDL_GetDesktopDisplayMode(0, &desktop) != 0) return false;
  const int bits = static_cast<int>(SDL_BITSPERPIXEL(desktop.format));
  if (depth > 0 && bits < std::min(depth, 24)) return false;
  if (refresh > 0 && desktop.refresh_rate > 0 &&
      std::abs(desktop.refresh_rate - refresh) > kVsyncToleranceHz)
    return false;
  return true;
}

bool SdlPlatform::OpenSdlWindow(const std::string& title, SDL_Rect place, int w, int h,
                                Uint32 flags, int driverIndex) {
  DestroyWindow();
  if (!InitVideo()) return false;
  if (place.w <= 0) place = SDL_Rect{int(SDL_WINDOWPOS_CENTERED), int(SDL_WINDOWPOS_CENTERED), w, h};
  window_ = SDL_CreateWindow(title.c_str(), place.x, place.y, place.w, place.h, flags);
  if (!window_) return false;
  renderer_ = SDL_CreateRenderer(window_, driverIndex, SDL_RENDERER_TARGETTEXTURE);
  if (renderer_)
    target_ = SDL_CreateTexture(renderer_, TargetFormat(), SDL_TEXTUREACCESS_TARGET, w, h);
  if (!target_) {
    DestroyWindow();
    return false;
  }
  title_ = title;
  logicalW_ = w;
  logicalH_ = h;
  SDL_SetTextureScaleMode(target_, SDL_ScaleModeLinear);
  SDL_SetTextureBlendMode(target_, SDL_BLENDMODE_NONE);
  for (auto& [id, t] : textures_)
    t.sdl = sdl::CreateImageTexture(renderer_, t.argb, t.w, t.h, t.filtered);
  softwareRenderer_ = RendererName() == "software";
  if (RendererName() == "opengl")
    glFinish_ = reinterpret_cast<void (*)()>(SDL_GL_GetProcAddress("glFinish"));
  SDL_SetRenderTarget(renderer_, target_);
  Clear();
  return true;
}

// The software renderer scales the target into the window surface once per
// frame; a target in the surface's own format keeps that a plain stretch
// instead of a conversion through a temporary surface.
Uint32 SdlPlatform::TargetFormat() const {
  SDL_RendererInfo info;
  const Uint32 windowFormat = SDL_GetWindowPixelFormat(window_);
  if (SDL_GetRendererInfo(renderer_, &info) == 0 && SDL_strcmp(info.name, "software") == 0 &&
      SDL_BYTESPERPIXEL(windowFormat) == 4)
    return windowFormat;
  return SDL_PIXELFORMAT_ARGB8888;
}

void SdlPlatform::DestroyWindow() {
  if (gameDisplay_) {
    RememberWindowSize();
    StoreDisplayConfig();
  }
  gameDisplay_ = false;
  maskedKeys_.clear();
  outW_ = outH_ = 0;
  font_.Release();
  for (auto& [id, t] : textures_) {
    if (t.sdl) SDL_DestroyTexture(t.sdl);
    t.sdl = nullptr;
  }
  glFinish_ = nullptr;
  DropTintedCells(0);
  ops_.clear();
  lastOps_.clear();
  retained_ = false;
  canvas_ = Canvas{};
  if (target_) SDL_DestroyTexture(target_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  target_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
  logicalW_ = logicalH_ = 0;
  paced_ = vsync_ = false;
}

// The launcher draws a few pictures into a small window: SDL's software
// renderer does that without bringing up OpenGL, which alone would cost more
// than 100 ms before the launcher first shows.
bool SdlPlatform::OpenWindow(const std::string& title, int w, int h) {
  if (!InitVideo()) return false;
  if (!OpenSdlWindow(title, SDL_Rect{0, 0, 0, 0}, w, h, SDL_WINDOW_BORDERLESS | SDL_WINDOW_SHOWN,
                     RenderDriverIndex("software")))
    return false;
  SetPacing(true, 0);
  return true;
}

// Full screen is created borderless over the whole display, so it covers
// the desktop even where no window manager applies the fullscreen state. A
// window is centred, decorated and resizable; the picture scales to it.
bool SdlPlatform::OpenDisplay(const std::string& title, int driver, int refresh) {
  if (!InitVideo()) return false;
  const char* name = kDriverNames[driver == 0 ? 0 : 1];
  const int index = RenderDriverIndex(name);
  if (index < 0) return false;
  SDL_Rect place{0, 0, 0, 0};
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_SHOWN;
  if (config_.mode == DisplayMode::Fullscreen) {
    SDL_GetDisplayBounds(0, &place);
    flags |= SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS;
  } else {
    const Size size = WindowedSize();
    place = SDL_Rect{int(SDL_WINDOWPOS_CENTERED), int(SDL_WINDOWPOS_CENTERED), size.w, size.h};
  }
  if (driver == 0) flags |= SDL_WINDOW_OPENGL;
  if (!OpenSdlWindow(title, place, kFrameW, kFrameH, flags, index)) return false;
  gameDisplay_ = true;
  SDL_SetWindowMinimumSize(window_, kMinWindowW, kMinWindowH);
  if (CurrentScale() == DisplayScale::Integer) SDL_SetTextureScaleMode(target_, SDL_ScaleModeNearest);
  SetPacing(refresh != 0, refresh);
  VerboseLine("renderer: " + RendererName());
  DescribeDisplay();
  return true;
}

// The remembered window size, kept inside the desktop; the first size for
// the desktop when none is remembered.
Size SdlPlatform::WindowedSize() const {
  SDL_Rect desktop{0, 0, kFrameW, kFrameH};
  SDL_GetDisplayBounds(window_ ? SDL_GetWindowDisplayIndex(window_) : 0, &desktop);
  if (config_.windowW <= 0 || config_.windowH <= 0) return FirstWindowSize(desktop.w, desktop.h, kFrameW, kFrameH);
  return Size{std::min(config_.windowW, std::max(desktop.w, kMinWindowW)),
              std::min(config_.windowH, std::max(desktop.h, kMinWindowH))};
}

// The launcher is always drawn 1:1; the scale setting is the game display's.
DisplayScale SdlPlatform::CurrentScale() const { return gameDisplay_ ? config_.scale : DisplayScale::Fit; }

void SdlPlatform::DescribeDisplay() const {
  int w = 0, h = 0;
  WindowSize(w, h);
  VerboseLine(std::string("display: ") + (Fullscreen() ? "full screen " : "window ") + std::to_string(w) +
              " x " + std::to_string(h) + ", scale " +
              (config_.scale == DisplayScale::Integer ? "integer" : "fit"));
}

void SdlPlatform::WindowSize(int& w, int& h) const {
  w = h = 0;
  if (window_) SDL_GetWindowSize(window_, &w, &h);
}

bool SdlPlatform::Fullscreen() const {
  return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
}

// Switches the open game display between full screen and a window. The
// window, its renderer and every texture stay, so nothing the game holds
// (music, key state, the screen it is on) notices.
void SdlPlatform::ToggleFullscreen() {
  if (Fullscreen()) {
    EnterWindowed();
    config_.mode = DisplayMode::Windowed;
  } else {
    RememberWindowSize();
    EnterFullscreen();
    config_.mode = DisplayMode::Fullscreen;
  }
  StoreDisplayConfig();
  DescribeDisplay();
}

// Borderless over the display first, for a desktop without a window manager.
void SdlPlatform::EnterFullscreen() {
  SDL_Rect display{0, 0, kFrameW, kFrameH};
  SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window_), &display);
  SDL_SetWindowBordered(window_, SDL_FALSE);
  SDL_SetWindowPosition(window_, display.x, display.y);
  SDL_SetWindowSize(window_, display.w, display.h);
  SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void SdlPlatform::EnterWindowed() {
  SDL_SetWindowFullscreen(window_, 0);
  SDL_SetWindowBordered(window_, SDL_TRUE);
  const Size size = WindowedSize();
  SDL_SetWindowSize(window_, size.w, size.h);
  const int display = SDL_GetWindowDisplayIndex(window_);
  SDL_SetWindowPosition(window_, int(SDL_WINDOWPOS_CENTERED_DISPLAY(display)),
                        int(SDL_WINDOWPOS_CENTERED_DISPLAY(display)));
}

// A window's size is remembered as the player left it.
void SdlPlatform::RememberWindowSize() {
  if (!gameDisplay_ || Fullscreen()) return;
  int w = 0, h = 0;
  WindowSize(w, h);
  if (w >= kMinWindowW && h >= kMinWindowH && w <= kMaxWindowSide && h <= kMaxWindowSide) {
    config_.windowW = w;
    config_.windowH = h;
  }
}

DisplayConfig SdlPlatform::ReadDisplayConfig() {
  std::vector<uint8_t> bytes;
  stored_ = DisplayConfig{};
  if (ReadFile(kDisplayConfigFile, bytes)) stored_ = ParseDisplayConfig(std::string(bytes.begin(), bytes.end()));
  config_ = stored_;
  return config_;
}

void SdlPlatform::UseDisplayConfig(const DisplayConfig& config) {
  config_ = config;
  StoreDisplayConfig();
}

// Written only when something changed; a file that cannot be written leaves
// the settings for this run only (--verbose says why).
void SdlPlatform::StoreDisplayConfig() {
  if (config_ == stored_) return;
  const std::string text = FormatDisplayConfig(config_);
  WriteFile(kDisplayConfigFile, std::vector<uint8_t>(text.begin(), text.end()));
  stored_ = config_;
}

// The click that closes a window (RUN GAME) is usually still held. X sends
// its release to the window that took the press; once that window is gone
// the release is lost, SDL keeps the button down, and the first press in the
// next window changes nothing and goes unseen. So the release is let in
// first, for as long as a click is normally held.
void SdlPlatform::CloseWindow() {
  // (A browser delivers no event while the program runs: nothing to wait for.)
#ifndef __EMSCRIPTEN__
  const double until = NowMs() + kReleaseWaitMs;
  while (window_ && SDL_GetMouseState(nullptr, nullptr) != 0 && NowMs() < until) {
    SDL_Delay(1);
    SDL_PumpEvents();
  }
#endif
  DestroyWindow();
}

void SdlPlatform::SetTitle(const std::string& title) {
  title_ = title;
  if (window_) SDL_SetWindowTitle(window_, title.c_str());
}

void SdlPlatform::HideCursor() {
  if (InitVideo()) SDL_ShowCursor(SDL_DISABLE);
}

bool SdlPlatform::TakeCloseRequest() {
  const bool requested = closeRequested_;
  closeRequested_ = false;
  return requested;
}

bool SdlPlatform::TakePauseRequest() {
  const bool requested = pauseRequested_;
  pauseRequested_ = false;
  return requested;
}

void SdlPlatform::DesktopRect(int& left, int& top, int& right, int& bottom) {
  SDL_Rect r{0, 0, 0, 0};
  if (InitVideo()) SDL_GetDisplayBounds(window_ ? SDL_GetWindowDisplayIndex(window_) : 0, &r);
  left = r.x;
  top = r.y;
  right = r.x + r.w;
  bottom = r.y + r.h;
}

// A fullscreen window covers its display, whatever position SDL remembers.
void SdlPlatform::WindowPos(int& x, int& y) {
  x = y = 0;
  if (!window_) return;
  SDL_Rect display;
  if ((SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP &&
      SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window_), &display) == 0) {
    x = display.x;
    y = display.y;
    return;
  }
  SDL_GetWindowPosition(window_, &x, &y);
}

void SdlPlatform::MoveWindow(int x, int y) {
  if (window_) SDL_SetWindowPosition(window_, x, y);
}

void SdlPlatform::CursorDesktop(int& x, int& y) {
  x = y = 0;
  if (videoUp_) SDL_GetGlobalMouseState(&x, &y);
}

std::string SdlPlatform::RendererName() const {
  SDL_RendererInfo info;
  if (!renderer_ || SDL_GetRendererInfo(renderer_, &info) != 0) return "";
  return info.name;
}

// ---------------------------------------------------------------- pacing

// Paced presents sleep to a deadline 1000/60 ms apart. Vertical sync takes
// over only when the desktop reports 60 +- 1 Hz and a few timed flips confirm it.
void SdlPlatform::SetPacing(bool paced, int refresh) {
  paced_ = paced && !flatOut_;
  vsync_ = false;
  pacedFrom_ = presents_;
  fastPresents_ = 0;
  SDL_DisplayMode desktop;
  const bool sixty = refresh != 0 && SDL_GetDesktopDisplayMode(0, &desktop) == 0 &&
                     RefreshIsSixty(desktop.refresh_rate);
  if (paced_ && sixty && SDL_RenderSetVSync(renderer_, 1) == 0) {
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderPresent(renderer_);  // the first flip may return at once
    const double begin = NowMs();
    for (int i = 0; i < kVsyncProbeFrames; ++i) {
      SDL_RenderClear(renderer_);
      SDL_RenderPresent(renderer_);
    }
    const double perFrame = (NowMs() - begin) / kVsyncProbeFrames;
    vsync_ = FlipsAtSixty(perFrame);
    if (!vsync_) SDL_RenderSetVSync(renderer_, 0);
    SDL_SetRenderTarget(renderer_, target_);
  }
  deadline_ = lastPresent_ = NowMs();
}

// Without vertical sync a paced present sleeps to its deadline first.
void SdlPlatform::PaceBeforePresent() {
  if (!paced_ || vsync_) return;
  // A software OpenGL rasterises at the flip unless told to finish first;
  // finishing before the sleep lets the flip come at the deadline.
  if (glFinish_) glFinish_();
  deadline_ += PresentStepMs(static_cast<int>(presents_ - pacedFrom_));
  const double now = NowMs();
  if (now >= deadline_)
    deadline_ = now;  // late: lost time is not caught up
  else
    SleepUntil(deadline_);
}

// A vsynced display that flips faster than 60 Hz (moved to another monitor,
// or a driver ignoring the interval) falls back to deadline pacing.
void SdlPlatform::PaceAfterPresent() {
  const double now = NowMs();
  if (vsync_) {
    fastPresents_ = now - lastPresent_ < kTooFastMs ? fastPresents_ + 1 : 0;
    if (fastPresents_ >= kTooFastLimit) {
      vsync_ = false;
      SDL_RenderSetVSync(renderer_, 0);
      pacedFrom_ = presents_;
      deadline_ = now;
    }
  }
  lastPresent_ = now;
}

}  // namespace px
