// The real platform on SDL2, SDL_Renderer and SDL2_mixer.
#pragma once

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "platform/display_config.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_checksums.h"
#include "platform/sdl/sdl_draw.h"
#include "platform/sdl/sdl_frame_ops.h"
#include "platform/sdl/sdl_opaque_parts.h"
#include "platform/sdl/sdl_pads.h"

namespace px {

class SdlPlatform : public Platform {
 public:
  SdlPlatform();
  ~SdlPlatform() override;
  SdlPlatform(const SdlPlatform&) = delete;
  SdlPlatform& operator=(const SdlPlatform&) = delete;

  // The renderer driver of the open window ("opengl", "software", ...), or "".
  std::string RendererName() const;
  // True while presents wait for a vertical sync measured at 60 Hz.
  bool vsyncTrusted() const { return vsync_; }
  // Flat out: presents neither sleep nor wait for a vertical sync and timer
  // waits return at once (the timedemo). Set before the display opens.
  void SetFlatOut(bool on) { flatOut_ = on; }
  // Where the music and the settings files are read and written.
  const FileLocations& fileLocations() const { return files_; }
  // Where this platform finds its files, before one is made.
  static FileLocations DetectFileLocations();
  void SetClipboardText(const std::string& text) override;

  // True when SDL can only start a headless video driver (offscreen, dummy)
  // or none, and SDL_VIDEODRIVER did not ask for one.
  bool NoDisplay();
  // The display settings kept in display.cfg (the defaults when it is
  // missing or unreadable).
  DisplayConfig ReadDisplayConfig();
  // The settings for the game display from now on; stored in display.cfg
  // when they differ from what it holds.
  void UseDisplayConfig(const DisplayConfig& config);
  const DisplayConfig& displayConfig() const { return config_; }
  // The open window's size in screen units, and whether it is full screen.
  void WindowSize(int& w, int& h) const;
  bool Fullscreen() const;

  bool ModeExists(int w, int h, int depth, int refresh) override;
  bool OpenWindow(const std::string& title, int w, int h) override;
  bool OpenDisplay(const std::string& title, int driver, int refresh) override;
  void CloseWindow() override;
  void SetTitle(const std::string& title) override;
  void HideCursor() override;
  bool TakeCloseRequest() override;
  bool TerminationRequested() override;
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

  uint32_t Millis() override;
  int WaitTick() override;

  void PumpEvents() override;
  bool KeyDown(int vk) override;
  bool ButtonDown(int button) override;
  void MousePos(int& x, int& y) override;
  PadState Pad(int slot) override { return pads_.State(slot); }

  bool InitAudio() override;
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

 protected:
  SDL_Window* window() const { return window_; }

 private:
  struct Texture {
    std::vector<uint32_t> argb;  // kept to rebuild the texture for a new renderer
    int w = 0, h = 0;
    bool filtered = false;
    SDL_Texture* sdl = nullptr;
    std::map<std::array<int, 4>, sdl::OpaqueParts> parts;  // by cell, found when first drawn
  };
  // Where the kept pixels of the frame are: the target, or the window's own
  // pixels at a place in an output of a size.
  struct Canvas {
    bool window = false;
    int outW = -1, outH = -1, x = 0, y = 0;
    bool operator==(const Canvas& o) const {
      return window == o.window && outW == o.outW && outH == o.outH && x == o.x && y == o.y;
    }
  };
  // A cell of a texture with a tint already applied, for the software
  // renderer: copied as it is, it spares the modulating blitter.
  struct TintKey {
    int texture, x, y, w, h, rgb;
    bool operator<(const TintKey& o) const {
      return std::tie(texture, x, y, w, h, rgb) < std::tie(o.texture, o.x, o.y, o.w, o.h, o.rgb);
    }
  };
  struct TintedCell {
    SDL_Texture* sdl = nullptr;
    long lastSeen = 0;  // the present it was last asked for
  };
  struct Sound {
    std::vector<uint8_t> wav;  // kept until the mixer is open
    Mix_Chunk* chunk = nullptr;
  };

