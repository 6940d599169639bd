// The Windows build under Wine, against the Linux build:
// - the portable zip unpacked into an empty directory, px719.exe driven on
//   Xvfb through the same actions as the Linux px719 (launcher, CHANGE MODE
//   to Direct3D, RUN GAME, a setting and a key binding, NEW GAME, ONE PLAYER,
//   ESC and QUIT): same screenshots within a small tolerance, same api.dat
//   and opt.dat bytes, exit status 0;
// - px719-headless.exe and the Linux headless driver on one long seeded
//   random script: the same state dumps.
// Needs dist/px719-windows-x64.zip and build/windows/px719-headless.exe from
// scripts/windows. Without them the tests are skipped, unless
// PX719_REQUIRE_WINDOWS_BUILD is set (CI sets it), which makes that a failure.
#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <ctime>
#include <random>
#include <sstream>

#include "headless_runner.h"
#include "platform_png.h"

namespace px {
namespace {

namespace fs = std::filesystem;

const std::string kDist = std::string(PX_SOURCE_DIR) + "/dist";
const std::string kZip = kDist + "/px719-windows-x64.zip";
// Where scripts/windows leaves it, with the DLLs it needs beside it.
const std::string kHeadlessExe = std::string(PX_SOURCE_DIR) + "/build/windows/px719-headless.exe";
const std::string kZipFolder = "px719-windows-x64";

int Shell(const std::string& cmd) {
  const int raw = std::system(cmd.c_str());
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

bool Have(const std::string& tool) { return Shell("command -v " + tool + " >/dev/null 2>&1") == 0; }

std::vector<std::string> Lines(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Debian's wine64 keeps its loader off the PATH.
std::string WineLoader() {
  for (const char* candidate : {"/usr/lib/wine/wine64", "/usr/bin/wine64", "/usr/bin/wine"})
    if (fs::exists(candidate)) return candidate;
  return "";
}

// One Wine prefix for the whole test run: making one takes about 15 s.
class WinePrefix {
 public:
  static WinePrefix& Get() {
    static WinePrefix prefix;
    return prefix;
  }
  // The environment for every Wine command: this prefix, no debug chatter,
  // no Mono or Gecko installers.
  std::string Env() const {
    return "WINEPREFIX=" + dir_ + " WINEDEBUG=-all WINEDLLOVERRIDES='mscoree=;mshtml=' ";
  }
  bool ok() const { return ok_; }

 private:
  WinePrefix() {
    char pattern[] = "/tmp/px719-wine-XXXXXX";
    dir_ = mkdtemp(pattern);
    ok_ = Shell(Env() + "timeout 120 " + WineLoader() + " wineboot -i >" + dir_ + ".log 2>&1") == 0;
  }
  ~WinePrefix() {
    const std::string server = fs::path(WineLoader()).parent_path() / "wineserver";
    if (fs::exists(server)) Shell(Env() + server + " -k >/dev/null 2>&1");
    std::error_code ec;
    fs::remove_all(dir_, ec);
    fs::remove(dir_ + ".log", ec);
  }
  std::string dir_;
  bool ok_ = false;
};

// Skips (or, where the Windows build is required, fails) the test when Wine
// or the Windows build is missing.
#define REQUIRE_WINDOWS_BUILD(...)                                                                       \
  do {                                                                                                   \
    if (WineLoader().empty()) GTEST_SKIP() << "Wine is not installed (scripts/setup installs wine64)";  \
    for (const std::string& file : {__VA_ARGS__}) {                                                      \
      if (fs::exists(file)) continue;                                                                    \
      if (std::getenv("PX719_REQUIRE_WINDOWS_BUILD") != nullptr) FAIL() << file << " is missing";       \
      GTEST_SKIP() << file << " is missing: run scripts/windows first";                                  \
    }                                                                                                    \
    ASSERT_TRUE(WinePrefix::Get().ok()) << "wineboot failed";                                            \
  } while (0)

// ---------------------------------------------------------------- the real game

// Screen 1024 x 768: the launcher window is centred at (272, 204). Both
// systems get the same actions at the same pace; the game display is waited
// for by its window title, as Wine opens Direct3D more slowly than Linux its
// software renderer. Semicolon is bound to player 1's first action: a key
// without a letter of its own, so that its code shows the key mapping.
const char* kDriveScript = R"(#!/bin/bash
# drive.sh OUT PREFIX COMMAND...
OUT=$1; PREFIX=$2; shift 2
export SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
key() { xdotool keydown $1; sleep 0.12; xdotool keyup $1; sleep 0.3; }
click() { xdotool mousemove $1 $2; sleep 0.3; xdotool mousedown 1; sleep 0.15; xdotool mouseup 1; }
shot() { sleep 0.5; import -window root "$OUT/$PREFIX$1.png"; }
wait_window() { for i in $(seq 300); do xdotool search --name "$1" >/dev/null 2>&1 && return; sleep 0.2; done; }
"$@" >"$OUT/${PREFIX}game.log" 2>&1 &
pid=$!
wait_window '^PX-719 - Startup Menu$'
sleep 1
xdotool mousemove 512 420
shot launcher
click 512 400
click 512 341
wait_window '^PX-719$'
sleep 6
xdotool mousemove 1000 700
key Down; key Return; key Return; key Return; key Escape
key Down; key Return; key Return; key Return; key semicolon
key Escape; key Escape; key Escape
key Return; key Return
sleep 2
shot play
key Escape; key Down; key Down; key Down; key Return
for i in $(seq 60); do kill -0 $pid 2>/dev/null || break; sleep 0.5; done
if kill -0 $pid 2>/dev/null; then kill $pid; wait $pid; exit 99; fi
wait $pid
)";

// RUN GAME with the chosen back end unable to start, then QUIT. Under Wine
// every window that closes costs a second (no window manager to confirm
// it), so the error shot waits longer than the Linux launcher needs.
const char* kModeErrorScript = R"(#!/bin/bash
# mode_error.sh OUT PREFIX COMMAND...
OUT=$1; PREFIX=$2; shift 2
export SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
click() { xdotool mousemove $1 $2; sleep 0.3; xdotool mousedown 1; sleep 0.15; xdotool mouseup 1; }
shot() { sleep 0.5; import -window root "$OUT/$PREFIX$1.png"; }
"$@" >"$OUT/${PREFIX}game.log" 2>&1 &
pid=$!
for i in $(seq 300); do xdotool search --name '^PX-719 - Startup Menu$' >/dev/null 2>&1 && break; sleep 0.2; done
sleep 1
click 512 341
sleep 8
shot error
click 512 518
for i in $(seq 60); do kill -0 $pid 2>/dev/null || break; sleep 0.5; done
if kill -0 $pid 2>/dev/null; then kill $pid; wait $pid; exit 99; fi
wait $pid
)";

struct Rect {
  int x, y, w, h;
};

// The launcher's back-end label reads SOFTWARE on Linux and DIRECT3D on
// Windows; the first shot is taken before CHANGE MODE, so both read OPENGL.
constexpr Rect kLauncher{272, 204, 480, 360};
// The launcher's back-end label, which names a different back end on each
// system.
constexpr Rect kBackEndLabel{272, 416, 480, 64};
// The play screen's lower panel (crew, portrait, score), without the
// bio-trace, which moves every frame.
constexpr Rect kLowerPanel{0, 360, 1024, 408};
constexpr Rect kBioTrace{320, 552, 104, 136};
// Direct3D and the software renderer blend with different rounding: a pixel
// counts as different when a channel differs by more than this.
constexpr int kChannelTolerance = 12;
// Pixels allowed to differ beyond the tolerance, per thousand compared.
constexpr int kDifferingPerMille = 1;

bool Inside(const Rect& r, int x, int y) { return x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h; }

struct Comparison {
  int compared = 0, differing = 0;
};

Comparison Compare(const std::string& a, const std::string& b, const Rect& region, const Rect* left_out) {
  std::vector<uint32_t> pa, pb;
  int wa = 0, ha = 0, wb = 0, hb = 0;
  Comparison c;
  if (!pxtest::ReadPngFile(a, pa, wa, ha) || !pxtest::ReadPngFile(b, pb, wb, hb) || wa != wb || ha != hb) {
    c.differing = -1;
    return c;
  }
  for (int y = region.y; y < region.y + region.h && y < ha; ++y) {
    for (int x = region.x; x < region.x + region.w && x < wa; ++x) {
      if (left_out != nullptr && Inside(*left_out, x, y)) continue;
      ++c.compared;
      const uint32_t u = pa[size_t(y) * wa + x], v = pb[size_t(y) * wb + x];
      for (int shift = 0; shift < 24; shift += 8) {
        if (std::abs(int((u >> shift) & 255) - int((v >> shift) & 255)) > kChannelTolerance) {
          ++c.differing;
          break;
        }
      }
    }
  }
  return c;
}

void ExpectAlike(const std::string& a, const std::string& b, const Rect& region, const Rect* left_out = nullptr) {
  const Comparison c = Compare(a, b, region, left_out);
  ASSERT_GE(c.differing, 0) << "cannot read " << a << " or " << b << ", or their sizes differ";
  EXPECT_LE(c.differing * 1000, c.compared * kDifferingPerMille)
      << c.differing << " of " << c.compared << " pixels differ: " << a << " " << b;
}

class WineRealGameUnderXvfb : public ::testing::Test {
 protected:
  testing::TempWorkDir dir;

