/*
 * Translates pad controls into key codes and adds them to the frame's raw input before the filters
 * and the tracker see it. For each slot, FoldPad tests which controls are down, asks ControlKey
 * what they mean on the current screen, and compares that with the key remembered in g.pads. Keys
 * are only switched on, never off, so the keyboard and several pads can hold the same key
 * together.
 */
#include "input/pads.h"

#include "input/keys.h"
#include "input/key_codes.h"

namespace px {

namespace {

// Marks a control that is down but muted. It must differ from 0, which means up: a muted control
// stored as 0 would count as newly pressed on the next frame and give its key.
constexpr int kNoKey = -1;

const char* const kButtonNames[kPadButtons + 1] = {
    "", "a", "b", "x", "y", "back", "guide", "start", "leftstick", "rightstick",
    "leftshoulder", "rightshoulder", "dpup", "dpdown", "dpleft", "dpright"};
const char* const kAxisNames[kPadAxes + 1] = {
    "", "leftx", "lefty", "rightx", "righty", "lefttrigger", "righttrigger"};

enum class PadScreen { None, Menu, Capture, Play };

PadScreen CurrentPadScreen(const Game& g) {
  switch (g.shell.screenState) {
    case MainMenu: case NewGameMenu: case OptionsMenu: case KeysMenu: case SettingsMenu:
      return PadScreen::Menu;
    case BindingMenu:
      return g.menu.captureRow != 0 ? PadScreen::Capture : PadScreen::Menu;
    case Play: case MissionMessage: case MissionFailed:
      return PadScreen::Play;
    default:
      return PadScreen::None;  // the launcher and the one-pass states
  }
}

int MenuKey(int control) {
  switch (control) {
    case PadUp: case StickUp: return kKeyUp;
    case PadDown: case StickDown: return kKeyDown;
    case PadA: return kKeyEnter;
    case PadB: return kKeyEsc;
    default: return 0;
  }
}

int PlayKey(const Game& g, int player, int control) {
  switch (control) {
    case PadLeft: case StickLeft: return BoundKey(g, player, ActLeft);
    case PadUp: case StickUp: return BoundKey(g, player, ActUp);
    case PadRight: case StickRight: return BoundKey(g, player, ActRight);
    case PadDown: case StickDown: return BoundKey(g, player, ActDown);
    case PadA: return BoundKey(g, player, ActShoot);
    case PadB: return BoundKey(g, player, ActUse);
    case PadX: case PadLeftShoulder: case PadRightShoulder: return BoundKey(g, player, ActChange);
    case PadBack: return kKeyP;
    case PadStart: return kKeyEsc;
    default: return 0;
  }
}

// The key control `control` of pad `slot` stands for now; 0 for none.
int ControlKey(const Game& g, int slot, int control) {
  switch (CurrentPadScreen(g)) {
    case PadScreen::Menu: return MenuKey(control);
    case PadScreen::Capture: return control == PadB ? kKeyEsc : 0;
    case PadScreen::Play: return PlayKey(g, g.shell.playerCount == 2 ? slot : 1, control);
    case PadScreen::None: return 0;
  }
  return 0;
}

// The comparison is strict: a lean of 12000 is still neutral, 12001 counts. The axes are tested
// separately, so a diagonal lean gives two directions at once.
bool ControlDown(const PadState& pad, int control) {
  if (control <= kPadButtons) return pad.buttons[control];
  switch (control) {
    case StickLeft: return pad.axes[PadLeftX] < -kStickDeadZone;
    case StickRight: return pad.axes[PadLeftX] > kStickDeadZone;
    case StickUp: return pad.axes[PadLeftY] < -kStickDeadZone;
    case StickDown: return pad.axes[PadLeftY] > kStickDeadZone;
    default: return false;
  }
}

// One pad: every control that is down gives its key, unless the key it
// stands for has changed since it went down; then it gives nothing until it
// is released. Controls already down when the pad appears give nothing
// until they are released either.
void FoldPad(Game& g, int slot, RawInput& raw) {
  const PadState pad = g.platform->Pad(slot);
  // An empty slot counts as serial 0, so both plugging in and swapping a pad change the serial and
  // set appeared for that one update.
  const int serial = pad.connected ? pad.serial : 0;
  const bool appeared = serial != g.pads.serial[slot];
  g.pads.serial[slot] = serial;
  int (&pressKey)[kPadControls + 1] = g.pads.pressKey[slot];
  for (int c = 1; c <= kPadControls; ++c) {
    if (!ControlDown(pad, c)) {
      pressKey[c] = 0;
      continue;
    }
    const int key = ControlKey(g, slot, c);
    // For example, A pressed in a menu stores 13. If play then begins with SHOOT on 163, 13 no
    // longer matches and the control becomes kNoKey. No key equals -1, so it stays muted until its
    // release stores 0.
    if (pressKey[c] == 0)
      pressKey[c] = appeared || key == 0 ? kNoKey : key;
    else if (pressKey[c] != key)
      pressKey[c] = kNoKey;
    if (pressKey[c] == key && key >= 1 && key <= kKeyCount) raw.keys[key] = true;
  }
}

// Entry 0 of each table is a placeholder that the search skips, which leaves 0 free to mean not
// found.
int IndexOf(const char* const* names, int count, const std::string& name) {
  for (int i = 1; i <= count; ++i)
    if (name == names[i]) return i;
  return 0;
}

}  // namespace

void FoldPads(Game& g, RawInput& raw) {
  for (int slot = 1; slot <= kPadSlots; ++slot) FoldPad(g, slot, raw);
}

int PadButtonByName(const std::string& name) { return IndexOf(kButtonNames, kPadButtons, name); }
int PadAxisByName(const std::string& name) { return IndexOf(kAxisNames, kPadAxes, name); }

}  // namespace px
