// Home networks in network namespaces, made by a test and removed by it:
// a "public" namespace holding px719-server, and two homes, each a router
// namespace with nftables NAT in front of a player's namespace. The routers
// drop whatever comes from outside that answers nothing sent from inside,
// as home routers do. One home's cable may run through px719-linkemu (delay,
// jitter, loss). Everything lives in namespaces named after this process,
// removed with their processes at the end, also when a test fails; the
// machine's own interfaces, routes and rules are never touched.
#pragma once

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "net/netplay_process.h"

namespace px::testing {

enum class Nat { KeepsPort, FullyRandom };

struct CableFaults {
  int delayMs = 0, jitterMs = 0;
  double loss = 0;
  bool any() const { return delayMs || jitterMs || loss > 0; }
};

inline constexpr const char* kServerIp = "203.0.113.1";
// Run before a command: it is killed when the test process ends, however
// it ends, so that nothing of a test outlives it.
inline const std::string kDiesWithTheTest = "exec setpriv --pdeathsig KILL ";

inline bool Run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

// Namespaces of test processes that are gone (killed past a deadline) are
// removed before new ones are made.
inline void RemoveStaleNamespaces() {
  FILE* list = popen("ip netns list 2>/dev/null", "r");
  if (!list) return;
  char line[256];
  std::vector<std::string> stale;
  while (std::fgets(line, sizeof line, list)) {
    unsigned pid = 0;
    char rest[64] = {};
    if (std::sscanf(line, "pxt%u%63s", &pid, rest) == 2 && pid != 0 && kill(static_cast<pid_t>(pid), 0) != 0)
      stale.push_back(std::string(line, std::string(line).find_first_of(" \n")));
  }
  pclose(list);
  for (const std::string& ns : stale) Run("ip netns del " + ns);
}

class HomeNetworks {
 public:
  // Both homes use the same private network (as many routers do): the
  // partner's local address is then no way to it.
  HomeNetworks(Nat nat, CableFaults guestCable) {
    static int made = 0;
    RemoveStaleNamespaces();
    prefix_ = "pxt" + std::to_string(getpid()) + "n" + std::to_string(++made);
    ok_ = Do("ip -V") && Do("nft --version") && Make(nat, guestCable);
  }
  ~HomeNetworks() {
    processes_.clear();   // killed first: nothing runs in a namespace when it goes
    emulator_.reset();
    for (const std::string& ns : namespaces_) Run("ip netns del " + ns);
  }
  HomeNetworks(const HomeNetworks&) = delete;
  HomeNetworks& operator=(const HomeNetworks&) = delete;

  bool ok() const { return ok_; }
  // The first command that failed while the networks were made.
  const std::string& failed() const { return failed_; }
  std::string Ns(const std::string& name) const { return prefix_ + name; }
  // A program run in namespace `ns` ("pub", "a" or "b"), killed at the end,
  // or when the test process dies before it can.
  Process& Start(const std::string& ns, const std::string& name, const std::string& command) {
    processes_.push_back(std::make_unique<Process>(prefix_ + name, kDiesWithTheTest + "ip netns exec " + Ns(ns) + " " +
                                                                       command));
    return *processes_.back();
  }
  std::string OutFile(const std::string& name) const { return prefix_ + name; }

 private:
  bool Do(const std::string& command) {
    if (Run(command)) return true;
    if (failed_.empty()) failed_ = command;
    return false;
  }
  bool Namespace(const std::string& name) {
    if (!Do("ip netns add " + Ns(name))) return false;
    namespaces_.push_back(Ns(name));
    return Do("ip -n " + Ns(name) + " link set lo up");
  }
  bool In(const std::string& ns, const std::string& command) { return Do("ip -n " + Ns(ns) + " " + command); }

