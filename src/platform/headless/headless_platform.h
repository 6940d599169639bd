// The recording platform: virtual clock, scripted input, draw and sound logs,
// and screenshots of the last presented frame through a frame replay given
// to it. Used by the headless driver and by the tests; needs no window,
// audio device, GPU or drawing library.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/headless/frame_replay.h"
#include "platform/platform.h"

namespace px {

// A number as the logs print it: an integer when whole, otherwise with up to
// four decimals and no trailing zeros.
std::string FormatNumber(double v);

class HeadlessPlatform : public Platform {
 public:
  static constexpr int kDesktopW = 1920, kDesktopH = 1080;

  HeadlessPlatform();
  ~HeadlessPlatform() override;

  // ---- scripted input
  void SetKey(int vk, bool down);
  void SetButton(int button, bool down);
  void SetMouse(int x, int y);
  void RequestClose();
  void RequestPause();
  // As SIGTERM or SIGINT on the real platform.
  void RequestTermination() { terminationRequested_ = true; }
  // Gamepad slots 1..2 (others are ignored). A pad keeps the buttons and axes
  // it was given while unplugged and shows them when plugged in again;
  // unplugging a plugged pad requests a pause, as on the real platform.
  void PlugPad(int slot, bool plugged);
  void SetPadButton(int slot, int button, bool down);
  void SetPadAxis(int slot, int axis, int value);  // clamped to the stick range
  void SetNoDisplay(bool noDisplay);
  // The renderer of screenshots (none at first: no screenshots then).
  void SetFrameReplay(std::unique_ptr<FrameReplay> replay) { replay_ = std::move(replay); }

  // ---- observation
  // The draw log of the last presented frame, ending with "present".
  const std::vector<std::string>& LastFrameDraws() const { return lastDraws_; }
  // Sound and music calls since the previous call.
  std::vector<std::string> TakeSoundLog();
  // Renders the last presented frame with the frame replay into a 1024 x 768
  // PNG. False without a replay, or when it could not render or write.
  bool Screenshot(const std::string& pngFile);
  // Renders the last presented frame and returns its 1024 x 768 pixels
  // (0xAARRGGBB rows of `pitch` bytes), or nullptr when it cannot render.
  const uint32_t* RenderLastFrame(int& pitch);
  int presents() const { return presents_; }
  const std::string& title() const { return title_; }
  bool displayOpen() const { return displayOpen_; }
  int windowW() const { return windowW_; }
  int windowH() const { return windowH_; }
  bool cursorHidden() const { return cursorHidden_; }
  // The pixels a texture was created with (nullptr for an unknown id).
  const std::vector<uint32_t>* TexturePixels(int texture) const;

  // ---- Platform
  bool ModeExists(int w, int h, int depth, int refresh) override;
  bool OpenWindow(const std::string& title, int w, int h) override;
  bool OpenDisplay(const std::string& title, int driver, int refresh) override;
  void CloseWindow() override;
  void SetTitle(const std::string& title) override;
  void HideCursor() override;
  bool TakeCloseRequest() override;
  bool TerminationRequested() override { return terminationRequested_; }
  bool TakePauseRequest() override;
  void DesktopRect(int& left, int& top, int& right, int& bottom) override;
  void WindowPos(int& x, int& y) override;
  void MoveWindow(int x, int y) override;
  void CursorDesktop(int& x, int& y) override;

  int CreateTexture(const std::vector<uint32_t>& argb, int w, int h, bool filtered) override;
  void DestroyTexture(int texture) override;
  void Draw(const DrawCall& call) override;
  void DrawText(int x, int y, const std::string& text, int r, int g, int b) override;
  void Clear() override;
  void Present() override;

  uint32_t Millis() override { return millis_; }
  int WaitTick() override;

  void PumpEvents() override {}
  bool KeyDown(int vk) override;
  bool ButtonDown(int button) override;
  void MousePos(int& x, int& y) override;
  PadState Pad(int slot) override;

  bool InitAudio() override { return true; }
  int LoadSound(const uint8_t* bytes, size_t size, const std::string& name) override;
  int PlaySound(int sound) override;
  bool ChannelPlaying(int channel) override;
  void StopChannel(int channel) override;

  void MusicStop() override;
  void MusicClose() override;
  bool MusicOpen(const std::string& file) override;
  void MusicPlay() override;

  bool IsRegularFile(const std::string& name) override;
  bool ReadFile(const std::string& name, std::vector<uint8_t>& out) override;
  bool WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) override;
  bool RemoveFile(const std::string& name) override;

 private:
  using TextureData = FrameReplay::Texture;
  using Op = FrameReplay::Op;
  struct Sound {
    std::string name;
    uint32_t durationMs = 0;
  };
  struct Channel {
    uint32_t endMs = 0;
    bool stopped = false;
  };
  void EndFrame();

  // virtual clock
  uint32_t millis_ = 0;
  int presents_ = 0;
  int64_t lastWaitTick_ = 0;

  // input
  bool keys_[256] = {};
  bool buttons_[4] = {};
  int mouseX_ = 0, mouseY_ = 0;
  bool closeRequested_ = false;
  bool terminationRequested_ = false;
  bool pauseRequested_ = false;
  bool noDisplay_ = false;
  PadState pads_[kPadSlots + 1];
  int padSerial_ = 0;

  // windows
  std::string title_;
  bool displayOpen_ = false;
  bool cursorHidden_ = false;
  int windowX_ = 0, windowY_ = 0, windowW_ = 0, windowH_ = 0;

  // drawing
  std::map<int, TextureData> textures_;
  int nextTexture_ = 1;
  std::vector<std::string> draws_, lastDraws_;
  std::vector<Op> ops_, lastOps_;
  std::unique_ptr<FrameReplay> replay_;

  // sound
  std::vector<Sound> sounds_{Sound{}};        // index 0 = no sound
  std::vector<Channel> channels_{Channel{}};  // index 0 = no channel
  std::vector<std::string> soundLog_;
};

}  // namespace px
