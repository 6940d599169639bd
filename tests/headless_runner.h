// Runs the built px719-headless on a script in a fresh temporary working
// directory and collects its output and exit status.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "shell_fixture.h"

namespace px::testing {

struct HeadlessRun {
  int status = -1;
  std::vector<std::string> out;
  std::string err;

  bool Has(const std::string& line) const {
    for (const std::string& l : out)
      if (l == line) return true;
    return false;
  }
  // The value printed by dump for one path ("" when absent).
  std::string Value(const std::string& path) const {
    for (const std::string& l : out)
      if (l.rfind(path + " ", 0) == 0) return l.substr(path.size() + 1);
    return "";
  }
};

// Runs the script in the current working directory. The script and the
// driver's stderr live outside it, so that the directory may be read-only.
inline HeadlessRun RunHeadless(const std::string& script, const std::string& args = "") {
  static int counter = 0;
  const std::string base = (std::filesystem::temp_directory_path() /
                            ("px719-run-" + std::to_string(getpid()) + "-" + std::to_string(++counter)))
                               .string();
  const std::string scriptFile = base + ".txt", errFile = base + ".err";
  {
    std::ofstream s(scriptFile);
    s << script;
  }
  std::string cmd = std::string(PX_HEADLESS_BIN) + " " + args + " " + scriptFile + " 2>" + errFile;
  HeadlessRun run;
  FILE* pipe = popen(cmd.c_str(), "r");
  if (pipe == nullptr) return run;
  std::string text;
  char buf[4096];
  for (size_t n; (n = fread(buf, 1, sizeof buf, pipe)) > 0;) text.append(buf, n);
  int raw = pclose(pipe);
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  std::istringstream lines(text);
  for (std::string l; std::getline(lines, l);) run.out.push_back(l);
  std::ifstream e(errFile);
  run.err.assign(std::istreambuf_iterator<char>(e), std::istreambuf_iterator<char>());
  std::filesystem::remove(scriptFile);
  std::filesystem::remove(errFile);
  return run;
}

inline void CopyMusic() {
  std::filesystem::create_directories("data/music");
  for (const char* t : {"track0.ogg", "track1.ogg"})
    std::filesystem::copy_file(std::string(PX_SOURCE_DIR) + "/data/music/" + t, std::string("data/music/") + t,
                               std::filesystem::copy_options::overwrite_existing);
}

}  // namespace px::testing
