// The platform an online game runs on: forwards every call to the real one,
// but while frames are simulated again after a rollback it draws and
// presents nothing and starts no sound or music call twice. Each sound a
// frame starts is remembered with the frame; the same sound started again by
// the same frame on its re-run gets the channel it already plays on. A sound
// the rollback no longer starts plays on (it is short). The machine's own
// sound setting mutes it here, since the game plays with the host's.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "platform/platform.h"

namespace px::net {

class QuietPlatform : public Platform {
 public:
  explicit QuietPlatform(Platform& real) : real_(real) {}

  // The frame of play now running (forward or again); calls are remembered
  // from now on until StopTracking.
  void SetFrame(uint32_t frame) {
    frame_ = frame;
    tracking_ = true;
  }
  // Outside the frames of play nothing runs again: forgets all, remembers nothing.
  void StopTracking();
  // Frames from `frame` on run again until EndRerun.
  void BeginRerun(uint32_t frame);
  void EndRerun();
  // Forgets what frames before `frame` started: they cannot run again.
  void Forget(uint32_t frame);
  // Sound effects off on this machine (its own sound setting).
  void SetMuted(bool muted) { muted_ = muted; }

  bool ModeExists(int w, int h, int depth, int refresh) override { return real_.ModeExists(w, h, depth, refresh); }
  bool OpenWindow(const std::string& title, int w, int h) override { return real_.OpenWindow(title, w, h); }
  bool OpenDisplay(const std::string& title, int driver, int refresh) override {
    return real_.OpenDisplay(title, driver, refresh);
  }
  void CloseWindow() override { real_.CloseWindow(); }
  void SetTitle(const std::string& title) override { real_.SetTitle(title); }
  void HideCursor() override { real_.HideCursor(); }
  bool TakeCloseRequest() override { return real_.TakeCloseRequest(); }
  bool TerminationRequested() override { return real_.TerminationRequested(); }
  bool TakePauseRequest() override { return real_.TakePauseRequest(); }
  void DesktopRect(int& left, int& top, int& right, int& bottom) override {
    real_.DesktopRect(left, top, right, bottom);
  }
  void WindowPos(int& x, int& y) override { real_.WindowPos(x, y); }
  void MoveWindow(int x, int y) override { real_.MoveWindow(x, y); }
  void CursorDesktop(int& x, int& y) override { real_.CursorDesktop(x, y); }

  int CreateTexture(const std::vector<uint32_t>& argb, int w, int h, bool filtered) override {
    return real_.CreateTexture(argb, w, h, filtered);
  }
  void DestroyTexture(int texture) override { real_.DestroyTexture(texture); }
  void Draw(const DrawCall& call) override {
    if (!rerunning_) real_.Draw(call);
  }
  void DrawText(int x, int y, const std::string& text, int r, int g, int b) override {
    if (!rerunning_) real_.DrawText(x, y, text, r, g, b);
  }
  void Clear() override {
    if (!rerunning_) real_.Clear();
  }
  void Present() override {
    if (!rerunning_) real_.Present();
  }

  uint32_t Millis() override { return real_.Millis(); }
  int WaitTick() override { return real_.WaitTick(); }

  void PumpEvents() override { real_.PumpEvents(); }
  bool KeyDown(int vk) override { return real_.KeyDown(vk); }
  bool ButtonDown(int button) override { return real_.ButtonDown(button); }
  void MousePos(int& x, int& y) override { real_.MousePos(x, y); }
  PadState Pad(int slot) override { return real_.Pad(slot); }

  bool InitAudio() override { return real_.InitAudio(); }
  int LoadSound(const uint8_t* bytes, size_t size, const std::string& name) override {
    return real_.LoadSound(bytes, size, name);
  }
  int PlaySound(int sound) override;
  bool ChannelPlaying(int channel) override { return real_.ChannelPlaying(channel); }
  void StopChannel(int channel) override;

  void MusicStop() override;
  void MusicClose() override;
  bool MusicOpen(const std::string& file) override;
  void MusicPlay() override;

  bool IsRegularFile(const std::string& name) override { return real_.IsRegularFile(name); }
  bool ReadFile(const std::string& name, std::vector<uint8_t>& out) override { return real_.ReadFile(name, out); }
  bool WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) override {
    return real_.WriteFile(name, bytes);
  }
  bool RemoveFile(const std::string& name) override { return real_.RemoveFile(name); }

 private:
  enum class Call { Sound, Stop, MusicStop, MusicClose, MusicOpen, MusicPlay };
  struct Started {
    uint32_t frame;
    Call call;
    int arg;            // the sound, or the stopped channel
    std::string file;   // of MusicOpen
    int result;         // the channel, or MusicOpen's success
    bool seen;          // met again in the re-run
  };
  // The call as the first run made it, when the re-run makes it again; else null.
  Started* Again(Call call, int arg, const std::string& file);
  void Remember(Call call, int arg, const std::string& file, int result);

  Platform& real_;
  uint32_t frame_ = 0;
  bool rerunning_ = false;
  bool tracking_ = false;
  bool muted_ = false;
  std::deque<Started> log_;
};

}  // namespace px::net
