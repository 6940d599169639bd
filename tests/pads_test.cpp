// Gamepads as keys: which key each pad control stands for on each kind of
// screen, the tracker's hit rules for held buttons, buttons held across a
// change of screen or across a plug-in, and the headless pad scripting.
#include "input/pads.h"

#include "headless_runner.h"
#include "input/input.h"
#include "input/keys.h"
#include "shell_fixture.h"

namespace px {
namespace {

// These codes are written out and not read from the bindings, so a change to the defaults set by
// SetDefaultBindings makes the cases below fail instead of passing unseen.
constexpr int kEnter = 13, kEsc = 27, kLeft = 37, kUp = 38, kRight = 39, kDown = 40, kP = 80;
constexpr int kRCtrl = 163, kRShift = 161, kSlash = 189;  // player 1's SHOOT, USE, CHANGE CHAR
constexpr int kA = 65, kQ = 81, kTilde = 220;             // player 2's LEFT, CHANGE CHAR, SHOOT
constexpr int kLean = 20000;                               // well past the dead zone

class PadsTest : public testing::GameFixture {
 protected:
  PadsTest() {
    SetDefaultBindings(*g);
    g->shell.playerCount = 1;
    platform.PlugPad(1, true);
    platform.PlugPad(2, true);
    // This update takes in the newly plugged pads while their buttons are up. Without it the first
    // press of a test would arrive together with the pad and be ignored until released.
    Update();  // the pads appear with nothing held
  }
  void Update() { UpdateInput(*g); }
  // Scans the key codes upwards, so the result is sorted. Expected lists must be ascending too: up
  // and right held together give {38, 39}.
  std::vector<int> HeldKeys() const {
    std::vector<int> held;
    for (int k = 1; k <= kKeyCount; ++k)
      if (KeyHeld(*g, k)) held.push_back(k);
    return held;
  }
  // A control: a button, or the stick leaning one way.
  void SetControl(int slot, int control, bool down) {
    // Releasing a stick direction writes 0 to the whole axis. Left and right therefore cannot be
    // held together through this helper; the later call wins.
    const int lean = down ? kLean : 0;
    switch (control) {
      case StickLeft: platform.SetPadAxis(slot, PadLeftX, -lean); break;
      case StickRight: platform.SetPadAxis(slot, PadLeftX, lean); break;
      case StickUp: platform.SetPadAxis(slot, PadLeftY, -lean); break;
      case StickDown: platform.SetPadAxis(slot, PadLeftY, lean); break;
      default: platform.SetPadButton(slot, control, down);
    }
  }
};

// One press on one screen. A captureRow other than 0 stands for a key-binding row that is waiting
// for its new key, which changes what the pad may do on that screen.
struct MappingCase {
  const char* name;
  int screenState;
  int players;
  int captureRow;
  int slot;
  int control;
  std::vector<int> keys;  // exactly the keys held while the control is down
};

TEST_F(PadsTest, EachControlStandsForTheKeysOfTheScreen) {
  const MappingCase cases[] = {
      {"menu d-pad up", MainMenu, 1, 0, 1, PadUp, {kUp}},
      {"menu d-pad down", SettingsMenu, 1, 0, 1, PadDown, {kDown}},
      {"menu stick up", NewGameMenu, 1, 0, 2, StickUp, {kUp}},
      {"menu stick down", OptionsMenu, 1, 0, 1, StickDown, {kDown}},
      {"menu A confirms", KeysMenu, 1, 0, 1, PadA, {kEnter}},
      {"menu B goes back", MainMenu, 2, 0, 2, PadB, {kEsc}},
      {"menu d-pad left", MainMenu, 1, 0, 1, PadLeft, {}},
      {"menu stick right", MainMenu, 1, 0, 1, StickRight, {}},
      {"menu start", MainMenu, 1, 0, 1, PadStart, {}},
      {"binding rows navigate", BindingMenu, 1, 0, 1, PadDown, {kDown}},
      {"capture takes no pad A", BindingMenu, 1, 5, 1, PadA, {}},
      {"capture takes no pad direction", BindingMenu, 1, 5, 1, PadDown, {}},
      {"capture abandoned with B", BindingMenu, 1, 5, 1, PadB, {kEsc}},
      {"play d-pad left", Play, 1, 0, 1, PadLeft, {kLeft}},
      {"play d-pad up", Play, 1, 0, 1, PadUp, {kUp}},
      {"play d-pad right", Play, 1, 0, 1, PadRight, {kRight}},
      {"play d-pad down", Play, 1, 0, 1, PadDown, {kDown}},
      {"play stick left", Play, 1, 0, 1, StickLeft, {kLeft}},
      {"play stick up", Play, 1, 0, 1, StickUp, {kUp}},
      {"play stick right", Play, 1, 0, 1, StickRight, {kRight}},
      {"play stick down", Play, 1, 0, 1, StickDown, {kDown}},
      {"play A shoots", Play, 1, 0, 1, PadA, {kRCtrl}},
      {"play B uses", Play, 1, 0, 1, PadB, {kRShift}},
      {"play X changes crew", Play, 1, 0, 1, PadX, {kSlash}},
      {"play left shoulder", Play, 1, 0, 1, PadLeftShoulder, {kSlash}},
      {"play right shoulder", Play, 1, 0, 1, PadRightShoulder, {kSlash}},
      {"play back is P", Play, 1, 0, 1, PadBack, {kP}},
      {"play start is ESC", Play, 1, 0, 1, PadStart, {kEsc}},
      {"play Y", Play, 1, 0, 1, PadY, {}},
      {"one player: pad 2 plays player 1", Play, 1, 0, 2, PadA, {kRCtrl}},
      {"two players: pad 1 plays player 1", Play, 2, 0, 1, PadA, {kRCtrl}},
      {"two players: pad 2 shoots for player 2", Play, 2, 0, 2, PadA, {kTilde}},
      {"two players: pad 2 aims for player 2", Play, 2, 0, 2, StickLeft, {kA}},
      {"two players: pad 2 changes crew for player 2", Play, 2, 0, 2, PadRightShoulder, {kQ}},
      {"end screen confirms with A", MissionFailed, 1, 0, 1, PadA, {kRCtrl}},
      {"mission message", MissionMessage, 2, 0, 2, PadBack, {kP}},
      {"launcher", 0, 1, 0, 1, PadA, {}},
      {"new-game setup pass", NewGameSetup, 1, 0, 1, PadA, {}},
  };
  // All rows run on the same game and platform, so each must end with its control released and an
  // update made. A button left down would count as held across the next row's change of screen and
  // give no key there.
  for (const MappingCase& c : cases) {
    SCOPED_TRACE(c.name);
    g->shell.screenState = c.screenState;
    g->shell.playerCount = c.players;
    g->menu.captureRow = c.captureRow;
    // The new screen and the new press reach the same update, and the key is still expected. Only
    // a button that was already down before the change has to wait for its release.
    SetControl(c.slot, c.control, true);
    Update();
    // The whole list is compared, so a control that holds an extra key fails as surely as one that
    // holds none.
    EXPECT_EQ(HeldKeys(), c.keys);
    SetControl(c.slot, c.control, false);
    Update();
    EXPECT_TRUE(HeldKeys().empty());
  }
}

TEST_F(PadsTest, PlayFollowsTheCurrentBindingsAndIgnoresInvalidOnes) {
  g->shell.screenState = Play;
  // The bindings change after the fixture's update, so the pad mapping has to look them up at each
  // update and not keep a copy from the start.
  g->KeyBindings[1][ActShoot] = 32;
  // 999 is no key code. B must then hold nothing, without disturbing A, which gives the rebound
  // key 32 in the same update.
  g->KeyBindings[1][ActUse] = 999;  // opt.dat may hold anything
  SetControl(1, PadA, true);
  SetControl(1, PadB, true);
  Update();
  EXPECT_EQ(HeldKeys(), std::vector<int>{32});
}

TEST_F(PadsTest, StickCountsOnlyBeyondTheDeadZoneOnEachAxis) {
  g->shell.screenState = Play;
  // A lean of exactly kStickDeadZone still counts as centred, in either direction; one step more
  // counts as a press. The second half of the test flips both signs, so each axis is tried at the
  // limit and just past it on opposite sides.
  platform.SetPadAxis(1, PadLeftX, -kStickDeadZone);
  platform.SetPadAxis(1, PadLeftY, kStickDeadZone);
  Update();
  EXPECT_TRUE(HeldKeys().empty());
  platform.SetPadAxis(1, PadLeftX, kStickDeadZone + 1);
  platform.SetPadAxis(1, PadLeftY, -kStickDeadZone - 1);
  Update();
  EXPECT_EQ(HeldKeys(), (std::vector<int>{kUp, kRight})) << "a diagonal holds both aim keys";
  // The left stick is centred in this same update, so a key still held afterwards could come only
  // from the right stick or the trigger.
  platform.SetPadAxis(1, PadRightX, kPadAxisMax);  // the right stick and the triggers do nothing
  platform.SetPadAxis(1, PadRightTrigger, kPadAxisMax);
  platform.SetPadAxis(1, PadLeftX, 0);
  platform.SetPadAxis(1, PadLeftY, 0);
  Update();
  EXPECT_TRUE(HeldKeys().empty());
}

TEST_F(PadsTest, HeldButtonHitsOnceAndAgainAfterRelease) {
  g->shell.screenState = MainMenu;
  SetControl(1, PadA, true);
  Update();
  EXPECT_TRUE(KeyHit(*g, kEnter));
  Update();
  EXPECT_FALSE(KeyHit(*g, kEnter));
  EXPECT_TRUE(KeyHeld(*g, kEnter));
  SetControl(1, PadA, false);
  // The released state must be seen by an update of its own; that is what makes the next press a
  // new one.
  Update();
  SetControl(1, PadA, true);
  Update();
  EXPECT_TRUE(KeyHit(*g, kEnter));
}

TEST_F(PadsTest, PadAndKeyboardHoldingTheSameKeyGiveOneHit) {
  g->shell.screenState = MainMenu;
  platform.SetKey(kDown, true);
  Update();
  EXPECT_TRUE(KeyHit(*g, kDown));
  SetControl(1, PadDown, true);
  // Pad down and keyboard up both happen before one update, so no update sees the key free. The
  // hit has to be worked out from the two sources joined together: judged per source, the pad's
  // press would count as a second hit.
  platform.SetKey(kDown, false);
  Update();
  EXPECT_FALSE(KeyHit(*g, kDown)) << "the key never went up";
  EXPECT_TRUE(KeyHeld(*g, kDown));
}

TEST_F(PadsTest, ButtonHeldAcrossAChangeOfScreenGivesNothingUntilReleased) {
  g->shell.screenState = NewGameMenu;
  SetControl(1, PadA, true);  // ENTER: ONE PLAYER
  Update();
  EXPECT_TRUE(KeyHit(*g, kEnter));
  g->shell.screenState = Play;
  // A is still down from the menu. On the play screen it would stand for SHOOT, so the tracker has
  // to hold it back until it has been let go once.
  Update();
  EXPECT_TRUE(HeldKeys().empty()) << "no shot from the confirming press";
  SetControl(1, PadA, false);
  Update();
  SetControl(1, PadA, true);
  Update();
  EXPECT_TRUE(KeyHit(*g, kRCtrl));

  // Start leaves play (ESC) and stands for nothing in the main menu; back in
  // play while still held it must not leave again.
  SetControl(1, PadStart, true);
  Update();
  EXPECT_TRUE(KeyHit(*g, kEsc));
  // Start gives no key in the main menu, so ESC goes up there while the button stays down. The
  // wait must therefore belong to the button and not to the key it gave, or returning to play
  // would look like a new press. A is down here as well, which is why the check names kEsc alone.
  g->shell.screenState = MainMenu;
  Update();
  g->shell.screenState = Play;
  Update();
  EXPECT_FALSE(KeyHeld(*g, kEsc));
}

TEST_F(PadsTest, ButtonsHeldWhenAPadAppearsWaitForRelease) {
  g->shell.screenState = Play;
  // With one player, pad 2 also plays player 1, so its A would give kRCtrl.
  platform.PlugPad(2, false);
  SetControl(2, PadA, true);
  Update();
  EXPECT_TRUE(HeldKeys().empty()) << "an unplugged pad gives nothing";
  platform.PlugPad(2, true);
  Update();
  EXPECT_TRUE(HeldKeys().empty()) << "plugging in a pad with A held fires nothing";
  SetControl(2, PadA, false);
  Update();
  SetControl(2, PadA, true);
  Update();
  EXPECT_TRUE(KeyHit(*g, kRCtrl));

  // Another pad takes the slot between two updates, its B already held.
  platform.PlugPad(2, false);
  // Both updates around this swap find a connected pad in slot 2. Only the changed serial tells
  // that it is another one. Missing that, B would look freshly pressed, as it was up before, and
  // would give USE.
  platform.PlugPad(2, true);
  SetControl(2, PadA, false);
  SetControl(2, PadB, true);
  Update();
  EXPECT_TRUE(HeldKeys().empty());
}

TEST(HeadlessPads, UnplugRequestsAPauseAndAnUnpluggedSlotReadsEmpty) {
  HeadlessPlatform p;
  EXPECT_FALSE(p.Pad(1).connected);
  // Unplugging an empty slot must not ask for a pause; only the loss of a connected pad does.
  p.PlugPad(1, false);
  EXPECT_FALSE(p.TakePauseRequest()) << "no pad to unplug";
  p.PlugPad(1, true);
  p.SetPadButton(1, PadStart, true);
  // The value lies far outside the axis range and is expected back clamped to kPadAxisMin.
  p.SetPadAxis(1, PadLeftY, -99999);
  EXPECT_FALSE(p.TakePauseRequest());
  PadState s = p.Pad(1);
  EXPECT_TRUE(s.connected && s.buttons[PadStart]);
  const int serial = s.serial;
  EXPECT_EQ(s.axes[PadLeftY], kPadAxisMin);
  p.PlugPad(1, false);
  EXPECT_TRUE(p.TakePauseRequest());
  // Taking a pause request clears it, so one unplug pauses once.
  EXPECT_FALSE(p.TakePauseRequest());
  s = p.Pad(1);
  EXPECT_FALSE(s.connected || s.buttons[PadStart] || s.axes[PadLeftY] != 0);
  p.PlugPad(1, true);
  EXPECT_NE(p.Pad(1).serial, serial) << "a plugged-in pad is another pad";
  // Slots run from 1 to 2. The numbers on either side are ignored by the setters and read as an
  // unconnected pad.
  for (int bad : {0, 3}) {
    p.PlugPad(bad, true);
    p.SetPadButton(bad, PadA, true);
    EXPECT_FALSE(p.Pad(bad).connected);
  }
}

// 0 is the answer for an unknown name, so no real button or axis may have that number. Names match
// by exact case, and the two lookups stay apart: "leftx" is no button and "a" is no axis.
TEST(PadNames, ButtonsAndAxesByControllerName) {
  EXPECT_EQ(PadButtonByName("a"), PadA);
  EXPECT_EQ(PadButtonByName("back"), PadBack);
  EXPECT_EQ(PadButtonByName("rightshoulder"), PadRightShoulder);
  EXPECT_EQ(PadButtonByName("dpright"), PadRight);
  EXPECT_EQ(PadAxisByName("leftx"), PadLeftX);
  EXPECT_EQ(PadAxisByName("righttrigger"), PadRightTrigger);
  for (const char* bad : {"", "A", "leftx", "dpad"}) EXPECT_EQ(PadButtonByName(bad), 0) << bad;
  for (const char* bad : {"", "a", "LEFTX"}) EXPECT_EQ(PadAxisByName(bad), 0) << bad;
}

class PadScripts : public ::testing::Test {
 protected:
  testing::TempWorkDir dir;
};

// Menus, a new game, a held button, and hot-plug in play, all from a pad.
TEST_F(PadScripts, PadPlaysFromTheMainMenuThroughUnplugAndReplug) {
  // Down held for 3 frames moves the selection once, to 3. A held from ONE PLAYER into play leaves
  // the ammo at 48; after a release, the next press fires and leaves 47. Unplugging opens the
  // panel, and it is still open 60 frames after the pad is back.
  auto run = testing::RunHeadless(
      "pad 2 plug\nframe\n"
      "pad 2 button dpdown down\nframe 3\npad 2 button dpdown up\nframe\n"
      "dump menuSelection\n"  // NEW GAME skips to OPTIONS, once
      "pad 2 axis lefty -32768\nframe\npad 2 axis lefty 0\nframe\n"
      "pad 2 button a down\nframe\npad 2 button a up\nframe\n"  // NEW GAME
      "pad 2 button a down\nframe 4\n"  // ONE PLAYER, held into play
      "dump screenState playerCount CrewTable[1].ammo\n"
      "pad 2 button a up\nframe\npad 2 button a down\nframe\npad 2 button a up\nframe\n"
      "dump CrewTable[1].ammo\n"
      "pad 2 unplug\nframe\ndump panelOpen\n"
      "frame 60\npad 2 plug\nframe 60\ndump panelOpen\n");
  // The status is asserted first, so a script that stops early shows its error text and not a
  // confusing difference in the dump.
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, (std::vector<std::string>{
                         "menuSelection 3", "screenState 4", "playerCount 1", "CrewTable[1].ammo 48",
                         "CrewTable[1].ammo 47", "panelOpen 1", "panelOpen 1"}));
}

TEST_F(PadScripts, BadPadCommandsFailWithAMessage) {
  const std::pair<const char*, const char*> cases[] = {
      {"pad 3 plug", "pad slot must be 1 or 2"},
      {"pad 1", "missing arguments"},
      {"pad 1 button a", "missing arguments"},
      {"pad 1 button z down", "unknown pad button: z"},
      {"pad 1 button a pressed", "pad button needs down or up"},
      {"pad 1 axis lefty 40000", "pad axis value out of range"},
      {"pad 1 axis stick 0", "unknown pad axis"},
      {"pad 1 wiggle x y", "pad needs plug, unplug, button or axis"},
  };
  for (const auto& [script, message] : cases) {
    // Each bad command gets a run of its own, because the run ends with status 2 at the error. The
    // message is searched for as a part of the error text, so other words may surround it.
    auto run = testing::RunHeadless(std::string(script) + "\n");
    EXPECT_EQ(run.status, 2) << script;
    EXPECT_NE(run.err.find(message), std::string::npos) << script << ": " << run.err;
  }
}

}  // namespace
}  // namespace px
