// The real px719 under Xvfb, once per drawing back end, driven with xdotool:
// launcher, loading screen, every menu, and the ESC quit path. Screenshots
// land in the test's directory, or in PX719_SCREENS_DIR when it is set.
#include <cstdlib>

#include "shell_fixture.h"

namespace px {
namespace {

// The shell's own lookup gives the answer: command -v exits with 0 only when it finds the tool,
// and the path it prints is thrown away.
bool Have(const char* tool) { return std::system((std::string("command -v ") + tool + " >/dev/null").c_str()) == 0; }

// Screen 1024 x 768: the launcher window is centred at (272, 204), the game
// display covers the screen 1:1.
const char* kDriveScript = R"(#!/bin/bash
BIN=$1; OUT=$2; PREFIX=$3
export SDL_AUDIODRIVER=dummy
# D-Bus and the GL drivers keep allocations until exit; the game's own
# memory is checked by the headless tests.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
key() { xdotool keydown $1; sleep 0.12; xdotool keyup $1; sleep 0.25; }
shot() { sleep 0.4; import -window root "$OUT/$PREFIX$1.png"; }
"$BIN" &
pid=$!
sleep 1.5
xdotool mousemove 512 341
shot launcher
xdotool mousedown 1; sleep 0.15; xdotool mouseup 1
sleep 1.6
shot loading
sleep 2.5
xdotool mousemove 1000 700
shot main
key Down; key Return; shot options
key Return; shot settings
key Escape; key Down; key Return; shot keys
key Return; shot binding
key Return; shot capture
key Escape; key Escape; key Escape; key Escape; key Return; shot newgame
key Escape; key Escape
for i in $(seq 20); do kill -0 $pid 2>/dev/null || break; sleep 0.3; done
if kill -0 $pid 2>/dev/null; then kill $pid; wait $pid; exit 99; fi
wait $pid
)";

// Each test runs once per back end. The parameter goes into api.dat as its second number and also
// picks the prefix of the screenshot names.
class RealGameUnderXvfb : public ::testing::TestWithParam<int> {
 protected:
  testing::TempWorkDir dir;
};

TEST_P(RealGameUnderXvfb, LauncherLoadingMenusAndQuit) {
  // All three tools are looked for before anything starts, since GTEST_SKIP leaves the test body
  // at once.
  for (const char* tool : {"xvfb-run", "xdotool", "import"})
    if (!Have(tool)) GTEST_SKIP() << tool << " is not installed";
  const int choice = GetParam();
  // The number 4321 is 0x10E1, so the file starts with the bytes E1 10 00 00, followed by the
  // choice as four more. The comparison at the end expects these eight bytes, so the run must
  // leave the choice as it was.
  testing::WriteInts("api.dat", {4321, choice});
  {
    // The inner scope closes the stream, which writes out its buffer before bash reads the script.
    std::ofstream s("drive.sh");
    s << kDriveScript;
  }
  const char* screens = std::getenv("PX719_SCREENS_DIR");
  // When the variable is set both back ends write to one directory, and only the prefix keeps
  // their pictures apart.
  std::string out = screens != nullptr ? screens : dir.path();
  std::string prefix = choice == 0 ? "opengl_" : "software_";
  // The script's clicks assume exactly this screen size. The -a option picks a free display
  // number, so runs side by side do not collide.
  std::string cmd = "timeout 120 xvfb-run -a -s '-screen 0 1024x768x24' bash drive.sh " + std::string(PX_GAME_BIN) +
                    " " + out + " " + prefix + " >xvfb.log 2>&1";
  int raw = std::system(cmd.c_str());
  // std::system gives a wait status, not an exit code, so WEXITSTATUS means something only after
  // this check. A 99 comes from the script when it had to kill the game, a 124 from timeout.
  ASSERT_TRUE(WIFEXITED(raw));
  EXPECT_EQ(WEXITSTATUS(raw), 0) << "the ESC quit path ends with status 0";
  // These names must match the shot calls in the script, or the existence check fails.
  for (const char* shot : {"launcher", "loading", "main", "options", "settings", "keys", "binding", "capture",
                           "newgame"}) {
    std::string file = out + "/" + prefix + shot + ".png";
    ASSERT_TRUE(std::filesystem::exists(file)) << file;
    // The loading shot may fall into the black pause before the fade.
    if (std::string(shot) != "loading") {
      // File size stands in for picture content, because a flat screen compresses far better than
      // a drawn one.
      EXPECT_GT(std::filesystem::file_size(file), 2000u) << file;
    }
  }
  EXPECT_EQ(testing::ReadBytes("api.dat"),
            (std::vector<uint8_t>{0xE1, 0x10, 0, 0, static_cast<uint8_t>(choice), 0, 0, 0}));
  EXPECT_EQ(testing::ReadBytes("opt.dat").size(), 108u) << "the binding screen wrote opt.dat";
}

// No input is sent here, so the run must end through the frame limit in the environment, with
// timeout as the backstop. The fresh directory gives the missing api.dat its meaning.
TEST(RealGameHook, ExitAfterFramesEndsTheLauncherUnattended) {
  if (!Have("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
  testing::TempWorkDir dir;
  std::string cmd = "SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 PX719_EXIT_AFTER_FRAMES=30 timeout 60 "
                    "xvfb-run -a -s '-screen 0 1024x768x24' " + std::string(PX_GAME_BIN) + " >game.log 2>&1";
  int raw = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(raw));
  EXPECT_EQ(WEXITSTATUS(raw), 0);
  EXPECT_FALSE(std::filesystem::exists("api.dat")) << "the game display never opened";
}

// The last argument names the two cases, so a failure reads OpenGL or Software instead of an
// index.
INSTANTIATE_TEST_SUITE_P(BackEnds, RealGameUnderXvfb, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& i) { return i.param == 0 ? "OpenGL" : "Software"; });

}  // namespace
}  // namespace px
