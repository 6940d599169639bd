/*
 * Fits the SDL platform to a browser page by wrapping the base class's calls. OpenDisplay settles
 * the display config before the base class opens the window and corrects the window's size
 * afterwards. File writes and removals only raise a flag, which StoreChangedSettings later turns
 * into one store call. Drawing reaches the base class only while drawing_ is on, and the window
 * position is just two numbers.
 */
#include "platform/sdl/web_platform.h"

#include "platform/files.h"

extern "C" {
// web/library_px719.js
void px_web_replace_canvas();
int px_web_take_page_hidden();
int px_web_take_page_shown();
void px_web_store_settings();
}

namespace px {

namespace {
constexpr int kFrameW = 1024, kFrameH = 768;
}

bool WebPlatform::OpenDisplay(const std::string& title, int driver, int refresh) {
  DisplayConfig config = displayConfig();
  config.mode = DisplayMode::Windowed;
  config.windowW = kFrameW;
  config.windowH = kFrameH;
  if (!(config == displayConfig())) UseDisplayConfig(config);
  if (!SdlPlatform::OpenDisplay(title, driver, refresh)) return false;
  // A desktop window is kept inside the screen; a page's canvas is scaled
  // by the page instead, so the window keeps the frame's size even on a
  // screen narrower than it (a phone's 390 pixels).
  int w = 0, h = 0;
  SDL_GetWindowSize(window(), &w, &h);
  if (w != kFrameW || h != kFrameH) SDL_SetWindowSize(window(), kFrameW, kFrameH);
  return true;
}

void WebPlatform::CloseWindow() {
  SdlPlatform::CloseWindow();
  px_web_replace_canvas();
}

bool WebPlatform::TakePauseRequest() {
  // Asked before the || below, so that a pause reported by the base class can't skip the call to
  // the page.
  const bool hidden = px_web_take_page_hidden() != 0;
  return SdlPlatform::TakePauseRequest() || hidden;
}

bool WebPlatform::TakePageShown() { return px_web_take_page_shown() != 0; }

bool WebPlatform::WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) {
  const bool written = SdlPlatform::WriteFile(name, bytes);
  // Only a change that succeeded counts, so a failed write doesn't cause a store.
  if (written && IsSettingsFile(NativePath(name))) settingsChanged_ = true;
  return written;
}

bool WebPlatform::RemoveFile(const std::string& name) {
  const bool removed = SdlPlatform::RemoveFile(name);
  if (removed && IsSettingsFile(NativePath(name))) settingsChanged_ = true;
  return removed;
}

void WebPlatform::StoreChangedSettings() {
  // However many settings files changed since the last call, the page is asked to store once.
  if (!settingsChanged_) return;
  settingsChanged_ = false;
  px_web_store_settings();
}

void WebPlatform::Draw(const DrawCall& call) {
  if (drawing_) SdlPlatform::Draw(call);
}

void WebPlatform::DrawText(int x, int y, const std::string& text, int r, int g, int b) {
  if (drawing_) SdlPlatform::DrawText(x, y, text, r, g, b);
}

void WebPlatform::Clear() {
  if (drawing_) SdlPlatform::Clear();
}

void WebPlatform::Present() {
  if (drawing_) SdlPlatform::Present();
}

void WebPlatform::WindowPos(int& x, int& y) {
  x = windowX_;
  y = windowY_;
}

void WebPlatform::MoveWindow(int x, int y) {
  windowX_ = x;
  windowY_ = y;
}

void WebPlatform::CursorDesktop(int& x, int& y) {
  // SDL gives the position inside the window. With the window remembered at 100, 50, a mouse at
  // 30, 20 reads as 130, 70, so subtracting WindowPos gives the canvas position again.
  SDL_GetMouseState(&x, &y);
  x += windowX_;
  y += windowY_;
}

}  // namespace px
