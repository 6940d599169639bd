// px719-headless: runs the real program on the recording platform, driven
// by a script of input, frame, state and observation commands.
//
//   px719-headless [--seed N] [--launcher] [--record FILE] SCRIPT|-
//   px719-headless --playdemo FILE                               (demo_modes.cpp)
//   px719-headless [--seed N] --autopilot 1|2 [--frames MAX] [--record FILE]   (autopilot_run.cpp)
//   px719-headless [--seed N] --host PORT | --join HOST[:PORT] [--autopilot] ...  (netplay_run.cpp)
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "autopilot_run.h"
#include "demo_modes.h"
#include "netplay_run.h"
#include "input/pads.h"
#include "platform/headless/headless_platform.h"
#include "platform/screenshot/sdl_replay.h"
#include "shell/program.h"
#include "shell/state_paths.h"

namespace {

// Also the status for a script that cannot be read and for a command that fails.
constexpr int kUsageError = 2;

// Not derived from std::exception, so it is caught only by the handler around the script loop in
// main.
struct Failure {
  std::string message;
};

// Being noreturn, it lets Run and Pad end on a call to it without returning a value.
[[noreturn]] void Fail(const std::string& message) { throw Failure{message}; }

// The whole word must be a number: for "12x" strtol stops at the x, so *end is not the terminator
// and the word is refused.
int ToInt(const std::string& text) {
  char* end = nullptr;
  long v = std::strtol(text.c_str(), &end, 10);
  // Out of int range (or of long, which strtol clamps) is no number either.
  if (text.empty() || *end != '\0' || v < INT_MIN || v > INT_MAX) Fail("not a number: " + text);
  return static_cast<int>(v);
}

// Splits at any whitespace, so a carriage return at the line's end disappears and a blank line
// gives an empty list.
std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// Everything after the first `skip` words of a line, trimmed.
std::string Rest(const std::string& line, int skip) {
  // For "set path  two words" and skip 2, each turn passes the blanks and then one word, leaving
  // pos on the blank after "path"; the result is "two words" with its inner spacing kept.
  size_t pos = 0;
  for (int i = 0; i < skip; ++i) {
    pos = line.find_first_not_of(" \t", pos);
    pos = line.find_first_of(" \t", pos);
    if (pos == std::string::npos) return "";
  }
  size_t start = line.find_first_not_of(" \t", pos);
  if (start == std::string::npos) return "";
  // Carriage returns count as trailing blanks, so scripts with CRLF line ends give the same
  // values.
  size_t end = line.find_last_not_of(" \t\r");
  return line.substr(start, end - start + 1);
}

// Turns script lines into calls on the platform, game and program, which it only refers to and
// which must outlive it. Input commands merely change the platform's state; the program advances
// through Frames. Run's result tells main whether to read on, while bad commands leave by way of
// Fail.
class Driver {
 public:
  Driver(px::HeadlessPlatform& platform, px::Game& game, px::Program& program)
      : p_(platform), g_(game), program_(program) {}

  // Runs one command; false once the program has ended.
  bool Run(const std::string& line) {
    std::vector<std::string> w = Words(line);
    if (w.empty()) return true;
    const std::string& cmd = w[0];
    if (cmd == "key") return Key(w);
    // The comma operator runs Need first, so a short line throws before w[1] is read.
    if (cmd == "mouse") return Need(w, 3), p_.SetMouse(ToInt(w[1]), ToInt(w[2])), true;
    if (cmd == "button") return Button(w);
    if (cmd == "press") return Press(w);
    if (cmd == "pad") return Pad(w);
    if (cmd == "click") return Click(w);
    // Without a count this is one frame; zero or a negative count steps nothing.
    if (cmd == "frame") return Frames(w.size() > 1 ? ToInt(w[1]) : 1);
    // Only a request: the driver notices the end after a later step, so a script needs a frame
    // after it.
    if (cmd == "close") return p_.RequestClose(), true;
    if (cmd == "nodisplay") return p_.SetNoDisplay(true), true;
    if (cmd == "set") return Set(w, line);
    if (cmd == "add") return Add(w);
    if (cmd == "dump") return Print(px::DumpState(g_, {w.begin() + 1, w.end()})), true;
    if (cmd == "draws") return Print(p_.LastFrameDraws()), true;
    if (cmd == "sounds") return Print(p_.TakeSoundLog()), true;
    if (cmd == "screenshot") return Screenshot(w);
    Fail("unknown command: " + cmd);
  }

