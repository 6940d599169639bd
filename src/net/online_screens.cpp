/*
 * Builds the title and lines of each online screen as plain data and draws nothing. Text of
 * unknown length goes through Append, which wraps it with FitLines by the large font's glyph
 * widths; fixed phrases are pushed as they stand. Each builder depends only on its arguments, so a
 * screen can be built again whenever they change.
 */
#include "net/online_screens.h"

#include "render/text.h"

namespace px::net {

namespace {

constexpr int kLargeSpacing = 8;   // the large font's spacing between glyphs

// Changes ASCII letters only, whatever the locale; other bytes pass through.
std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// Empty text gives no lines, so an empty reason leaves no blank row on the screen.
void Append(std::vector<std::string>& lines, const std::string& text) {
  for (std::string& line : FitLines(text)) lines.push_back(std::move(line));
}

}  // namespace

// The spacing after the last glyph is counted too, so the width of joined strings is the sum of
// their widths. Ten glyphs that advance 20 measure 10 * (20 + 8) = 280.
int LargeTextWidth(const std::string& text) {
  int width = 0;
  for (unsigned char c : text) width += GlyphAdvance(GlyphFrame(c)) + kLargeSpacing;
  return width;
}

std::vector<std::string> FitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  // Joins the piece to the current line if both fit with the gap, otherwise closes that line and
  // starts a new one. The last line stays open and is pushed after the loop.
  auto add = [&](const std::string& piece, const std::string& gap) {
    if (!line.empty() && LargeTextWidth(line + gap + piece) <= kScreenLineWidth) {
      line += gap + piece;
      return;
    }
    if (!line.empty()) lines.push_back(line);
    line = piece;
  };
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find(' ', at);
    if (end == std::string::npos) end = text.size();
    std::string word = text.substr(at, end - at);
    at = end + 1;
    // Empty words come from leading or repeated spaces, which are thereby dropped.
    if (word.empty()) continue;
    // A word wider than a line goes in pieces that fit.
    while (LargeTextWidth(word) > kScreenLineWidth) {
      // A piece takes at least one character, so the word shrinks on each pass and the loop ends.
      // At 30 pixels a glyph, 24 fit in 720, and a word of 50 is cut into 24, 24 and 2.
      size_t n = 1;
      while (LargeTextWidth(word.substr(0, n + 1)) <= kScreenLineWidth) ++n;
      add(word.substr(0, n), " ");
      word = word.substr(n);
    }
    add(word, " ");
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

ScreenText WaitingScreen(uint16_t port, const std::vector<std::string>& addresses, bool turnedAway) {
  ScreenText s{"ONLINE GAME", {"WAITING FOR PLAYER 2", "UDP PORT " + std::to_string(port)}};
  for (const std::string& a : addresses) Append(s.lines, a);
  if (turnedAway) Append(s.lines, "A PLAYER OF ANOTHER VERSION WAS REFUSED");
  s.lines.push_back("ESC CANCELS");
  return s;
}

ScreenText ConnectingScreen(const std::string& target) {
  ScreenText s{"ONLINE GAME", {"CONNECTING TO"}};
  Append(s.lines, Upper(target));
  s.lines.push_back("ESC CANCELS");
  return s;
}

ScreenText CodeWaitingScreen(const std::string& code, const std::string& path, bool turnedAway) {
  ScreenText s{"ONLINE GAME", {"WAITING FOR PLAYER 2"}};
  if (code.empty()) {
    s.lines.push_back("ASKING THE SERVER FOR A CODE");
  } else {
    s.lines.push_back("THE INVITE CODE:");
    // Taken before the push, so it is the index the code is about to get: two lines are there
    // already, and the code becomes lines[2].
    s.large = static_cast<int>(s.lines.size());
    s.lines.push_back(code);
  }
  // Not wrapped, so the caller must pass a path that fits one line.
  if (!path.empty()) s.lines.push_back(path);
  if (turnedAway) Append(s.lines, "A PLAYER OF ANOTHER VERSION WAS REFUSED");
  s.lines.push_back("ESC CANCELS");
  return s;
}

ScreenText CodeConnectingScreen(const std::string& code, const std::string& path) {
  ScreenText s{"ONLINE GAME", {"JOINING THE GAME OF CODE", code}};
  s.lines.push_back(path.empty() ? "FINDING THE WAY" : path);
  s.lines.push_back("ESC CANCELS");
  return s;
}

ScreenText LostScreen(uint32_t secondsLeft) {
  return {"CONNECTION LOST", {"WAITING " + std::to_string(secondsLeft) + " S", "ESC LEAVES"}};
}

ScreenText BetweenScreen(bool host) {
  if (host) return {"GAME OVER", {"ENTER STARTS THE NEXT GAME", "ESC LEAVES"}};
  return {"GAME OVER", {"WAITING FOR PLAYER 1", "ESC LEAVES"}};
}

ScreenText ClosingScreen(Closing why, bool host, const std::string& reason) {
  ScreenText s;
  // There is no default case, so compilers that check switches over enums can warn when a new
  // Closing has no title here.
  switch (why) {
    case Closing::CannotGoOnline: s.title = "CANNOT GO ONLINE"; break;
    case Closing::Refused: s.title = "THE HOST REFUSED"; break;
    case Closing::NoAnswer: s.title = "NO ANSWER FROM THE HOST"; break;
    case Closing::PartnerLeft: s.title = host ? "PLAYER 2 LEFT" : "PLAYER 1 LEFT"; break;
    case Closing::Lost: s.title = "THE CONNECTION WAS LOST"; break;
    case Closing::WentApart: s.title = "THE GAMES WENT APART"; break;
    case Closing::NoServer: s.title = "NO SERVER"; break;
    case Closing::WrongCode: s.title = "WRONG CODE"; break;
    case Closing::CodeExpired: s.title = "CODE EXPIRED"; break;
    case Closing::GameFull: s.title = "GAME FULL"; break;
    case Closing::Limit: s.title = "REFUSED BY A LIMIT"; break;
    case Closing::ServerRefused: s.title = "THE SERVER REFUSED"; break;
  }
  Append(s.lines, reason);
  s.lines.push_back("PRESS ENTER");
  return s;
}

}  // namespace px::net