  bool InitVideo();
  // A window at `place` drawing w x h frames; a centred place when its w is 0.
  bool OpenSdlWindow(const std::string& title, SDL_Rect place, int w, int h, Uint32 flags,
                     int driverIndex);
  void DestroyWindow();
  Uint32 TargetFormat() const;
  void SetPacing(bool paced, int refresh);
  void SleepUntil(double deadlineMs);
  static bool PlainDrawingAsked();
  SDL_Texture* SdlTexture(int texture) const;
  void ComposePlain();
  void ComposeRetained();
  void DrawChangedRegions();
  void DrawOp(const sdl::FrameOp& op, const SDL_Rect& region);
  void DrawImage(const DrawCall& call, const SDL_Rect& clip);
  const sdl::OpaqueParts& PartsOf(Texture& texture, const DrawCall& call);
  SDL_Texture* PretintedCell(const Texture& texture, const DrawCall& call);
  void DropTintedCells(int texture);
  void PaceBeforePresent();
  void PaceAfterPresent();
  double NowMs() const;
  void LoadChunk(Sound& sound);
  void CloseAudio();
  void NoteUnwritableSettings();
  Size WindowedSize() const;
  DisplayScale CurrentScale() const;
  void HandleKeyDown(const SDL_KeyboardEvent& key);
  void HandleWindowEvent(const SDL_WindowEvent& event);
  void ToggleFullscreen();
  void EnterFullscreen();
  void EnterWindowed();
  void RememberWindowSize();
  void StoreDisplayConfig();
  void DescribeDisplay() const;
  void DescribeAudio() const;

  // clock
  Uint64 start_ = 0;
  double freq_ = 1;
  int64_t lastWaitTick_ = 0;

  // window and renderer
  bool videoUp_ = false;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* target_ = nullptr;  // frames are drawn 1:1 here, then scaled once
  void (*glFinish_)() = nullptr;   // set while the renderer draws through OpenGL
  int logicalW_ = 0, logicalH_ = 0;
  std::string title_;
  bool closeRequested_ = false;
  bool pauseRequested_ = false;
  bool gameDisplay_ = false;       // the window open is the game display, not the launcher
  int outW_ = 0, outH_ = 0;        // the renderer's output in real pixels at the last present

  // display.cfg: what the game display uses, and what the file holds
  DisplayConfig config_;
  DisplayConfig stored_;

  // pacing
  bool paced_ = false;
  bool flatOut_ = false;
  bool vsync_ = false;
  long pacedFrom_ = 0;   // presents_ when deadline pacing last started
  double deadline_ = 0;
  double lastPresent_ = 0;
  int fastPresents_ = 0;

  // drawing
  std::map<int, Texture> textures_;
  int nextTexture_ = 1;
  sdl::DebugFont font_;
  bool plainDrawing_ = PlainDrawingAsked();
  bool softwareRenderer_ = false;
  std::vector<sdl::FrameOp> ops_;      // this frame's draws, drawn at its present
  std::vector<sdl::FrameOp> lastOps_;  // the draws of the frame kept
  bool retained_ = false;              // the kept pixels are lastOps_ drawn from a clear
  Canvas canvas_;
  std::map<TintKey, TintedCell> tinted_;
  long presents_ = 0;
  sdl::FrameChecksums checksums_;

  // input
  bool keys_[256] = {};
  sdl::Pads pads_;
  std::vector<SDL_Scancode> maskedKeys_;  // toggle keys, hidden from the game until released
  // Pressed during the last PumpEvents: they read as down until the next
  // one even when already released, so a click or a key press shorter than
  // a frame still counts.
  std::vector<SDL_Scancode> pressedKeys_;
  Uint32 pressedButtons_ = 0;

  // audio
  bool audioOpen_ = false;
  std::vector<Sound> sounds_{Sound{}};  // index 0 = no sound
  std::vector<int> channelOwner_;       // per mixer channel: the handle that last started it
  std::unordered_map<int, int> handleChannel_;
  int nextHandle_ = 1;
  Mix_Music* music_ = nullptr;

  // files
  FileLocations files_;
  bool settingsUnwritableNoted_ = false;
};

}  // namespace px