  // Writes the drive scripts and unpacks the zip into windows/, the Linux
  // game's music into linux/.
  void SetUp() override {
    std::ofstream("drive.sh") << kDriveScript;
    std::ofstream("mode_error.sh") << kModeErrorScript;
    fs::create_directories("windows");
    fs::create_directories("linux");
    fs::current_path("linux");
    testing::CopyMusic();
    fs::current_path(dir.path());
  }

  bool Unpack() { return Shell("cd windows && unzip -q " + kZip) == 0; }

  // Runs SCRIPT with COMMAND in the working directory WORK.
  int Drive(const std::string& script, const std::string& work, const std::string& prefix,
            const std::string& command) {
    return Shell("cd " + work + " && " + WinePrefix::Get().Env() +
                 "timeout 240 xvfb-run -a -s '-screen 0 1024x768x24' bash " + dir.path() + "/" + script + " " +
                 dir.path() + " " + prefix + " " + command + " >" + dir.path() + "/" + prefix + "xvfb.log 2>&1");
  }

  const std::string windows = dir.path() + "/windows/" + kZipFolder;
};

bool HaveWindowTools() {
  for (const char* tool : {"xvfb-run", "xdotool", "import", "unzip"})
    if (!Have(tool)) return false;
  return true;
}

TEST_F(WineRealGameUnderXvfb, PlaysLikeTheLinuxBuild) {
  if (!HaveWindowTools()) GTEST_SKIP() << "xvfb-run, xdotool, import or unzip is not installed";
  REQUIRE_WINDOWS_BUILD(kZip);
  ASSERT_TRUE(Unpack());
  for (const char* file : {"px719.exe", "SDL2.dll", "SDL2_mixer.dll", "README.txt", "LICENSE.txt", "data/music/track0.ogg",
                           "data/music/track1.ogg", "licenses/SDL2.txt", "licenses/SDL2_mixer.txt",
                           "licenses/libpng.txt", "licenses/zlib.txt", "data/demos/failed.dem"})
    EXPECT_TRUE(fs::exists(windows + "/" + file)) << file << " is not in the zip";
  std::vector<uint8_t> licence = testing::ReadBytes(windows + "/LICENSE.txt");
  licence.erase(std::remove(licence.begin(), licence.end(), '\r'), licence.end());
  EXPECT_EQ(licence, testing::ReadBytes(std::string(PX_SOURCE_DIR) + "/LICENSE")) << "the game's licence, CR LF aside";

  EXPECT_EQ(Drive("drive.sh", dir.path() + "/linux", "linux_", PX_GAME_BIN), 0)
      << "the Linux game's QUIT ends with status 0";
  EXPECT_EQ(Drive("drive.sh", windows, "windows_", WineLoader() + " ./px719.exe"), 0)
      << "the Windows game's QUIT ends with status 0";

  ExpectAlike("linux_launcher.png", "windows_launcher.png", kLauncher);
  ExpectAlike("linux_play.png", "windows_play.png", kLowerPanel, &kBioTrace);
  const auto api = testing::ReadBytes(windows + "/api.dat");
  EXPECT_EQ(api, (std::vector<uint8_t>{0xE1, 0x10, 0, 0, 1, 0, 0, 0})) << "back end 1 (Direct3D) was chosen";
  EXPECT_EQ(api, testing::ReadBytes("linux/api.dat"));
  const auto opt = testing::ReadBytes(windows + "/opt.dat");
  ASSERT_EQ(opt.size(), 108u) << "the settings and keys screens wrote opt.dat";
  EXPECT_EQ(opt, testing::ReadBytes("linux/opt.dat"));
  constexpr size_t kPlayer1FirstKey = (1 + 10) * 4;  // after the magic and ten setting slots
  EXPECT_EQ(opt[kPlayer1FirstKey], 186) << "semicolon is virtual-key 186 on both systems";
}

// Direct3D switched off in Wine (its d3d9.dll disabled) against OpenGL
// missing on Linux: the launcher comes back with the same mode error, and
// QUIT still ends with status 0.
TEST_F(WineRealGameUnderXvfb, LauncherShowsTheModeErrorWhenDirect3DCannotStart) {
  if (!HaveWindowTools()) GTEST_SKIP() << "xvfb-run, xdotool, import or unzip is not installed";
  REQUIRE_WINDOWS_BUILD(kZip);
  ASSERT_TRUE(Unpack());
  testing::WriteInts(windows + "/api.dat", {4321, 1});
  EXPECT_EQ(Drive("mode_error.sh", dir.path() + "/linux", "linux_",
                  std::string("env SDL_OPENGL_LIBRARY=/nonexistent/px719/libGL.so.1 ") + PX_GAME_BIN),
            0);
  EXPECT_EQ(Drive("mode_error.sh", windows, "windows_", "env WINEDLLOVERRIDES='d3d9=' " + WineLoader() + " ./px719.exe"),
            0);
  ExpectAlike("linux_error.png", "windows_error.png", kLauncher, &kBackEndLabel);
}

TEST(WineGame, ConsoleOptionsAndErrorsReachTheCaller) {
  REQUIRE_WINDOWS_BUILD(kZip);
  testing::TempWorkDir dir;
  ASSERT_EQ(Shell("unzip -q " + kZip), 0);
  const std::string game = WinePrefix::Get().Env() + "timeout 60 " + WineLoader() + " " + kZipFolder + "/px719.exe";
  EXPECT_EQ(Shell(game + " --version >version.txt 2>&1"), 0);
  EXPECT_EQ(Shell(game + " --help >help.txt 2>&1"), 0);
  EXPECT_EQ(Shell(game + " --no-such-option >error.txt 2>&1"), 2);
  for (const char* file : {"version.txt", "help.txt", "error.txt"})
    EXPECT_GT(fs::file_size(file), 10u) << file << ": the GUI program's output was lost";
  const auto version = testing::ReadBytes("version.txt");
  EXPECT_EQ(std::string(version.begin(), version.begin() + 6), "px719 ");
  // The back ends by the names the Windows launcher shows.
  const auto help = testing::ReadBytes("help.txt");
  EXPECT_NE(std::string(help.begin(), help.end()).find("--renderer opengl|direct3d "), std::string::npos);
  EXPECT_EQ(Shell(game + " --renderer direct3d --version >/dev/null 2>&1"), 0);
  EXPECT_EQ(Shell(game + " --renderer software --version >/dev/null 2>&1"), 2);
}

// ---------------------------------------------------------------- the zip's programs

std::string Capture(const std::string& cmd) {
  std::string out;
  FILE* pipe = popen(cmd.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  pclose(pipe);
  return out;
}

// px719.exe: a GUI program with an icon and version information, needing
// only DLLs that are in the zip or part of Windows.
TEST(WindowsZip, GuiProgramWithIconVersionAndOnlyBundledOrSystemDlls) {
  const std::string objdump = "x86_64-w64-mingw32-objdump";
  if (!Have(objdump) || !Have("unzip")) GTEST_SKIP() << objdump << " or unzip is not installed";
  if (!fs::exists(kZip)) {
    if (std::getenv("PX719_REQUIRE_WINDOWS_BUILD") != nullptr) FAIL() << kZip << " is missing";
    GTEST_SKIP() << kZip << " is missing: run scripts/windows first";
  }
  testing::TempWorkDir dir;
  ASSERT_EQ(Shell("unzip -q -j " + kZip + " '*.exe' '*.dll'"), 0);
  const std::string headers = Capture(objdump + " -p px719.exe");
  EXPECT_NE(headers.find("(Windows GUI)"), std::string::npos) << "no console window of its own";
  // The resource types are the directory's top-level entries (three spaces
  // in): 3 icon, 0xe icon group, 0x10 version.
  const size_t table = headers.find("Type Table:");
  ASSERT_NE(table, std::string::npos) << "no resources";
  std::istringstream rsrc(headers.substr(table));
  std::vector<std::string> types;
  for (std::string line; std::getline(rsrc, line);)
    if (line.size() > 26 && line.compare(3, 14, "   Entry: ID: ") == 0) types.push_back(line.substr(17, 8));
  EXPECT_EQ(types, (std::vector<std::string>{"0x000003", "0x00000e", "0x000010"}));
  const std::vector<std::string> system = {"advapi32.dll", "gdi32.dll",    "imm32.dll",  "kernel32.dll",
                                           "msvcrt.dll",   "ole32.dll",    "oleaut32.dll", "setupapi.dll",
                                           "shell32.dll",  "user32.dll",   "version.dll", "winmm.dll",  "ws2_32.dll",
                                           "sdl2.dll",     "sdl2_mixer.dll"};
  for (const char* binary : {"px719.exe", "SDL2.dll", "SDL2_mixer.dll"}) {
    std::istringstream lines(Capture(objdump + " -p " + binary + " | sed -n 's/^\\s*DLL Name: //p'"));
    int imports = 0;
    for (std::string dll; std::getline(lines, dll); ++imports) {
      std::transform(dll.begin(), dll.end(), dll.begin(), [](unsigned char c) { return std::tolower(c); });
      EXPECT_NE(std::find(system.begin(), system.end(), dll), system.end()) << binary << " needs " << dll;
    }
    EXPECT_GT(imports, 0) << binary;
  }
}

// The icon packer stores each picture unchanged, smallest first, with 256
// written as 0 in the one-byte sizes.
// Every entry dated from the commit the zip was made from (zip keeps even
// seconds, rounding odd ones up), and every shipped demo in data/demos.
TEST(WindowsZip, EntriesDatedFromTheCommitAndTheDemosShipped) {
  REQUIRE_WINDOWS_BUILD(kZip);
  testing::TempWorkDir dir;
  ASSERT_EQ(Shell("git -C " + std::string(PX_SOURCE_DIR) + " log -1 --format=%ct >commit.txt"), 0);
  ASSERT_EQ(Shell("TZ=UTC unzip -Z -T " + kZip + " | awk '$1 ~ /^[-dl][-r]/ { print $7 }' | sort -u >dates.txt"), 0);
  const std::time_t commit = (std::stol(Lines("commit.txt").at(0)) + 1) / 2 * 2;
  char expected[32];
  std::strftime(expected, sizeof expected, "%Y%m%d.%H%M%S", std::gmtime(&commit));
  EXPECT_EQ(Lines("dates.txt"), std::vector<std::string>{expected})
      << "every entry dated from the last commit (rebuild with scripts/windows after a commit)";

  ASSERT_EQ(Shell("unzip -q " + kZip), 0);
  int demos = 0;
  for (const auto& entry : fs::directory_iterator(std::string(PX_SOURCE_DIR) + "/data/demos")) {
    if (entry.path().extension() != ".dem") continue;
    ++demos;
    const std::string shipped = kZipFolder + "/data/demos/" + entry.path().filename().string();
    EXPECT_EQ(testing::ReadBytes(shipped), testing::ReadBytes(entry.path().string())) << shipped;
  }
  EXPECT_GT(demos, 0);
}

TEST(WindowsIcon, PackerStoresThePngsWithTheirSizes) {
  testing::TempWorkDir dir;
  const std::string icons = std::string(PX_SOURCE_DIR) + "/data/icons/";
  ASSERT_EQ(Shell("/usr/bin/python3 " + std::string(PX_SOURCE_DIR) + "/tools/windows/make_ico.py out.ico " + icons +
                  "px719_256.png " + icons + "px719_48.png " + icons + "px719_128.png"),
            0);
  const auto ico = testing::ReadBytes("out.ico");
  ASSERT_GE(ico.size(), 6u + 3 * 16);
  const auto u16 = [&](size_t at) { return ico[at] | ico[at + 1] << 8; };
  const auto u32 = [&](size_t at) { return uint32_t(u16(at)) | uint32_t(u16(at + 2)) << 16; };
  EXPECT_EQ(u16(0), 0);
  EXPECT_EQ(u16(2), 1) << "type icon";
  ASSERT_EQ(u16(4), 3);
  const std::array<std::pair<int, const char*>, 3> expected = {{{48, "px719_48.png"}, {128, "px719_128.png"},
                                                               {0, "px719_256.png"}}};
  for (size_t i = 0; i < expected.size(); ++i) {
    const size_t entry = 6 + 16 * i;
    EXPECT_EQ(ico[entry], expected[i].first) << "width of " << expected[i].second;
    EXPECT_EQ(ico[entry + 1], expected[i].first) << "height of " << expected[i].second;
    EXPECT_EQ(u16(entry + 6), 32) << "bits per pixel";
    const auto png = testing::ReadBytes(icons + expected[i].second);
    const uint32_t size = u32(entry + 8), offset = u32(entry + 12);
    ASSERT_EQ(size, png.size());
    ASSERT_LE(size_t(offset) + size, ico.size());
    EXPECT_TRUE(std::equal(png.begin(), png.end(), ico.begin() + offset)) << expected[i].second;
  }
}

// ---------------------------------------------------------------- headless determinism

// Player 1's and player 2's default keys, the pause key, ENTER (which
// closes the status panel) and the one-player crew selection keys.
constexpr std::array<int, 20> kPlayKeys = {37, 38, 39, 40, 163, 161, 189, 65, 87, 68,
                                           83, 220, 9, 81, 80, 84, 66, 77, 86, 13};
constexpr int kFramesPerGame = 20000;
constexpr int kEnter = 13, kDown = 40;

// From the main menu: NEW GAME, ONE or TWO PLAYERS; then random key changes
// with random gaps, from a generator of the test's own (plain arithmetic on
// its output, the same with every standard library); then every key up and
// the whole state dumped.
std::string RandomGameScript(int players, uint32_t seed) {
  std::mt19937 rng(seed);
  std::ostringstream s;
  s << "frame 5\npress " << kEnter << "\nframe 5\n";
  if (players == 2) s << "press " << kDown << "\nframe 5\n";
  s << "press " << kEnter << "\nframe 5\ndump playerCount\n";
  std::array<bool, 256> down{};
  for (int frames = 0; frames < kFramesPerGame;) {
    const int key = kPlayKeys[rng() % kPlayKeys.size()];
    down[key] = !down[key];
    const int gap = 1 + static_cast<int>(rng() % 24);
    s << "key " << (down[key] ? "down " : "up ") << key << "\nframe " << gap << "\n";
    frames += gap;
  }
  for (int key = 0; key < 256; ++key)
    if (down[key]) s << "key up " << key << "\n";
  s << "frame\ndump\n";
  return s.str();
}

// Both layouts on both systems, all four runs at once.
TEST(WineHeadless, SameStateDumpsAsLinuxAfterLongRandomGames) {
  REQUIRE_WINDOWS_BUILD(kZip, kHeadlessExe);
  testing::TempWorkDir dir;
  std::string runs;
  for (int players = 1; players <= 2; ++players) {
    const std::string script = "play" + std::to_string(players);
    std::ofstream(script + ".txt") << RandomGameScript(players, 719 + players);
    const std::string args = " --seed " + std::to_string(12345 + players) + " " + script + ".txt";
    runs += "(" + std::string(PX_HEADLESS_BIN) + args + " >" + script + ".linux 2>&1; echo $? >" + script +
            ".linux.status) & ";
    runs += "(" + WinePrefix::Get().Env() + "timeout 600 " + WineLoader() + " " + kHeadlessExe + args + " >" +
            script + ".windows 2>&1; echo $? >" + script + ".windows.status) & ";
  }
  ASSERT_EQ(Shell(runs + "wait"), 0);
  for (int players = 1; players <= 2; ++players) {
    const std::string script = "play" + std::to_string(players);
    for (const char* system : {".linux", ".windows"})
      EXPECT_EQ(Lines(script + system + ".status"), std::vector<std::string>{"0"}) << script << system;
    std::vector<std::string> linux = Lines(script + ".linux"), windows = Lines(script + ".windows");
    // The Windows C runtime writes text-mode stdout: every line ends in CR LF.
    for (std::string& line : windows) {
      ASSERT_FALSE(line.empty() || line.back() != '\r') << "a line without CR LF: " << line;
      line.pop_back();
    }
    ASSERT_GT(linux.size(), 100u) << script;
    EXPECT_EQ(linux.front(), "playerCount " + std::to_string(players)) << "the script reached play";
    EXPECT_EQ(testing::Matching(linux, "screenState 4").size(), 1u) << "still in play at the end";
    ASSERT_EQ(linux.size(), windows.size()) << script;
    for (size_t i = 0; i < linux.size(); ++i)
      ASSERT_EQ(linux[i], windows[i]) << script << ": first difference at line " << i + 1;
  }
}


// A game kept by the Linux driver (two players, a wave raised, ESC, QUIT)
// continued by both drivers from the same save.dat: the same state dumps
// after CONTINUE GAME and a stretch of random play.
TEST(WineHeadless, ContinuesAGameKeptOnLinux) {
  REQUIRE_WINDOWS_BUILD(kZip, kHeadlessExe);
  testing::TempWorkDir dir;
  std::ofstream("keep.txt") << "frame 5\npress 13\nframe 5\npress 40\nframe 5\npress 13\nframe 5\n"
                               "key down 39 68\nframe 300\nkey up 39 68\nset PlayerStats[1][5] 2000\nframe 200\n"
                               "press 32\nframe 100\npress 27\nframe 3\npress 38\npress 13\n";
  ASSERT_EQ(Shell(std::string(PX_HEADLESS_BIN) + " --seed 77 keep.txt >keep.out 2>&1"), 0);
  ASSERT_TRUE(fs::is_regular_file("save.dat"));
  std::mt19937 rng(720);
  std::ostringstream play;
  play << "frame\npress " << kDown << "\npress " << kEnter << "\nframe\ndump gameInProgress\n";
  std::array<bool, 256> down{};
  for (int frames = 0; frames < 3000;) {
    const int key = kPlayKeys[rng() % kPlayKeys.size()];
    down[key] = !down[key];
    const int gap = 1 + static_cast<int>(rng() % 24);
    play << "key " << (down[key] ? "down " : "up ") << key << "\nframe " << gap << "\n";
    frames += gap;
  }
  play << "dump\n";
  for (const char* system : {"linux", "windows"}) {
    fs::create_directories(system);
    fs::copy_file("save.dat", std::string(system) + "/save.dat");
    std::ofstream(std::string(system) + "/play.txt") << play.str();
  }
  const std::string runs = "(cd linux && " + std::string(PX_HEADLESS_BIN) + " play.txt >out 2>&1; echo $? >status) & " +
                           "(cd windows && " + WinePrefix::Get().Env() + "timeout 600 " + WineLoader() +
                           " " + kHeadlessExe + " play.txt >out 2>&1; echo $? >status) & wait";
  ASSERT_EQ(Shell(runs), 0);
  for (const char* system : {"linux", "windows"})
    EXPECT_EQ(Lines(std::string(system) + "/status"), std::vector<std::string>{"0"}) << system;
  std::vector<std::string> linux = Lines("linux/out"), windows = Lines("windows/out");
  for (std::string& line : windows) {
    ASSERT_FALSE(line.empty() || line.back() != '\r') << "a line without CR LF: " << line;
    line.pop_back();
  }
  ASSERT_GT(linux.size(), 100u);
  EXPECT_EQ(linux.front(), "gameInProgress 1") << "CONTINUE GAME was offered";
  EXPECT_EQ(testing::Matching(linux, "screenState 4").size(), 1u) << "in play at the end";
  EXPECT_EQ(testing::Matching(linux, "playerCount 2").size(), 1u);
  ASSERT_EQ(linux.size(), windows.size());
  for (size_t i = 0; i < linux.size(); ++i) ASSERT_EQ(linux[i], windows[i]) << "first difference at line " << i + 1;
}

}  // namespace
}  // namespace px
