// The real px719 online under Xvfb: a host and a guest window side by side
// on one 2048 x 768 screen, each through its launcher and loading screen to
// the connection screen, then one game; keys (held, as a player holds
// them) go to each window in turn, pausing both, and the two halves of
// each screenshot show the same picture.
#include <cstdlib>

#include "netplay_session.h"
#include "platform_png.h"
#include "shell_fixture.h"

namespace px {
namespace {

namespace fs = std::filesystem;

bool Have(const char* tool) { return std::system((std::string("command -v ") + tool + " >/dev/null").c_str()) == 0; }

// Without a window manager the keyboard goes to the window under the
// pointer, so moving the pointer chooses the window that gets the keys.
// Both launchers open in the middle of the screen, one after the other.
const char* kDriveScript = R"(#!/bin/bash
# drive.sh OUT GAME PORT
OUT=$1; GAME=$2; PORT=$3
export SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
key() { xdotool keydown $1; sleep 0.1; xdotool keyup $1; sleep 0.4; }
hold() { xdotool keydown $1; sleep $2; xdotool keyup $1; sleep 0.3; }
shot() { sleep 0.4; import -window root "$OUT/$1.png"; }
window_of() {
  for i in $(seq 300); do
    w=$(xdotool search --all --pid $1 --name "$2" 2>/dev/null | head -1)
    [ -n "$w" ] && { echo $w; return 0; }
    sleep 0.2
  done
  return 1
}
# start NAME X ARGS...: launcher, RUN GAME, the game window moved to X.
start() {
  local name=$1 x=$2
  shift 2
  (cd "$OUT/$name" && exec "$GAME" "$@" >"$OUT/$name.log" 2>&1) &
  eval "${name}_pid=$!"
  local pid=$!
  window_of $pid '^PX-719 - Startup Menu$' >/dev/null || exit 97
  sleep 1
  xdotool mousemove 1024 341; sleep 0.3; xdotool mousedown 1; sleep 0.15; xdotool mouseup 1
  local w
  w=$(window_of $pid '^PX-719$') || exit 98
  # The game places its window once it is shown: move it until it stays.
  for i in $(seq 50); do
    sleep 0.2
    xdotool windowmove $w $x 0
    xdotool getwindowgeometry $w | grep -q "Position: $x,0 " && { eval "${name}_window=$w"; return 0; }
  done
  exit 96
}
start host 0 --host $PORT
start guest 1024 --join 127.0.0.1:$PORT
sleep 8
# The keyboard goes to the focused window. Giving it to one window takes it
# from the other, which pauses both games as P does (the status panel).
xdotool windowfocus --sync $host_window
sleep 2.5
shot first
# SPACE closes the panel; the host's player takes the next crew member and
# turns, on the host's player-1 keys.
key space
sleep 1
key minus
hold Right 0.8
xdotool windowfocus --sync $guest_window
sleep 2.5
shot second
# The same on the guest for its player, then P pauses both.
key space
sleep 1
key minus
hold Left 0.8
key p
sleep 2.5
shot third
key space
sleep 0.5
# ESC on the guest ends the session: the host says so until ENTER.
key Escape
sleep 2
shot left
# The guest quits from its main menu; ESC takes the host from the message
# to its main menu and ends it there.
xdotool mousemove 1536 473; sleep 0.3; xdotool mousedown 1; sleep 0.15; xdotool mouseup 1
xdotool windowfocus --sync $host_window
key Escape
sleep 1
key Escape
status=0
for pid in $host_pid $guest_pid; do
  for i in $(seq 40); do kill -0 $pid 2>/dev/null || break; sleep 0.3; done
  if kill -0 $pid 2>/dev/null; then kill $pid; status=99; fi
  wait $pid || status=$?
done
exit $status
)";

struct Halves {
  int compared = 0, differing = -1;
};

// The left and the right half of one screenshot, pixel by pixel.
Halves CompareHalves(const std::string& file) {
  std::vector<uint32_t> px;
  int w = 0, h = 0;
  Halves r;
  if (!pxtest::ReadPngFile(file, px, w, h) || w != 2048) return r;
  r.differing = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < 1024; ++x, ++r.compared) r.differing += px[size_t(y) * w + x] != px[size_t(y) * w + x + 1024];
  return r;
}

struct Region {
  int x, y, w, h;
};

// Pixels that differ between two screenshots inside a region of the host's
// window (the left half), -1 when one cannot be read.
int DifferingPixels(const std::string& a, const std::string& b, const Region& r) {
  std::vector<uint32_t> pa, pb;
  int wa = 0, ha = 0, wb = 0, hb = 0;
  if (!pxtest::ReadPngFile(a, pa, wa, ha) || !pxtest::ReadPngFile(b, pb, wb, hb) || wa != wb || ha != hb) return -1;
  int n = 0;
  for (int y = r.y; y < r.y + r.h && y < ha; ++y)
    for (int x = r.x; x < r.x + r.w && x < wa; ++x) n += pa[size_t(y) * wa + x] != pb[size_t(y) * wb + x];
  return n;
}

TEST(NetplayRealGameUnderXvfb, HostAndGuestWindowsShowTheSameGame) {
  for (const char* tool : {"xvfb-run", "xdotool", "import"})
    if (!Have(tool)) GTEST_SKIP() << tool << " is not installed";
  testing::TempWorkDir dir;
  std::ofstream("drive.sh") << kDriveScript;
  for (const char* side : {"host", "guest"}) {
    fs::create_directories(side);
    // The software renderer, in a window of the picture's own size.
    testing::WriteInts(std::string(side) + "/api.dat", {4321, 1});
    std::ofstream(std::string(side) + "/display.cfg") << "mode = windowed\nwindow_width = 1024\nwindow_height = 768\n";
  }
  const int port = testing::FreeUdpPort();
  const std::string cmd = "timeout 240 xvfb-run -a -s '-screen 0 2048x768x24' bash drive.sh " + dir.path() + " " +
                          PX_GAME_BIN + " " + std::to_string(port) + " >xvfb.log 2>&1";
  const int raw = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(raw));
  EXPECT_EQ(WEXITSTATUS(raw), 0) << testing::ReadText("xvfb.log") << "\nhost:\n"
                                 << testing::ReadText("host.log") << "\nguest:\n"
                                 << testing::ReadText("guest.log");
  for (const char* shot : {"first", "second", "third"}) {
    const Halves h = CompareHalves(std::string(shot) + ".png");
    ASSERT_GE(h.differing, 0) << shot << ".png is missing or not 2048 wide";
    EXPECT_EQ(h.differing, 0) << shot << ": " << h.differing << " of " << h.compared << " pixels differ";
  }
  // The name over each player's portrait: the host's player took the next
  // crew member between the first and second shots, the guest's between the
  // second and third, and neither at another time.
  constexpr Region kPlayer1Crew{250, 536, 230, 36}, kPlayer2Crew{540, 536, 230, 36};
  EXPECT_GT(DifferingPixels("first.png", "second.png", kPlayer1Crew), 500);
  EXPECT_EQ(DifferingPixels("first.png", "second.png", kPlayer2Crew), 0);
  EXPECT_EQ(DifferingPixels("second.png", "third.png", kPlayer1Crew), 0);
  EXPECT_GT(DifferingPixels("second.png", "third.png", kPlayer2Crew), 500);
}

}  // namespace
}  // namespace px
