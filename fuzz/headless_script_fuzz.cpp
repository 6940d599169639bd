// The headless driver's script reader: the fuzz bytes are a script. The
// driver's own source is compiled in (its main renamed), so every line goes
// through the real Driver::Run and comment stripping, against the real
// program on the recording platform.
//
// Start-up is far too slow to repeat per input, so the program is started
// once (twice: before the first launcher frame, and before the first
// main-loop pass) and each input starts from a copy of that state. A first
// line "# launcher" starts in the launcher, as px719-headless --launcher.
//
// Limits that keep each input short and the fuzzer inside its directory:
// at most kMainFrames presents (kLauncherFrames from the launcher, which
// stays short of the full asset load), opt.dat, api.dat and every
// screenshot go to a private temporary directory, no dump of every leaf or
// of a whole map grid, and after a `set` or `add` no more frames
// run: those write arbitrary values into the state, and what the game does
// with a state it could never reach itself is not the reader's concern.
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <streambuf>

#define main px719_headless_main
#include "../tools/headless/main.cpp"
#undef main

#include "fuzz_platform.h"

namespace {

constexpr int kMainFrames = 48;
constexpr int kLauncherFrames = 30;
constexpr int kMaxDumps = 4;
constexpr int kMaxScreenshots = 1;

std::string g_dir;   // private temporary directory for every file written

// Textures of the saved state outlive the inputs that free them, so that a
// restored copy of the state still draws; textures made during an input are
// released after it. Files (opt.dat, api.dat) live in g_dir.
class FuzzHeadless : public px::HeadlessPlatform {
 public:
  bool IsRegularFile(const std::string& name) override { return HeadlessPlatform::IsRegularFile(In(name)); }
  bool ReadFile(const std::string& name, std::vector<uint8_t>& out) override {
    return HeadlessPlatform::ReadFile(In(name), out);
  }
  bool WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) override {
    return HeadlessPlatform::WriteFile(In(name), bytes);
  }
  bool RemoveFile(const std::string& name) override { return HeadlessPlatform::RemoveFile(In(name)); }

  void DestroyTexture(int texture) override {
    if (texture >= keepBelow_) px::HeadlessPlatform::DestroyTexture(texture);
  }
  int NextId() {
    const int id = px::HeadlessPlatform::CreateTexture({0}, 1, 1, false);
    px::HeadlessPlatform::DestroyTexture(id);
    return id;
  }
  void Keep() { keepBelow_ = NextId(); }
  void ReleaseNew() {
    const int next = NextId();
    for (int id = keepBelow_; id < next; ++id) px::HeadlessPlatform::DestroyTexture(id);
  }
  static std::string In(const std::string& name) { return g_dir + "/" + name; }
  void ResetInput() {
    for (int k = 0; k < 256; ++k) SetKey(k, false);
    for (int b = 1; b <= 3; ++b) SetButton(b, false);
    SetMouse(0, 0);
    SetNoDisplay(false);
    TakeCloseRequest();
    TakeSoundLog();
  }

 private:
  int keepBelow_ = INT_MAX;
};

struct Start {
  FuzzHeadless platform;
  px::Game game{&platform};
  std::optional<px::Game> saved;
  std::optional<px::Program> program, savedProgram;

  explicit Start(bool launcher) {
    px::ProgramOptions options;
    options.seedFromClock = false;
    options.runLauncherAtOnce = !launcher;
    program.emplace(game, options);
    if (!launcher) program->RunToMainLoop();
    FUZZ_CHECK(!program->ended());
    platform.Keep();
    saved.emplace(game);
    savedProgram.emplace(*program);
  }
  void Restore() {
    platform.ReleaseNew();
    platform.ResetInput();
    game = *saved;
    program.emplace(*savedProgram);
  }
};

