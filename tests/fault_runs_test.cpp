// Fault runs: the real px719 under Xvfb with something of its surroundings
// broken - no audio device, no music files, a working directory it cannot
// write, opt.dat as a directory, no OpenGL, window-close requests, SIGTERM
// and SIGINT, ESC during demo playback. Each run
// must keep the game playing or end it exactly as the quit paths say, keep
// the settings and print no crash or sanitizer report.
#include <unistd.h>

#include <functional>

#include "fault_runs.h"
#include "shell_fixture.h"

namespace px {
namespace {

namespace fs = std::filesystem;

const std::string kQuitFromMainMenu = "click 512 472\n";  // the QUIT item, with or without a game

// The settings a player saved: music and sound off, minimap on, compass off,
// bio-trace 2, the unused slots and a few bindings changed.
const std::vector<int32_t> kSavedSettings = {2992, 0, 0, 1, 0, 2, 7, 0, 0, 0, 9,
                                             65,   87, 68, 83, 32, 69, 81, 0,
                                             37,   38, 39, 40, 96, 97, 98, 0};

// A background job of the drive script starts with SIGINT ignored, which
// the game leaves so; these runs give it the default, as a terminal does.
const std::string kIntNotIgnored = "RUNAS='env --default-signal=INT'";

std::vector<uint8_t> SavedBytes() {
  std::vector<uint8_t> bytes;
  for (int32_t v : kSavedSettings)
    for (int s = 0; s < 32; s += 8) bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> s));
  return bytes;
}

struct FaultRun {
  const char* name;
  std::string env;                       // extra environment of the drive script
  std::function<void()> prepare;         // run in the fresh working directory
  std::string body;                      // drive script after the prelude
  std::function<void()> check;           // files left behind
  bool asAnotherUser = false;
  bool sendsWmDelete = false;            // needs ./wm_delete
};

// Test names and listings show the case by its name, not as raw bytes.
void PrintTo(const FaultRun& run, std::ostream* os) { *os << run.name; }

void LinkMusic() { fs::create_directory_symlink(std::string(PX_SOURCE_DIR) + "/data", "data"); }

