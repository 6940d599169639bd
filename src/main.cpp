// PX-719: creates the SDL platform and runs the program until a quit path.
//
// Test hooks:
// - PX719_EXIT_AFTER_FRAMES=N ends the program with status 0 after N
//   presents (launcher, loading and main-loop frames alike), so that window
//   tests can run the real binary unattended.
// - PX719_FRAME_STATS=FILE appends one line per present to FILE: the
//   monotonic clock in milliseconds and 1 when the pass was in play, else 0
//   (flushed once a second), for the frame-cost bench.
// - PX719_SETUP_SCRIPT=FILE applies `set PATH VALUE` lines (the headless
//   driver's state paths) once play has begun; `frame N` waits N passes of
//   play before the lines after it. Lets the frame-cost bench bring aliens
//   and dark rooms into a real game at once.
// - PX719_NET_FRAMES=N ends each game an online host plays after N frames,
//   as a timeout on both machines (the headless host's --frames); the
//   browser page sets it from its address (?frames=N).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/sdl/sdl_platform.h"
#include "platform/sdl/verbose.h"
#include "platform/sdl/win_console.h"
#include "net/invite.h"
#include "net/online_options.h"
#include "shell/command_line.h"
#include "shell/demo_modes.h"
#include "shell/program.h"
#include "shell/setup_script.h"
#include "shell/state_registry.h"

#ifdef __EMSCRIPTEN__
#include "input/key_codes.h"
#include "platform/sdl/web_loop.h"
#include "platform/sdl/web_platform.h"
#include "shell/keys_in_use.h"
extern "C" {
// web/library_px719.js
void px_web_online_code(const char* code, const char* page);
void px_web_online_phase(int phase);
}
using GamePlatform = px::WebPlatform;
// Presents and timer waits never block in a page: the browser's frame
// callback paces the steps.
constexpr bool kInBrowser = true;
#else
using GamePlatform = px::SdlPlatform;
constexpr bool kInBrowser = false;
#endif

namespace {

long FrameLimit() {
  const char* limit = std::getenv("PX719_EXIT_AFTER_FRAMES");
  return limit != nullptr ? std::strtol(limit, nullptr, 10) : 0;
}

uint32_t NetFrameLimit() {
  const char* limit = std::getenv("PX719_NET_FRAMES");
  const long frames = limit != nullptr ? std::strtol(limit, nullptr, 10) : 0;
  return frames > 0 ? static_cast<uint32_t>(frames) : 0;
}

class FrameStats {
 public:
  FrameStats() {
    const char* file = std::getenv("PX719_FRAME_STATS");
    if (file != nullptr) out_ = std::fopen(file, "w");
  }
  ~FrameStats() {
    if (out_) std::fclose(out_);
  }
  FrameStats(const FrameStats&) = delete;
  FrameStats& operator=(const FrameStats&) = delete;

  void Presented(bool inPlay) {
    if (!out_) return;
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
    std::fprintf(out_, "%.3f %d\n", ms, inPlay ? 1 : 0);
    if (++lines_ % 60 == 0) std::fflush(out_);
  }

 private:
  std::FILE* out_ = nullptr;
  long lines_ = 0;
};

class SetupScript {
 public:
  SetupScript() {
    const char* file = std::getenv("PX719_SETUP_SCRIPT");
    if (file != nullptr) steps_ = px::ReadSetupScript(file);
  }

  // Called after every pass; counts the passes of play.
  void AfterPass(px::Game& g) {
    if (next_ >= steps_.size() || g.shell.screenState != px::Play) return;
    while (next_ < steps_.size() && steps_[next_].wait <= waited_) {
      if (!px::SetState(g, steps_[next_].path, steps_[next_].value))
        std::fprintf(stderr, "px719: setup script: cannot set %s\n", steps_[next_].path.c_str());
      ++next_;
      waited_ = 0;
    }
    ++waited_;
  }

