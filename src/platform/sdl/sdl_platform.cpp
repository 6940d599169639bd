#include "platform/sdl/sdl_platform.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/files.h"
#include "platform/pacing.h"
#include "platform/sdl/sdl_keys.h"
#include "platform/sdl/verbose.h"

namespace px {

namespace {

constexpr int kTicksPerSecond = 60;
constexpr int kVsyncProbeFrames = 12;        // timed flips when the display opens
constexpr double kTooFastMs = 12.0;          // a "vsynced" present this early means >60 Hz
constexpr int kTooFastLimit = 3;
constexpr double kReleaseWaitMs = 500.0;     // longest wait for a held click when a window closes
constexpr double kSpinMs = 2.0;              // sleep to this much before a deadline, then spin
constexpr int kMixChannels = 64;
constexpr int kMaxMixChannels = 256;
// Back end 1 is Direct3D on Windows, SDL's software renderer elsewhere.
#ifdef _WIN32
constexpr const char* kDriverNames[] = {"opengl", "direct3d"};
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

// The directory of the executable, from SDL, or "" when SDL cannot tell.
std::string ExecutableDir() {
  char* base = SDL_GetBasePath();
  if (base == nullptr) return "";
  std::string dir = base;
  SDL_free(base);
  return dir;
}

}  // namespace

SdlPlatform::SdlPlatform() {
  start_ = SDL_GetPerformanceCounter();
  freq_ = static_cast<double>(SDL_GetPerformanceFrequency());
  // The user directory is worked out here rather than by SDL_GetPrefPath,
  // which would create it: it is made only when a settings file is written.
  files_ = FileLocations::Detect(
      ExecutableDir(), PrefDirFromEnvironment(std::getenv("XDG_DATA_HOME"), std::getenv("HOME")));
}

SdlPlatform::~SdlPlatform() {
  DestroyWindow();
  if (audioOpen_) {
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    if (music_) Mix_FreeMusic(music_);
    for (Sound& s : sounds_)
      if (s.chunk) Mix_FreeChunk(s.chunk);
    Mix_CloseAudio();
    Mix_Quit();
  }
  pads_.Close();
  SDL_Quit();
}

// ---------------------------------------------------------------- clock

double SdlPlatform::NowMs() const {
  return static_cast<double>(SDL_GetPerformanceCounter() - start_) * 1000.0 / freq_;
}

uint32_t SdlPlatform::Millis() { return static_cast<uint32_t>(NowMs()); }

void SdlPlatform::SleepUntil(double deadlineMs) {
  double now = NowMs();
  if (deadlineMs - now > kSpinMs) SDL_Delay(static_cast<Uint32>(deadlineMs - now - kSpinMs));
  while (NowMs() < deadlineMs) {
  }
}

int SdlPlatform::WaitTick() {
  if (flatOut_) return 1;
  const auto ticksAt = [](double ms) { return static_cast<int64_t>(ms * kTicksPerSecond / 1000.0); };
  int64_t now = ticksAt(NowMs());
  if (now <= lastWaitTick_) {
    SleepUntil(static_cast<double>(lastWaitTick_ + 1) * 1000.0 / kTicksPerSecond);
    now = std::max(ticksAt(NowMs()), lastWaitTick_ + 1);
  }
  const int passed = static_cast<int>(now - lastWaitTick_);
  lastWaitTick_ = now;
  return passed;
}

// ---------------------------------------------------------------- display and windows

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
// the settings for this run only.
void SdlPlatform::StoreDisplayConfig() {
  if (config_ == stored_) return;
  const std::string text = FormatDisplayConfig(config_);
  if (!WriteFile(kDisplayConfigFile, std::vector<uint8_t>(text.begin(), text.end())))
    VerboseLine(std::string("cannot write ") + kDisplayConfigFile);
  stored_ = config_;
}

// Paced presents sleep to a deadline 1000/60 ms apart. Vertical sync takes
// over only when the desktop reports 60 +- 1 Hz and a few timed flips confirm it.
void SdlPlatform::SetPacing(bool paced, int refresh) {
  paced_ = paced && !flatOut_;
  vsync_ = false;
  presentCount_ = 0;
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

// The click that closes a window (RUN GAME) is usually still held. X sends
// its release to the window that took the press; once that window is gone
// the release is lost, SDL keeps the button down, and the first press in the
// next window changes nothing and goes unseen. So the release is let in
// first, for as long as a click is normally held.
void SdlPlatform::CloseWindow() {
  const double until = NowMs() + kReleaseWaitMs;
  while (window_ && SDL_GetMouseState(nullptr, nullptr) != 0 && NowMs() < until) {
    SDL_Delay(1);
    SDL_PumpEvents();
  }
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

// ---------------------------------------------------------------- drawing

int SdlPlatform::CreateTexture(const std::vector<uint32_t>& argb, int w, int h, bool filtered) {
  if (w <= 0 || h <= 0 || argb.size() != size_t(w) * h) return 0;
  Texture t{argb, w, h, filtered, nullptr};
  if (renderer_) {
    t.sdl = sdl::CreateImageTexture(renderer_, argb, w, h, filtered);
    if (!t.sdl) return 0;
  }
  const int id = nextTexture_++;
  textures_[id] = std::move(t);
  return id;
}

void SdlPlatform::DestroyTexture(int texture) {
  auto it = textures_.find(texture);
  if (it == textures_.end()) return;
  if (it->second.sdl) SDL_DestroyTexture(it->second.sdl);
  textures_.erase(it);
}

void SdlPlatform::Draw(const DrawCall& call) {
  if (!renderer_) return;
  auto it = textures_.find(call.texture);
  if (it != textures_.end()) sdl::RenderCall(renderer_, it->second.sdl, call);
}

void SdlPlatform::DrawText(int x, int y, const std::string& text, int r, int g, int b) {
  if (renderer_) font_.Draw(renderer_, x, y, text, r, g, b);
}

void SdlPlatform::Clear() {
  if (!renderer_) return;
  SDL_RenderSetClipRect(renderer_, nullptr);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
}

void SdlPlatform::Present() {
  if (!renderer_) return;
  SDL_SetRenderTarget(renderer_, nullptr);
  int outW = 0, outH = 0;
  SDL_GetRendererOutputSize(renderer_, &outW, &outH);  // the target's size while one is set
  SDL_RenderSetClipRect(renderer_, nullptr);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  outW_ = outW;
  outH_ = outH;
  const Box b = PictureBox(outW, outH, logicalW_, logicalH_, CurrentScale());
  const SDL_Rect box{b.x, b.y, b.w, b.h};
  SDL_RenderCopy(renderer_, target_, nullptr, &box);
  SDL_RenderFlush(renderer_);  // do the frame's drawing before sleeping, flip at the deadline
  if (paced_ && !vsync_) {
    // A software OpenGL rasterises at the flip unless told to finish first;
    // finishing before the sleep lets the flip come at the deadline.
    if (glFinish_) glFinish_();
    deadline_ += PresentStepMs(++presentCount_);
    const double now = NowMs();
    if (now >= deadline_)
      deadline_ = now;  // late: lost time is not caught up
    else
      SleepUntil(deadline_);
  }
  SDL_RenderPresent(renderer_);
  PaceAfterPresent();
  SDL_SetRenderTarget(renderer_, target_);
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
      presentCount_ = 0;
      deadline_ = now;
    }
  }
  lastPresent_ = now;
}

// ---------------------------------------------------------------- input

void SdlPlatform::PumpEvents() {
  if (!videoUp_) return;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if (e.type == SDL_QUIT) closeRequested_ = true;
    if (e.type == SDL_WINDOWEVENT) HandleWindowEvent(e.window);
    if (e.type == SDL_KEYDOWN) HandleKeyDown(e.key);
    if (pads_.HandleEvent(e)) pauseRequested_ = true;
  }
  int numkeys = 0;
  const Uint8* state = SDL_GetKeyboardState(&numkeys);
  Uint8 visible[SDL_NUM_SCANCODES] = {};
  numkeys = std::min(numkeys, int(SDL_NUM_SCANCODES));
  std::copy(state, state + numkeys, visible);
  maskedKeys_.erase(std::remove_if(maskedKeys_.begin(), maskedKeys_.end(),
                                   [&](SDL_Scancode sc) { return !state[sc]; }),
                    maskedKeys_.end());
  for (SDL_Scancode sc : maskedKeys_) visible[sc] = 0;
  const bool altGr = SDL_GetKeyFromScancode(SDL_SCANCODE_RALT) == SDLK_MODE;
  sdl::VirtualKeysDown(visible, numkeys, altGr, keys_);
}

