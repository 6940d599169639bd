// The command line of px719: every option, its parsing and the usage page.
#pragma once

#include <string>

namespace px {

struct CommandLine {
  bool help = false;
  bool version = false;
  bool verbose = false;
  std::string displayMode;  // "", "windowed" or "fullscreen"
  std::string renderer;     // "", "opengl" or "software" ("direct3d" on Windows)
  std::string scale;        // "", "fit" or "integer"
  std::string recordFile;   // --record FILE
  std::string playdemoFile; // --playdemo DEMO: a file or a shipped demo's name
  std::string timedemoFile; // --timedemo DEMO
  bool noAttract = false;
  bool host = false;        // --host [PORT]
  std::string hostPort;     // "" for the default port
  std::string join;         // --join HOST[:PORT] | CODE | px719://SERVER[:PORT]/join/CODE
  std::string server;       // --server HOST[:PORT] | none
  int netDelay = 0;         // --net-delay N
};

// Parses argv[1..argc-1]. On a bad command line returns false with `error`
// set to the one line to print (without a newline).
bool ParseCommandLine(int argc, const char* const* argv, CommandLine& out, std::string& error);

// The launcher's back-end choice --renderer asks for: 0 OpenGL, 1 the second
// back end (software, Direct3D on Windows); -1 when not given.
int RendererChoice(const CommandLine& c);

// The --help page: one line per option.
std::string UsageText();
// "px719 VERSION", with the build's git description where it had one.
std::string VersionText();

// The manual page px719(6) in roff, with one entry per option of the --help
// page; `date` (YYYY-MM-DD) goes in its header. The build writes it with
// tools/manpage.
std::string ManualPage(const std::string& date);

}  // namespace px
