// The SDL platform's life, its clock and its files; the window, drawing,
// input and sound live in sdl_window.cpp, sdl_render.cpp, sdl_input.cpp and
// sdl_audio.cpp.
#include "platform/sdl/sdl_platform.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/files.h"
#include "platform/termination.h"
#include "platform/sdl/verbose.h"

namespace px {

namespace {

constexpr int kTicksPerSecond = 60;
// A sleep to a deadline wakes within a fraction of a millisecond of it on
// Linux and macOS, so nothing is spun there (spinning the last 2 ms cost
// every frame 2 ms of a core). Windows sleeps in steps of its timer: there
// the sleep ends this much before the deadline and the rest is spun.
#ifdef _WIN32
constexpr double kSpinMs = 2.0;
#else
constexpr double kSpinMs = 0.0;
#endif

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
  // SIGTERM and SIGINT are the game's own (see TerminationRequested), not
  // SDL's quit event, which play ignores like the close box.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  CatchTerminationSignals();
  start_ = SDL_GetPerformanceCounter();
  freq_ = static_cast<double>(SDL_GetPerformanceFrequency());
  // The user directory is worked out here rather than by SDL_GetPrefPath,
  // which would create it: it is made only when a settings file is written.
  files_ = DetectFileLocations();
}

void SdlPlatform::SetClipboardText(const std::string& text) {
  if (SDL_SetClipboardText(text.c_str()) != 0) VerboseLine(std::string("cannot copy to the clipboard: ") + SDL_GetError());
}

FileLocations SdlPlatform::DetectFileLocations() {
  return FileLocations::Detect(ExecutableDir(),
                               PrefDirFromEnvironment(std::getenv("XDG_DATA_HOME"), std::getenv("HOME")));
}

SdlPlatform::~SdlPlatform() {
  DestroyWindow();
  CloseAudio();
  pads_.Close();
  SDL_Quit();
}

// ---------------------------------------------------------------- clock

double SdlPlatform::NowMs() const {
  return static_cast<double>(SDL_GetPerformanceCounter() - start_) * 1000.0 / freq_;
}

uint32_t SdlPlatform::Millis() { return static_cast<uint32_t>(NowMs()); }

void SdlPlatform::SleepUntil(double deadlineMs) {
  for (double left = deadlineMs - NowMs(); left > kSpinMs; left = deadlineMs - NowMs())
    std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(left - kSpinMs));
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

// ---------------------------------------------------------------- files

bool SdlPlatform::IsRegularFile(const std::string& name) {
  return PathIsRegular(files_.Resolve(name));
}
bool SdlPlatform::ReadFile(const std::string& name, std::vector<uint8_t>& out) {
  return PathRead(files_.Resolve(name), out);
}
// A failed write says under --verbose which file failed and why.
bool SdlPlatform::WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) {
  if (!files_.PrepareWrite(name)) {
    NoteUnwritableSettings();
    return false;
  }
  std::string failure;
  if (PathWrite(files_.Resolve(name), bytes, &failure)) return true;
  VerboseLine(failure.empty() ? "cannot write " + name : failure);
  return false;
}

// Said once: a user data directory that cannot be made leaves the game on
// its defaults for the rest of the run.
void SdlPlatform::NoteUnwritableSettings() {
  if (settingsUnwritableNoted_) return;
  settingsUnwritableNoted_ = true;
  const std::string dir = files_.settingsDir().empty() ? "the user data directory" : files_.settingsDir();
  VerboseLine("cannot write settings to " + dir + "; running on with the defaults");
}
bool SdlPlatform::RemoveFile(const std::string& name) { return PathRemove(files_.Resolve(name)); }

}  // namespace px
