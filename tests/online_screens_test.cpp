// Every line of every online screen fits the screens' box in the large
// font, whatever the addresses, host names and reasons put into it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/online_screens.h"

namespace px::net {
namespace {

std::vector<ScreenText> EveryScreen() {
  const std::string longName(200, 'W');   // the widest letter, as one word
  const std::vector<std::string> addresses = {"255.255.255.255", "192.168.100.200"};
  std::vector<ScreenText> all = {
      WaitingScreen(65535, addresses, true), WaitingScreen(1, {}, false),
      ConnectingScreen("www.a-rather-long-host-name.example.org:65535"), ConnectingScreen(longName),
      LostScreen(30), BetweenScreen(true), BetweenScreen(false)};
  for (const Closing why : kClosings)
    for (const bool host : {true, false})
      for (const char* reason : {"", "UDP PORT 65535 IS IN USE", "THIS BUILD CANNOT JOIN AN IPV6 ADDRESS",
                                 "GAVE UP AFTER 30 S", "IT PLAYS ANOTHER VERSION"})
        all.push_back(ClosingScreen(why, host, reason));
  return all;
}

TEST(OnlineScreens, EveryLineFitsTheBox) {
  for (const ScreenText& s : EveryScreen()) {
    EXPECT_LE(LargeTextWidth(s.title), kScreenLineWidth) << s.title;
    EXPECT_FALSE(s.lines.empty()) << s.title;
    for (const std::string& line : s.lines) EXPECT_LE(LargeTextWidth(line), kScreenLineWidth) << s.title << ": " << line;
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
