// The six menu screens: navigation with the CONTINUE GAME skip, hover and
// click rectangles, the pulse, ESC actions, settings toggles with their
// music and tick, and the binding screen's capture.
#include "ui/menus.h"

#include "input/input.h"
#include "input/keys.h"
#include "settings/settings.h"
#include "shell/assets.h"
#include "shell_fixture.h"

namespace px {
namespace {

// Drives the menu steps frame by frame with simulated keys and mouse, then checks the selection,
// the screen changes, the sound log, the draw lines and opt.dat. Frame stands in for the main
// loop: it reads input, applies a pending screen, runs the step of the current screen and
// presents. A move to another menu waits in pendingState, so tests read it right after the press,
// before another Frame uses it up. BindingScreenTest builds on the same helpers, starting from
// player 1's binding screen.
class MenuTest : public testing::GameFixture {
 protected:
  void SetUp() override {
    RegisterEmbeddedFiles(*g);
    g->gfx.SetMaskColor(255, 0, 255);
    LoadFonts(*g);
    g->h.TickSound = LoadSoundFile(*g, "data\\sfx\\tick.wav");
    SetDefaultSettings(*g);
    SetDefaultBindings(*g);
    Enter(MainMenu);
  }

  // Goes to a screen at once, without pendingState, which is cleared because Frame would otherwise
  // switch away again. The one frame lays out the menu, and its sounds are dropped.
  void Enter(int state) {
    g->shell.screenState = state;
    g->shell.pendingState = 0;
    g->shell.menuSelection = 1;
    Frame();
    platform.TakeSoundLog();
  }

  // One main-loop pass limited to the menu blocks.
  void Frame() {
    UpdateInput(*g);
    ShellState& s = g->shell;
    // Applied after input and before the step, so a screen asked for in one frame runs in the next
    // and the request can be read in between; the selection starts again at 1.
    if (s.pendingState > 0) {
      s.screenState = s.pendingState;
      s.pendingState = 0;
      s.menuSelection = 1;
    }
    switch (s.screenState) {
      case MainMenu: MainMenuStep(*g); break;
      case NewGameMenu: NewGameMenuStep(*g); break;
      case OptionsMenu: OptionsMenuStep(*g); break;
      case KeysMenu: KeysMenuStep(*g); break;
      case SettingsMenu: SettingsMenuStep(*g); break;
      case BindingMenu: BindingMenuStep(*g); break;
      default: break;
    }
    g->gfx.Present();
  }