 private:
  std::vector<px::SetupStep> steps_;
  size_t next_ = 0;
  int waited_ = 0;
};

// The display settings of display.cfg with the command line's choices on top.
px::DisplayConfig WithCommandLine(px::DisplayConfig config, const px::CommandLine& options) {
  if (options.displayMode == "windowed") config.mode = px::DisplayMode::Windowed;
  if (options.displayMode == "fullscreen") config.mode = px::DisplayMode::Fullscreen;
  if (options.scale == "fit") config.scale = px::DisplayScale::Fit;
  if (options.scale == "integer") config.scale = px::DisplayScale::Integer;
  return config;
}

// Where the music is read from and the settings files are written: the
// working directory, or the install's share directory and the user's data
// directory for an installed game.
void VerboseFileLocations(const px::FileLocations& files) {
  std::error_code ec;
  const std::filesystem::path here = std::filesystem::current_path(ec);
  const std::string music = files.musicDir().empty() ? (here / "data" / "music").string() : files.musicDir();
  std::string settings = files.settingsDir();
  if (!files.settingsRelocated()) settings = here.string();
  if (settings.empty()) settings = "nowhere (no user data directory: HOME is not set), defaults";
  px::VerboseLine("music: " + music);
  px::VerboseLine("settings: " + settings + " (opt.dat, api.dat, display.cfg, save.dat)");
}

// The server of --server, remembered in server.cfg (none forgets it), or
// the one remembered before.
bool TakeServer(const px::CommandLine& options, std::string& server, std::string& error) {
  const px::FileLocations files = GamePlatform::DetectFileLocations();
  if (!px::net::ServerSetting(options, px::net::ReadServerSetting(files), server, error)) return false;
  if (!options.server.empty() && !px::net::WriteServerSetting(files, server))
    px::VerboseLine("cannot remember the server in server.cfg");
  return true;
}

#ifdef __EMSCRIPTEN__
// An online game that a hidden page paused goes on when the page is shown
// again: SPACE is held, as a player closes the status panel, until the
// panel closes. It goes through the game's input like the pause did, so
// both machines close it at the same frame. A pause the player chose stays.
class ResumeWhenShown : public px::InputFilter {
 public:
  explicit ResumeWhenShown(px::WebPlatform& platform) : platform_(platform) {}

  void Filter(const px::Game& g, px::RawInput& raw) override {
    const bool open = g.panel.panelOpen == 1;
    if (raw.pause && !open && g.shell.screenState == px::Play) pausedByLeaving_ = true;
    if (platform_.TakePageShown() && pausedByLeaving_) {
      pausedByLeaving_ = false;
      resuming_ = true;
    }
    if (!resuming_) return;
    if (open && g.panel.panelClosing == 0) raw.keys[px::kKeySpace] = true;
    else if (!open || g.panel.panelClosing == 1) resuming_ = false;
  }

 private:
  px::WebPlatform& platform_;
  bool pausedByLeaving_ = false;   // the last pause came with the page hidden (or the focus lost)
  bool resuming_ = false;
};
#endif

// Everything one run of the program holds. It lives on the heap: in a
// browser, main returns before the first frame and the frames run from the
// page's callbacks.
struct Run {
  explicit Run(const px::CommandLine& options) : demo(options) {}

  // One present of the program, whatever drives the frames (the desktop's
  // loop or the browser's callback); false once the program has ended, with
  // its exit status in `status`.
  bool Frame() {
    if (program->ended()) {
      status = demo.Finish(*game, program->exitStatus());
      if (status == px::kNoWindowStatus) std::fprintf(stderr, "px719: no window could be opened\n");
      return false;
    }
    if (limit > 0 && frames >= limit) {
      status = demo.Finish(*game, 0);
      return false;
    }
    ++frames;
    if (net) {
      net->Step(*program);
      TellOnlinePhase();
    } else {
      program->Step();
    }
    stats.Presented(game->shell.screenState == px::Play && program->phase() != px::Phase::Ended);
    setup.AfterPass(*game);
    if (demo.AfterStep()) {
      status = demo.Finish(*game, 0);
      return false;
    }
    return true;
  }

  // The page shows the invite code while the host waits: it hears when the
  // online phase changes.
  void TellOnlinePhase() {
#ifdef __EMSCRIPTEN__
    if (net->phase() == onlinePhase) return;
    onlinePhase = net->phase();
    px_web_online_phase(static_cast<int>(onlinePhase));
#endif
  }

  GamePlatform platform;
#ifdef __EMSCRIPTEN__
  ResumeWhenShown resume{platform};
#endif
  px::net::NetGame::Phase onlinePhase = px::net::NetGame::Phase::Connecting;
  px::net::QuietPlatform quiet{platform};  // the platform of an online game
  px::DemoModes demo;
  std::unique_ptr<px::Game> game;
  std::unique_ptr<px::Program> program;
  std::unique_ptr<px::net::NetGame> net;
  FrameStats stats;
  SetupScript setup;
  const long limit = FrameLimit();
  long frames = 0;
  int status = 0;
};

}  // namespace

