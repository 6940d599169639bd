// --record online: a game that ends, and a game the guest leaves with ESC
// in the middle, are written on both machines, end at the same frame and
// are announced with the digest their playback reaches.
#include <regex>

#include "netplay_session.h"
#include "shell_fixture.h"

namespace px {
namespace {

struct Recorded {
  std::string file, digest;
  long frames = -1;
};

Recorded Announced(const std::string& out) {
  const std::regex line(R"(recorded (\S+): (\d+) frames, digest ([0-9a-f]+))");
  Recorded r;
  for (const std::string& l : testing::TextLines(out))
    if (std::smatch m; std::regex_match(l, m, line)) r = {m[1], m[3], std::stol(m[2])};
  return r;
}

TEST(NetplayRecord, BothMachinesWriteAndAnnounceTheirRecording) {
  testing::TempWorkDir dir;
  std::ofstream("leave.txt") << "frame 240\npress 27\n";   // ESC after 240 frames of play
  const struct {
    const char* what;
    const char* guestPlays;
    int hostStatus, guestStatus;
  } cases[] = {{"the game ends", "--autopilot", 0, 0}, {"the guest leaves", "leave.txt", 1, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const int port = testing::FreeUdpPort();
    testing::Process host("host", testing::Headless() + " --seed 9 --host " + std::to_string(port) +
                                      " --autopilot --frames 600 --record host.dem");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    testing::Process guest("guest", testing::Headless() + " --join 127.0.0.1:" + std::to_string(port) +
                                        " --record guest.dem " + c.guestPlays);
    EXPECT_EQ(guest.Wait(120), c.guestStatus) << guest.out() << guest.err();
    EXPECT_EQ(host.Wait(120), c.hostStatus) << host.out() << host.err();
    for (testing::Process* side : {&host, &guest}) {
      const Recorded r = Announced(side->out());
      ASSERT_FALSE(r.file.empty()) << side->out() << side->err();
      EXPECT_GT(r.frames, 0);
      EXPECT_EQ(testing::DemoDigest(r.file), r.digest) << r.file;
    }
    const Recorded h = Announced(host.out()), g = Announced(guest.out());
    EXPECT_EQ(h.frames, g.frames) << host.out() << guest.out();
    EXPECT_EQ(h.digest, g.digest);
  }
}

}  // namespace
}  // namespace px
