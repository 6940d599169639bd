// The six menu screens. They share one layout and one interaction model:
// arrow keys and ENTER, mouse hover and click, a pulsing highlight, a
// translucent bordered box, a drawn pointer and a tick on activation.
#include "ui/menus.h"

#include <vector>

#include "audio/audio.h"
#include "input/input.h"
#include "input/keys.h"
#include "render/text.h"
#include "settings/settings.h"

namespace px {

namespace {

constexpr int kEscape = 27, kEnter = 13;
constexpr int kArrowLeft = 37, kArrowUp = 38, kArrowRight = 39, kArrowDown = 40;
constexpr int kRowStep = 60;          // hover and click rectangles
// Drawn rows are 61 pixels apart but the hit rectangles stay 60 apart, so with the first row at
// 225 the drawn DONE starts at 225 + 7 * 61 = 652 and its rectangle at 225 + 7 * 60 = 645.
constexpr int kBindingRowStep = 61;   // drawn rows of the binding screen
constexpr int kBindingRowOffset = 70;
constexpr int kPulseStart = 40, kPulseTop = 30;
constexpr int kClickHeight = 47;
// Position in kMainMenu's labels, counted from 1; it must move together with case 2 in
// MainMenuStep if that menu is reordered.
constexpr int kContinueItem = 2;
constexpr int kBindingDone = 8;

enum class Kind { Plain, Main, Binding };

struct Screen {
  std::string title;
  std::vector<std::string> labels;
  int boxY, boxW;
  // Height tested while the mouse moves. Clicks use kClickHeight instead, so where this is 38 the
  // lowest pixels of a row can activate it once selected but cannot select it.
  int hoverHeight;
  Kind kind = Kind::Plain;
};

const Screen kMainMenu{"MAIN MENU", {"NEW GAME", "CONTINUE GAME", "OPTIONS", "QUIT"}, 384, 380, 38, Kind::Main};
const Screen kNewGame{"NEW GAME", {"ONE PLAYER", "TWO PLAYERS", "CANCEL"}, 388, 380, 38};
const Screen kOptions{"OPTIONS", {"SETTINGS", "KEYS", "DONE"}, 384, 380, 47};
const Screen kKeys{"KEYS", {"PLAYER 1", "PLAYER 2", "DONE"}, 384, 512, 47};
// The row number doubles as the index into Settings, so these labels must keep the order of the
// setting indices, with DONE last.
const Screen kSettings{"SETTINGS",
                       {"MUSIC PLAYBACK", "SOUND PLAYBACK", "MINIMAP", "COMPASS", "BIO-TRACE", "DONE"},
                       384, 380, 47};
const std::vector<std::string> kBindingLabels{
    "LEFT.................", "UP....................", "RIGHT..............", "DOWN...............",
    "SHOOT..............", "USE..................", "CHANGE CHAR...", "DONE"};

// ---------------------------------------------------------------- model

void Fill(Game& g, const Screen& s) {
  MenuState& m = g.menu;
  m.MenuTitle = s.title;
  m.itemCount = static_cast<int>(s.labels.size());
  // Labels are stored from 0 but shown and selected from 1, which leaves selection 0 free to mean
  // that nothing is selected yet.
  for (int i = 1; i <= m.itemCount; ++i) m.MenuLabels[i] = s.labels[i - 1];
  m.boxHeight = 61 * m.itemCount;
  // Centres the rows around y 384. Four items give 384 - 122 + 15 = 277; the eight binding rows
  // give 384 - 244 + 15 + 70 = 225.
  m.firstRowY = 384 - (61 * m.itemCount) / 2 + 15 + (s.kind == Kind::Binding ? kBindingRowOffset : 0);
}

// Restarts the highlight on its way down from 40, above the normal top of 30, so a newly selected
// row begins with a longer fade.
void ResetPulse(MenuState& m) {
  m.pulseRising = 0;
  m.pulseValue = kPulseStart;
}

// Moves one unit a frame between 0 and 30. The direction flips in the same step that reaches an
// end, so neither end is held and a settled cycle takes 60 frames.
void StepPulse(MenuState& m) {
  if (m.pulseRising == 0) {
    if (m.pulseValue > 0) --m.pulseValue;
    if (m.pulseValue == 0) m.pulseRising = 1;
  } else {
    if (++m.pulseValue >= kPulseTop) m.pulseRising = 0;
  }
}

// The main menu's CONTINUE GAME is out of reach while no game is in progress.
bool Skipped(const Game& g, const Screen& s, int item) {
  return s.kind == Kind::Main && item == kContinueItem && g.shell.gameInProgress == 0;
}

// Remembers the position as a side effect, so it is true once per change. A resting mouse
// therefore never pulls the selection back from the arrow keys.
bool MouseMoved(Game& g, int mx, int my) {
  MenuState& m = g.menu;
  if (mx == m.lastMouseX && my == m.lastMouseY) return false;
  m.lastMouseX = mx;
  m.lastMouseY = my;
  return true;
}

// Needs itemCount from Fill. One extra step past a skipped item is enough, because only item 2 can
// be skipped and its neighbours 1 and 3 exist in the main menu.
void Navigate(Game& g, const Screen& s) {
  int& sel = g.shell.menuSelection;
  const int n = g.menu.itemCount;
  if (KeyHit(g, kArrowDown) || KeyHit(g, kArrowRight)) {
    if (++sel > n) sel = 1;
    if (Skipped(g, s, sel)) ++sel;
    ResetPulse(g.menu);
  }
  if (KeyHit(g, kArrowUp) || KeyHit(g, kArrowLeft)) {
    if (--sel < 1) sel = n;
    if (Skipped(g, s, sel)) --sel;
    ResetPulse(g.menu);
  }
}

struct RowRect {
  int x, w;
};

// The seven action rows of the binding screen are wide enough for label and key name; its DONE row
// uses the same rectangle as the other menus.
RowRect RowOf(const Screen& s, int item) {
  if (s.kind == Kind::Binding && item < kBindingDone) return {174, 675};
  return {327, 370};
}

// Treats the pointer as a 2 by 2 box. With the first row at 277, item 3 is tested from y 277 + 2 *
// 60 = 397 downwards.
bool Over(const Game& g, const Screen& s, int item, int height, int mx, int my) {
  RowRect r = RowOf(s, item);
  int y = g.menu.firstRowY + kRowStep * (item - 1);
  return RectsOverlap(mx, my, 2, 2, r.x, y, r.w, height);
}

// Rectangles are at most 47 high and 60 apart, so the pointer can match only one row and the loop
// needs no break. Over no row, the selection stays as it was.
void Hover(Game& g, const Screen& s, int mx, int my) {
  for (int item = 1; item <= g.menu.itemCount; ++item) {
    if (Skipped(g, s, item) || !Over(g, s, item, s.hoverHeight, mx, my)) continue;
    if (g.shell.menuSelection != item) ResetPulse(g.menu);
    g.shell.menuSelection = item;
  }
}

// Tests the selected row alone, so a click elsewhere does nothing; Hover must have moved the
// selection to the row first.
bool Clicked(const Game& g, const Screen& s, int mx, int my) {
  return MouseHit(g, 1) && Over(g, s, g.shell.menuSelection, kClickHeight, mx, my);
}

// Steps 2 to 10 of a menu frame; returns the item to activate, or 0.
int Interact(Game& g, const Screen& s, int mx, int my) {
  bool moved = MouseMoved(g, mx, my);
  Navigate(g, s);
  bool activate = KeyHit(g, kEnter);
  // Hover runs after the arrow keys, so the mouse wins when both act in one frame, and ENTER then
  // activates the row the mouse chose.
  if (moved) Hover(g, s, mx, my);
  if (Clicked(g, s, mx, my)) activate = true;
  int item = g.shell.menuSelection;
  // Navigate and Hover avoid a skipped item, but neither corrects a selection that already rested
  // on it when the frame began, hence the second test.
  return activate && !Skipped(g, s, item) ? item : 0;
}

// ---------------------------------------------------------------- drawing

int Level(const Game& g, int item) {
  // In a settled pulse the selected row runs from 3 * 0 + 165 = 165 to 3 * 30 + 165 = 255, so it
  // stays brighter than the fixed 100 of the others.
  return item == g.shell.menuSelection ? 3 * g.menu.pulseValue + 165 : 100;
}

void DrawFrame(Game& g, const Screen& s) {
  Gfx& d = g.gfx;
  d.SetScale(2, 2);
  d.DrawImage(g.h.backer, 0, 0);
  // Only the backdrop is drawn at double size; the scale must return to 1 before the title image.
  d.SetScale(1, 1);
  d.SetBlend(Blend::Alpha);
  d.DrawImage(g.h.title, 512, 70);
  d.SetBlend(Blend::Mask);
  DrawBorderBox(g, 512, s.boxY, s.boxW, g.menu.boxHeight, 1);
  d.SetColor(255, 255, 0);
  DrawLargeText(g, 512, g.menu.firstRowY - 70, g.menu.MenuTitle, 1);
}

void DrawItems(Game& g, const Screen& s) {
  for (int item = 1; item <= g.menu.itemCount; ++item) {
    int L = Level(g, item);
    // Overrides the highlight too, so an unavailable item stays dim even if the selection rests on
    // it.
    if (Skipped(g, s, item)) L = 33;
    g.gfx.SetColor(L, L, L);
    DrawLargeText(g, 512, g.menu.firstRowY + kRowStep * (item - 1), g.menu.MenuLabels[item], 1);
  }
}

void DrawPointer(Game& g, int mx, int my) {
  g.gfx.SetColor(255, 255, 255);
  g.gfx.DrawImage(g.h.mouse, mx, my);
}

// ---------------------------------------------------------------- screens

void Quit(Game& g) { g.run.quitRequested = 1; }

// Only records the request. The current step carries on and still draws its own screen, and a
// later call in the same frame replaces the earlier target.
void GoTo(Game& g, int state) { g.shell.pendingState = state; }

void Tick(Game& g) { PlayEffect(g, g.h.TickSound); }

// A plain menu: ESC action, navigation, activation with the tick first.
template <typename Esc, typename Act>
void RunMenu(Game& g, const Screen& s, Esc onEscape, Act onActivate) {
  if (KeyHit(g, kEscape)) {
    onEscape();
    // A quit leaves at once, without drawing or clearing the hits; any other ESC action lets the
    // rest of the frame run.
    if (g.run.quitRequested) return;
  }
  // Must come before Interact, since row 0 would put the click rectangle one step above the first
  // row.
  if (g.shell.menuSelection == 0) g.shell.menuSelection = 1;
  // Refilled every frame because all menus share one MenuState; Interact and the drawing below
  // read the item count and row position set here.
  Fill(g, s);
  int mx = 0, my = 0;
  g.platform->MousePos(mx, my);
  if (int item = Interact(g, s, mx, my)) {
    onActivate(item);
    if (g.run.quitRequested) return;
  }
  StepPulse(g.menu);
  DrawFrame(g, s);
  DrawItems(g, s);
  DrawPointer(g, mx, my);
  ClearHits(g);
}

// Any nonzero value counts as on and becomes 0, so a stored 2 goes to 0 and then to 1. Only music
// needs an immediate action; its track depends on whether a game is in progress.
void ToggleSetting(Game& g, int index) {
  g.Settings[index] = g.Settings[index] == 0 ? 1 : 0;
  if (index != SetMusic) return;
  if (g.Settings[SetMusic] == 1)
    SwitchMusic(g, g.shell.gameInProgress == 1 ? kPlayTrack : kMenuTrack);
  else
    MusicOff(g);
}

// Colour shows the state, green for on and red for off, while the brightness still carries the
// selection pulse. DONE has no state and stays grey.
void DrawSettingItems(Game& g) {
  const int done = static_cast<int>(kSettings.labels.size());
  for (int item = 1; item < done; ++item) {
    int L = Level(g, item);
    if (g.Settings[item] != 0)
      g.gfx.SetColor(0, L, 0);
    else
      g.gfx.SetColor(L, 0, 0);
    DrawLargeText(g, 512, g.menu.firstRowY + kRowStep * (item - 1), g.menu.MenuLabels[item], 1);
  }
  int L = Level(g, done);
  g.gfx.SetColor(L, L, L);
  // 300 is five row steps, the place of row 6; it must change if settings are added or removed.
  DrawLargeText(g, 512, g.menu.firstRowY + 300, g.menu.MenuLabels[done], 1);
}

Screen BindingScreen(const Game& g) {
  return Screen{"PLAYER " + std::to_string(g.menu.bindingsPlayer) + " KEYS", kBindingLabels, 454, 700, 47,
                Kind::Binding};
}

// Shared by ESC and DONE, so both ways out write the settings and leave no row waiting for a key.
void LeaveBindings(Game& g) {
  WriteSettings(g);
  GoTo(g, KeysMenu);
  g.menu.captureRow = 0;
}

void DrawBindingItems(Game& g) {
  const MenuState& m = g.menu;
  const int p = m.bindingsPlayer;
  for (int row = 1; row <= kBoundActions; ++row) {
    int y = m.firstRowY + kBindingRowStep * (row - 1);
    int L = Level(g, row);
    bool capturing = m.captureRow == row;
    if (capturing)
      g.gfx.SetColor(0, 255, 255);
    else
      g.gfx.SetColor(L, L, L);
    DrawLargeText(g, 190, y, m.MenuLabels[row], 0);
    DrawLargeText(g, 550, y, capturing ? "PRESS A KEY" : KeyName(g.KeyBindings[p][row]), 0);
  }
  int L = Level(g, kBindingDone);
  g.gfx.SetColor(L, L, L);
  DrawLargeText(g, 512, m.firstRowY + kBindingRowStep * (kBindingDone - 1), m.MenuLabels[kBindingDone], 1);
}

}  // namespace

void MainMenuStep(Game& g) {
  RunMenu(
      g, kMainMenu,
      [&] {
        // ESC quits only when there is no game to go back to; otherwise it acts like CONTINUE
        // GAME.
        if (g.shell.gameInProgress == 0)
          Quit(g);
        else
          g.shell.screenState = ContinueScreen(g);
      },
      [&](int item) {
        Tick(g);
        switch (item) {
          case 1: GoTo(g, NewGameMenu); break;
          case 2: g.shell.screenState = ContinueScreen(g); break;
          case 3: GoTo(g, OptionsMenu); break;
          case 4: Quit(g); break;
        }
      });
}

void NewGameMenuStep(Game& g) {
  RunMenu(
      g, kNewGame, [&] { GoTo(g, MainMenu); },
      [&](int item) {
        Tick(g);
        if (item == 3) return GoTo(g, MainMenu);
        // Items 1 and 2 are ONE PLAYER and TWO PLAYERS, so the item number is the player count.
        g.shell.playerCount = item;
        GoTo(g, NewGameSetup);
      });
}

void OptionsMenuStep(Game& g) {
  RunMenu(
      g, kOptions, [&] { GoTo(g, MainMenu); },
      [&](int item) {
        Tick(g);
        // Indexed by item number; slot 0 is a filler because items start at 1.
        const int next[] = {0, SettingsMenu, KeysMenu, MainMenu};
        GoTo(g, next[item]);
      });
}

void KeysMenuStep(Game& g) {
  RunMenu(
      g, kKeys, [&] { GoTo(g, OptionsMenu); },
      [&](int item) {
        Tick(g);
        if (item == 3) return GoTo(g, OptionsMenu);
        // Set before the binding screen opens, where it picks both the title and the row of
        // KeyBindings shown.
        g.menu.bindingsPlayer = item;
        GoTo(g, BindingMenu);
      });
}

// Repeats RunMenu's sequence because the rows need on/off colours and the tick must come after the
// action.
void SettingsMenuStep(Game& g) {
  const int done = static_cast<int>(kSettings.labels.size());
  if (KeyHit(g, kEscape)) {
    WriteSettings(g);
    GoTo(g, OptionsMenu);
  }
  if (g.shell.menuSelection == 0) g.shell.menuSelection = 1;
  Fill(g, kSettings);
  int mx = 0, my = 0;
  g.platform->MousePos(mx, my);
  if (int item = Interact(g, kSettings, mx, my)) {
    // The action comes first, so the tick follows the new sound setting.
    if (item == done) {
      WriteSettings(g);
      GoTo(g, OptionsMenu);
    } else {
      ToggleSetting(g, item);
    }
    Tick(g);
  }
  StepPulse(g.menu);
  DrawFrame(g, kSettings);
  DrawSettingItems(g);
  DrawPointer(g, mx, my);
  ClearHits(g);
}

// Works in two modes chosen by captureRow. During capture ESC does not leave the screen, the
// selection cannot move and the pulse stands still.
void BindingMenuStep(Game& g) {
  MenuState& m = g.menu;
  const Screen s = BindingScreen(g);
  int mx = 0, my = 0;
  g.platform->MousePos(mx, my);
  if (m.captureRow != 0) {
    // While a row waits for its key the capture rule replaces navigation.
    if (g.shell.menuSelection == 0) g.shell.menuSelection = 1;
    Fill(g, s);
    // Choosing a row only sets captureRow, so this first runs on the following frame, after
    // ClearHits has ended the frame of the choice.
    if (CaptureStep(g, m.bindingsPlayer, m.captureRow)) m.captureRow = 0;
  } else {
    if (KeyHit(g, kEscape)) LeaveBindings(g);
    if (g.shell.menuSelection == 0) g.shell.menuSelection = 1;
    Fill(g, s);
    if (int item = Interact(g, s, mx, my)) {
      Tick(g);
      if (item == kBindingDone)
        LeaveBindings(g);
      else
        m.captureRow = item;
    }
    StepPulse(m);
  }
  DrawFrame(g, s);
  DrawBindingItems(g);
  DrawPointer(g, mx, my);
  ClearHits(g);
}

int ContinueScreen(Game& g) {
  KeptGameState& k = g.kept;
  if (k.resumeState == 0) return Play;
  // Copied before it is cleared: the kept screen is handed out once, and later calls return Play.
  // Call this only when actually entering the screen.
  const int screen = k.resumeState;
  k.resumeState = 0;
  k.continued = 1;
  return screen;
}

}  // namespace px
