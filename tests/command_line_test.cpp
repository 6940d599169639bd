// The command line: the parser's table of good and bad arguments, the usage
// page, and the real binary's exits for --help, --version, a bad option and
// a machine without a display.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "shell/command_line.h"
#include "shell_fixture.h"

namespace px {
namespace {

// Checks option handling on two levels: the parser in-process and the built binary through a
// shell. The parser tests go through Parse, which puts the program name in front so that the list
// has the shape of a real argv. The binary tests go through RunGame, which adds environment
// settings and a time limit, and RunCommand, which collects exit status, output and run time.
// RunCommand writes out.txt and err.txt to the current directory, so those tests create a
// TempWorkDir before the first run.
bool Parse(std::vector<const char*> args, CommandLine& out, std::string& error) {
  args.insert(args.begin(), "px719");
  return ParseCommandLine(static_cast<int>(args.size()), args.data(), out, error);
}

// The same CommandLine is parsed into three times. Parsing overwrites only the fields its
// arguments name, which is why the scale and verbose values of the first call still hold after the
// second.
TEST(CommandLine, DisplayOptionsAreParsedAndTheLastChoiceWins) {
  CommandLine c;
  std::string error;
  ASSERT_TRUE(Parse({"--windowed", "--renderer", "software", "--scale", "integer", "--verbose"}, c, error));
  EXPECT_EQ(c.displayMode, "windowed");
  EXPECT_EQ(c.renderer, "software");
  EXPECT_EQ(RendererChoice(c), 1);
  ASSERT_TRUE(Parse({"--renderer", "opengl"}, c, error));
  EXPECT_EQ(RendererChoice(c), 0);
  // -1 means no renderer was asked for, which keeps it distinct from 0 for opengl.
  EXPECT_EQ(RendererChoice(CommandLine{}), -1);
  EXPECT_EQ(c.scale, "integer");
  EXPECT_TRUE(c.verbose);
  ASSERT_TRUE(Parse({"--windowed", "--fullscreen", "--scale", "integer", "--scale", "fit"}, c, error));
  EXPECT_EQ(c.displayMode, "fullscreen");
  EXPECT_EQ(c.scale, "fit");
}

// Values must match exactly: a different case ("Fit"), a longer word ("fitx") and the usage page's
// own notation ("integer|fit") are all refused. A valid option before the bad one does not change
// the message.
TEST(CommandLine, BadArgumentsGiveOneLineNamingTheArgument) {
  const struct {
    std::vector<const char*> args;
    std::string error;
  } cases[] = {
      {{"--x"}, "px719: unknown option '--x' (try --help)"},
      {{"--windowed", "-w"}, "px719: unknown option '-w' (try --help)"},
      {{"windowed"}, "px719: unknown option 'windowed' (try --help)"},
      {{"--windowed=1"}, "px719: unknown option '--windowed=1' (try --help)"},
      {{""}, "px719: unknown option '' (try --help)"},
      {{"--renderer"}, "px719: option '--renderer' needs a value (try --help)"},
      {{"--scale"}, "px719: option '--scale' needs a value (try --help)"},
      {{"--renderer", "direct3d"}, "px719: bad value 'direct3d' for '--renderer' (try --help)"},
      {{"--scale", "Fit"}, "px719: bad value 'Fit' for '--scale' (try --help)"},
      {{"--scale", "fitx"}, "px719: bad value 'fitx' for '--scale' (try --help)"},
      {{"--scale", "integer|fit"}, "px719: bad value 'integer|fit' for '--scale' (try --help)"},
  };
  for (const auto& c : cases) {
    CommandLine out;
    std::string error;
    EXPECT_FALSE(Parse(c.args, out, error)) << c.error;
    EXPECT_EQ(error, c.error);
  }
}

TEST(CommandLine, UsagePageHasOneLinePerOption) {
  const std::string usage = UsageText();
  for (const char* option : {"--help", "--version", "--windowed", "--fullscreen", "--renderer opengl|software",
                             "--scale fit|integer", "--verbose", "--record FILE", "--playdemo DEMO",
                             "--timedemo DEMO", "--no-attract", "--host [PORT]", "--join HOST[:PORT]|CODE",
                             "--server HOST[:PORT]|none", "--net-delay 0|1|2|3|4|5|6|7|8"}) {
    // The newline and indent tie the option to the start of a line, and the space after it stops a
    // longer spelling from matching.
    const std::string line = std::string("\n  ") + option + " ";
    EXPECT_NE(usage.find(line), std::string::npos) << option;
  }
  // 15 options plus the usage line. A new option has to be added to the list above and to this
  // count.
  EXPECT_EQ(std::count(usage.begin(), usage.end(), '\n'), 16) << "a usage line and one per option";
}

// ---------------------------------------------------------------- the real binary

struct GameRun {
  // Stays -1 when the command did not exit normally, so it cannot be mistaken for a real exit
  // status, which is 0 to 255.
  int status = -1;
  std::string out, err;
  double seconds = 0;
};

// Runs a shell command in the current directory, keeping its output.
GameRun RunCommand(const std::string& command) {
  const auto begin = std::chrono::steady_clock::now();
  // The redirections are appended to the string, so they apply to its last command. Both files are
  // overwritten by each run.
  const int raw = std::system((command + " >out.txt 2>err.txt").c_str());
  GameRun r;
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  // std::system returns a raw wait status here, not the exit code; the macros unpack it.
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  std::ifstream out("out.txt"), err("err.txt");
  std::stringstream o, e;
  o << out.rdbuf();
  e << err.rdbuf();
  r.out = o.str();
  r.err = e.str();
  return r;
}

// Runs px719 with `env` before it. D-Bus and the GL drivers keep
// allocations until exit; the game's own memory is checked by the headless tests.
GameRun RunGame(const std::string& env, const std::string& args) {
  // `env` comes first because it may hold -u options, which the env tool accepts only before its
  // NAME=value settings. A run that hangs is ended after 20 seconds with status 124, which none of
  // the tests expect.
  return RunCommand("env " + env + " ASAN_OPTIONS=detect_leaks=0 SDL_AUDIODRIVER=dummy timeout 20 " +
                    std::string(PX_GAME_BIN) + " " + args);
}

// Nothing on the command line may open a window or write a file: no DISPLAY
// is given, so any attempt would end in the no-display exit instead.
const char* kNoDisplay = "-u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER";

TEST(RealGameCommandLine, HelpVersionAndBadOptionsExitWithoutOpeningAnything) {
  testing::TempWorkDir dir;
  GameRun help = RunGame(kNoDisplay, "--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out, UsageText());
  EXPECT_EQ(help.err, "");

  // The version is printed even after a display option, and that option must leave no display.cfg
  // behind, as the last check of this test shows.
  GameRun version = RunGame(kNoDisplay, "--windowed --version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("px719 1.", 0), 0u) << version.out;
  EXPECT_EQ(std::count(version.out.begin(), version.out.end(), '\n'), 1);

  // "--help --x" shows that the whole line is parsed before anything is acted on: the bad option
  // wins, with status 2 and no usage page on standard output.
  const struct {
    const char* args;
    const char* err;
  } bad[] = {
      {"--x", "px719: unknown option '--x' (try --help)\n"},
      {"--help --x", "px719: unknown option '--x' (try --help)\n"},
      {"--windowed --renderer", "px719: option '--renderer' needs a value (try --help)\n"},
      {"--scale big", "px719: bad value 'big' for '--scale' (try --help)\n"},
  };
  for (const auto& b : bad) {
    GameRun r = RunGame(kNoDisplay, b.args);
    EXPECT_EQ(r.status, 2) << b.args;
    EXPECT_EQ(r.err, b.err);
    EXPECT_EQ(r.out, "");
  }
  // Checked once after all the runs, so a file left by an earlier one is caught too.
  for (const char* file : {"api.dat", "opt.dat", "display.cfg"}) EXPECT_FALSE(std::filesystem::exists(file)) << file;
}

TEST(RealGameCommandLine, NoDisplayEndsAtOnceWithItsMessage) {
  testing::TempWorkDir dir;
  GameRun r = RunGame(kNoDisplay, "--windowed");
  EXPECT_EQ(r.status, 1) << "1 is the no-window status; the timeout would give 124";
  // The windowing libraries may print their own complaint before it.
  const std::string line = "px719: no display found (is DISPLAY or WAYLAND_DISPLAY set?)\n";
  // Guards the subtraction below: with a shorter text the unsigned difference would wrap round and
  // substr would throw.
  ASSERT_GE(r.err.size(), line.size()) << r.err;
  EXPECT_EQ(r.err.substr(r.err.size() - line.size()), line);
  // The time is only printed, not checked, so a slow machine does not fail the test.
  std::printf("no-display exit took %.3f s\n", r.seconds);
  EXPECT_FALSE(std::filesystem::exists("display.cfg")) << "nothing is stored before a display is found";
}

// A headless video driver the player asked for is used as any other.
TEST(RealGameCommandLine, HeadlessDriverAskedForRuns) {
  testing::TempWorkDir dir;
  // The frame limit ends the run, as nobody is there to quit. The driver named in the environment
  // is enough to get past the no-display exit.
  GameRun r = RunGame("-u DISPLAY SDL_VIDEODRIVER=dummy PX719_EXIT_AFTER_FRAMES=5", "--verbose");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("px719: video driver: dummy\n"), std::string::npos) << r.err;
}

// The launcher (480 x 360) is centred on the 1920 x 1080 screen: RUN GAME
// is at (960, 521). The frame limit ends the run in the main menu.
TEST(RealGameUnderXvfbCommandLine, RendererWindowedAndVerboseTakeEffect) {
  // The shell's `command -v` fails for a missing tool, so the test is skipped there rather than
  // failed.
  if (std::system("command -v xvfb-run >/dev/null && command -v xdotool >/dev/null") != 0)
    GTEST_SKIP() << "xvfb-run or xdotool is not installed";
  testing::TempWorkDir dir;
  // The second number starts as 0 so that the change to 1 can be seen, and 4321 has to come
  // through unchanged: it is 0x10E1, stored low byte first as E1 10 00 00.
  testing::WriteInts("api.dat", {4321, 0});
  {
    // The inner block closes the stream, which puts the script on disk before bash reads it.
    std::ofstream s("drive.sh");
    // The click runs in the background because the game holds the foreground; the delay gives the
    // launcher time to appear. Its top left corner is at (720, 360), so the click lands 240 across
    // and 161 down inside it. The game is the script's last command, so its exit status becomes
    // the script's.
    s << "(sleep 1.5; xdotool mousemove 960 521 mousedown 1; sleep 0.15; xdotool mouseup 1) &\n"
      << "PX719_EXIT_AFTER_FRAMES=400 " << PX_GAME_BIN << " --windowed --renderer software --verbose\n";
  }
  // The limit of 60 seconds covers the whole run, X server included; -a lets xvfb-run pick a free
  // display number.
  GameRun r = RunCommand("ASAN_OPTIONS=detect_leaks=0 SDL_AUDIODRIVER=dummy timeout 60 "
                         "xvfb-run -a -s '-screen 0 1920x1080x24' bash drive.sh");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(testing::ReadBytes("api.dat"), (std::vector<uint8_t>{0xE1, 0x10, 0, 0, 1, 0, 0, 0}))
      << "the software choice was kept as CHANGE MODE keeps it";
  // The music and settings lines contain full paths, so they are built from the directory the game
  // was started in.
  const std::string here = std::filesystem::current_path().string();
  for (const std::string& line : std::vector<std::string>{
           "px719: video driver: x11\n", "px719: renderer: software\n",
        "px719: display: window 1024 x 768, scale fit\n", "px719: audio device: dummy driver, 44100 Hz, 2 channels\n",
        "px719: music: " + here + "/data/music\n", "px719: settings: " + here + " (opt.dat, api.dat, display.cfg, save.dat)\n"})
    EXPECT_NE(r.err.find(line), std::string::npos) << line << "in:\n" << r.err;
  // Only the presence of content is checked, not the stored mode.
  EXPECT_NE(testing::ReadBytes("display.cfg").size(), 0u) << "--windowed is remembered";
}

}  // namespace
}  // namespace px
