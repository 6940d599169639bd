// The launcher: placement, api.dat, buttons, hover, drag, ESC and the close
// box, the mode error, and opening the game display with either back end.
#include "shell/launcher.h"

#include "shell/assets.h"
#include "shell/program.h"
#include "shell_fixture.h"

namespace px {
namespace {

// A headless platform whose second back end lacks 60 Hz, or whose display
// will not open although the mode test passes.
class PickyPlatform : public HeadlessPlatform {
 public:
  bool no60Hz = false;
  bool displayFails = false;
  bool windowFails = false;
  bool OpenWindow(const std::string& title, int w, int h) override {
    return !windowFails && HeadlessPlatform::OpenWindow(title, w, h);
  }
  // Only the 60 Hz question is refused; a refresh of 0 still goes to the base class, which leaves
  // the caller a second try.
  bool ModeExists(int w, int h, int depth, int refresh) override {
    if (no60Hz && refresh == 60) return false;
    return HeadlessPlatform::ModeExists(w, h, depth, refresh);
  }
  // Driver and refresh are noted before the refusal, so they tell what was asked for even when the
  // display does not open.
  bool OpenDisplay(const std::string& title, int driver, int refresh) override {
    lastDriver = driver;
    lastRefresh = refresh;
    return !displayFails && HeadlessPlatform::OpenDisplay(title, driver, refresh);
  }
  int lastDriver = -1, lastRefresh = -1;
};

class LauncherTest : public ::testing::Test {
 protected:
  // Replaces the Game but keeps the platform, so a test can call it again; mouse position, held
  // keys and the failure flags carry over from the part before.
  void Open() {
    g = std::make_unique<Game>(&platform);
    RegisterEmbeddedFiles(*g);
    OpenLauncher(*g);
    Frame();   // everything seen up once
    platform.TakeSoundLog();
  }
  void Frame() { LauncherFrame(*g); }
  // One frame with the button down and one with it up; without the second, a following ClickAt
  // would look like the same press held on.
  void ClickAt(int x, int y) {
    platform.SetMouse(x, y);
    platform.SetButton(1, true);
    Frame();
    platform.SetButton(1, false);
    Frame();
  }
  // Taking the log empties it, so each call counts the ticks since the last one.
  int Ticks() { return static_cast<int>(testing::Matching(platform.TakeSoundLog(), "tick.wav").size()); }
  LauncherState& l() { return g->launcher; }
  // Frame of the first glyph drawn on the driver-name row.
  std::string ChoiceGlyph() {
    for (const std::string& line : platform.LastFrameDraws())
      if (line.find("font.png") != std::string::npos && line.find(" y=239 ") != std::string::npos)
        return line.substr(line.find("frame="), line.find(" x=") - line.find("frame="));
    return "";
  }

  testing::TempWorkDir dir;
  // Declared before g, so the Game is destroyed first and its platform pointer stays valid until
  // then.
  PickyPlatform platform;
  std::unique_ptr<Game> g;
};

TEST_F(LauncherTest, CentredOnTheDesktop) {
  Open();
  EXPECT_EQ(l().windowX, 720);
  EXPECT_EQ(l().windowY, 360);
  EXPECT_EQ(platform.title(), "PX-719 - Startup Menu");
  EXPECT_EQ(platform.windowW(), 480);
}

TEST_F(LauncherTest, ApiFileCases) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    bool exists;
    int choice;
  };
  // The file holds two little-endian 32-bit integers: E1 10 00 00 is 0x10E1 = 4321, then comes the
  // choice. A wrong first number or a file cut short gives choice 0, while bytes after the eighth
  // are ignored.
  const Case cases[] = {
      {"missing", {}, false, 0},
      {"opengl", {0xE1, 0x10, 0, 0, 0, 0, 0, 0}, true, 0},
      {"second", {0xE1, 0x10, 0, 0, 1, 0, 0, 0}, true, 1},
      {"any value", {0xE1, 0x10, 0, 0, 7, 0, 0, 0}, true, 7},
      {"wrong magic", {0xE0, 0x10, 0, 0, 1, 0, 0, 0}, true, 0},
      {"magic only", {0xE1, 0x10, 0, 0}, true, 0},
      {"short", {0xE1, 0x10, 0}, true, 0},
      {"empty", {}, true, 0},
      {"oversized", {0xE1, 0x10, 0, 0, 1, 0, 0, 0, 9, 9, 9, 9, 9}, true, 1},
  };
  for (const Case& c : cases) {
    // The cases share one directory, so the file of the case before is removed; a case without a
    // file then works wherever it stands in the table.
    std::filesystem::remove("api.dat");
    if (c.exists) testing::WriteBytes("api.dat", c.bytes);
    Open();
    EXPECT_EQ(l().launcherChoice, c.choice) << c.what;
  }
}