class NullBuffer : public std::streambuf {
 protected:
  int overflow(int c) override { return c; }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

Start* g_main = nullptr;
Start* g_launcher = nullptr;

bool ValidScreen(int s) {
  switch (s) {
    case px::Boot: case px::MainMenu: case px::NewGameMenu: case px::OptionsMenu: case px::KeysMenu:
    case px::SettingsMenu: case px::BindingMenu: case px::NewGameSetup: case px::Play:
    case px::MissionMessage: case px::MissionFailed:
      return true;
    default:
      return false;
  }
}

// The number a frame-taking command asks for, or -1 when the driver itself
// should see (and refuse) the line.
long FramesAsked(const std::vector<std::string>& w) {
  if (w[0] == "press" || w[0] == "click") return 1;
  if (w.size() < 2) return 1;
  char* end = nullptr;
  const long n = std::strtol(w[1].c_str(), &end, 10);
  return (*end == '\0' && !w[1].empty()) ? n : -1;
}

// A dump of every leaf, or of a whole map grid, prints 130 000 to 330 000
// lines and took most of the fuzzer's time; the lines come from the same
// walk whatever the script says, so such dumps are left out.
bool HugeDump(const std::vector<std::string>& w) {
  if (w.size() < 2) return true;
  for (size_t i = 1; i < w.size(); ++i)
    if (std::string("MapGrid").rfind(w[i], 0) == 0 || std::string("MinimapGrid").rfind(w[i], 0) == 0) return true;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  char dir[] = "/tmp/px719-fuzz-script-XXXXXX";
  if (!mkdtemp(dir)) std::abort();
  g_dir = dir;
  std::atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(g_dir, ec);
  });
  static NullBuffer null;
  std::cout.rdbuf(&null);
  std::cerr.rdbuf(&null);
  g_main = new Start(false);
  g_launcher = new Start(true);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string script(reinterpret_cast<const char*>(data), size);
  const bool launcher = script.rfind("# launcher\n", 0) == 0;
  Start& s = launcher ? *g_launcher : *g_main;
  s.Restore();
  Driver driver(s.platform, s.game, *s.program);

  long frames = launcher ? kLauncherFrames : kMainFrames;
  int dumps = 0, shots = 0;
  bool stateWritten = false;
  std::istringstream in(script);
  try {
    for (std::string line; std::getline(in, line);) {
      line = StripComment(line);
      const std::vector<std::string> w = Words(line);
      if (w.empty()) continue;
      const std::string& cmd = w[0];
      if (cmd == "frame" || cmd == "press" || cmd == "click") {
        const long asked = FramesAsked(w);
        if (asked >= 0) {
          if (stateWritten || frames == 0) continue;
          if (asked > frames) line = "frame " + std::to_string(frames);
          frames -= std::min(asked, frames);
        }
      } else if (cmd == "screenshot") {
        if (shots++ == kMaxScreenshots) continue;
        if (w.size() >= 2) line = "screenshot " + g_dir + "/shot.png";
      } else if (cmd == "dump") {
        if (HugeDump(w) || dumps++ == kMaxDumps) continue;
      } else if (cmd == "set" || cmd == "add") {
        stateWritten = true;
      }
      if (!driver.Run(line)) break;
    }
  } catch (const Failure&) {
    return 0;   // px719-headless exits 2 here
  }
  if (!stateWritten && !s.program->ended()) {
    const px::Game& g = s.game;
    FUZZ_CHECK(g.shell.screenState == 0 || ValidScreen(g.shell.screenState));
    for (int p = 1; p <= 2; ++p) FUZZ_CHECK(g.crew.ActiveCrew[p] >= 0 && g.crew.ActiveCrew[p] <= px::kCrewCount);
    for (int c = 1; c <= px::kCrewCount; ++c)
      FUZZ_CHECK(g.crew.CrewTable[c].room >= 0 && g.crew.CrewTable[c].room < px::kRoomIds);
    FUZZ_CHECK(g.launcher.launcherChoice == 0 || g.launcher.launcherChoice == 1);
  }
  return 0;
}
