// Two px719-headless autopilots in one online session, the guest reaching
// the host through px719-netproxy: the host started first, the proxy in
// between, each side to its end within a deadline. What both printed last
// (`netplay: OUTCOME frames=N digest HEX rollbacks=R resyncs=S`) is parsed,
// and the timings and rollback counts are printed for the log.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "netplay_process.h"

namespace px::testing {

struct NetplayLine {
  bool found = false;
  std::string outcome, digest;
  long frames = -1, rollbacks = -1, resyncs = -1;
};

// The last `netplay:` line of a run.
inline NetplayLine ParseNetplay(const std::vector<std::string>& lines) {
  NetplayLine n;
  for (const std::string& l : lines) {
    if (l.rfind("netplay: ", 0) != 0) continue;
    char outcome[32] = "", digest[32] = "";
    long frames = 0, rollbacks = 0, resyncs = 0;
    if (std::sscanf(l.c_str(), "netplay: %31s frames=%ld digest %31s rollbacks=%ld resyncs=%ld", outcome, &frames,
                    digest, &rollbacks, &resyncs) == 5) {
      n = {true, outcome, digest, frames, rollbacks, resyncs};
    }
  }
  return n;
}

// A count of the proxy's closing report: ProxyCount(out, "to-server", "cut").
inline long ProxyCount(const std::string& proxy_out, const std::string& direction, const std::string& counter) {
  for (const std::string& l : TextLines(proxy_out)) {
    if (l.rfind("netproxy: " + direction + " ", 0) != 0) continue;
    const size_t at = l.find(" " + counter + "=");
    if (at != std::string::npos) return std::stol(l.substr(at + counter.size() + 2));
  }
  return -1;
}

inline std::string Headless() { return std::string("SDL_AUDIODRIVER=dummy ") + PX_HEADLESS_BIN; }

struct SessionSetup {
  std::string name;             // for the log
  int seed = 1;
  int frames = 1200;            // the host's --frames
  std::string faults;           // px719-netproxy's fault options
  std::string host_env, guest_env;    // VAR=value ... before each command
  std::string host_args, guest_args;  // more options of each side
  std::string guest_program = Headless();  // another build of the driver for the guest
  bool record = true;           // --record host.dem / guest.dem
  int deadline_s = 300;
};

struct SideResult {
  int status = -1;
  bool timed_out = false;
  double seconds = 0;
  NetplayLine line;
  std::string out, err;
};

struct SessionResult {
  SideResult host, guest;
  std::string proxy_out;
  int host_port = 0, proxy_port = 0;
};

inline std::ostream& operator<<(std::ostream& os, const SideResult& s) {
  return os << "status " << s.status << (s.timed_out ? " (killed at the deadline)" : "") << "\n--- stdout\n"
            << s.out << "--- stderr\n"
            << s.err;
}

// Starts the host, the proxy and the guest in the working directory, and
// calls `during` (if any) while both sides play.
template <class During>
SessionResult RunSession(const SessionSetup& s, During during) {
  SessionResult r;
  r.host_port = FreeUdpPort();
  r.proxy_port = FreeUdpPort();
  // The host's --frames ends the game on both sides.
  Process host("host", s.host_env + " " + Headless() + " --seed " + std::to_string(s.seed) + " --host " +
                           std::to_string(r.host_port) + " --autopilot --frames " + std::to_string(s.frames) + " " +
                           (s.record ? "--record host.dem " : "") + s.host_args);
  Process proxy("proxy", std::string(PX_NETPROXY_BIN) + " --listen 127.0.0.1:" + std::to_string(r.proxy_port) +
                             " --forward 127.0.0.1:" + std::to_string(r.host_port) + " --seed " +
                             std::to_string(s.seed) + " --lifetime " + std::to_string(s.deadline_s + 30) + " " +
                             s.faults);
  for (int i = 0; i < 250 && proxy.out().find("netproxy: listening") == std::string::npos; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  Process guest("guest", s.guest_env + " " + s.guest_program + " --join 127.0.0.1:" + std::to_string(r.proxy_port) +
                             " --autopilot " + (s.record ? "--record guest.dem " : "") + s.guest_args);
  during(r);
  const auto collect = [&](Process& p, SideResult& side) {
    side.status = p.Wait(s.deadline_s);
    side.timed_out = p.timed_out();
    side.seconds = p.seconds();
    side.out = p.out();
    side.err = p.err();
    side.line = ParseNetplay(TextLines(side.out));
  };
  collect(guest, r.guest);
  collect(host, r.host);
  proxy.Kill();
  r.proxy_out = proxy.out();
  std::cout << "[ netplay  ] " << s.name << ": host " << r.host.seconds << " s, rollbacks " << r.host.line.rollbacks
            << "; guest " << r.guest.seconds << " s, rollbacks " << r.guest.line.rollbacks << "; frames "
            << r.host.line.frames << "\n"
            << r.proxy_out << std::flush;
  return r;
}

inline SessionResult RunSession(const SessionSetup& s) {
  return RunSession(s, [](SessionResult&) {});
}

// Both sides ended normally at the same frame in the same state.
inline void ExpectSameEnd(const SessionResult& r) {
  ASSERT_TRUE(r.host.line.found) << "host: " << r.host;
  ASSERT_TRUE(r.guest.line.found) << "guest: " << r.guest;
  EXPECT_EQ(r.host.status, 0) << r.host;
  EXPECT_EQ(r.guest.status, 0) << r.guest;
  EXPECT_EQ(r.host.line.outcome, r.guest.line.outcome);
  EXPECT_EQ(r.host.line.frames, r.guest.line.frames);
  EXPECT_EQ(r.host.line.digest, r.guest.line.digest) << "host:\n" << r.host.out << "guest:\n" << r.guest.out;
}

// `px719-headless --playdemo FILE`'s digest ("" when it printed none).
inline std::string DemoDigest(const std::string& file) {
  Process play("play-" + file, Headless() + " --playdemo " + file);
  play.Wait(300);
  for (const std::string& l : play.lines())
    if (l.rfind("digest ", 0) == 0) return l.substr(7);
  return "";
}

}  // namespace px::testing
