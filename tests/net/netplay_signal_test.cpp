// SIGTERM in the middle of an online game: the machine that gets it leaves
// the game at once, says so and ends with status 0; the other sees its
// partner leave.
#include "netplay_session.h"
#include "shell_fixture.h"

namespace px {
namespace {

TEST(NetplaySignal, SigtermEndsTheOnlineGameForBoth) {
  testing::TempWorkDir dir;
  for (const bool toHost : {false, true}) {
    SCOPED_TRACE(toHost ? "SIGTERM to the host" : "SIGTERM to the guest");
    const int port = testing::FreeUdpPort();
    testing::Process host("host", std::string("SDL_AUDIODRIVER=dummy exec ") + PX_HEADLESS_BIN + " --seed 5 --host " + std::to_string(port) +
                                      " --autopilot --frames 100000");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    testing::Process guest("guest", std::string("SDL_AUDIODRIVER=dummy exec ") + PX_HEADLESS_BIN + " --join 127.0.0.1:" + std::to_string(port) +
                                        " --autopilot");
    std::this_thread::sleep_for(std::chrono::seconds(3));
    testing::Process& signalled = toHost ? host : guest;
    testing::Process& partner = toHost ? guest : host;
    ASSERT_FALSE(partner.Exited()) << partner.out() << partner.err();
    signalled.Kill();
    EXPECT_FALSE(testing::Matching(testing::TextLines(signalled.err()), "ended by a signal").empty()) << signalled.err();
    EXPECT_EQ(partner.Wait(20), 1) << partner.out() << partner.err();
    EXPECT_FALSE(testing::Matching(testing::TextLines(partner.err()), "the other player left").empty()) << partner.err();
  }
}

}  // namespace
}  // namespace px