const FaultRun kRuns[] = {
    {"NoAudioDevice", "SDL_AUDIODRIVER=px719-no-such-driver", LinkMusic,
     // Options, settings, back: the settings screen writes opt.dat.
     "start\nrun_game\nkey Down\nkey Return\nkey Return\nshot settings\nkey Escape\nkey Escape\n"
     "key Return\nkey Return\nsleep 2\nalive || fail 'play ended' 95\nin_play || fail 'no play on screen' 97\nkey Escape\n" +
         kQuitFromMainMenu + "finish\n",
     [] { EXPECT_EQ(testing::ReadBytes("opt.dat").size(), 108u) << "the settings screen was left"; }},

    {"NoMusicFiles", "", [] {},
     "start\nrun_game\nkey Return\nkey Return\nsleep 2\nalive || fail 'play ended' 95\nin_play || fail 'no play on screen' 97\nkey Escape\n" +
         kQuitFromMainMenu + "finish\n",
     [] {
       EXPECT_FALSE(fs::exists("data")) << "nothing creates the music directory";
       EXPECT_EQ(testing::ReadBytes("api.dat"), (std::vector<uint8_t>{0xE1, 0x10, 0, 0, 0, 0, 0, 0}));
     }},

    {"UnwritableWorkingDirectory", "GAMEDIR=game",
     [] {
       fs::create_directory("game");
       fs::permissions(".", fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
       fs::permissions("game", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                   fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
     },
     // Leaving the settings screen tries opt.dat, then a game is played.
     "start\nrun_game\nkey Down\nkey Return\nkey Return\nkey Escape\nkey Escape\n"
     "key Return\nkey Return\nsleep 2\nalive || fail 'play ended' 95\nin_play || fail 'no play on screen' 97\nkey Escape\n" +
         kQuitFromMainMenu + "finish\n",
     [] {
       EXPECT_FALSE(fs::exists("game/api.dat"));
       EXPECT_FALSE(fs::exists("game/opt.dat"));
     },
     true},

    {"OptDatIsADirectory", "GAME_ARGS=--verbose", [] { fs::create_directory("opt.dat"); },
     "start\nrun_game\nkey Down\nkey Return\nkey Return\nshot settings\nsetting_rows settings >settings.rows\n"
     "key Escape\nkey Escape\nkey Escape\nfinish\n",
     [] {
       EXPECT_TRUE(fs::is_directory("opt.dat")) << "the directory is left alone";
       EXPECT_TRUE(fs::is_empty("opt.dat"));
       EXPECT_FALSE(fs::exists("opt.dat.tmp"));
       const std::string log = testing::ReadText("game.log");
       EXPECT_NE(log.find("px719: cannot replace opt.dat: not a regular file; opt.dat is left as it was\n"),
                 std::string::npos) << log;
       // The defaults stay: all five settings are drawn on (green, no red).
       std::istringstream rows(testing::ReadText("settings.rows"));
       for (int row = 1; row <= 5; ++row) {
         double green = 0, red = 1;
         rows >> green >> red;
         EXPECT_GT(green, 0.05) << "setting " << row;
         EXPECT_LT(red, 0.005) << "setting " << row;
       }
     }},

    {"SavedSettingsSurviveAGame", "", [] {
       LinkMusic();
       testing::WriteInts("opt.dat", kSavedSettings);
     },
     "start\nrun_game\nkey Return\nkey Return\nsleep 2\nalive || fail 'play ended' 95\nin_play || fail 'no play on screen' 97\nkey Escape\n" +
         kQuitFromMainMenu + "finish\n",
     [] { EXPECT_EQ(testing::ReadBytes("opt.dat"), SavedBytes()) << "opt.dat byte for byte"; }},

    // SDL loads libGL when the OpenGL window is created; a missing library
    // makes the OpenGL back end fail after the mode test has passed.
    {"NoOpenGL", "SDL_OPENGL_LIBRARY=/nonexistent/px719/libGL.so.1", [] {},
     "start\nshot before\nbright before 460x55+282+256 >before.bright\n"
     "click 512 341\nsleep 2\nalive || fail 'ended after the failed RUN GAME' 95\n"
     "xdotool search --name '^PX-719 - Startup Menu$' >/dev/null || fail 'the launcher did not come back' 96\n"
     "shot error\nbright error 460x55+282+256 >error.bright\n"
     "click 512 400\nrun_game\nkey Escape\nfinish\n",
     [] {
       const double before = std::atof(testing::ReadText("before.bright").c_str());
       const double error = std::atof(testing::ReadText("error.bright").c_str());
       EXPECT_LT(before, 0.005) << "no error text before RUN GAME";
       EXPECT_GT(error, 0.02) << "the error text over the launcher's title after RUN GAME";
       EXPECT_EQ(testing::ReadBytes("api.dat"), (std::vector<uint8_t>{0xE1, 0x10, 0, 0, 1, 0, 0, 0}))
           << "the software back end opened";
     }},

    // SIGTERM in the launcher ends the program as its QUIT does.
    {"CloseRequestInLauncher", "", [] {}, "start\nkill -TERM $pid\nfinish\n",
     [] { EXPECT_FALSE(fs::exists("api.dat")) << "the game display never opened"; }},

    // SIGTERM and SIGINT end the program as QUIT does, on any screen, with
    // status 0; what was saved stays as it was.
    {"TermSignalOnTheLoadingScreen", "", [] {},
     "start\nclick 512 341\nwait_window PX-719 || fail 'no game window' 94\nkill -TERM $pid\nfinish\n",
     [] { EXPECT_EQ(testing::ReadBytes("api.dat").size(), 8u); }},

    {"TermSignalOnTheMainMenu", "", [] {}, "start\nrun_game\nkill -TERM $pid\nfinish\n",
     [] { EXPECT_EQ(testing::ReadBytes("api.dat").size(), 8u); }},

    {"IntSignalInTheSettings", kIntNotIgnored, [] { testing::WriteInts("opt.dat", kSavedSettings); },
     "start\nrun_game\nkey Down\nkey Return\nkey Return\nkill -INT $pid\nfinish\n",
     [] { EXPECT_EQ(testing::ReadBytes("opt.dat"), SavedBytes()) << "opt.dat byte for byte"; }},

    // In play, while a game is recorded: the demo is written as the program ends.
    {"IntSignalInPlayWritesTheRecording", kIntNotIgnored + " GAME_ARGS='--record game.dem'",
     [] { testing::WriteInts("opt.dat", kSavedSettings); },
     "start\nrun_game\nkey Return\nkey Return\nsleep 2\nin_play || fail 'no play on screen' 97\n"
     "kill -INT $pid\nfinish\n",
     [] {
       EXPECT_EQ(testing::ReadBytes("opt.dat"), SavedBytes()) << "opt.dat byte for byte";
       EXPECT_NE(testing::ReadText("game.log").find("recorded game.dem: "), std::string::npos);
       EXPECT_GT(testing::ReadBytes("game.dem").size(), 200u);
     }},

    // ESC, held as a hand holds it, ends the playback; the main menu stays
    // until QUIT.
    {"EscEndsPlaybackAndTheMenuStays", "", [] {
       fs::copy_file(std::string(PX_SOURCE_DIR) + "/data/demos/accomplished_one_player.dem", "game.dem");
     },
     "(exec \"$BIN\" --playdemo game.dem) >game.log 2>&1 &\npid=$!\n"
     "wait_window PX-719 || fail 'no game window' 94\nsleep 4\nin_play || fail 'no playback on screen' 97\n"
     "xdotool keydown Escape; sleep 0.4; xdotool keyup Escape\nsleep 2\n"
     "alive || fail 'ESC ended the program' 95\nwait_menu\nsleep 1\nalive || fail 'the menu quit' 96\n" +
         kQuitFromMainMenu + "finish\n",
     [] { EXPECT_FALSE(fs::exists("api.dat")) << "playback writes no settings"; }},

    // The same two through the window system's own close request.
    {"WindowCloseInLauncher", "", [] {}, "start\nwm_delete 'PX-719 - Startup Menu'\nfinish\n",
     [] { EXPECT_FALSE(fs::exists("api.dat")) << "the game display never opened"; }, false, true},

    {"WindowCloseInMainLoopIsIgnored", "", [] {},
     "start\nrun_game\nwm_delete PX-719\nsleep 3\nalive || fail 'a close request ended the main menu' 95\n"
     "key Return\nkey Return\nsleep 1\nwm_delete PX-719\nsleep 3\nalive || fail 'a close request ended play' 96\n"
     "in_play || fail 'play left' 97\nkey Escape\n" + kQuitFromMainMenu + "finish\n",
     [] { EXPECT_EQ(testing::ReadBytes("api.dat").size(), 8u); }, false, true},
};

class RealGameUnderXvfbFaults : public ::testing::TestWithParam<FaultRun> {
 protected:
  testing::TempWorkDir dir;
};

TEST_P(RealGameUnderXvfbFaults, EndsAsExpected) {
  for (const char* tool : {"xvfb-run", "xdotool", "import", "convert"})
    if (!testing::HaveTool(tool)) GTEST_SKIP() << tool << " is not installed";
  const FaultRun& run = GetParam();
  std::string env = run.env;
  if (run.asAnotherUser) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to run the game as nobody";
    const std::string runas = "setpriv --reuid=nobody --regid=nogroup --clear-groups --";
    if (std::system((runas + " true >/dev/null 2>&1").c_str()) != 0)
      GTEST_SKIP() << "setpriv cannot switch to nobody here";
    env += " RUNAS='" + runas + "'";
  }
  if (run.sendsWmDelete && !testing::BuildWmDelete())
    GTEST_SKIP() << "cannot build the WM_DELETE_WINDOW sender (cc, libX11): " << testing::ReadText("wm_delete.log");
  run.prepare();
  const int status = testing::RunUnderXvfb(run.body, env, PX_GAME_BIN);
  const std::string log = testing::ReadText("game.log");
  EXPECT_EQ(status, 0) << "drive log:\n" << testing::ReadText("xvfb.log") << "\ngame log:\n" << log;
  for (const char* sign : testing::kCrashSigns)
    EXPECT_EQ(log.find(sign), std::string::npos) << sign << " in the game's output:\n" << log;
  run.check();
}

INSTANTIATE_TEST_SUITE_P(FaultRuns, RealGameUnderXvfbFaults, ::testing::ValuesIn(kRuns),
                         [](const ::testing::TestParamInfo<FaultRun>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace px
