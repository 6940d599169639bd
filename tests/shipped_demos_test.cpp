// The shipped demos in data/demos replay through the headless driver to the
// digests stored beside them (scripts/make_demos re-records both). A change
// that alters play shows here first.
#include <fstream>
#include <string>

#include "headless_runner.h"

namespace px {
namespace {

class ShippedDemo : public ::testing::TestWithParam<const char*> {
 protected:
  testing::TempWorkDir dir;
};

TEST_P(ShippedDemo, ReplaysHeadlessToTheDigestStoredBesideIt) {
  const std::string base = std::string(PX_SOURCE_DIR) + "/data/demos/" + GetParam();
  std::ifstream stored(base + ".digest");
  std::string expected;
  ASSERT_TRUE(std::getline(stored, expected)) << base << ".digest";
  const testing::HeadlessRun run = testing::RunHeadless("", "--playdemo " + base + ".dem");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, std::vector<std::string>{expected}) << run.err;
}

INSTANTIATE_TEST_SUITE_P(DataDemos, ShippedDemo,
                         ::testing::Values("accomplished_one_player", "accomplished_two_players", "failed",
                                           "blackout"),
                         [](const ::testing::TestParamInfo<const char*>& i) { return std::string(i.param); });

}  // namespace
}  // namespace px
