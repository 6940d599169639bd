// Music switching in the stream library's call order, and the effect gate.
#include "audio/audio.h"

#include "settings/settings.h"
#include "shell/assets.h"
#include "shell_fixture.h"

namespace px {
namespace {

class AudioTest : public testing::GameFixture {
 protected:
  void SetUp() override {
    RegisterEmbeddedFiles(*g);
    SetDefaultSettings(*g);
    tick = LoadSoundFile(*g, "data\\sfx\\tick.wav");
    ASSERT_NE(tick, 0);
    // Taking the log empties it, so each test sees only the calls it makes itself.
    platform.TakeSoundLog();
  }
  int tick = 0;
};

// The missing file shows in the log and as stream 0, yet the play call is still expected after the
// failed open.
TEST_F(AudioTest, SwitchStopsAndClosesEvenWithoutAStream) {
  InitMusic(*g);
  SwitchMusic(*g, kMenuTrack);
  EXPECT_EQ(platform.TakeSoundLog(),
            (std::vector<std::string>{"music stop", "music close", "music open data\\music\\track0.ogg missing",
                                      "music play"}));
  EXPECT_EQ(g->musicStream, 0);
}

TEST_F(AudioTest, SwitchOpensAnExistingTrack) {
  // The track is opened by a relative path, so the test first copies it below the working
  // directory.
  std::filesystem::create_directories("data/music");
  std::filesystem::copy_file(std::string(PX_SOURCE_DIR) + "/data/music/track1.ogg", "data/music/track1.ogg");
  SwitchMusic(*g, kPlayTrack);
  std::vector<std::string> log = platform.TakeSoundLog();
  // Stops the test here if the log is shorter, before log[2] is read.
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(log[2], "music open data\\music\\track1.ogg ok");
  EXPECT_EQ(g->musicStream, 1);
  MusicOff(*g);
  EXPECT_EQ(platform.TakeSoundLog(), (std::vector<std::string>{"music stop", "music close"}));
  EXPECT_EQ(g->musicStream, 0);
}

TEST_F(AudioTest, EffectsPlayOnlyWhenSoundIsExactlyOne) {
  // The values 2 and -1 tell a test for exactly 1 apart from a test for nonzero or positive.
  const std::pair<int, bool> cases[] = {{1, true}, {0, false}, {2, false}, {-1, false}};
  for (const auto& [value, plays] : cases) {
    g->Settings[SetSound] = value;
    int channel = PlayEffect(*g, tick);
    EXPECT_EQ(channel != 0, plays) << value;
    EXPECT_EQ(testing::Matching(platform.TakeSoundLog(), "sound data\\sfx\\tick.wav").size(), plays ? 1u : 0u);
  }
}

TEST_F(AudioTest, LauncherTickIgnoresTheSettingAndHandleZeroPlaysNothing) {
  g->Settings[SetSound] = 0;
  EXPECT_NE(PlayUngated(*g, tick), 0);
  EXPECT_EQ(PlayUngated(*g, 0), 0);
  g->Settings[SetSound] = 1;
  EXPECT_EQ(PlayEffect(*g, 0), 0);
  // Four calls share this log: only the ungated tick with a real handle may leave an entry, and
  // both zero handles leave none.
  EXPECT_EQ(platform.TakeSoundLog().size(), 1u);
}

}  // namespace
}  // namespace px