void SdlPlatform::HandleWindowEvent(const SDL_WindowEvent& event) {
  if (event.event == SDL_WINDOWEVENT_CLOSE) closeRequested_ = true;
  if (event.event == SDL_WINDOWEVENT_FOCUS_LOST) pauseRequested_ = true;
}

// Alt+Enter and F11 switch the game display between full screen and a
// window. The key that switched stays hidden from the game until it is
// released, so that it never confirms a menu item; the other keys held
// (Alt among them) stay down.
void SdlPlatform::HandleKeyDown(const SDL_KeyboardEvent& key) {
  if (!gameDisplay_ || key.repeat) return;
  const SDL_Keycode sym = key.keysym.sym;
  const bool altEnter = (sym == SDLK_RETURN || sym == SDLK_KP_ENTER) && (key.keysym.mod & KMOD_ALT) != 0;
  if (!altEnter && key.keysym.scancode != SDL_SCANCODE_F11) return;
  maskedKeys_.push_back(key.keysym.scancode);
  ToggleFullscreen();
}

bool SdlPlatform::KeyDown(int vk) { return vk >= 0 && vk < 256 && keys_[vk]; }

bool SdlPlatform::ButtonDown(int button) {
  static constexpr int kSdlButton[4] = {0, SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT, SDL_BUTTON_MIDDLE};
  if (button < 1 || button > 3 || !videoUp_) return false;
  return (SDL_GetMouseState(nullptr, nullptr) & SDL_BUTTON(kSdlButton[button])) != 0;
}