  // Frames until the first main-loop pass is due; false when the program ended.
  bool StartMainLoop() {
    program_.RunToMainLoop();
    return !Ended();
  }

  // Can be asked repeatedly; reported_ keeps the "exit" line from being printed twice.
  bool Ended() {
    if (!program_.ended()) return false;
    if (!reported_) std::cout << "exit " << program_.exitStatus() << "\n";
    reported_ = true;
    return true;
  }

 private:
  // The count n includes the command word, so "mouse 10 20" has 3.
  static void Need(const std::vector<std::string>& w, size_t n) {
    if (w.size() < n) Fail("missing arguments: " + w[0]);
  }

  static void Print(const std::vector<std::string>& lines) {
    for (const std::string& l : lines) std::cout << l << "\n";
  }

  // Takes several key codes after one direction, as in "key down 37 38". They stay down until a
  // "key up".
  bool Key(const std::vector<std::string>& w) {
    Need(w, 3);
    if (w[1] != "down" && w[1] != "up") Fail("key needs down or up");
    for (size_t i = 2; i < w.size(); ++i) p_.SetKey(ToInt(w[i]), w[1] == "down");
    return true;
  }

  bool Button(const std::vector<std::string>& w) {
    Need(w, 3);
    if (w[2] != "down" && w[2] != "up") Fail("button needs down or up");
    p_.SetButton(ToInt(w[1]), w[2] == "down");
    return true;
  }

  // pad N plug|unplug, pad N button NAME down|up, pad N axis NAME VALUE
  bool Pad(const std::vector<std::string>& w) {
    Need(w, 3);
    const int slot = ToInt(w[1]);
    if (slot < 1 || slot > px::kPadSlots) Fail("pad slot must be 1 or 2: " + w[1]);
    if (w[2] == "plug" || w[2] == "unplug") return p_.PlugPad(slot, w[2] == "plug"), true;
    // Plugging needs three words, but button and axis also have a name and a value, hence the
    // second check.
    Need(w, 5);
    if (w[2] == "button") {
      const int button = px::PadButtonByName(w[3]);
      // The name lookups return 0 for an unknown name, so 0 must not reach the platform as a
      // button or axis.
      if (button == 0) Fail("unknown pad button: " + w[3]);
      if (w[4] != "down" && w[4] != "up") Fail("pad button needs down or up");
      return p_.SetPadButton(slot, button, w[4] == "down"), true;
    }
    if (w[2] == "axis") {
      const int axis = px::PadAxisByName(w[3]);
      if (axis == 0) Fail("unknown pad axis: " + w[3]);
      const int value = ToInt(w[4]);
      if (value < px::kPadAxisMin || value > px::kPadAxisMax) Fail("pad axis value out of range: " + w[4]);
      return p_.SetPadAxis(slot, axis, value), true;
    }
    Fail("pad needs plug, unplug, button or axis");
  }

  // Holds the key for exactly one step. The release happens even when that step ended the program,
  // and the result still reports the end.
  bool Press(const std::vector<std::string>& w) {
    Need(w, 2);
    int k = ToInt(w[1]);
    p_.SetKey(k, true);
    bool running = Frames(1);
    p_.SetKey(k, false);
    return running;
  }

  bool Click(const std::vector<std::string>& w) {
    Need(w, 3);
    // The pointer moves before button 1 goes down, so the step sees the press at the new position.
    p_.SetMouse(ToInt(w[1]), ToInt(w[2]));
    p_.SetButton(1, true);
    bool running = Frames(1);
    p_.SetButton(1, false);
    return running;
  }

  bool Frames(int n) {
    for (int i = 0; i < n; ++i) {
      program_.Step();
      // Checked after each step, so "frame 100" stops at the step that ends the program.
      if (Ended()) return false;
    }
    return true;
  }

  bool Set(const std::vector<std::string>& w, const std::string& line) {
    Need(w, 3);
    // The value comes from the raw line rather than from w, because it may contain spaces.
    if (!px::SetState(g_, w[1], Rest(line, 2))) Fail("unknown path or bad value: " + w[1]);
    return true;
  }

  bool Add(const std::vector<std::string>& w) {
    Need(w, 2);
    std::vector<std::pair<std::string, std::string>> fields;
    for (size_t i = 2; i < w.size(); ++i) {
      // Splits at the first '=' only: "a=b=c" becomes field "a" with value "b=c".
      size_t eq = w[i].find('=');
      if (eq == std::string::npos) Fail("expected FIELD=VALUE: " + w[i]);
      fields.emplace_back(w[i].substr(0, eq), w[i].substr(eq + 1));
    }
    std::string error;
    if (!px::AddEffect(g_, w[1], fields, error)) Fail(error);
    return true;
  }

