// The game display on the real SDL platform, in this process, on a private
// Xvfb screen of 1920 x 1080 driven with xdotool: the first window size,
// Alt+Enter and F11 both ways with keys held through them, a menu click in a
// shrunken window, the pause on focus loss and display.cfg across runs.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/sdl/sdl_platform.h"
#include "shell/program.h"
#include "shell_fixture.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace px {
namespace {

// SDL, X11, D-Bus and the GL drivers keep allocations until the process
// ends, some in drivers unloaded by then: these tests do not look for leaks
// (the game's own memory is checked by the headless tests).
void StopLeakChecks() {
#if defined(__SANITIZE_ADDRESS__)
  __lsan_disable();
#endif
}

constexpr int kVkEnter = 13, kVkDown = 40, kVkF11 = 122, kVkLeftShift = 160, kVkLeftAlt = 164;

bool Have(const char* tool) { return std::system((std::string("command -v ") + tool + " >/dev/null").c_str()) == 0; }

// A child that ends with the test process, even when a test crashes.
pid_t Spawn(const char* program, const std::vector<std::string>& args) {
  std::vector<char*> argv{const_cast<char*>(program)};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    execvp(program, argv.data());
    _exit(127);
  }
  return pid;
}

void Stop(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
}

// An Xvfb server of its own, made the DISPLAY while the object lives, with
// a window manager (openbox) on it when asked for.
class XvfbScreen {
 public:
  XvfbScreen(int w, int h, bool windowManager) {
    int fds[2];
    if (pipe(fds) != 0) return;
    fcntl(fds[0], F_SETFD, FD_CLOEXEC);  // Xvfb gets only the end it writes its display number to
    const std::string screen = std::to_string(w) + "x" + std::to_string(h) + "x24";
    pid_ = Spawn("Xvfb", {"-displayfd", std::to_string(fds[1]), "-screen", "0", screen, "-nolisten", "tcp"});
    close(fds[1]);
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty()) return;
    display_ = ":" + number;
    setenv("DISPLAY", display_.c_str(), 1);
    if (windowManager) {
      wm_ = Spawn("openbox", {"--sm-disable"});
      usleep(1000 * 1000);  // until it manages the screen
    }
  }
  ~XvfbScreen() {
    Stop(wm_);
    Stop(pid_);
  }
  bool up() const { return !display_.empty(); }

 private:
  pid_t pid_ = -1, wm_ = -1;
  std::string display_;
};

void Xdo(const std::string& args) { ASSERT_EQ(std::system(("xdotool " + args).c_str()), 0) << args; }

// The parameter: with a window manager or on the bare X server.
class WindowedRealGameUnderXvfb : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    for (const char* tool : {"Xvfb", "xdotool"})
      if (!Have(tool)) GTEST_SKIP() << tool << " is not installed";
    if (GetParam() && !Have("openbox")) GTEST_SKIP() << "openbox is not installed";
    StopLeakChecks();
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    unsetenv("SDL_VIDEODRIVER");
    screen_ = std::make_unique<XvfbScreen>(1920, 1080, GetParam());
    ASSERT_TRUE(screen_->up());
  }
  void TearDown() override {
    program_.reset();
    game_.reset();
    platform_.reset();
    screen_.reset();
  }

  // Runs the launcher and the loading screen up to the main menu, with the
  // pointer over the middle of the screen so that keys reach the window.
  // `change` edits the settings read from display.cfg, as the command line does.
  void StartGame(void (*change)(DisplayConfig&), int choice = 0) {
    platform_ = std::make_unique<SdlPlatform>();
    DisplayConfig config = platform_->ReadDisplayConfig();
    change(config);
    platform_->UseDisplayConfig(config);
    game_ = std::make_unique<Game>(platform_.get());
    ProgramOptions options;
    options.runLauncherAtOnce = true;
    options.seedFromClock = false;
    program_ = std::make_unique<Program>(*game_, options);
    game_->launcher.launcherChoice = choice;
    program_->RunToMainLoop();
    ASSERT_EQ(program_->phase(), Phase::MainLoop);
    Xdo("mousemove 960 540");
    Steps(30);
    ASSERT_EQ(game_->shell.screenState, MainMenu);
  }
  void Steps(int n) {
    for (int i = 0; i < n && !program_->ended(); ++i) program_->Step();
  }
  void ExpectWindow(bool fullscreen, int w, int h) {
    int ww = 0, wh = 0;
    platform_->WindowSize(ww, wh);
    EXPECT_EQ(platform_->Fullscreen(), fullscreen);
    EXPECT_EQ(ww, w);
    EXPECT_EQ(wh, h);
  }
  testing::TempWorkDir dir_;
  std::unique_ptr<XvfbScreen> screen_;
  std::unique_ptr<SdlPlatform> platform_;
  std::unique_ptr<Game> game_;
  std::unique_ptr<Program> program_;
};

