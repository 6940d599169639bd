#include "net/online_options.h"

#include <cstdio>
#include <random>

namespace px::net {

bool WantsOnline(const CommandLine& c) { return c.host || !c.join.empty(); }

bool TakeOnlineOptions(CommandLine& c, NetOptions& out, std::string& error) {
  if (c.host && !c.join.empty()) {
    error = "px719: --host and --join cannot go together";
    return false;
  }
  if (!c.playdemoFile.empty() || !c.timedemoFile.empty()) {
    error = std::string("px719: ") + (c.playdemoFile.empty() ? "--timedemo" : "--playdemo") + " cannot go with " +
            (c.host ? "--host" : "--join");
    return false;
  }
  out.host = c.host;
  if (c.host && !c.hostPort.empty() && !ParsePort(c.hostPort, out.port)) {
    error = "px719: bad port '" + c.hostPort + "' for '--host' (1 to 65535)";
    return false;
  }
  if (!c.host && !ParseEndpoint(c.join, out.join, error)) {
    error = "px719: " + error;
    return false;
  }
  out.delay = c.netDelay;
  out.seed = std::random_device{}();
  out.recordFile = c.recordFile;
  c.recordFile.clear();
  c.noAttract = true;
  const bool verbose = c.verbose;
  // Mismatches and refusals always; the rest with --verbose.
  out.log = [verbose](const std::string& line) {
    if (verbose || line.find("mismatch") != std::string::npos || line.rfind("px719:", 0) == 0)
      std::fprintf(stderr, "%s\n", line.c_str());
  };
  return true;
}

}  // namespace px::net
