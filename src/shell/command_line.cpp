/*
 * Turns the program's arguments into a CommandLine and writes the usage page, the version line and
 * the roff manual page. One table of options feeds the parser, the usage page and the OPTIONS
 * section of the manual, so an entry added there is parsed and documented together. The parser
 * walks the arguments from left to right, finds each one's entry, takes and checks a value where
 * one is due, then calls the entry's function to store it. Options are only recorded here as plain
 * fields; acting on them is left to the caller.
 */
#include "shell/command_line.h"

#include <cctype>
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
// Must stay the same word as the second choice above: the parser accepts a name from that list,
// and RendererChoice compares with this one. If they differed, an accepted name would come out as
// -1, as if none had been given.
constexpr const char* kSecondRenderer = "direct3d";
#else
constexpr const char* kRendererChoices = "opengl|software";
constexpr const char* kSecondRenderer = "software";
#endif

// A row of the option table. The parser decides from `value` and `optional` whether to take the
// next argument, and `choices` limits what that argument may be.
struct Option {
  const char* name;
  const char* value;     // name of the value, or nullptr for a flag
  const char* choices;   // "a|b" when the value is one of a few words, else nullptr
  const char* help;
  // A plain function pointer, so the lambdas in the table cannot capture anything. It is called
  // with an empty string for a flag and for an optional value that was left out.
  void (*apply)(CommandLine&, const std::string& value);
  bool optional = false;   // the value may be left out (then it is "")
};

// Built on the first call and never changed afterwards, so the pointers Find returns stay valid.
// The order of the rows is the order on the usage and manual pages.
const std::vector<Option>& Options() {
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
      {"--playdemo", "DEMO", nullptr, "play a demo (a file, or a shipped demo's name) in the game window",
       [](CommandLine& c, const std::string& v) { c.playdemoFile = v; }},
      {"--timedemo", "DEMO", nullptr, "play a demo flat out and print the frame rate",
       [](CommandLine& c, const std::string& v) { c.timedemoFile = v; }},
      {"--no-attract", nullptr, nullptr, "never start the self-playing demo on the main menu",
       [](CommandLine& c, const std::string&) { c.noAttract = true; }},
      {"--host", "[PORT]", nullptr, "host an online game for two on UDP PORT (default 27190)",
       [](CommandLine& c, const std::string& v) { c.host = true, c.hostPort = v; }, true},
      {"--join", "HOST[:PORT]|CODE", nullptr, "join the online game of HOST, or of an invite code or link",
       [](CommandLine& c, const std::string& v) { c.join = v; }},
      {"--server", "HOST[:PORT]|none", nullptr, "online: meet through px719-server HOST (remembered; none forgets)",
       [](CommandLine& c, const std::string& v) { c.server = v; }},
      {"--net-delay", "N", "0|1|2|3|4|5|6|7|8", "online: delay your own input by N frames, for fewer corrections",
       [](CommandLine& c, const std::string& v) { c.netDelay = v[0] - '0'; }},
  };
  return options;
}

// Compares the whole argument and minds case, so "--scale=fit" is not found; the value has to be
// an argument of its own.
const Option* Find(const std::string& name) {
  for (const Option& o : Options())
    if (name == o.name) return &o;
  return nullptr;
}

// Checks the value against each piece between the bars. For "fit|integer" and the value "integer",
// the first piece has length 3 against 7 and fails, `start` moves past the bar, and the last piece
// matches. Comparing lengths first keeps a beginning such as "int" from passing.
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

// Accepts the scheme in either case. Only the argument is lowered, so `scheme` itself must be
// written in lower case. The cast matters because std::tolower is undefined for negative char
// values, which bytes above 127 can be.
bool IsInviteLink(const std::string& arg) {
  const std::string scheme = "px719://";
  if (arg.size() < scheme.size()) return false;
  for (size_t i = 0; i < scheme.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(arg[i])) != scheme[i]) return false;
  return true;
}

}  // namespace

// Stops at the first bad argument, and `out` then keeps what the earlier ones set. Options that
// write the same field replace one another, so "--windowed --fullscreen" ends as full screen.
bool ParseCommandLine(int argc, const char* const* argv, CommandLine& out, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const Option* option = Find(arg);
    // An invite link as the only word (the desktop opens px719:// links so)
    // is a join; the online options read it.
    if (!option && IsInviteLink(arg)) {
      out.join = arg;
      continue;
    }
    if (!option) {
      error = "px719: unknown option '" + arg + "' (try --help)";
      return false;
    }
    std::string value;
    // Only an optional value gives way to a following option: "--host --verbose" leaves the port
    // empty and reads --verbose next. A required value is taken whatever it begins with, so
    // "--record -x" records to a file named "-x".
    const bool leftOut = option->optional && (i + 1 >= argc || argv[i + 1][0] == '-');
    if (option->value && !leftOut) {
      if (i + 1 >= argc) {
        error = "px719: option '" + arg + "' needs a value (try --help)";
        return false;
      }
      // Advancing `i` here keeps the loop from reading the value as an option of its own.
      value = argv[++i];
      // The --net-delay entry relies on this check, as it converts only the first character: "3"
      // gives 3, while "10" is not among the choices and is refused before it gets there.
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
    // Help texts start at column 30 where the left part is shorter than that. The --net-delay row
    // is 31 characters long with its choices, so it gets two spaces instead and its help starts at
    // 33.
    if (left.size() < 30) left.resize(30, ' ');
    else left += "  ";
    text += left + o.help + "\n";
  }
  return text;
}

