// The program driver in-process: start-up order, the loading frames, the
// tables and assets of step 12, and the main-loop pass.
#include "shell/program.h"

#include "input/input.h"
#include "shell/assets.h"
#include "shell_fixture.h"

namespace px {
namespace {

// Runs the whole program in-process on a headless platform: RunToMainLoop takes it through the
// launcher and loading frames, and each Step after that is one pass of the main loop. The tests
// then compare the game's state with what the platform counted, above all its presents and timer
// waits. Those counts are running totals that include start-up, so tests of later passes take a
// baseline first.
class ProgramTest : public testing::GameFixture {
 protected:
  // Starts without waiting at the launcher and with a fixed seed, so that runs can be repeated and
  // compared.
  ProgramOptions Options() {
    ProgramOptions o;
    o.runLauncherAtOnce = true;
    o.seedFromClock = false;
    o.seed = 5;
    return o;
  }
};

TEST_F(ProgramTest, StartUpPresentsOneLauncherAnd80LoadingFrames) {
  Program program(*g, Options());
  EXPECT_EQ(program.phase(), Phase::Launcher);
  program.RunToMainLoop();
  EXPECT_EQ(program.phase(), Phase::MainLoop);
  // One launcher frame plus 80 loading frames.
  EXPECT_EQ(platform.presents(), 81);
  EXPECT_EQ(platform.title(), "PX-719");
  EXPECT_TRUE(platform.displayOpen());
  EXPECT_TRUE(platform.cursorHidden());
  EXPECT_EQ(g->shell.screenState, Boot);
  EXPECT_EQ(g->shell.menuSelection, 0);
  EXPECT_TRUE(std::filesystem::exists("api.dat"));
}

TEST_F(ProgramTest, StepTwelveFillsTablesAndLoadsEveryAsset) {
  Program program(*g, Options());
  program.RunToMainLoop();
  const Handles& h = g->h;
  EXPECT_EQ(g->Settings[1], 1);
  EXPECT_EQ(g->KeyBindings[1][7], 189);
  // A handle of 0 means nothing was loaded. For the image and sound tables, one high index stands
  // for the entries before it.
  for (int handle : {h.largeFont, h.smallFont, h.numberFont, h.backer, h.black, h.board, h.blast, h.title,
                     h.mouse, h.TileImages[25], h.DoorImages[4], h.MinimapImages[6], h.FaceImages[7],
                     h.SliderImages[2], h.BorderImages[2], h.SpriteImages[Warrior][4][4],
                     h.SpriteImages[Queen][2][2], h.SpriteImages[Survivor][1][1], h.AcidImages[1],
                     h.PanelSounds[2], h.ShootSounds[3], h.AlertSounds[6], h.RescueSound, h.AttackSounds[3],
                     h.DeathSounds[3], h.TickSound})
    EXPECT_NE(handle, 0);
  // The entries just past the last loaded tile, attack sound and death sound must stay 0, which
  // fixes where those tables end.
  EXPECT_EQ(h.TileImages[26], 0);
  EXPECT_EQ(h.AttackSounds[4], 0);
  EXPECT_EQ(h.DeathSounds[4], 0);
  EXPECT_EQ(h.launcherBack, 0) << "released with the launcher";
  const Image* blast = g->gfx.Get(h.blast);
  ASSERT_NE(blast, nullptr);
  EXPECT_EQ(blast->handleX, 34);
  EXPECT_EQ(blast->handleY, 37);
  EXPECT_FLOAT_EQ(g->gfx.Get(h.title)->handleX, 166.5f);
  EXPECT_EQ(g->gfx.Get(h.largeFont)->frames, 40);
  EXPECT_EQ(g->gfx.Get(h.smallFont)->frames, 30);
  EXPECT_EQ(g->gfx.Get(h.numberFont)->frames, 11);
}

TEST_F(ProgramTest, RegisteringANameTwiceKeepsTheFirst) {
  const uint8_t other[] = {1, 2, 3};
  RegisterEmbeddedFiles(*g);
  const RegisteredFile* first = FindFile(*g, "data\\gfx\\sm_back.png");
  ASSERT_NE(first, nullptr);
  // Keeps the address of the data itself, so the comparison after the second Register shows which
  // registration won, wherever the record is stored.
  const uint8_t* bytes = first->bytes;
  Register(*g, "data\\gfx\\sm_back.png", other, sizeof other);
  EXPECT_EQ(FindFile(*g, "data\\gfx\\sm_back.png")->bytes, bytes);
  EXPECT_EQ(FindFile(*g, "data\\gfx\\tile_26.png"), nullptr);
  // Loading an image under a name that was not registered gives handle 0.
  EXPECT_EQ(LoadImageFile(*g, "data\\gfx\\tile_26.png", 1), 0);
}

TEST_F(ProgramTest, PendingStateResetsTheSelectionAndMenusConsumeTheirKeys) {
  Program program(*g, Options());
  program.RunToMainLoop();
  // RunToMainLoop stops with screenState still at Boot, so one pass goes by before a screen is
  // requested.
  program.Step();
  g->shell.pendingState = OptionsMenu;
  // A selection of 3 differs from the expected 1, so the check below proves that the state change
  // reset it.
  g->shell.menuSelection = 3;
  program.Step();
  EXPECT_EQ(g->shell.screenState, OptionsMenu);
  EXPECT_EQ(g->shell.menuSelection, 1);
}

TEST_F(ProgramTest, QuitPathEndsWithStatusZeroWithoutAPresent) {
  Program program(*g, Options());
  program.RunToMainLoop();
  program.Step();
  // Counted after an ordinary pass, so the pass that handles the key must add no present, and
  // neither may a Step after the end.
  int presents = platform.presents();
  platform.SetKey(27, true);
  program.Step();
  EXPECT_TRUE(program.ended());
  EXPECT_EQ(program.exitStatus(), 0);
  EXPECT_EQ(platform.presents(), presents);
  program.Step();   // nothing after the end
  EXPECT_EQ(platform.presents(), presents);
}

// SIGTERM or SIGINT ends the program in every phase and on every screen,
// with status 0 and nothing more presented; in the main loop it is a QUIT.
TEST(ProgramTermination, EndsInEveryPhaseAndScreenAsQuitDoes) {
  struct Case {
    const char* where;
    // Also picks the phase to stop in: 0 stays in the launcher, a positive count stops during
    // loading, and -1 runs on to the main loop.
    int fadeFrames;    // steps after the launcher's first frame
    int screenState;   // set in the main loop, 0 = before it
  };
  const Case cases[] = {
      {"launcher", 0, 0},          {"loading screen", 20, 0},        {"main menu", -1, MainMenu},
      {"options", -1, OptionsMenu}, {"key binding", -1, BindingMenu}, {"play", -1, Play},
      {"report pages", -1, MissionMessage},
  };
  for (const Case& c : cases) {
    testing::TempWorkDir dir;
    HeadlessPlatform platform;
    Game g(&platform);
    ProgramOptions options;
    // False only for the launcher case, which has to remain in the launcher after its first step.
    options.runLauncherAtOnce = c.fadeFrames != 0;
    options.seedFromClock = false;
    Program program(g, options);
    program.Step();
    if (c.fadeFrames > 0)
      for (int i = 0; i < c.fadeFrames; ++i) program.Step();
    if (c.fadeFrames < 0) {
      program.RunToMainLoop();
      program.Step();
      // Sets the screen directly instead of through pendingState, then runs one pass on it, so
      // termination arrives while that screen is in use.
      g.shell.screenState = c.screenState;
      g.shell.gameInProgress = c.screenState == Play ? 1 : 0;
      program.Step();
    }
    // Makes sure the program is still running, so that the end seen below comes from the
    // termination request.
    ASSERT_FALSE(program.ended()) << c.where;
    const int presents = platform.presents();
    platform.RequestTermination();
    program.Step();
    EXPECT_TRUE(program.ended()) << c.where;
    EXPECT_EQ(program.exitStatus(), 0) << c.where;
    EXPECT_EQ(platform.presents(), presents) << c.where;
    // Before the main loop the program ends without setting quitRequested; inside it, termination
    // sets the flag.
    EXPECT_EQ(g.run.quitRequested, c.screenState != 0 ? 1 : 0) << c.where;
  }
}

// The second back end without a 60 Hz mode: displayMode 2, one timer wait per pass.
class No60HzPlatform : public HeadlessPlatform {
 public:
  // Hides the 60 Hz modes and leaves the answer for other rates to the base class.
  bool ModeExists(int w, int h, int depth, int refresh) override {
    return refresh != 60 && HeadlessPlatform::ModeExists(w, h, depth, refresh);
  }
  int WaitTick() override {
    ++waits;
    return HeadlessPlatform::WaitTick();
  }
  int waits = 0;
};

TEST(ProgramPacing, ModeTwoWaitsOnTheTimerOncePerPass) {
  testing::TempWorkDir dir;
  // Written before the Program is built, so the file is in place from the first step of start-up.
  testing::WriteInts("api.dat", {4321, 1});
  No60HzPlatform platform;
  Game g(&platform);
  ProgramOptions o;
  o.runLauncherAtOnce = true;
  o.seedFromClock = false;
  Program program(g, o);
  program.RunToMainLoop();
  EXPECT_EQ(g.run.displayMode, 2);
  // The loading frames wait on the timer too, so their waits are left out of the ten passes
  // measured.
  int before = platform.waits;
  for (int i = 0; i < 10; ++i) program.Step();
  EXPECT_EQ(platform.waits - before, 10);
}

TEST_F(ProgramTest, LoadingFramesWaitOnTheTimerInEveryMode) {
  // The fixture's platform does not count waits, so this test runs a second game on a platform of
  // its own.
  struct Counting : HeadlessPlatform {
    int WaitTick() override {
      ++waits;
      return HeadlessPlatform::WaitTick();
    }
    int waits = 0;
  } counting;
  Game game(&counting);
  Program program(game, Options());
  program.RunToMainLoop();
  // One to start the frame clock, 100 ticks of pause (one tick per wait here), 80 fade frames.
  EXPECT_EQ(counting.waits, 1 + 100 + 80);
  // The total stays at 181 after a main-loop pass, so this pass added no timer wait.
  program.Step();
  EXPECT_EQ(counting.waits, 181) << "mode 0 passes are paced by the present";
}

TEST_F(ProgramTest, SeedComesFromTheOptions) {
  Program a(*g, Options());
  a.RunToMainLoop();
  HeadlessPlatform other;
  Game h(&other);
  Program b(h, Options());
  b.RunToMainLoop();
  // Equal next numbers need both the same seed and the same count of numbers drawn during
  // start-up, so a draw that varies between runs would fail here as well.
  EXPECT_EQ(g->rng(), h.rng());
}

}  // namespace
}  // namespace px
