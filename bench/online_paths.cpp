// px719-online-paths-bench [ROUNDS]: the time from a guest's JOIN to its
// first frame of play on each path through px719-server, over the home
// networks of the online tests (network namespaces, root only). Prints one
// line per path: the path the games took, then the median, lowest and
// highest time over ROUNDS games (default 5).
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "net/netns.h"

namespace {

using px::testing::CableFaults;
using px::testing::HomeNetworks;
using px::testing::Nat;
using px::testing::Process;

// Runs a set of full games per path and times them from the processes' own printed output. For
// each round main calls Play, which builds fresh networks, then starts the server, the host and
// the guest in that order, since the guest needs the code that the host prints once it is
// connected to play. The results come back in a Round, and main leaves rounds without a time out
// of the figures.
struct Path {
  const char* name;
  Nat nat;
  CableFaults cable;
  const char* guestNs;
};

struct Round {
  // Stays -1 when no time was found, so a real time of 0 ms still counts.
  int ms = -1;
  std::string path;
};

// Returns the first capture group, so a form needs at least one; an empty result means nothing
// matched yet.
std::string Find(const std::string& text, const std::regex& form) {
  std::smatch m;
  return std::regex_search(text, m, form) ? std::string(m[1]) : "";
}

Round Play(const Path& p, int round) {
  HomeNetworks net(p.nat, p.cable);
  if (!net.ok()) {
    std::fprintf(stderr, "cannot make the networks: %s\n", net.failed().c_str());
    return {};
  }
  const std::string server = std::string(px::testing::kServerIp) + ":27191";
  Process& srv = net.Start("pub", "bench_server", std::string(PX_SERVER_BIN) + " --bind " + px::testing::kServerIp +
                                                      " --udp-port 27191 --http-port 8719");
  // Waits up to 250 x 20 ms, about 5 s, for the server to print its udp line.
  for (int i = 0; i < 250 && srv.out().find("udp") == std::string::npos; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const std::string tag = std::to_string(round);
  Process& host = net.Start("a", "bench_host" + tag, std::string(PX_HEADLESS_BIN) + " --server " + server +
                                                        " --host --autopilot --frames 60");
  std::string code;
  // Polls for about 10 s at most, and stops early if the host has exited, as no code can come
  // after that.
  for (int i = 0; i < 500 && code.empty() && !host.Exited(); ++i) {
    code = Find(host.out(), std::regex("netplay: code (\\S+)"));
    if (code.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  Process& guest = net.Start(p.guestNs, "bench_guest" + tag, std::string(PX_HEADLESS_BIN) + " --server " + server +
                                                                 " --join " + code + " --autopilot --verbose");
  guest.Wait(60);
  host.Wait(10);
  Round r;
  // The time is read from the guest's error output, the path from its standard output.
  const std::string ms = Find(guest.err(), std::regex("first frame of play (\\d+) ms"));
  if (!ms.empty()) r.ms = std::atoi(ms.c_str());
  r.path = Find(guest.out(), std::regex("path=(\\w+)"));
  // The processes' output files, named after the networks.
  const std::string prefix = net.OutFile("");
  for (const auto& f : std::filesystem::directory_iterator("."))
    if (f.path().filename().string().rfind(prefix, 0) == 0) std::filesystem::remove(f.path());
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  // Text that is not a number gives 0 from atoi, which max raises to 1.
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  if (getuid() != 0) {
    std::printf("online paths: skipped (network namespaces need root)\n");
    return 0;
  }
  const Path paths[] = {
      {"same network", Nat::KeepsPort, {}, "a"},
      {"through routers", Nat::KeepsPort, {}, "b"},
      {"relayed", Nat::FullyRandom, {}, "b"},
      {"through routers, 40+-15 ms 3 % loss", Nat::KeepsPort, {40, 15, 0.03}, "b"},
      {"relayed, 40+-15 ms 3 % loss", Nat::FullyRandom, {40, 15, 0.03}, "b"},
  };
  std::printf("time from JOIN to the first frame of play, %d games each\n", rounds);
  for (const Path& p : paths) {
    std::vector<int> ms;
    std::string taken;
    for (int i = 0; i < rounds; ++i) {
      const Round r = Play(p, i);
      if (r.ms >= 0) ms.push_back(r.ms);
      // The last round that reported a path decides the one printed, even if earlier rounds took
      // another.
      if (!r.path.empty()) taken = r.path;
    }
    if (ms.empty()) {
      std::printf("%-40s no game reached play\n", p.name);
      continue;
    }
    std::sort(ms.begin(), ms.end());
    // With five times this picks index 2, the middle one; with four it also picks index 2, the
    // higher of the middle two.
    std::printf("%-40s path=%-8s median %5d ms  (lowest %d, highest %d)\n", p.name, taken.c_str(), ms[ms.size() / 2],
                ms.front(), ms.back());
  }
  return 0;
}
