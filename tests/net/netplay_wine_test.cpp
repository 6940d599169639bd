// An online session between the two systems: the Linux px719-headless
// hosts, the Windows one (build/windows/px719-headless.exe from scripts/windows)
// joins under Wine through the fault proxy; both autopilots end in one
// digest. Needs Wine and the Windows build; without them the test is
// skipped, unless PX719_REQUIRE_WINDOWS_BUILD is set (CI sets it), which
// makes that a failure.
#include <cstdlib>

#include "netplay_session.h"
#include "shell_fixture.h"

namespace px {
namespace {

namespace fs = std::filesystem;

const std::string kDist = std::string(PX_SOURCE_DIR) + "/dist";
// scripts/windows leaves the headless driver in its build tree, with its DLLs.
const std::string kHeadlessExe = std::string(PX_SOURCE_DIR) + "/build/windows/px719-headless.exe";

std::string WineLoader() {
  for (const char* candidate : {"/usr/lib/wine/wine64", "/usr/bin/wine64", "/usr/bin/wine"})
    if (fs::exists(candidate)) return candidate;
  return "";
}

int Shell(const std::string& cmd) {
  const int raw = std::system(cmd.c_str());
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

TEST(NetplayWine, LinuxHostAndWindowsGuestEndInOneDigest) {
  if (WineLoader().empty()) GTEST_SKIP() << "Wine is not installed (scripts/setup installs wine64)";
  for (const std::string& file : {kHeadlessExe, kDist + "/px719-windows-x64.zip"}) {
    if (fs::exists(file)) continue;
    if (std::getenv("PX719_REQUIRE_WINDOWS_BUILD") != nullptr) FAIL() << file << " is missing";
    GTEST_SKIP() << file << " is missing: run scripts/windows first";
  }
  testing::TempWorkDir dir;
  // A Wine prefix of the test's own; making it takes about 15 s.
  const std::string env = "WINEPREFIX=" + dir.path() + "/wine WINEDEBUG=-all WINEDLLOVERRIDES='mscoree=;mshtml=' ";
  ASSERT_EQ(Shell(env + "timeout 120 " + WineLoader() + " wineboot -i >wineboot.log 2>&1"), 0) << "wineboot failed";
  ASSERT_EQ(Shell("unzip -q -j " + kDist + "/px719-windows-x64.zip '*.dll'"), 0);
  fs::copy_file(kHeadlessExe, "px719-headless.exe");

  testing::SessionSetup s;
  s.name = "WindowsGuest";
  s.seed = 31;
  s.frames = 900;
  s.faults = "--delay 15 --jitter 5";
  s.guest_program = env + "SDL_AUDIODRIVER=dummy " + WineLoader() + " ./px719-headless.exe";
  s.record = false;
  const testing::SessionResult r = testing::RunSession(s);
  testing::ExpectSameEnd(r);
  EXPECT_EQ(r.host.line.resyncs, 0);
  EXPECT_EQ(r.guest.line.resyncs, 0);
  const std::string server = fs::path(WineLoader()).parent_path() / "wineserver";
  if (fs::exists(server)) Shell(env + server + " -k >/dev/null 2>&1");
}

}  // namespace
}  // namespace px