// Window pixels to frame pixels through the picture box, clamped to the frame.
// Without mouse focus (no window manager, pointer outside) SDL's window
// position is stale, so the desktop position relative to the window is used.
void SdlPlatform::MousePos(int& x, int& y) {
  x = y = 0;
  if (!window_) return;
  int wx = 0, wy = 0, ww = 0, wh = 0;
  if (SDL_GetMouseFocus() == window_) {
    SDL_GetMouseState(&wx, &wy);
  } else {
    int left = 0, top = 0;
    SDL_GetGlobalMouseState(&wx, &wy);
    WindowPos(left, top);
    wx -= left;
    wy -= top;
  }
  SDL_GetWindowSize(window_, &ww, &wh);
  if (ww <= 0 || wh <= 0) return;
  // Window units to the renderer's real pixels (they differ on high-DPI
  // desktops), then through the picture box the last frame was drawn in.
  const int outW = outW_ > 0 ? outW_ : ww, outH = outH_ > 0 ? outH_ : wh;
  const Box box = PictureBox(outW, outH, logicalW_, logicalH_, CurrentScale());
  OutputToFrame(int(int64_t(wx) * outW / ww), int(int64_t(wy) * outH / wh), box, logicalW_, logicalH_, x, y);
}

// ---------------------------------------------------------------- sound

// A mixer that cannot open leaves the game silent; nothing else changes.
bool SdlPlatform::InitAudio() {
  if (audioOpen_) return true;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    VerboseLine(std::string("audio device: none (") + SDL_GetError() + ")");
    return false;
  }
  Mix_Init(MIX_INIT_OGG);
  if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    VerboseLine(std::string("audio device: none (") + Mix_GetError() + ")");
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  audioOpen_ = true;
  DescribeAudio();
  channelOwner_.assign(Mix_AllocateChannels(kMixChannels), 0);
  for (Sound& s : sounds_) LoadChunk(s);
  return true;
}

void SdlPlatform::DescribeAudio() const {
  int rate = 0, channels = 0;
  Uint16 format = 0;
  Mix_QuerySpec(&rate, &format, &channels);
  VerboseLine(std::string("audio device: ") + SDL_GetCurrentAudioDriver() + " driver, " + std::to_string(rate) +
              " Hz, " + std::to_string(channels) + " channels");
}

