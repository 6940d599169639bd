/*
 * Turns argv into a CommandLine by way of one static table, whose rows name an option, say whether
 * it takes a value and which words it accepts, and carry the function that stores the result.
 * ParseCommandLine looks up each option, checks its value and calls the row's function, while
 * UsageText prints the same rows, so a new row is parsed and documented at once. When two options
 * set the same field, the later one on the line wins.
 */
#include "shell/command_line.h"

#include <cstring>
#include <vector>

#ifndef PX_VERSION
#define PX_VERSION "0"
#endif
#ifndef PX_GIT_DESCRIBE
#define PX_GIT_DESCRIBE ""
#endif

namespace px {

namespace {

// The drawing back ends by the names the launcher shows: OpenGL, and SDL's
// Direct3D renderer on Windows or its software renderer elsewhere.
#ifdef _WIN32
constexpr const char* kRendererChoices = "opengl|direct3d";
constexpr const char* kSecondRenderer = "direct3d";
#else
// The second word must match kSecondRenderer: the parser accepts what this list holds, but
// RendererChoice answers -1 for a word it does not know.
constexpr const char* kRendererChoices = "opengl|software";
constexpr const char* kSecondRenderer = "software";
#endif

// `apply` is a plain function pointer, so the lambdas in the table cannot capture anything and
// reach the result only through their arguments.
struct Option {
  const char* name;
  const char* value;     // name of the value, or nullptr for a flag
  const char* choices;   // "a|b" when the value is one of a few words, else nullptr
  const char* help;
  void (*apply)(CommandLine&, const std::string& value);
  bool optional = false;   // the value may be left out (then it is "")
};

const std::vector<Option>& Options() {
  // Built on the first call and kept until the program exits, so the row pointers that Find hands
  // out stay valid. The --net-delay row reads just the first character of its value, which works
  // because its choices are single digits and are checked before `apply` runs: "3" gives '3' - '0'
  // = 3.
  static const std::vector<Option> options = {
      {"--help", nullptr, nullptr, "print this page and exit",
       [](CommandLine& c, const std::string&) { c.help = true; }},
      {"--version", nullptr, nullptr, "print the version and exit",
       [](CommandLine& c, const std::string&) { c.version = true; }},
      {"--windowed", nullptr, nullptr, "play in a window (remembered)",
       [](CommandLine& c, const std::string&) { c.displayMode = "windowed"; }},
      {"--fullscreen", nullptr, nullptr, "play full screen (remembered)",
       [](CommandLine& c, const std::string&) { c.displayMode = "fullscreen"; }},
      {"--renderer", "NAME", kRendererChoices, "choose the drawing back end before the launcher opens",
       [](CommandLine& c, const std::string& v) { c.renderer = v; }},
      {"--scale", "MODE", "fit|integer", "smooth scaling to fit, or whole multiples only (remembered)",
       [](CommandLine& c, const std::string& v) { c.scale = v; }},
      {"--verbose", nullptr, nullptr, "describe video, sound and file locations on stderr",
       [](CommandLine& c, const std::string&) { c.verbose = true; }},
      {"--record", "FILE", nullptr, "record the next game as a demo",
       [](CommandLine& c, const std::string& v) { c.recordFile = v; }},
      {"--playdemo", "FILE", nullptr, "play a demo back in the game window",
       [](CommandLine& c, const std::string& v) { c.playdemoFile = v; }},
      {"--timedemo", "FILE", nullptr, "play a demo flat out and print the frame rate",
       [](CommandLine& c, const std::string& v) { c.timedemoFile = v; }},
      {"--no-attract", nullptr, nullptr, "never start the self-playing demo on the main menu",
       [](CommandLine& c, const std::string&) { c.noAttract = true; }},
      {"--host", "[PORT]", nullptr, "host an online game for two on UDP PORT (default 27190)",
       [](CommandLine& c, const std::string& v) { c.host = true, c.hostPort = v; }, true},
      {"--join", "HOST[:PORT]", nullptr, "join the online game of HOST",
       [](CommandLine& c, const std::string& v) { c.join = v; }},
      {"--net-delay", "N", "0|1|2|3|4|5|6|7|8", "online: delay your own input by N frames, for fewer corrections",
       [](CommandLine& c, const std::string& v) { c.netDelay = v[0] - '0'; }},
  };
  return options;
}

const Option* Find(const std::string& name) {
  for (const Option& o : Options())
    if (name == o.name) return &o;
  return nullptr;
}

// Compares lengths before characters, so neither a part of a word nor the whole list passes:
// against "fit|integer", "fi" has 2 characters where the words have 3 and 7, and is refused.
bool IsChoice(const char* choices, const std::string& value) {
  const char* start = choices;
  while (true) {
    const char* bar = std::strchr(start, '|');
    const size_t len = bar ? static_cast<size_t>(bar - start) : std::strlen(start);
    if (value.size() == len && value.compare(0, len, start, len) == 0) return true;
    if (!bar) return false;
    start = bar + 1;
  }
}

}  // namespace

// Options are applied as they are met, so after a false return `out` already holds those that came
// before the bad one.
bool ParseCommandLine(int argc, const char* const* argv, CommandLine& out, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const Option* option = Find(arg);
    if (!option) {
      error = "px719: unknown option '" + arg + "' (try --help)";
      return false;
    }
    std::string value;
    // An optional value counts as left out at the end of the line or when the next argument starts
    // with '-': "--host --verbose" leaves the port empty and reads --verbose as the next option,
    // while "--host 4000" takes 4000.
    const bool leftOut = option->optional && (i + 1 >= argc || argv[i + 1][0] == '-');
    if (option->value && !leftOut) {
      if (i + 1 >= argc) {
        error = "px719: option '" + arg + "' needs a value (try --help)";
        return false;
      }
      // Stepping `i` here uses up the value, so the loop does not look it up as an option.
      value = argv[++i];
      if (option->choices && !IsChoice(option->choices, value)) {
        error = "px719: bad value '" + value + "' for '" + arg + "' (try --help)";
        return false;
      }
    }
    option->apply(out, value);
  }
  return true;
}

int RendererChoice(const CommandLine& c) {
  if (c.renderer == "opengl") return 0;
  if (c.renderer == kSecondRenderer) return 1;
  return -1;
}

std::string UsageText() {
  std::string text = "usage: px719 [OPTION]...\n";
  for (const Option& o : Options()) {
    std::string left = std::string("  ") + o.name;
    if (o.value) left += std::string(" ") + (o.choices ? o.choices : o.value);
    // Help texts line up at column 30: "  --help" has 8 characters and gets 22 spaces. The
    // --net-delay entry is 31 long with its choices, so it gets two spaces instead.
    if (left.size() < 30) left.resize(30, ' ');
    else left += "  ";
    text += left + o.help + "\n";
  }
  return text;
}

std::string VersionText() {
  std::string text = std::string("px719 ") + PX_VERSION;
  if (PX_GIT_DESCRIBE[0] != '\0') text += std::string(" (") + PX_GIT_DESCRIBE + ")";
  return text;
}

}  // namespace px
