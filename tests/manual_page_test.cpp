// The manual page px719(6), made from the command-line table: rendered by
// man, it lists every option of --help with the same value and words, and
// groff has nothing to warn about.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "shell/command_line.h"
#include "shell_fixture.h"

namespace px {
namespace {

std::string ReadText(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs of white space as one space, the text between single spaces.
std::string Squeezed(const std::string& text) {
  std::istringstream words(text);
  std::string out = " ";
  for (std::string word; words >> word;) out += word + " ";
  return out;
}

// "--name VALUE" and the help words of each option line of --help.
std::vector<std::pair<std::string, std::string>> UsageEntries() {
  std::vector<std::pair<std::string, std::string>> entries;
  std::istringstream lines(UsageText());
  std::string line;
  std::getline(lines, line);  // "usage: ..."
  while (std::getline(lines, line)) {
    const size_t gap = line.find("  ", 2);
    entries.emplace_back(Squeezed(line.substr(0, gap)), Squeezed(line.substr(gap)));
  }
  return entries;
}

TEST(ManualPage, ManShowsEveryHelpLineWithoutWarnings) {
  testing::TempWorkDir dir;
  std::ofstream("px719.6") << ManualPage("2026-01-02");
  // Not a terminal: man leaves out bold and underlining. Wide enough that
  // no option line wraps.
  const int raw = std::system("MANWIDTH=200 LC_ALL=C.UTF-8 man --warnings -l ./px719.6 >page.txt 2>warnings.txt");
  ASSERT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << ReadText("warnings.txt");
  EXPECT_EQ(ReadText("warnings.txt"), "");
  const std::string page = ReadText("page.txt");
  const std::string text = Squeezed(page);
  const size_t options = text.find(" OPTIONS "), files = text.find(" FILES ");
  ASSERT_NE(options, std::string::npos);
  ASSERT_NE(files, std::string::npos);
  const std::string section = text.substr(options, files + 1 - options);
  const auto entries = UsageEntries();
  ASSERT_GE(entries.size(), 10u);
  // Each option with its value and help words, in ASCII as --help prints them.
  for (const auto& [option, help] : entries)
    EXPECT_NE(section.find(option + help.substr(1)), std::string::npos) << option << "|" << help << "\n" << page;
  EXPECT_NE(text.find(" PX719(6) "), std::string::npos);
  EXPECT_NE(text.find(" 2026-01-02 "), std::string::npos) << "the date given";
  EXPECT_NE(text.find(" " + VersionText().substr(0, VersionText().find(' ', 6)) + " "), std::string::npos)
      << "the version";
}

}  // namespace
}  // namespace px
