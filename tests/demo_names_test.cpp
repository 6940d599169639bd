// --playdemo and --timedemo DEMO: a file, or the name of a shipped demo in
// data/demos. A name with a folder in it is a path and never joined under
// data/demos.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "shell/demo_modes.h"
#include "shell_fixture.h"

namespace px {
namespace {

namespace fs = std::filesystem;

TEST(DemoNames, ShippedNameFileOrPath) {
  testing::TempWorkDir dir;
  fs::create_directories("data/demos/folder.dem");
  for (const char* file : {"data/demos/failed.dem", "data/demos/plain", "data/demos/both.dem", "both.dem",
                           "mine.dem", "data/secret.dem", "data/demos/x..y.dem"})
    std::ofstream(file) << "x";
  HeadlessPlatform platform;
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"failed", "data/demos/failed.dem"},
      {"failed.dem", "data/demos/failed.dem"},
      {"plain", "data/demos/plain"},
      {"mine.dem", "mine.dem"},        // a file in the working directory, as given
      {"both.dem", "both.dem"},        // which wins over a shipped demo of that name
      {"missing", "missing"},          // left for the reader to refuse
      {"folder", "folder"},            // a directory is no demo
      {"../secret", "../secret"},      // never data/demos/../secret.dem
      {"..\\secret", "..\\secret"},
      {"x..y", "x..y"},
      {"demos/failed", "demos/failed"},
      {"data\\demos\\failed.dem", "data\\demos\\failed.dem"},
      {"", ""},
  };
  for (const auto& [demo, file] : cases) EXPECT_EQ(DemoFileFor(platform, demo), file) << demo;
}

TEST(DemoNames, TimedemoPlaysAShippedDemoByName) {
  testing::TempWorkDir dir;
  fs::create_directories("data");
  fs::copy(std::string(PX_SOURCE_DIR) + "/data/demos", "data/demos");
  const std::vector<const char*> args = {"px719", "--timedemo", "blackout"};
  CommandLine options;
  std::string error;
  ASSERT_TRUE(ParseCommandLine(static_cast<int>(args.size()), args.data(), options, error)) << error;
  HeadlessPlatform platform;
  DemoModes modes(options);
  EXPECT_TRUE(modes.Load(platform));
  EXPECT_TRUE(modes.flatOut());
  EXPECT_TRUE(modes.programOptions().runLauncherAtOnce) << "a demo is loaded";
}

}  // namespace
}  // namespace px
