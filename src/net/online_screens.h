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
  int large = -1;   // the line drawn twice as large (an invite code), two rows high
};
constexpr int kLargeScale = 2;

// How wide the large font draws `text`, in pixels.
int LargeTextWidth(const std::string& text);
// `text` in lines no wider than kScreenLineWidth, broken at spaces (a word
// too long for a line is broken where it must be).
std::vector<std::string> FitLines(const std::string& text);

ScreenText WaitingScreen(uint16_t port, const std::vector<std::string>& addresses, bool turnedAway);
ScreenText ConnectingScreen(const std::string& target);
// Through px719-server: the host's invite code (empty while the server has
// not given it), the guest's code, and the path once known ("" before).
ScreenText CodeWaitingScreen(const std::string& code, const std::string& path, bool turnedAway);
ScreenText CodeConnectingScreen(const std::string& code, const std::string& path);
ScreenText LostScreen(uint32_t secondsLeft);
ScreenText BetweenScreen(bool host);

// The screens that close an online attempt or session; each stays until
// ENTER or ESC.
// The last six are px719-server's answers.
enum class Closing {
  CannotGoOnline, Refused, NoAnswer, PartnerLeft, Lost, WentApart,
  NoServer, WrongCode, CodeExpired, GameFull, Limit, ServerRefused
};
constexpr Closing kClosings[] = {Closing::CannotGoOnline, Closing::Refused,     Closing::NoAnswer,
                                 Closing::PartnerLeft,    Closing::Lost,        Closing::WentApart,
                                 Closing::NoServer,       Closing::WrongCode,   Closing::CodeExpired,
                                 Closing::GameFull,       Closing::Limit,       Closing::ServerRefused};
// `reason` (may be empty) says more, in the screens' words; `host` names
// the partner who left.
ScreenText ClosingScreen(Closing why, bool host, const std::string& reason);

}  // namespace px::net