  bool Home(const std::string& router, const std::string& player, const std::string& publicIp, Nat nat,
            CableFaults cable) {
    if (!Namespace(router) || !Namespace(player)) return false;
    // The cable to the public network: a veth pair, or two TAP devices
    // joined by the link emulator.
    if (!cable.any()) {
      if (!In(router, "link add wan type veth peer name " + router + " netns " + Ns("pub"))) return false;
    } else {
      emulator_ = std::make_unique<Process>(
          prefix_ + "linkemu", kDiesWithTheTest + PX_LINKEMU_BIN + " " + Ns(router) + " wan " + Ns("pub") + " " + router +
                                   " --delay " + std::to_string(cable.delayMs) + " --jitter " +
                                   std::to_string(cable.jitterMs) + " --loss " + std::to_string(cable.loss));
      bool ready = false;
      for (int i = 0; i < 200 && !ready && !emulator_->Exited(); ++i) {
        ready = emulator_->out().find("linkemu: ready") != std::string::npos;
        if (!ready) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      if (!ready) {
        failed_ = "px719-linkemu: " + emulator_->err();
        return false;
      }
    }
    const std::string natRule = nat == Nat::KeepsPort ? "masquerade" : "snat to " + publicIp + " fully-random";
    const std::string rules =
        "table ip nat {\n"
        "  chain post {\n"
        "    type nat hook postrouting priority srcnat;\n"
        "    oifname \"wan\" " + natRule + "\n"
        "  }\n"
        "}\n"
        "table inet filter {\n"
        "  chain passing {\n"
        "    type filter hook forward priority filter; policy accept;\n"
        "    ct state established,related accept\n"
        "    iifname \"wan\" drop\n"
        "  }\n"
        "  chain arriving {\n"
        "    type filter hook input priority filter; policy accept;\n"
        "    ct state established,related accept\n"
        "    iifname \"wan\" drop\n"
        "  }\n"
        "}\n";
    const std::string rulesFile = prefix_ + router + ".nft";
    if (FILE* f = std::fopen(rulesFile.c_str(), "w")) {
      std::fputs(rules.c_str(), f);
      std::fclose(f);
    }
    const bool ok =
        In("pub", "link set " + router + " master br0") && In("pub", "link set " + router + " up") &&
        In(router, "addr add " + publicIp + "/24 dev wan") && In(router, "link set wan up") &&
        In(router, "link add lan type veth peer name eth0 netns " + Ns(player)) &&
        In(router, "addr add 192.168.1.1/24 dev lan") && In(router, "link set lan up") &&
        In(player, "addr add 192.168.1.2/24 dev eth0") && In(player, "link set eth0 up") &&
        In(player, "route add default via 192.168.1.1") &&
        Do("ip netns exec " + Ns(router) + " sysctl -w net.ipv4.ip_forward=1") &&
        Do("ip netns exec " + Ns(router) + " nft -f " + rulesFile);
    std::remove(rulesFile.c_str());
    return ok;
  }

  bool Make(Nat nat, CableFaults guestCable) {
    return Namespace("pub") && In("pub", "link add br0 type bridge") &&
           In("pub", std::string("addr add ") + kServerIp + "/24 dev br0") && In("pub", "link set br0 up") &&
           Home("ra", "a", "203.0.113.2", nat, {}) && Home("rb", "b", "203.0.113.3", nat, guestCable);
  }

  std::string prefix_, failed_;
  bool ok_ = false;
  std::vector<std::string> namespaces_;
  std::unique_ptr<Process> emulator_;
  std::vector<std::unique_ptr<Process>> processes_;
};

// Runs `body` on a thread of its own inside namespace `ns` (setns changes
// the calling thread only).
template <typename Body>
bool InNamespace(const std::string& ns, Body body) {
  bool entered = false;
  std::thread t([&] {
    const int fd = open(("/run/netns/" + ns).c_str(), O_RDONLY | O_CLOEXEC);
    entered = fd >= 0 && setns(fd, CLONE_NEWNET) == 0;
    if (fd >= 0) close(fd);
    if (entered) body();
  });
  t.join();
  return entered;
}

}  // namespace px::testing
