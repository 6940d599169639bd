// Every line of every online screen fits the screens' box in the large
// font, whatever the addresses, host names and reasons put into it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/online_screens.h"
#include "net/server_path.h"

namespace px::net {
namespace {

std::vector<ScreenText> EveryScreen() {
  const std::string longName(200, 'W');   // the widest letter, as one word
  const std::vector<std::string> addresses = {"255.255.255.255", "192.168.100.200"};
  std::vector<ScreenText> all = {
      WaitingScreen(65535, addresses, true), WaitingScreen(1, {}, false),
      ConnectingScreen("www.a-rather-long-host-name.example.org:65535"), ConnectingScreen(longName),
      LostScreen(30), BetweenScreen(true), BetweenScreen(false)};
  const std::string code = "WWWW WWWW";   // the widest an invite code can be
  for (const char* path : {"", "DIRECT: SAME NETWORK", "DIRECT: THROUGH ROUTERS", "RELAYED"}) {
    for (const bool turnedAway : {true, false}) all.push_back(CodeWaitingScreen(code, path, turnedAway));
    all.push_back(CodeWaitingScreen("", path, false));
    all.push_back(CodeConnectingScreen(code, path));
  }
  // Every answer of the server in its own words.
  std::vector<std::string> reasons = {"", "UDP PORT 65535 IS IN USE", "THIS BUILD CANNOT JOIN AN IPV6 ADDRESS",
                                      "GAVE UP AFTER 30 S", "IT PLAYS ANOTHER VERSION"};
  using F = ServerPath::Failure;
  for (const F f : {F::NoServer, F::WrongCode, F::CodeExpired, F::GameFull, F::Limit, F::Refused})
    for (int r = 1; r < rendezvous::kReasonCount; ++r)
      for (const bool found : {true, false})
        reasons.push_back(ServerPath::Words(f, static_cast<rendezvous::Reason>(r), found, *rendezvous::ParseCode("WWWWWWWW")));
  for (const Closing why : kClosings)
    for (const bool host : {true, false})
      for (const std::string& reason : reasons) all.push_back(ClosingScreen(why, host, reason));
  return all;
}

TEST(OnlineScreens, EveryLineFitsTheBox) {
  for (const ScreenText& s : EveryScreen()) {
    EXPECT_LE(LargeTextWidth(s.title), kScreenLineWidth) << s.title;
    EXPECT_FALSE(s.lines.empty()) << s.title;
    for (int i = 0; i < static_cast<int>(s.lines.size()); ++i)
      EXPECT_LE(LargeTextWidth(s.lines[i]) * (i == s.large ? kLargeScale : 1), kScreenLineWidth)
          << s.title << ": " << s.lines[i];
  }
  EXPECT_LT(kScreenLineWidth, kScreenBoxWidth);
}

// Lines break at spaces and keep every word, in order.
TEST(OnlineScreens, LongTextIsBrokenAtSpacesWithNothingLost) {
  const std::string text = "A PLAYER OF ANOTHER VERSION WAS REFUSED";
  const std::vector<std::string> lines = FitLines(text);
  ASSERT_GE(lines.size(), 2u);
  std::string joined;
  for (const std::string& l : lines) joined += (joined.empty() ? "" : " ") + l;
  EXPECT_EQ(joined, text);
  EXPECT_EQ(FitLines("ESC CANCELS"), std::vector<std::string>{"ESC CANCELS"});
  EXPECT_TRUE(FitLines("").empty());
}

}  // namespace
}  // namespace px::net
