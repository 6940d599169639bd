// A pause request from the platform (the window lost the keyboard focus)
// opens the status panel as P does, in play only and only while it is closed.
#include "shell/program.h"
#include "shell_fixture.h"

namespace px {
namespace {

class PauseRequestTest : public testing::GameFixture {
 protected:
  void SetUp() override {
    ProgramOptions o;
    o.runLauncherAtOnce = true;
    o.seedFromClock = false;
    program = std::make_unique<Program>(*g, o);
    program->RunToMainLoop();
    Passes(3);
    ASSERT_EQ(g->shell.screenState, MainMenu);
  }
  void Passes(int n) {
    for (int i = 0; i < n; ++i) program->Step();
  }
  void EnterPlay() {
    g->shell.playerCount = 1;
    g->shell.pendingState = NewGameSetup;
    Passes(2);
    ASSERT_EQ(g->shell.screenState, Play);
  }
  std::unique_ptr<Program> program;
};

TEST_F(PauseRequestTest, InPlayOpensTheStatusPanel) {
  EnterPlay();
  ASSERT_EQ(g->panel.panelOpen, 0);
  platform.RequestPause();
  Passes(1);
  EXPECT_EQ(g->panel.panelOpen, 1);
  EXPECT_EQ(g->shell.screenState, Play);
}

TEST_F(PauseRequestTest, AnOpenPanelIsLeftAsItIs) {
  EnterPlay();
  platform.RequestPause();
  Passes(40);  // fully slid in
  g->crew.ShownStats[1][1] = 7;  // opening again would zero the counters
  const int slide = g->panel.panelSlide;
  platform.RequestPause();
  Passes(1);
  EXPECT_EQ(g->panel.panelOpen, 1);
  EXPECT_EQ(g->panel.panelSlide, slide);
  EXPECT_EQ(g->crew.ShownStats[1][1], 7);
}

TEST_F(PauseRequestTest, OutsidePlayItIsDroppedNotKeptForLater) {
  platform.RequestPause();
  Passes(1);
  EXPECT_EQ(g->shell.screenState, MainMenu);
  EnterPlay();
  Passes(5);
  EXPECT_EQ(g->panel.panelOpen, 0);
}

}  // namespace
}  // namespace px
