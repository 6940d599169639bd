// The SDL platform inside a browser page: the page's canvas, its storage
// and its visibility take the place of the desktop's window, files and focus.
#pragma once

#include <string>
#include <vector>

#include "platform/sdl/sdl_platform.h"

namespace px {

class WebPlatform : public SdlPlatform {
 public:
  // The page's full screen is the browser's (its button, F11, Alt+Enter):
  // the game display is always a 1024 x 768 window in the page's canvas.
  bool OpenDisplay(const std::string& title, int driver, int refresh) override;
  // A canvas that once had a 2D context (the software renderer) can never
  // get WebGL, nor the reverse: every closed window leaves a fresh canvas.
  void CloseWindow() override;
  // A hidden tab or a page that lost the focus pauses play, as focus loss
  // does on the desktop.
  bool TakePauseRequest() override;
  // The page was shown again since the last call, after it had been hidden.
  bool TakePageShown();
  // Settings files are copied to IndexedDB once the frame that changed
  // them is over, in one transaction: a file the game rewrites (removed,
  // then written) is never stored as missing, and a store that fails
  // leaves the old files.
  bool WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) override;
  bool RemoveFile(const std::string& name) override;
  void StoreChangedSettings();
  // Off for the steps a display frame runs before its last: only the last
  // one's picture would be seen, so the others skip their drawing.
  void SetDrawing(bool on) { drawing_ = on; }
  void Draw(const DrawCall& call) override;
  void DrawText(int x, int y, const std::string& text, int r, int g, int b) override;
  void Clear() override;
  void Present() override;

  // A page has no desktop to move windows on: the launcher's window stays
  // in the canvas and its position is remembered only, so that the
  // launcher's own pointer arithmetic holds.
  void WindowPos(int& x, int& y) override;
  void MoveWindow(int x, int y) override;
  void CursorDesktop(int& x, int& y) override;

 private:
  bool drawing_ = true;
  bool settingsChanged_ = false;
  int windowX_ = 0, windowY_ = 0;
};

}  // namespace px
