// Gamepads on the SDL platform, driven by SDL's virtual joysticks on the
// dummy video driver: slots and hot-plug, and the real program played from
// a pad through the menus into play.
#include <SDL2/SDL.h>

#include "input/keys.h"
#include "platform/sdl/sdl_platform.h"
#include "shell/program.h"
#include "shell_fixture.h"

namespace px {
namespace {

// One virtual controller in the standard layout, attached while it lives
// (or until Detach).
class VirtualPad {
 public:
  // Opening needs the device index that attaching returns; a negative index leaves joystick_ null,
  // which attached() reports. SDL's joysticks must be running by then, so the tests create pads
  // only after the window or the program is up.
  VirtualPad() {
    SDL_VirtualJoystickDesc desc;
    // Fields not set below, the callbacks among them, must be zero rather than stack garbage. SDL
    // refuses a description whose version does not match.
    SDL_zero(desc);
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "test pad";
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    joystick_ = index >= 0 ? SDL_JoystickOpen(index) : nullptr;
  }
  ~VirtualPad() { Detach(); }
  VirtualPad(const VirtualPad&) = delete;
  VirtualPad& operator=(const VirtualPad&) = delete;

  bool attached() const { return joystick_ != nullptr; }
  // The Pad constants count from 1 and SDL's buttons from 0, so button 1 goes to SDL as 0. SDL
  // applies the new state at its next joystick update, so a change shows only after a pump or a
  // frame.
  void Button(int padButton, bool down) { SDL_JoystickSetVirtualButton(joystick_, padButton - 1, down ? 1 : 0); }
  // The cast to Sint16 means value must lie in -32768..32767.
  void Axis(int padAxis, int value) { SDL_JoystickSetVirtualAxis(joystick_, padAxis - 1, static_cast<Sint16>(value)); }
  // Safe to call twice: the destructor calls it again after a test's own Detach and finds
  // joystick_ null. The instance id is read before the close because the handle is dead
  // afterwards. Device indices shift as pads come and go, so the device is searched for by id
  // instead of by the index from the constructor.
  void Detach() {
    if (!joystick_) return;
    const SDL_JoystickID id = SDL_JoystickInstanceID(joystick_);
    SDL_JoystickClose(joystick_);
    joystick_ = nullptr;
    for (int d = 0; d < SDL_NumJoysticks(); ++d)
      if (SDL_JoystickGetDeviceInstanceID(d) == id) SDL_JoystickDetachVirtual(d);
  }

 private:
  SDL_Joystick* joystick_ = nullptr;
};

class SdlPads : public ::testing::Test {
 protected:
  // SDL picks its drivers when its subsystems start, so these must be set before the platform
  // opens. The final 1 overrides whatever the caller's environment holds.
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // The dummy driver's windows never have the keyboard focus, without
    // which SDL drops joystick presses.
    setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 1);
  }
};

TEST_F(SdlPads, SlotsFollowHotPlugAndUnplugRequestsAPause) {
  // Declared before the pads, so it is destroyed after them and the pads detach while the platform
  // still lives.
  SdlPlatform p;
  ASSERT_TRUE(p.OpenWindow("pads", 480, 360));
  VirtualPad first, second;
  ASSERT_TRUE(first.attached() && second.attached()) << SDL_GetError();
  // The inputs are set before the first pump, so that one pump has to deliver both the new pads
  // and their state.
  first.Button(PadA, true);
  first.Axis(PadLeftY, kPadAxisMin);
  second.Button(PadStart, true);
  p.PumpEvents();
  PadState one = p.Pad(1), two = p.Pad(2);
  ASSERT_TRUE(one.connected && two.connected);
  EXPECT_TRUE(one.buttons[PadA] && !one.buttons[PadStart]);
  EXPECT_EQ(one.axes[PadLeftY], kPadAxisMin);
  EXPECT_TRUE(two.buttons[PadStart] && !two.buttons[PadA]);
  EXPECT_FALSE(p.TakePauseRequest()) << "plugging in pauses nothing";
  // Slots are numbered 1 and 2; the numbers on either side answer as not connected.
  EXPECT_FALSE(p.Pad(0).connected || p.Pad(3).connected);

  VirtualPad third;  // both slots are taken: it waits
  third.Button(PadB, true);
  p.PumpEvents();
  EXPECT_FALSE(p.TakePauseRequest());
  // Slot 1 is connected both before and after the swap, so only a changed serial tells that
  // another pad now sits there.
  const int firstSerial = one.serial;
  first.Detach();
  p.PumpEvents();
  EXPECT_TRUE(p.TakePauseRequest());
  one = p.Pad(1);
  EXPECT_TRUE(one.connected && one.buttons[PadB]) << "the waiting pad takes the free slot";
  EXPECT_NE(one.serial, firstSerial);
  EXPECT_TRUE(p.Pad(2).buttons[PadStart]) << "pad 2 keeps its slot";

  // Both unplugs reach the platform in one pump, and the single take below answers for the two of
  // them.
  third.Detach();
  second.Detach();
  p.PumpEvents();
  EXPECT_TRUE(p.TakePauseRequest());
  EXPECT_FALSE(p.Pad(1).connected || p.Pad(2).connected);
  VirtualPad again;
  p.PumpEvents();
  EXPECT_TRUE(p.Pad(1).connected);
  // The take after the double unplug cleared the request, and plugging in raises no new one.
  EXPECT_FALSE(p.TakePauseRequest());
}