TEST_F(LauncherTest, ApiFileThatIsADirectoryKeepsOpenGL) {
  std::filesystem::create_directory("api.dat");
  Open();
  EXPECT_EQ(l().launcherChoice, 0);
}

TEST_F(LauncherTest, ChoiceNamesAndChangeMode) {
  // 4321 is the 0x10E1 of the cases above. The 7 is shown as SOFTWARE and the first click turns it
  // to 0; the next gives 1, not 7 again.
  testing::WriteInts("api.dat", {4321, 7});
  Open();
  EXPECT_EQ(ChoiceGlyph(), "frame=19");   // "S" of SOFTWARE
  ClickAt(240, 190);
  EXPECT_EQ(l().launcherChoice, 0);
  EXPECT_EQ(ChoiceGlyph(), "frame=15");   // "O" of OPENGL
  EXPECT_EQ(Ticks(), 1);
  ClickAt(240, 190);
  EXPECT_EQ(l().launcherChoice, 1);
}

TEST_F(LauncherTest, HoverFollowsThePointerAndLeavesOutsideTheWindow) {
  Open();
  platform.SetMouse(100, 120);
  Frame();
  EXPECT_EQ(l().LauncherHover[1], 1);
  platform.SetMouse(465, 10);
  Frame();
  EXPECT_EQ(l().LauncherHover[1], 0);
  EXPECT_EQ(l().LauncherHover[4], 1);
  platform.SetMouse(-3, 120);   // left of the window on the desktop
  Frame();
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(l().LauncherHover[i], 0) << i;
}

TEST_F(LauncherTest, QuitTicksButCloseBoxEscapeAndCloseRequestDoNot) {
  Open();
  ClickAt(240, 300);
  EXPECT_EQ(l().result, kLauncherQuit);
  EXPECT_EQ(Ticks(), 1);

  Open();
  ClickAt(465, 14);
  EXPECT_EQ(l().result, kLauncherQuit);
  EXPECT_EQ(Ticks(), 0);

  Open();
  platform.SetKey(27, true);
  Frame();
  // The platform outlives the Game, so a key left down would still be held when the next Open runs
  // its first frame.
  platform.SetKey(27, false);
  EXPECT_EQ(l().result, kLauncherQuit);
  EXPECT_EQ(Ticks(), 0);

  Open();
  platform.RequestClose();
  Frame();
  EXPECT_EQ(l().result, kLauncherQuit);
}

TEST_F(LauncherTest, RunGameWithoutTheModeShowsTheErrorAndStays) {
  Open();
  platform.SetNoDisplay(true);
  ClickAt(240, 130);
  EXPECT_EQ(l().result, kLauncherRunning);
  EXPECT_EQ(l().modeError, 1);
  EXPECT_EQ(Ticks(), 1);
  const std::vector<std::string>& draws = platform.LastFrameDraws();
  EXPECT_FALSE(testing::Matching(draws, "text 76 56 \"Unable to set screen mode. Please make sure:\"").empty());
  EXPECT_FALSE(testing::Matching(draws, "text 76 72 \"-Your system supports 1024 x 768 x 32\"").empty());
  EXPECT_FALSE(testing::Matching(draws, "text 76 88 \"-Your video card drivers are up to date\"").empty());
  EXPECT_FALSE(testing::Matching(draws, "startblack.png frame=0 x=10 y=52 color=255,255,255 alpha=0.9 blend=alpha "
                                        "scale=14.375,1.72").empty());
  platform.SetNoDisplay(false);
  ClickAt(240, 130);
  EXPECT_EQ(l().result, kLauncherRun);
}

