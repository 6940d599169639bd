// A game recorded in the real game window under Xvfb, on each drawing back
// end, replays to the digest of its recording both in the window (the
// timedemo) and headless.
#include <cstdlib>
#include <regex>

#include "headless_runner.h"
#include "shell_fixture.h"

namespace px {
namespace {

bool Have(const char* tool) { return std::system((std::string("command -v ") + tool + " >/dev/null").c_str()) == 0; }

// NEW GAME, ONE PLAYER; turn and shoot, walk through the first door, open
// and close the status panel; ESC ends the game and its recording; then QUIT
// (the main menu's highlight wraps from NEW GAME up to QUIT).
const char* kRecordScript = R"(#!/bin/bash
BIN=$1
export SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
key() { xdotool keydown $1; sleep 0.12; xdotool keyup $1; sleep 0.25; }
hold() { xdotool keydown $1; sleep $2; xdotool keyup $1; sleep 0.1; }
"$BIN" --record game.dem --no-attract >record.out &
pid=$!
sleep 1.5
xdotool mousemove 512 341
xdotool mousedown 1; sleep 0.15; xdotool mouseup 1
sleep 4.5
key Return; key Return
sleep 0.5
hold Left 0.8
key Control_R; key Control_R
hold Right 1.2
key Shift_R
sleep 0.5
key p; sleep 0.8; key p
hold Up 0.5
key Escape
sleep 0.5
key Up; key Return
for i in $(seq 30); do kill -0 $pid 2>/dev/null || break; sleep 0.3; done
if kill -0 $pid 2>/dev/null; then kill $pid; wait $pid; exit 99; fi
wait $pid
)";

std::string ReadText(const std::string& file) {
  std::ifstream in(file);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class DemosInRealGameUnderXvfb : public ::testing::TestWithParam<int> {
 protected:
  testing::TempWorkDir dir;
};

TEST_P(DemosInRealGameUnderXvfb, RecordedInTheWindowReplaysToItsDigestInTheWindowAndHeadless) {
  for (const char* tool : {"xvfb-run", "xdotool"})
    if (!Have(tool)) GTEST_SKIP() << tool << " is not installed";
  testing::WriteInts("api.dat", {4321, GetParam()});
  {
    std::ofstream s("record.sh");
    s << kRecordScript;
  }
  const std::string xvfb = "timeout 120 xvfb-run -a -s '-screen 0 1024x768x24' ";
  int raw = std::system((xvfb + "bash record.sh " + PX_GAME_BIN + " >xvfb.log 2>&1").c_str());
  ASSERT_TRUE(WIFEXITED(raw));
  ASSERT_EQ(WEXITSTATUS(raw), 0) << ReadText("xvfb.log");
  std::smatch m;
  const std::string recorded = ReadText("record.out");
  ASSERT_TRUE(std::regex_search(recorded, m, std::regex("recorded game.dem: (\\d+) frames, digest ([0-9a-f]{16})")))
      << recorded;
  const std::string frames = m[1], digest = m[2];
  EXPECT_GT(std::stoi(frames), 200);

  // One byte longer than the launcher writes it: any write would show.
  testing::WriteBytes("api.dat", {0xE1, 0x10, 0, 0, static_cast<uint8_t>(GetParam()), 0, 0, 0, 7});
  const std::vector<uint8_t> api = testing::ReadBytes("api.dat"), opt = testing::ReadBytes("opt.dat");
  raw = std::system((xvfb + "env SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 " + PX_GAME_BIN +
                     " --timedemo game.dem >timedemo.out 2>timedemo.err")
                        .c_str());
  ASSERT_TRUE(WIFEXITED(raw));
  EXPECT_EQ(WEXITSTATUS(raw), 0) << ReadText("timedemo.err");
  const std::string timed = ReadText("timedemo.out");
  EXPECT_TRUE(std::regex_search(
      timed, std::regex("^timedemo: " + frames + " frames in [0-9.]+ s, [0-9.]+ fps, digest " + digest + "\n")))
      << timed;
  EXPECT_EQ(testing::ReadBytes("api.dat"), api) << "playback leaves api.dat alone";
  EXPECT_EQ(testing::ReadBytes("opt.dat"), opt);

  const testing::HeadlessRun headless = testing::RunHeadless("", "--playdemo game.dem");
  EXPECT_EQ(headless.out, std::vector<std::string>{"digest " + digest}) << headless.err;
}

INSTANTIATE_TEST_SUITE_P(BackEnds, DemosInRealGameUnderXvfb, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& i) { return i.param == 0 ? "OpenGL" : "Software"; });

}  // namespace
}  // namespace px