void SdlPlatform::LoadChunk(Sound& sound) {
  if (sound.wav.empty()) return;
  sound.chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(sound.wav.data(), int(sound.wav.size())), 1);
  sound.wav.clear();
  sound.wav.shrink_to_fit();
}

// Sounds loaded before the mixer opens are checked now and converted to the
// mixer's format when it opens.
int SdlPlatform::LoadSound(const uint8_t* bytes, size_t size, const std::string&) {
  if (!bytes || size == 0 || size > static_cast<size_t>(INT32_MAX)) return 0;
  Sound s;
  s.wav.assign(bytes, bytes + size);
  if (audioOpen_) {
    LoadChunk(s);
    if (!s.chunk) return 0;
  } else {
    SDL_AudioSpec format;
    Uint8* samples = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV_RW(SDL_RWFromConstMem(bytes, static_cast<int>(size)), 1, &format, &samples, &length))
      return 0;
    SDL_FreeWAV(samples);
  }
  sounds_.push_back(std::move(s));
  return static_cast<int>(sounds_.size()) - 1;
}

int SdlPlatform::PlaySound(int sound) {
  if (!audioOpen_ || sound <= 0 || sound >= static_cast<int>(sounds_.size())) return 0;
  Mix_Chunk* chunk = sounds_[sound].chunk;
  if (!chunk) return 0;
  int ch = Mix_PlayChannel(-1, chunk, 0);
  if (ch < 0 && static_cast<int>(channelOwner_.size()) < kMaxMixChannels) {
    channelOwner_.resize(Mix_AllocateChannels(static_cast<int>(channelOwner_.size()) * 2), 0);
    ch = Mix_PlayChannel(-1, chunk, 0);
  }
  if (ch < 0 || ch >= static_cast<int>(channelOwner_.size())) return 0;
  handleChannel_.erase(channelOwner_[ch]);  // the previous sound there has ended
  const int handle = nextHandle_++;
  channelOwner_[ch] = handle;
  handleChannel_[handle] = ch;
  return handle;
}

bool SdlPlatform::ChannelPlaying(int channel) {
  auto it = handleChannel_.find(channel);
  return it != handleChannel_.end() && Mix_Playing(it->second) != 0;
}

void SdlPlatform::StopChannel(int channel) {
  auto it = handleChannel_.find(channel);
  if (it != handleChannel_.end()) Mix_HaltChannel(it->second);
}

// ---------------------------------------------------------------- music

void SdlPlatform::MusicStop() {
  if (music_) Mix_HaltMusic();
}

void SdlPlatform::MusicClose() {
  if (music_) Mix_FreeMusic(music_);
  music_ = nullptr;
}

bool SdlPlatform::MusicOpen(const std::string& file) {
  MusicClose();
  const std::string path = files_.Resolve(file);
  if (!audioOpen_ || !PathIsRegular(path)) return false;
  music_ = Mix_LoadMUS(path.c_str());
  return music_ != nullptr;
}

void SdlPlatform::MusicPlay() {
  if (music_) Mix_PlayMusic(music_, -1);
}

// ---------------------------------------------------------------- files

bool SdlPlatform::IsRegularFile(const std::string& name) {
  return PathIsRegular(files_.Resolve(name));
}
bool SdlPlatform::ReadFile(const std::string& name, std::vector<uint8_t>& out) {
  return PathRead(files_.Resolve(name), out);
}
bool SdlPlatform::WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) {
  if (files_.PrepareWrite(name) && PathWrite(files_.Resolve(name), bytes)) return true;
  NoteUnwritableSettings(name);
  return false;
}

// Said once: a user data directory that cannot be written leaves the game
// on its defaults for the rest of the run.
void SdlPlatform::NoteUnwritableSettings(const std::string& name) {
  if (settingsUnwritableNoted_ || !files_.settingsRelocated() || !IsSettingsFile(NativePath(name))) return;
  settingsUnwritableNoted_ = true;
  const std::string dir = files_.settingsDir().empty() ? "the user data directory" : files_.settingsDir();
  VerboseLine("cannot write settings to " + dir + "; running on with the defaults");
}
bool SdlPlatform::RemoveFile(const std::string& name) { return PathRemove(files_.Resolve(name)); }

}  // namespace px