  bool Screenshot(const std::vector<std::string>& w) {
    Need(w, 2);
    // A failed screenshot is only noted on stderr; the script goes on and the exit status is
    // unaffected.
    if (!p_.Screenshot(w[1])) std::cerr << "screenshot failed: " << w[1] << "\n";
    return true;
  }

  px::HeadlessPlatform& p_;
  px::Game& g_;
  px::Program& program_;
  bool reported_ = false;
};

// Cuts at the first '#' wherever it stands, so a value given to "set" cannot contain one.
std::string StripComment(const std::string& line) {
  size_t hash = line.find('#');
  return hash == std::string::npos ? line : line.substr(0, hash);
}

int Usage() {
  std::cerr << "usage: px719-headless [--seed N] [--launcher] [--record FILE] SCRIPT|-\n"
               "       px719-headless --playdemo FILE\n";
  return kUsageError;
}

}  // namespace

int main(int argc, char** argv) {
  // Netplay is tested first because its command line may also carry --autopilot, which the next
  // test would otherwise claim.
  if (px::WantsNetplay(argc, argv)) return px::RunNetplay(argc, argv);
  if (px::WantsAutopilot(argc, argv)) return px::RunAutopilot(argc, argv);
  px::ProgramOptions options;
  // Notes go to stderr, leaving stdout to the output of the script's commands.
  options.keptGameNote = [](const std::string& text) { std::cerr << "px719-headless: " << text << "\n"; };
  // A fixed seed lets the same script repeat the same run.
  options.seedFromClock = false;
  options.runLauncherAtOnce = true;
  std::string scriptName, recordFile;
  try {
    for (int i = 1; i < argc; ++i) {
      std::string a = argv[i];
      if (a == "--seed" && i + 1 < argc)
        options.seed = static_cast<uint32_t>(std::stoul(argv[++i]));
      else if (a == "--launcher")
        options.runLauncherAtOnce = false;
      else if (a == "--playdemo" && i + 1 < argc)
        return headless::PlayDemo(argv[++i]);
      else if (a == "--record" && i + 1 < argc)
        recordFile = argv[++i];
      else if (scriptName.empty())
        scriptName = a;
      else
        return Usage();
    }
  } catch (const std::exception&) {
    // std::stoul throws for a seed that is no number or too large, which ends here as a usage
    // error.
    return Usage();
  }
  if (scriptName.empty()) return Usage();

  std::ifstream file;
  if (scriptName != "-") {
    file.open(scriptName);
    if (!file) {
      std::cerr << "cannot read script: " << scriptName << "\n";
      return kUsageError;
    }
  }
  std::istream& script = scriptName == "-" ? std::cin : file;

  // Locals are destroyed in reverse order, so the driver and program go before the game they refer
  // to, and the game before its platform.
  px::HeadlessPlatform platform;
  platform.SetFrameReplay(px::MakeSdlReplay());
  auto game = std::make_unique<px::Game>(&platform);
  px::Program program(*game, options);
  Driver driver(platform, *game, program);
  std::unique_ptr<headless::Recording> recording;
  if (!recordFile.empty()) {
    recording = std::make_unique<headless::Recording>(recordFile, options.seed);
    // Attached before the main loop starts, so the recorder is in place before any command can
    // start a game.
    recording->Attach(*game, program);
  }
  try {
    // With --launcher this is skipped, and the script's own frames step through the launcher.
    if (options.runLauncherAtOnce && !driver.StartMainLoop()) return program.exitStatus();
    for (std::string line; std::getline(script, line);) {
      if (!driver.Run(StripComment(line))) break;
    }
  } catch (const Failure& f) {
    // Pushes out the results of earlier commands first, so they appear ahead of the error when
    // both streams share a terminal.
    std::cout.flush();
    std::cerr << "px719-headless: " << f.message << "\n";
    return kUsageError;
  }
  // Runs even after the program has ended, so a game still in progress is written. A failed
  // command has already returned above without it.
  const int recordStatus = recording ? recording->Finish(*game) : 0;
  std::cout.flush();
  // The program's own status takes precedence; the recording's counts only when the script ran out
  // first.
  if (program.ended()) return program.exitStatus();
  return recordStatus;
}