// The real program on the SDL platform, played from two virtual pads.
class SdlPadGame : public SdlPads {
 protected:
  // Order matters: the drivers are chosen before the program opens a window, and api.dat is
  // written before the program reads it.
  void SetUp() override {
    SdlPads::SetUp();
    testing::WriteInts("api.dat", {4321, 1});  // the software back end: the dummy driver has no OpenGL
    ProgramOptions options;
    options.seedFromClock = false;
    options.runLauncherAtOnce = true;
    program = std::make_unique<Program>(g, options);
    program->RunToMainLoop();
    ASSERT_FALSE(program->ended());
    Frames(1);  // boot
    ASSERT_EQ(g.shell.screenState, MainMenu);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) program->Step();
  }
  // Two frames per press: the first sees the button go down, the second sees it released, so that
  // another Press of the same button counts as new.
  void Press(VirtualPad& pad, int button) {
    pad.Button(button, true);
    Frames(1);
    pad.Button(button, false);
    Frames(1);
  }

  // Members are destroyed in reverse: program first, then the game it runs, the platform under the
  // game, and the directory last.
  testing::TempWorkDir dir;
  SdlPlatform platform;
  Game g{&platform};
  std::unique_ptr<Program> program;
};

TEST_F(SdlPadGame, TwoPadsStartATwoPlayerGameAndPlayTheirOwnPlayers) {
  VirtualPad pad1, pad2;
  ASSERT_TRUE(pad1.attached() && pad2.attached()) << SDL_GetError();
  Frames(1);

  // One step down from entry 1 passes over 2 and lands on 3. A stick that repeated on each of the
  // three frames would have moved further.
  pad2.Axis(PadLeftY, kPadAxisMax);  // stick down, held: one step
  Frames(3);
  pad2.Axis(PadLeftY, 0);
  Frames(1);
  EXPECT_EQ(g.shell.menuSelection, 3) << "OPTIONS: CONTINUE GAME is skipped";
  Press(pad1, PadUp);
  EXPECT_EQ(g.shell.menuSelection, 1);
  Press(pad1, PadA);  // NEW GAME
  EXPECT_EQ(g.shell.screenState, NewGameMenu);
  Press(pad1, PadB);  // back
  EXPECT_EQ(g.shell.screenState, MainMenu);
  Press(pad1, PadA);
  Press(pad2, PadDown);
  // Not Press, because the button must still be down when play begins.
  pad2.Button(PadA, true);  // TWO PLAYERS, held into play
  Frames(4);
  ASSERT_EQ(g.shell.screenState, Play);
  ASSERT_EQ(g.shell.playerCount, 2);
  const int ammo1 = g.crew.CrewTable[g.crew.ActiveCrew[1]].ammo;
  const int ammo2 = g.crew.CrewTable[g.crew.ActiveCrew[2]].ammo;
  EXPECT_EQ(g.crew.CrewTable[g.crew.ActiveCrew[2]].ammo, ammo2) << "the confirming press shoots nothing";
  // The release has to be seen in a frame of its own, or the next press would be no new press and
  // would not shoot.
  pad2.Button(PadA, false);
  Frames(1);

  Press(pad2, PadA);
  EXPECT_EQ(g.crew.CrewTable[g.crew.ActiveCrew[2]].ammo, ammo2 - 1) << "pad 2 shoots for player 2";
  EXPECT_EQ(g.crew.CrewTable[g.crew.ActiveCrew[1]].ammo, ammo1);
  const int crew2 = g.crew.ActiveCrew[2];
  Press(pad2, PadRightShoulder);
  EXPECT_NE(g.crew.ActiveCrew[2], crew2) << "pad 2 changes player 2's crew member";
  const int aim = g.crew.CrewTable[g.crew.ActiveCrew[1]].aim_y;
  // Minimum on the Y axis is stick up, which makes aim_y smaller.
  pad1.Axis(PadLeftY, kPadAxisMin);
  Frames(2);
  pad1.Axis(PadLeftY, 0);
  EXPECT_LT(g.crew.CrewTable[g.crew.ActiveCrew[1]].aim_y, aim) << "pad 1's stick aims for player 1";

  Press(pad1, PadStart);
  EXPECT_EQ(g.shell.screenState, MainMenu);
  Press(pad1, PadB);
  EXPECT_EQ(g.shell.screenState, Play) << "ESC in the main menu resumes the game";
}

TEST_F(SdlPadGame, UnpluggingAPadInPlayPausesAndPluggingInResumesNothing) {
  // Held by pointer so that the test can unplug the pad by destroying it and plug in another
  // later.
  auto pad = std::make_unique<VirtualPad>();
  ASSERT_TRUE(pad->attached()) << SDL_GetError();
  Frames(1);
  Press(*pad, PadA);  // NEW GAME
  Press(*pad, PadA);  // ONE PLAYER
  Frames(1);
  ASSERT_EQ(g.shell.screenState, Play);
  ASSERT_EQ(g.panel.panelOpen, 0);

  pad.reset();
  Frames(1);
  EXPECT_EQ(g.panel.panelOpen, 1);
  // Gives the panel time to open fully. The same wait after plugging in shows that the new pad
  // neither closes the panel nor toggles it.
  Frames(60);
  pad = std::make_unique<VirtualPad>();
  Frames(60);
  EXPECT_EQ(g.panel.panelOpen, 1) << "the panel stays open";
  Press(*pad, PadBack);  // P closes the fully open panel
  Frames(30);
  EXPECT_EQ(g.panel.panelOpen, 0);
}

}  // namespace
}  // namespace px
