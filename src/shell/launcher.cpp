/*
 * Runs the small start-up window and then swaps it for the game display. Each frame turns pointer,
 * keyboard and close request into changes of the shared LauncherState, then draws from that state;
 * `result` tells the caller when to leave. The back end picked with CHANGE MODE is kept in
 * launcherChoice, which api.dat carries between runs and OpenGameDisplay acts on. OpenLauncher has
 * to come before the first frame, since it opens the window and loads the pictures.
 */
#include "shell/launcher.h"

#include "audio/audio.h"
#include "input/input.h"
#include "platform/le_file.h"
#include "render/text.h"
#include "shell/assets.h"

namespace px {

namespace {

constexpr const char* kLauncherTitle = "PX-719 - Startup Menu";
constexpr const char* kGameTitle = "PX-719";
constexpr const char* kApiFile = "api.dat";
constexpr int32_t kApiMagic = 4321;
constexpr int kEscape = 27;
constexpr int kLauncherW = 480, kLauncherH = 360;
constexpr int kDisplayW = 1024, kDisplayH = 768, kDisplayDepth = 32;
constexpr int kRefresh = 60;
constexpr int kOpenGL = 0, kSecondDriver = 1;
// The second back end: SDL's Direct3D renderer on Windows, its software
// renderer elsewhere. In a browser the first one draws through WebGL.
#ifdef _WIN32
constexpr const char* kSecondBackEnd = "DIRECT3D";
#else
constexpr const char* kSecondBackEnd = "SOFTWARE";
#endif
#ifdef __EMSCRIPTEN__
constexpr const char* kFirstBackEnd = "WEBGL";
#else
constexpr const char* kFirstBackEnd = "OPENGL";
#endif

struct Rect {
  int x, y, w, h;
};
// Hit areas in window coordinates. They are centred on the points where DrawLauncher puts the
// tabs: 85 + 310 / 2 = 240 and 109 + 56 / 2 = 137 for RUN GAME. Moving a button means changing the
// tab and text positions there too.
constexpr Rect kRunGame{85, 109, 310, 56};
constexpr Rect kChangeMode{85, 168, 310, 56};
constexpr Rect kQuit{85, 286, 310, 56};
constexpr Rect kCloseBox{457, 6, 17, 17};

bool Over(int mx, int my, const Rect& r) { return RectsOverlap(mx, my, 1, 1, r.x, r.y, r.w, r.h); }

// Hover slots count from 1: the three buttons, then the close box in slot 4.
void ClearHover(LauncherState& l, int upTo) {
  for (int i = 1; i <= upTo; ++i) l.LauncherHover[i] = 0;
}

// With right 1920 and bottom 1080 the window goes to 720, 360. The position is remembered because
// dragging and the outside-window test work from it.
void PlaceWindow(Game& g) {
  int left = 0, top = 0, right = 0, bottom = 0;
  g.platform->DesktopRect(left, top, right, bottom);
  g.launcher.windowX = right / 2 - kLauncherW / 2;
  g.launcher.windowY = bottom / 2 - kLauncherH / 2;
  g.platform->MoveWindow(g.launcher.windowX, g.launcher.windowY);
}

// With runNow the pointer's place and the click no longer matter for RUN GAME, but the mode test
// still does: if it fails, modeError is set and `result` is left alone.
void HandleButtons(Game& g, int mx, int my, bool runNow) {
  LauncherState& l = g.launcher;
  bool click = MouseHit(g, 1);
  l.LauncherHover[1] = (runNow || Over(mx, my, kRunGame)) ? 1 : 0;
  if (l.LauncherHover[1] == 1 && (click || runNow)) {
    PlayUngated(g, g.h.TickSound);
    if (g.platform->ModeExists(kDisplayW, kDisplayH, kDisplayDepth, 0))
      l.result = kLauncherRun;
    else
      l.modeError = 1;
  }
  l.LauncherHover[2] = Over(mx, my, kChangeMode) ? 1 : 0;
  if (l.LauncherHover[2] == 1 && click) {
    PlayUngated(g, g.h.TickSound);
    // Any value other than 0 counts as the second back end, here as in drawing and opening, so an
    // odd number read from api.dat also returns to 0 on the first click.
    l.launcherChoice = l.launcherChoice == 0 ? 1 : 0;
  }
  l.LauncherHover[3] = Over(mx, my, kQuit) ? 1 : 0;
  if (l.LauncherHover[3] == 1 && click) {
    PlayUngated(g, g.h.TickSound);
    l.result = kLauncherQuit;
  }
  l.LauncherHover[4] = 0;
  if (Over(mx, my, kCloseBox)) {
    l.LauncherHover[4] = 1;
    if (click) l.result = kLauncherQuit;
  }
}

// Has to run after HandleButtons, which sets the flags this clears, and before DrawLauncher, which
// shows them.
void ClearHoverOutsideWindow(Game& g) {
  LauncherState& l = g.launcher;
  int cx = 0, cy = 0;
  g.platform->CursorDesktop(cx, cy);
  if (cx < l.windowX || cx > l.windowX + kLauncherW - 1 || cy < l.windowY || cy > l.windowY + kLauncherH - 1)
    ClearHover(l, 5);
}

// A press outside the controls starts a drag and remembers where the window was gripped. Each
// later frame moves the window to keep that point under the pointer: gripped at x 100 with the
// window at 720, a pointer at desktop x 830 is 110 inside, so the window moves by 10 to 730.
void Drag(Game& g, int mx, int my) {
  LauncherState& l = g.launcher;
  bool overControl = Over(mx, my, kRunGame) || Over(mx, my, kChangeMode) || Over(mx, my, kQuit) ||
                     Over(mx, my, kCloseBox);
  if (!overControl && MouseHit(g, 1)) {
    l.dragging = 1;
    l.grabX = mx;
    l.grabY = my;
  }
  if (l.dragging == 0) return;
  if (g.platform->ButtonDown(1)) {
    ClearHover(l, 4);
    // The pointer inside the window, taken from its desktop position: the
    // window-relative position lags behind a window that has just moved.
    int cx = 0, cy = 0;
    g.platform->CursorDesktop(cx, cy);
    l.windowX += (cx - l.windowX) - l.grabX;
    l.windowY += (cy - l.windowY) - l.grabY;
    g.platform->MoveWindow(l.windowX, l.windowY);
  } else {
    l.dragging = 0;
  }
}

void ButtonText(Game& g, int y, const char* text, int hovered) {
  g.gfx.SetColor(0, hovered == 1 ? 255 : 150, 0);
  DrawLauncherText(g, 240, y, text, 1);
}

void DrawLauncher(Game& g) {
  LauncherState& l = g.launcher;
  Gfx& d = g.gfx;
  d.DrawImage(g.h.launcherBack, 0, 0);
  d.DrawImage(g.h.launcherTicker, 457, 6, l.LauncherHover[4]);
  d.DrawImage(g.h.launcherTab, 240, 137);
  d.DrawImage(g.h.launcherTab, 240, 196);
  // This tab only carries the name of the chosen back end and has no hit area; it is drawn grey,
  // unlike the buttons.
  d.SetColor(100, 100, 100);
  d.DrawImage(g.h.launcherTab, 240, 255);
  d.SetColor(255, 255, 255);
  d.DrawImage(g.h.launcherTab, 240, 314);
  ButtonText(g, 121, "RUN GAME", l.LauncherHover[1]);
  ButtonText(g, 180, "CHANGE MODE", l.LauncherHover[2]);
  d.SetColor(255, 255, 0);
  DrawLauncherText(g, 240, 239, l.launcherChoice == 0 ? kFirstBackEnd : kSecondBackEnd, 1);
  ButtonText(g, 298, "QUIT", l.LauncherHover[3]);
  d.SetColor(255, 255, 255);
  if (l.modeError == 1) {
    d.SetScale(14.375f, 1.72f);
    d.SetBlend(Blend::Alpha);
    d.SetAlpha(0.9f);
    d.DrawImage(g.h.launcherBlack, 10, 52);
    // Alpha, blend and scale are put back before the text, so the box's settings do not carry over
    // into it or later drawing.
    d.SetAlpha(1);
    d.SetBlend(Blend::Mask);
    d.SetScale(1, 1);
    d.DrawText(76, 56, "Unable to set screen mode. Please make sure:");
    d.DrawText(76, 72, "-Your system supports 1024 x 768 x 32");
    d.DrawText(76, 88, "-Your video card drivers are up to date");
  }
}

bool OpenLauncherWindow(Game& g) {
  if (!g.platform->OpenWindow(kLauncherTitle, kLauncherW, kLauncherH)) return false;
  LoadLauncherAssets(g);
  return true;
}

}  // namespace

bool OpenLauncher(Game& g) {
  if (!OpenLauncherWindow(g)) return false;
  PlaceWindow(g);
  g.launcher.LauncherHover[5] = 0;
  ReadApiFile(g);
  return true;
}

// The order settles conflicts over `result`: ESC overrides a button pressed in the same frame, and
// a close request, read last, overrides both.
void LauncherFrame(Game& g, bool runNow) {
  UpdateInput(g);
  int mx = 0, my = 0;
  g.platform->MousePos(mx, my);
  HandleButtons(g, mx, my, runNow);
  if (g.platform->KeyDown(kEscape)) g.launcher.result = kLauncherQuit;
  ClearHoverOutsideWindow(g);
  Drag(g, mx, my);
  DrawLauncher(g);
  g.gfx.Present();
  g.gfx.Clear();
  if (g.platform->TakeCloseRequest()) g.launcher.result = kLauncherQuit;
}

bool OpenGameDisplay(Game& g) {
  LauncherState& l = g.launcher;
  FreeLauncherAssets(g);
  g.platform->CloseWindow();
  bool opened;
  if (l.launcherChoice == 0) {
    opened = g.platform->OpenDisplay(kGameTitle, kOpenGL, kRefresh);
    // displayMode records how the display was asked for: 0 for OpenGL, 1 for the second driver at
    // 60 Hz, 2 for the second driver with refresh 0 when the 60 Hz mode is not offered.
    g.run.displayMode = 0;
  } else if (g.platform->ModeExists(kDisplayW, kDisplayH, kDisplayDepth, kRefresh)) {
    opened = g.platform->OpenDisplay(kGameTitle, kSecondDriver, kRefresh);
    g.run.displayMode = 1;
  } else {
    opened = g.platform->OpenDisplay(kGameTitle, kSecondDriver, 0);
    g.run.displayMode = 2;
  }
  if (opened) {
    g.platform->SetTitle(kGameTitle);
    return true;
  }
  // The mode test passed but the back end would not open: back to the
  // launcher, so that the other back end can be chosen.
  l.result = OpenLauncherWindow(g) ? kLauncherRunning : kLauncherNoWindow;
  // Uses the remembered position rather than centring again, so the launcher returns to where it
  // was last placed or dragged.
  g.platform->MoveWindow(l.windowX, l.windowY);
  l.modeError = 1;
  l.dragging = 0;
  return false;
}

// The file holds two integers, the magic and then the choice. If it cannot be read or starts with
// another number, launcherChoice keeps the value it had.
void ReadApiFile(Game& g) {
  std::vector<int32_t> ints;
  if (!ReadIntFile(*g.platform, kApiFile, ints)) return;
  // A file with the magic but no choice keeps OpenGL.
  if (ints.size() >= 2 && ints[0] == kApiMagic) g.launcher.launcherChoice = ints[1];
}

void WriteApiFile(Game& g) { WriteIntFile(*g.platform, kApiFile, {kApiMagic, g.launcher.launcherChoice}); }

}  // namespace px