TEST_F(LauncherTest, DraggingTheBackgroundMovesTheWindow) {
  Open();
  platform.SetMouse(20, 340);
  platform.SetButton(1, true);
  Frame();
  EXPECT_EQ(l().dragging, 1);
  EXPECT_EQ(l().grabX, 20);
  // The pointer is given relative to the window, so 10 right and 5 down of the grab point moves
  // the window from 720,360 to 730,365.
  platform.SetMouse(30, 345);
  Frame();
  EXPECT_EQ(l().windowX, 730);
  EXPECT_EQ(l().windowY, 365);
  platform.SetButton(1, false);
  Frame();
  EXPECT_EQ(l().dragging, 0);
}

TEST_F(LauncherTest, PressingOnAButtonStartsNoDrag) {
  Open();
  platform.SetMouse(240, 190);
  platform.SetButton(1, true);
  Frame();
  EXPECT_EQ(l().dragging, 0);
}

TEST_F(LauncherTest, BackEndsAndDisplayModes) {
  struct Case {
    int choice;
    bool no60Hz;
    int driver, refresh, mode;
  };
  // Choice 0 asks for 60 Hz whether or not that mode exists. A nonzero choice uses driver 1 and
  // falls back to refresh 0, display mode 2, when 60 Hz is missing; choice 5 acts like 1.
  const Case cases[] = {{0, false, 0, 60, 0}, {0, true, 0, 60, 0}, {1, false, 1, 60, 1},
                        {1, true, 1, 0, 2},   {5, false, 1, 60, 1}};
  for (const Case& c : cases) {
    Open();
    l().launcherChoice = c.choice;
    platform.no60Hz = c.no60Hz;
    ASSERT_TRUE(OpenGameDisplay(*g));
    EXPECT_EQ(platform.lastDriver, c.driver) << c.choice << c.no60Hz;
    EXPECT_EQ(platform.lastRefresh, c.refresh) << c.choice << c.no60Hz;
    EXPECT_EQ(g->run.displayMode, c.mode) << c.choice << c.no60Hz;
    EXPECT_EQ(platform.title(), "PX-719");
    EXPECT_EQ(g->h.launcherBack, 0) << "launcher pictures are released";
    EXPECT_NE(g->h.TickSound, 0) << "the tick stays for the menus";
  }
}

TEST_F(LauncherTest, DisplayThatWillNotOpenReturnsToTheLauncher) {
  Open();
  platform.displayFails = true;
  // Set by hand to what a click on RUN GAME leaves, so the check below proves that the failed open
  // puts it back.
  l().result = kLauncherRun;
  EXPECT_FALSE(OpenGameDisplay(*g));
  EXPECT_EQ(l().result, kLauncherRunning);
  EXPECT_EQ(l().modeError, 1);
  EXPECT_EQ(platform.title(), "PX-719 - Startup Menu");
  EXPECT_NE(g->h.launcherBack, 0);
  ClickAt(240, 190);   // CHANGE MODE still works
  EXPECT_EQ(l().launcherChoice, 1);
}

TEST_F(LauncherTest, NoWindowAtAllEndsTheProgramWithAFailure) {
  platform.windowFails = true;
  Game game(&platform);
  Program program(game, ProgramOptions{});
  EXPECT_TRUE(program.ended());
  EXPECT_EQ(program.exitStatus(), kNoWindowStatus);

  Open();
  platform.displayFails = true;
  platform.windowFails = true;
  // Neither the display nor the launcher window to fall back on will open, so the result is
  // kLauncherNoWindow rather than kLauncherRunning.
  EXPECT_FALSE(OpenGameDisplay(*g));
  EXPECT_EQ(l().result, kLauncherNoWindow);
}

TEST_F(LauncherTest, ApiFileWrittenWithTheChoice) {
  Open();
  l().launcherChoice = 1;
  WriteApiFile(*g);
  // The same eight bytes as the "second" case of ApiFileCases, so what is written reads back as
  // choice 1.
  EXPECT_EQ(testing::ReadBytes("api.dat"), (std::vector<uint8_t>{0xE1, 0x10, 0, 0, 1, 0, 0, 0}));
}

}  // namespace
}  // namespace px