int main(int argc, char** argv) {
  px::AttachParentConsole();
  px::CommandLine options;
  std::string error;
  if (!px::ParseCommandLine(argc, argv, options, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }
  if (options.help) {
    std::fputs(px::UsageText().c_str(), stdout);
    return 0;
  }
  if (options.version) {
    std::printf("%s\n", px::VersionText().c_str());
    return 0;
  }
  px::SetVerbose(options.verbose);
  px::net::NetOptions online;
  std::string server;
  if (!TakeServer(options, server, error) ||
      (px::net::WantsOnline(options) && !px::net::TakeOnlineOptions(options, server, online, error))) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }

  auto run = std::make_unique<Run>(options);
  GamePlatform& platform = run->platform;
  px::DemoModes& demo = run->demo;
  if (!demo.Load(platform)) return px::kBadDemoStatus;
  if (!demo.playFile().empty()) px::VerboseLine("demo: " + platform.fileLocations().Resolve(demo.playFile()));
  platform.SetFlatOut(demo.flatOut() || kInBrowser);
  if (platform.NoDisplay()) {
    std::fprintf(stderr, "px719: no display found (is DISPLAY or WAYLAND_DISPLAY set?)\n");
    return 1;
  }
  platform.UseDisplayConfig(WithCommandLine(platform.ReadDisplayConfig(), options));
  VerboseFileLocations(platform.fileLocations());
  const bool isOnline = px::net::WantsOnline(options);
  run->game = std::make_unique<px::Game>(isOnline ? static_cast<px::Platform*>(&run->quiet) : &platform);
  px::Game& game = *run->game;
  px::ProgramOptions programOptions = demo.programOptions();
  programOptions.keptGameNote = px::VerboseLine;
  // The page's HOST ONLINE and JOIN go straight to the online screens.
  if (kInBrowser && isOnline) programOptions.runLauncherAtOnce = true;
  run->program = std::make_unique<px::Program>(game, programOptions);
  demo.Attach(game, *run->program);
  // Chosen on the command line as CHANGE MODE would: kept in api.dat when the game display opens.
  if (px::RendererChoice(options) >= 0) game.launcher.launcherChoice = px::RendererChoice(options);
#ifdef __EMSCRIPTEN__
  // The page shows the code and its link (the server's join page, or the
  // page's own address with ?join=CODE), and its console gets the lines the
  // headless driver prints.
  online.onCode = [](const std::string& code, const std::string& page) {
    std::printf("%s\n", px::net::CodeLine(code).c_str());
    std::fflush(stdout);
    px_web_online_code(code.c_str(), page.c_str());
  };
  online.onResult = [](const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
  };
#else
  // The invite link goes on standard output and to the clipboard: the
  // server's join page, or the px719:// link when the server has no public URL.
  online.onCode = [&platform, server = online.server](const std::string& code, const std::string& page) {
    const std::string link = page.empty() ? px::net::InviteLink(server, *px::rendezvous::ParseCode(code)) : page;
    std::printf("%s\n", link.c_str());
    std::fflush(stdout);
    platform.SetClipboardText(link);
  };
#endif
  if (online.host && NetFrameLimit() > 0) online.frameLimit = NetFrameLimit();
  if (isOnline) run->net = std::make_unique<px::net::NetGame>(game, run->quiet, online);
#ifdef __EMSCRIPTEN__
  // (Before the session's filter, which sends this machine's input.)
  if (isOnline) game.inputFilters.push_back(&run->resume);
  Run* running = run.release();
  px::BrowserProgram browser;
  browser.frame = [running](bool shown) {
    running->platform.SetDrawing(shown);
    const bool more = running->Frame();
    running->platform.StoreChangedSettings();
    return more;
  };
  browser.ended = [running] { delete running; };
  browser.left = [running] { running->program->KeepGame(); };
  browser.keyInUse = [running](int code) { return px::KeyInUse(*running->game, code); };
  browser.flatOut = demo.flatOut();
  browser.background = isOnline;
  px::RunInBrowser(std::move(browser));
  return 0;
#else
  while (run->Frame()) {
  }
  return run->status;
#endif
}
