// Helpers of the fault runs: the real px719 under Xvfb, driven by a bash
// script with xdotool, in a fresh working directory.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace px::testing {

inline bool HaveTool(const std::string& tool) {
  return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// Functions every drive script starts with. The launcher is centred on the
// 1024 x 768 screen at (272, 204); the game display covers the screen 1:1.
// The script's own failures exit 90..99 so they cannot pass for the game's
// status; otherwise the script ends with the game's exit status.
inline const char* kDrivePrelude = R"sh(#!/bin/bash
BIN=$1
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
GAMEDIR=${GAMEDIR:-.}
pid=
fail() { echo "drive: $*"; [ -n "$pid" ] && kill -9 $pid 2>/dev/null; exit $2; }
alive() { kill -0 $pid 2>/dev/null; }
key() { xdotool keydown $1; sleep 0.12; xdotool keyup $1; sleep 0.35; }
click() {
  xdotool mousemove $1 $2; sleep 0.3; xdotool mousedown 1; sleep 0.15; xdotool mouseup 1; sleep 0.35
}
shot() { sleep 0.4; import -window root "$1.png"; }
# Share of the pixels of a screen region (WxH+X+Y) whose three channels are
# all bright: the launcher's error text is light grey on a dark panel.
bright() { convert "$1.png" -crop $2 +repage -separate -evaluate-sequence min -threshold 60% -format '%[fx:mean]' info:; }
# The settings screen's five rows (MUSIC PLAYBACK at y 232, then every 60
# pixels): per row the share of green (on) and of red (off) pixels.
setting_rows() {
  for y in 217 277 337 397 457; do
    convert "$1.png" -crop 380x30+322+$y +repage \
      \( +clone -fx 'g>0.3&&r<0.15&&b<0.15' -format '%[fx:mean] ' -write info: +delete \) \
      -fx 'r>0.3&&g<0.15&&b<0.15' -format '%[fx:mean]\n' info:
  done
}
wait_window() {
  for i in $(seq 300); do
    xdotool search --name "^$1\$" >/dev/null 2>&1 && return 0
    alive || return 1
    sleep 0.2
  done
  return 1
}
start() {
  (cd "$GAMEDIR" && exec $RUNAS "$BIN" $GAME_ARGS) >game.log 2>&1 &
  pid=$!
  wait_window 'PX-719 - Startup Menu' || fail "no launcher window" 91
  sleep 1
}
# The main menu's yellow title at (512, 222) is the sign that the loading
# screen is over and the main loop reads input.
wait_menu() {
  for i in $(seq 120); do
    alive || fail "the game ended before its main menu" 92
    import -window root menu_poll.png 2>/dev/null &&
      [ "$(convert menu_poll.png -crop 230x30+397+207 +repage -fx 'r>0.8&&g>0.8&&b<0.4' -format '%[fx:mean>0.05]' info:)" = 1 ] &&
      { sleep 0.5; xdotool mousemove 1000 700; sleep 0.3; return 0; }
    sleep 0.3
  done
  fail "no main menu" 93
}
# Play has no yellow title where the menus have theirs.
in_play() {
  sleep 0.5
  import -window root play_check.png &&
    [ "$(convert play_check.png -crop 230x30+397+207 +repage -fx 'r>0.8&&g>0.8&&b<0.4' -format '%[fx:mean<0.01]' info:)" = 1 ]
}
run_game() {
  click 512 341
  wait_window 'PX-719' || fail "no game window" 94
  wait_menu
}
# A window manager's close request: WM_DELETE_WINDOW to the named window.
wm_delete() { ./wm_delete "$(xdotool search --name "^$1\$" | head -1)" || fail "no close request sent" 90; }
finish() {
  for i in $(seq 150); do alive || break; sleep 0.2; done
  alive && fail "the game did not end" 99
  wait $pid
}
)sh";

// Sends WM_DELETE_WINDOW to a window, as a window manager's close button
// does; Xvfb has no window manager and xdotool's windowclose destroys the
// window instead.
inline const char* kWmDeleteSource = R"c(#include <X11/Xlib.h>
#include <stdlib.h>
int main(int argc, char** argv) {
  Display* d = XOpenDisplay(NULL);
  if (!d || argc < 2) return 2;
  Window w = (Window)strtoul(argv[1], NULL, 0);
  if (w == 0) return 3;
  XEvent e = {0};
  e.xclient.type = ClientMessage;
  e.xclient.window = w;
  e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = (long)XInternAtom(d, "WM_DELETE_WINDOW", False);
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(d, w, False, NoEventMask, &e);
  XSync(d, False);
  XCloseDisplay(d);
  return 0;
}
)c";

// Builds ./wm_delete in the current directory; false without a C compiler
// or the X11 headers.
inline bool BuildWmDelete() {
  {
    std::ofstream s("wm_delete.c");
    s << kWmDeleteSource;
  }
  return std::system("cc -o wm_delete wm_delete.c -lX11 >wm_delete.log 2>&1") == 0;
}

// Runs the prelude plus `body` under xvfb-run in the current directory and
// returns the script's exit status (-1 when it did not exit normally).
inline int RunUnderXvfb(const std::string& body, const std::string& env, const std::string& bin) {
  {
    std::ofstream s("drive.sh");
    s << kDrivePrelude << body;
  }
  // -ac: a game run as another user needs no X cookie.
  const std::string cmd = env + " timeout 150 xvfb-run -a -s '-screen 0 1024x768x24 -ac' bash drive.sh " + bin +
                          " >xvfb.log 2>&1";
  const int raw = std::system(cmd.c_str());
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

inline std::string ReadText(const std::string& name) {
  std::ifstream in(name);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// What the game must never print: sanitizer reports and crashes.
inline const char* const kCrashSigns[] = {"AddressSanitizer", "runtime error:", "LeakSanitizer",
                                          "Segmentation fault", "Aborted", "core dumped",
                                          "X Error of failed request", "no window could be opened"};

}  // namespace px::testing
