// The real game's frame-statistics hook (PX719_FRAME_STATS), which the
// frame-cost bench reads: one line per present, in order, marked out of play
// while the launcher runs.
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "shell_fixture.h"

namespace px {
namespace {

TEST(RealGameHook, FrameStatsWriteOneLinePerPresent) {
  if (std::system("command -v xvfb-run >/dev/null") != 0) GTEST_SKIP() << "xvfb-run is not installed";
  testing::TempWorkDir dir;
  std::string cmd = "SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 PX719_EXIT_AFTER_FRAMES=30 "
                    "PX719_FRAME_STATS=stats.txt timeout 60 xvfb-run -a -s '-screen 0 1024x768x24' " +
                    std::string(PX_GAME_BIN) + " >game.log 2>&1";
  int raw = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(raw));
  ASSERT_EQ(WEXITSTATUS(raw), 0);
  std::ifstream in("stats.txt");
  std::vector<double> times;
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    double ms = 0;
    int inPlay = -1;
    ASSERT_TRUE(words >> ms >> inPlay) << line;
    EXPECT_EQ(inPlay, 0) << "the launcher is no play";
    times.push_back(ms);
  }
  ASSERT_EQ(times.size(), 30u);
  for (size_t i = 1; i < times.size(); ++i) EXPECT_GE(times[i], times[i - 1]) << "present " << i;
}

}  // namespace
}  // namespace px