  // The key is seen up (re-armed, no menu frame), then down for one frame.
  void Press(int key) {
    platform.SetKey(key, false);
    UpdateInput(*g);
    platform.SetKey(key, true);
    Frame();
    platform.SetKey(key, false);
  }
  void MoveTo(int x, int y) {
    platform.SetMouse(x, y);
    Frame();
  }
  void Click() {
    platform.SetButton(1, true);
    Frame();
    platform.SetButton(1, false);
  }
  int Ticks() { return static_cast<int>(testing::Matching(platform.TakeSoundLog(), "tick.wav").size()); }
  // The colour of the first glyph drawn at row y.
  std::string ColourAtRow(int y) {
    // Cuts out the text between "color=", six characters long, and " alpha": a line with
    // color=33,33,33 gives 33,33,33.
    for (const std::string& l : platform.LastFrameDraws())
      if (l.find("font.png") != std::string::npos && l.find(" y=" + std::to_string(y) + " ") != std::string::npos)
        return l.substr(l.find("color=") + 6, l.find(" alpha") - l.find("color=") - 6);
    return "";
  }
  int& sel() { return g->shell.menuSelection; }
};

TEST_F(MenuTest, MainMenuLayoutNumbers) {
  EXPECT_EQ(g->menu.itemCount, 4);
  // The box grows by 61 pixels an item: 4 * 61 = 244, and likewise 366 for the six settings rows
  // and 488 for the eight binding rows.
  EXPECT_EQ(g->menu.boxHeight, 244);
  EXPECT_EQ(g->menu.firstRowY, 277);
  EXPECT_EQ(g->menu.MenuTitle, "MAIN MENU");
  EXPECT_EQ(g->menu.MenuLabels[2], "CONTINUE GAME");
}

TEST_F(MenuTest, ArrowsSkipContinueWhileNoGameIsInProgress) {
  // Down from 1 passes over 2 to 3, and up comes back the same way; up from 1 wraps to 4. Right
  // (39) acts as down and left (37) as up.
  Press(40);
  EXPECT_EQ(sel(), 3);
  Press(38);
  EXPECT_EQ(sel(), 1);
  Press(38);
  EXPECT_EQ(sel(), 4);
  Press(39);
  EXPECT_EQ(sel(), 1);
  Press(37);
  EXPECT_EQ(sel(), 4);
}

TEST_F(MenuTest, ArrowsReachContinueWithAGameInProgress) {
  g->shell.gameInProgress = 1;
  Press(40);
  EXPECT_EQ(sel(), 2);
}

TEST_F(MenuTest, ContinueIsGreyUnreachableAndInertWithoutAGame) {
  MoveTo(512, 337 + 10);   // over CONTINUE GAME
  EXPECT_EQ(sel(), 1);
  EXPECT_EQ(ColourAtRow(337), "33,33,33");
  sel() = 2;               // as after an end screen that kept the old selection
  Press(13);
  Click();
  EXPECT_EQ(g->shell.screenState, MainMenu);
  EXPECT_EQ(g->shell.pendingState, 0);
  EXPECT_EQ(Ticks(), 0);
}

TEST_F(MenuTest, EscapeAndContinueResumePlayInTheSameFrame) {
  g->shell.gameInProgress = 1;
  platform.SetKey(27, true);
  Frame();
  EXPECT_EQ(g->shell.screenState, Play);
  EXPECT_FALSE(KeyHit(*g, 27)) << "play must not see the ESC the menu consumed";
  EXPECT_EQ(Ticks(), 0);
  platform.SetKey(27, false);
  Enter(MainMenu);
  Press(40);
  Press(13);
  EXPECT_EQ(g->shell.screenState, Play);
  EXPECT_EQ(Ticks(), 1);
}

TEST_F(MenuTest, EscapeWithoutAGameQuitsSilentlyAndQuitTicks) {
  Press(27);
  EXPECT_EQ(g->run.quitRequested, 1);
  EXPECT_EQ(Ticks(), 0);
  g->run.quitRequested = 0;
  Enter(MainMenu);
  sel() = 4;
  Press(13);
  EXPECT_EQ(g->run.quitRequested, 1);
  EXPECT_EQ(Ticks(), 1);
}

TEST_F(MenuTest, HoverSelectsAndClickActivatesOnlyInsideTheClickRectangle) {
  MoveTo(400, 397);               // OPTIONS row, hover height 38
  EXPECT_EQ(sel(), 3);
  // 397 + 41 = 438 is past the hover area, which ends at 397 + 38 = 435, yet short of the click
  // area's end at 397 + 47 = 444.
  MoveTo(400, 397 + 38 + 3);      // below the hover rectangle: selection stays
  EXPECT_EQ(sel(), 3);
  Click();                        // still inside the 47-pixel click rectangle
  EXPECT_EQ(g->shell.pendingState, OptionsMenu);
}

TEST_F(MenuTest, ClickOutsideTheSelectedItemDoesNothing) {
  MoveTo(400, 397);
  platform.SetMouse(400, 397 + 47 + 2);   // moved in the click frame but outside
  Click();
  EXPECT_EQ(g->shell.pendingState, 0);
}

TEST_F(MenuTest, ClickWithoutMovementOnAnotherItemDoesNothing) {
  MoveTo(400, 457);   // QUIT selected by hover
  sel() = 1;          // keyboard moved the selection away
  Click();            // the pointer did not move: no hover, NEW GAME's rectangle is elsewhere
  EXPECT_EQ(g->run.quitRequested, 0);
  EXPECT_EQ(g->shell.pendingState, 0);
}

TEST_F(MenuTest, EnterAndClickInOneFrameActivateOnce) {
  MoveTo(400, 277);
  // Enter goes down before Click runs its frame, so both reach the same MainMenuStep; a second
  // activation would show as a second tick.
  platform.SetKey(13, true);
  Click();
  EXPECT_EQ(g->shell.pendingState, NewGameMenu);
  EXPECT_EQ(Ticks(), 1);
}

TEST_F(MenuTest, PulseStartsAtFullWhiteAndSwingsBetween165And255) {
  Press(40);   // two frames since the reset: values 39, 38
  EXPECT_EQ(ColourAtRow(397), "255,255,255");
  std::vector<int> levels;
  // Both ends of the swing must turn up within these 120 frames. stoi stops at the first comma, so
  // 255,255,255 is read as 255.
  for (int i = 0; i < 120; ++i) {
    Frame();
    levels.push_back(std::stoi(ColourAtRow(397)));
  }
  EXPECT_EQ(*std::min_element(levels.begin(), levels.end()), 165);
  EXPECT_EQ(*std::max_element(levels.begin(), levels.end()), 255);
  EXPECT_EQ(ColourAtRow(277), "100,100,100");
}

TEST_F(MenuTest, NewGameMenuChoosesThePlayerCount) {
  Enter(NewGameMenu);
  EXPECT_EQ(g->menu.firstRowY, 308);
  Press(40);
  Press(13);
  EXPECT_EQ(g->shell.playerCount, 2);
  EXPECT_EQ(g->shell.pendingState, NewGameSetup);
  Enter(NewGameMenu);
  Press(27);
  EXPECT_EQ(g->shell.pendingState, MainMenu);
}

TEST_F(MenuTest, OptionsAndKeysScreensLeadOnAndBack) {
  struct Case {
    int screen, presses, key, pending;
  };
  // The second number counts the Down presses before the deciding key, so 2 followed by key 13
  // activates the third item.
  const Case cases[] = {
      {OptionsMenu, 0, 13, SettingsMenu}, {OptionsMenu, 1, 13, KeysMenu}, {OptionsMenu, 2, 13, MainMenu},
      {OptionsMenu, 0, 27, MainMenu},     {KeysMenu, 0, 13, BindingMenu}, {KeysMenu, 2, 13, OptionsMenu},
      {KeysMenu, 0, 27, OptionsMenu},
  };
  for (const Case& c : cases) {
    Enter(c.screen);
    for (int i = 0; i < c.presses; ++i) Press(40);
    Press(c.key);
    EXPECT_EQ(g->shell.pendingState, c.pending) << c.screen << " " << c.presses << " " << c.key;
    g->shell.pendingState = 0;
  }
  Enter(KeysMenu);
  Press(40);
  Press(13);
  EXPECT_EQ(g->menu.bindingsPlayer, 2);
}

TEST_F(MenuTest, SoundToggleTicksOnlyWhenTurnedOn) {
  Enter(SettingsMenu);
  EXPECT_EQ(g->menu.boxHeight, 366);
  EXPECT_EQ(g->menu.firstRowY, 216);
  // The tick obeys the new value: switching off is silent, switching on is heard.
  Press(40);
  Press(13);   // sound off: no tick
  EXPECT_EQ(g->Settings[SetSound], 0);
  EXPECT_EQ(Ticks(), 0);
  Press(13);   // sound on: tick
  EXPECT_EQ(g->Settings[SetSound], 1);
  EXPECT_EQ(Ticks(), 1);
}

TEST_F(MenuTest, MusicToggleStopsAndStartsTheRightTrack) {
  Enter(SettingsMenu);
  Press(13);
  std::vector<std::string> off = platform.TakeSoundLog();
  EXPECT_EQ(testing::Matching(off, "music"), (std::vector<std::string>{"music stop", "music close"}));
  // Set before the music is switched on again, so that the track started is the one for a game in
  // progress, track1.ogg.
  g->shell.gameInProgress = 1;
  Press(13);
  std::vector<std::string> on = testing::Matching(platform.TakeSoundLog(), "music");
  ASSERT_EQ(on.size(), 4u);
  EXPECT_NE(on[2].find("track1.ogg"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists("opt.dat")) << "toggles change only memory";
}

TEST_F(MenuTest, StoredTwoDrawsGreenActsOffAndTogglesToZero) {
  // A stored 2 is drawn green, but SettingOn does not take it as on, and the toggle goes to 0
  // rather than 1. Row 336 is the third row, 216 + 2 * 60.
  g->Settings[SetMinimap] = 2;
  Enter(SettingsMenu);
  EXPECT_EQ(ColourAtRow(336), "0,100,0");
  EXPECT_FALSE(SettingOn(*g, SetMinimap));
  Press(40);
  Press(40);
  Press(13);
  EXPECT_EQ(g->Settings[SetMinimap], 0);
}

TEST_F(MenuTest, SettingsDoneAndEscapeWriteTheFile) {
  for (int key : {13, 27}) {
    std::filesystem::remove("opt.dat");
    Enter(SettingsMenu);
    if (key == 13) sel() = 6;
    Press(key);
    EXPECT_EQ(g->shell.pendingState, OptionsMenu);
    EXPECT_EQ(testing::ReadBytes("opt.dat").size(), 108u) << key;
    g->shell.pendingState = 0;
  }
}

class BindingScreenTest : public MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    g->menu.bindingsPlayer = 1;
    Enter(BindingMenu);
  }
  // The key-name column (x 550) drawn in the capture colour: "PRESS A KEY".
  bool CapturePromptShown() {
    // Position and colour must be in the same draw line, since ordinary key names are drawn in
    // this column too.
    for (const std::string& l : platform.LastFrameDraws())
      if (l.find(" x=550 ") != std::string::npos && l.find("color=0,255,255") != std::string::npos) return true;
    return false;
  }
};

TEST_F(BindingScreenTest, LayoutAndTitle) {
  EXPECT_EQ(g->menu.firstRowY, 225);
  EXPECT_EQ(g->menu.boxHeight, 488);
  EXPECT_EQ(g->menu.MenuTitle, "PLAYER 1 KEYS");
  EXPECT_EQ(g->menu.itemCount, 8);
}

TEST_F(BindingScreenTest, CaptureEscapeKeepsTheBindingThenEscapeLeaves) {
  Press(13);
  EXPECT_EQ(g->menu.captureRow, 1);
  EXPECT_TRUE(CapturePromptShown());
  // The first ESC ends the capture, keeps 37 and writes no file; the second, with no row waiting,
  // leaves the screen and writes opt.dat.
  Press(27);
  EXPECT_EQ(g->menu.captureRow, 0);
  EXPECT_EQ(g->KeyBindings[1][1], 37);
  EXPECT_EQ(g->shell.pendingState, 0);
  EXPECT_FALSE(std::filesystem::exists("opt.dat"));
  Press(27);
  EXPECT_EQ(g->shell.pendingState, KeysMenu);
  EXPECT_EQ(testing::ReadBytes("opt.dat").size(), 108u);
}

TEST_F(BindingScreenTest, CaptureBindsAndNavigationWaits) {
  Press(13);
  // The waiting row takes the down arrow as its key, so the selection does not move, and this one
  // key ends the capture.
  Press(40);   // bound, not navigation
  EXPECT_EQ(g->KeyBindings[1][1], 40);
  EXPECT_EQ(sel(), 1);
  EXPECT_EQ(g->menu.captureRow, 0);
}

TEST_F(BindingScreenTest, RightHalfOfARowSelectsIt) {
  // 849 lies far right of the label at 190 and the key name at 550. 225 + 240 = 465 counts as row
  // 5, whose text is drawn at 225 + 4 * 61 = 469.
  MoveTo(849, 225 + 60 * 4);
  EXPECT_EQ(sel(), 5);
  Click();
  EXPECT_EQ(g->menu.captureRow, 5);
}

TEST_F(BindingScreenTest, DoneWritesAndClearsTheCapture) {
  sel() = 8;
  Press(13);
  EXPECT_EQ(g->shell.pendingState, KeysMenu);
  EXPECT_EQ(g->menu.captureRow, 0);
  EXPECT_TRUE(std::filesystem::exists("opt.dat"));
}

TEST_F(BindingScreenTest, RowsAreDrawn61ApartAtTheirColumns) {
  bool label = false, value = false, done = false;
  // Row n is drawn at 225 + 61 * (n - 1): 286 for row 2 and 652 for DONE in row 8.
  for (const std::string& l : platform.LastFrameDraws()) {
    if (l.find(" x=190 y=286 ") != std::string::npos) label = true;     // row 2 label
    if (l.find(" x=550 y=286 ") != std::string::npos) value = true;     // row 2 key name
    if (l.find(" y=652 ") != std::string::npos) done = true;            // DONE row
  }
  EXPECT_TRUE(label);
  EXPECT_TRUE(value);
  EXPECT_TRUE(done);
}

}  // namespace
}  // namespace px