namespace {

// Text for roff: backslashes and hyphens escaped (so that options come out
// as the ASCII minus a terminal can paste), and a leading dot or quote kept
// from being read as a request.
std::string Roff(const std::string& text) {
  // Each character is escaped once in a single pass, so added backslashes are not escaped again:
  // "--no-attract" becomes "\-\-no\-attract". The "\&" put before a leading dot or quote prints
  // nothing.
  std::string out;
  if (!text.empty() && (text[0] == '.' || text[0] == '\'')) out += "\\&";
  for (char c : text) {
    if (c == '\\') out += "\\e";
    else if (c == '-') out += "\\-";
    else out += c;
  }
  return out;
}

// The words of the page around the options: what the game is, its files,
// environment and exit status.
constexpr const char* kManualDescription =
    ".SH DESCRIPTION\n"
    "PX\\-719 is an action game for one or two players at one keyboard.\n"
    "A squad of six crew members explores an alien\\-infested station room by room;\n"
    "each room is a 360\\-degree panorama that turns when the crosshair is pushed\n"
    "against the edge of the view.\n"
    "Clear the slime of the hive, then bring every living crew member back to the\n"
    "entry room.\n"
    ".PP\n"
    "A small launcher comes first: RUN GAME opens the game display, CHANGE MODE\n"
    "switches the drawing back end, QUIT or ESC ends the program.\n"
    "In the menus the arrow keys and ENTER choose and ESC goes back; OPTIONS, KEYS\n"
    "changes either player's keys.\n"
    "Alt+Enter or F11 switches between a window and full screen.\n"
    "Gamepads work beside the keyboard.\n";

// Already roff, so it is appended as it stands; Roff() would turn "\fB" into "\efB" and print it
// as text. Hyphens and backslashes in new wording have to be escaped by hand.
constexpr const char* kManualTail =
    ".SH FILES\n"
    ".TP\n"
    ".I $XDG_DATA_HOME/px719/\n"
    "or\n"
    ".I ~/.local/share/px719/\n"
    "when XDG_DATA_HOME is not set: the files the game writes,\n"
    ".B api.dat\n"
    "(the launcher's choice),\n"
    ".B opt.dat\n"
    "(settings and key bindings),\n"
    ".B display.cfg\n"
    "(window or full screen, scaling, window size), and\n"
    ".B save.dat\n"
    "(the game in progress when the program last ended).\n"
    "A working directory that holds api.dat or opt.dat keeps them all there.\n"
    ".TP\n"
    ".I /usr/share/px719/music/\n"
    "the music, unless the working directory has data/music.\n"
    ".TP\n"
    ".I /usr/share/px719/demos/\n"
    "the shipped demos, played by name (\\fB\\-\\-playdemo failed\\fR),\n"
    "unless the working directory has data/demos.\n"
    ".SH EXIT STATUS\n"
    "0 when the game is quit; 1 without a display or a window, or for a demo that\n"
    "cannot be played; 2 for a bad command line.\n";

}  // namespace

std::string ManualPage(const std::string& date) {
  std::string page = ".TH PX719 6 \"" + date + "\" \"px719 " + PX_VERSION + "\" \"Games\"\n";
  page += ".SH NAME\npx719 \\- action game: a squad of six against an alien\\-infested station\n";
  page += ".SH SYNOPSIS\n.B px719\n[\\fIOPTION\\fR]...\n";
  page += kManualDescription;
  page += ".SH OPTIONS\n";
  // The line breaks carry meaning here: .TP takes the next line as the tag and the text after it
  // as the indented body, so name and value share one line and the help follows on its own.
  for (const Option& o : Options()) {
    page += ".TP\n\\fB" + Roff(o.name) + "\\fR";
    if (o.value) page += " \\fI" + Roff(o.choices ? o.choices : o.value) + "\\fR";
    page += "\n" + Roff(o.help) + "\n";
  }
  return page + kManualTail;
}

std::string VersionText() {
  std::string text = std::string("px719 ") + PX_VERSION;
  if (PX_GIT_DESCRIBE[0] != '\0') text += std::string(" (") + PX_GIT_DESCRIBE + ")";
  return text;
}

}  // namespace px
