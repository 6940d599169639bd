// The words of the online screens: the title and the lines each shows,
// every line kept to what fits the screens' box in the large font.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace px::net {

constexpr int kScreenBoxWidth = 760;
// The widest a line may be: the box less its borders and a margin.
constexpr int kScreenLineWidth = 720;

struct ScreenText {
  std::string title;
  std::vector<std::string> lines;
};

// How wide the large font draws `text`, in pixels.
int LargeTextWidth(const std::string& text);
// `text` in lines no wider than kScreenLineWidth, broken at spaces (a word
// too long for a line is broken where it must be).
std::vector<std::string> FitLines(const std::string& text);

ScreenText WaitingScreen(uint16_t port, const std::vector<std::string>& addresses, bool turnedAway);
ScreenText ConnectingScreen(const std::string& target);
ScreenText LostScreen(uint32_t secondsLeft);
ScreenText BetweenScreen(bool host);

// The screens that close an online attempt or session; each stays until
// ENTER or ESC.
enum class Closing { CannotGoOnline, Refused, NoAnswer, PartnerLeft, Lost, WentApart };
constexpr Closing kClosings[] = {Closing::CannotGoOnline, Closing::Refused, Closing::NoAnswer,
                                 Closing::PartnerLeft,    Closing::Lost,    Closing::WentApart};
// `reason` (may be empty) says more, in the screens' words; `host` names
// the partner who left.
ScreenText ClosingScreen(Closing why, bool host, const std::string& reason);

}  // namespace px::net