void Windowed(DisplayConfig& c) { c.mode = DisplayMode::Windowed; }
void AsInTheFile(DisplayConfig&) {}
void IntegerScale(DisplayConfig& c) { c.scale = DisplayScale::Integer; }

std::string FileText(const std::string& name) {
  std::ifstream in(name);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST_P(WindowedRealGameUnderXvfb, AltEnterAndF11SwitchBothWaysWithKeysHeldThrough) {
  StartGame(Windowed);
  ExpectWindow(false, 1024, 768);  // 90 % of 1920 x 1080 has room for one 1024 x 768

  Xdo("keydown Shift_L keydown Down");  // held through both switches
  Steps(10);
  ASSERT_EQ(game_->shell.menuSelection, 3) << "Down moved once, past CONTINUE GAME to OPTIONS";
  Xdo("keydown Alt_L keydown Return");
  Steps(10);
  ExpectWindow(true, 1920, 1080);
  EXPECT_FALSE(platform_->KeyDown(kVkEnter)) << "the switching Enter is hidden from the game";
  EXPECT_TRUE(platform_->KeyDown(kVkLeftAlt));
  EXPECT_TRUE(platform_->KeyDown(kVkLeftShift));
  EXPECT_TRUE(platform_->KeyDown(kVkDown));
  Xdo("keyup Alt_L");
  Steps(5);
  EXPECT_FALSE(platform_->KeyDown(kVkEnter)) << "hidden until released, Alt or not";
  Xdo("keyup Return");
  Steps(5);
  EXPECT_EQ(game_->shell.screenState, MainMenu) << "Alt+Enter did not confirm the menu item";

  Xdo("keydown F11");
  Steps(10);
  ExpectWindow(false, 1024, 768);
  EXPECT_FALSE(platform_->KeyDown(kVkF11));
  Xdo("keyup F11");
  Steps(5);
  EXPECT_TRUE(platform_->KeyDown(kVkLeftShift));
  EXPECT_TRUE(platform_->KeyDown(kVkDown));
  EXPECT_EQ(game_->shell.menuSelection, 3) << "the held Down was never seen released and pressed again";
  Xdo("keyup Down keyup Shift_L");
  Steps(5);
  EXPECT_FALSE(platform_->KeyDown(kVkDown));

  // Enter alone still reaches the game once the switch is over.
  Xdo("keydown Return");
  Steps(3);
  Xdo("keyup Return");
  Steps(5);
  EXPECT_EQ(game_->shell.screenState, OptionsMenu);
  EXPECT_FALSE(program_->ended());
}

// Main menu OPTIONS (item 3) has its click rectangle at x 327..696,
// y 397..443 of the frame. In a 768 x 288 window the frame is drawn 384 x 288
// at x 192, so the frame point (512, 420) is the window point (384, 157).
TEST_P(WindowedRealGameUnderXvfb, MenuClickInAShrunkenWindow) {
  for (int choice : {0, 1}) {
    SCOPED_TRACE(choice == 0 ? "opengl" : "software");
    StartGame(Windowed, choice);
    Xdo("search --name '^PX-719$' windowsize 768 288");
    Steps(10);
    ExpectWindow(false, 768, 288);
    Xdo("search --name '^PX-719$' mousemove --window %1 384 157");
    Steps(5);
    EXPECT_EQ(game_->shell.menuSelection, 3);
    Xdo("mousedown 1");
    Steps(6);
    Xdo("mouseup 1");
    Steps(10);
    EXPECT_EQ(game_->shell.screenState, OptionsMenu);
    program_.reset();
    game_.reset();
    platform_.reset();
    EXPECT_NE(FileText("display.cfg").find("window_width = 768\nwindow_height = 288\n"), std::string::npos)
        << FileText("display.cfg");
  }
}

TEST_P(WindowedRealGameUnderXvfb, LosingTheFocusInPlayOpensTheStatusPanelButSwitchingDoesNot) {
  StartGame(Windowed);
  game_->shell.playerCount = 1;
  game_->shell.pendingState = NewGameSetup;
  Steps(30);
  ASSERT_EQ(game_->shell.screenState, Play);
  ASSERT_EQ(game_->panel.panelOpen, 0);
  // Switching the display moves the focus about under a window manager:
  // that is no reason to pause.
  for (int i = 0; i < 2; ++i) {
    Xdo("keydown F11");
    Steps(5);
    Xdo("keyup F11");
    Steps(40);
  }
  ExpectWindow(false, 1024, 768);
  EXPECT_EQ(game_->panel.panelOpen, 0) << "the display switch paused play";

  SDL_Window* other = SDL_CreateWindow("other", 0, 0, 200, 200, SDL_WINDOW_SHOWN);
  ASSERT_NE(other, nullptr);
  Steps(5);
  SDL_SetWindowInputFocus(other);
  Steps(10);
  EXPECT_EQ(game_->shell.screenState, Play);
  EXPECT_EQ(game_->panel.panelOpen, 1) << "the lost focus paused play";
  SDL_DestroyWindow(other);
}

TEST_P(WindowedRealGameUnderXvfb, DisplayCfgRoundTripAndGarbage) {
  // Garbage: defaults (full screen), and left as it is until something changes.
  const std::vector<uint8_t> garbage{'m', 'o', 'd', 'e', '=', 0xff, '\n', 0, 1, 2};
  testing::WriteBytes("display.cfg", garbage);
  StartGame(AsInTheFile);
  ExpectWindow(true, 1920, 1080);
  EXPECT_EQ(testing::ReadBytes("display.cfg"), garbage);
  Xdo("keydown F11");
  Steps(5);
  Xdo("keyup F11");
  Steps(5);
  ExpectWindow(false, 1024, 768);
  Xdo("search --name '^PX-719$' windowsize 1280 720");
  Steps(10);
  program_.reset();
  game_.reset();
  platform_.reset();
  EXPECT_EQ(FileText("display.cfg"), FormatDisplayConfig(DisplayConfig{DisplayMode::Windowed, DisplayScale::Fit,
                                                                      1280, 720}));
  // The next run opens the window as it was left, with integer scaling asked for.
  StartGame(IntegerScale);
  ExpectWindow(false, 1280, 720);
  EXPECT_EQ(platform_->displayConfig().scale, DisplayScale::Integer);
}

TEST_P(WindowedRealGameUnderXvfb, UnusableDisplayCfgGivesDefaults) {
  std::filesystem::create_directory("display.cfg");
  StartGame(AsInTheFile);
  ExpectWindow(true, 1920, 1080);
  Xdo("keydown F11");
  Steps(5);
  Xdo("keyup F11");
  Steps(5);
  ExpectWindow(false, 1024, 768);
  EXPECT_TRUE(std::filesystem::is_directory("display.cfg"));
}

INSTANTIATE_TEST_SUITE_P(Desktops, WindowedRealGameUnderXvfb, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Openbox" : "BareX"; });

}  // namespace
}  // namespace px
