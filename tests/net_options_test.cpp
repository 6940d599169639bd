// px719's online options: --host with and without a port, --join, --net-delay,
// and what the online game takes from the rest of the command line.
#include <gtest/gtest.h>

#include <vector>

#include "net/online_options.h"

namespace px::net {
namespace {

// What both parsing stages leave behind, with the error of whichever stage failed.
struct Parsed {
  bool ok = false;
  CommandLine line;
  NetOptions net;
  std::string error;
};

Parsed Parse(std::vector<const char*> args) {
  args.insert(args.begin(), "px719");
  Parsed p;
  p.ok = ParseCommandLine(static_cast<int>(args.size()), args.data(), p.line, p.error) &&
         TakeOnlineOptions(p.line, "", p.net, p.error);
  return p;
}

TEST(NetOptions, HostJoinAndDelay) {
  struct Case {
    std::vector<const char*> args;
    bool ok;
    bool host;
    uint16_t port;
    const char* join;
    int delay;
  };
  const Case cases[] = {
      {{"--host"}, true, true, kDefaultPort, "", 0},
      {{"--host", "--windowed"}, true, true, kDefaultPort, "", 0},
      {{"--host", "4000", "--net-delay", "3"}, true, true, 4000, "", 3},
      {{"--join", "10.1.2.3"}, true, false, kDefaultPort, "10.1.2.3", 0},
      {{"--join", "box:5000", "--net-delay", "8"}, true, false, 5000, "box", 8},
      {{"--host", "0"}, false, false, 0, "", 0},
      {{"--host", "70000"}, false, false, 0, "", 0},
      {{"--host", "--join", "a"}, false, false, 0, "", 0},
      {{"--join"}, false, false, 0, "", 0},
      {{"--join", "a:b"}, false, false, 0, "", 0},
      {{"--host", "--net-delay", "9"}, false, false, 0, "", 0},
      {{"--join", "256.1.1.1"}, false, false, 0, "", 0},
      {{"--join", "bad name"}, false, false, 0, "", 0},
      {{"--host", "--playdemo", "first"}, false, false, 0, "", 0},
      {{"--join", "box", "--timedemo", "first"}, false, false, 0, "", 0},
  };
  for (const Case& c : cases) {
    std::string text;
    for (const char* a : c.args) text += std::string(a) + " ";
    const Parsed p = Parse(c.args);
    ASSERT_EQ(p.ok, c.ok) << text << p.error;
    if (!c.ok) {
      EXPECT_EQ(p.error.rfind("px719: ", 0), 0u) << text;
      continue;
    }
    EXPECT_EQ(p.net.host, c.host) << text;
    EXPECT_EQ(c.host ? p.net.port : p.net.join.port, c.port) << text;
    EXPECT_EQ(p.net.join.host, c.host ? "" : c.join) << text;
    EXPECT_EQ(p.net.delay, c.delay) << text;
  }
}

// The recording is the session's and attract mode stays off.
TEST(NetOptions, TheSessionTakesTheRecording) {
  const Parsed p = Parse({"--host", "--record", "game.dem"});
  ASSERT_TRUE(p.ok) << p.error;
  EXPECT_EQ(p.net.recordFile, "game.dem");
  // The file name is moved to the net options, not copied, so it no longer stands in the command
  // line.
  EXPECT_TRUE(p.line.recordFile.empty());
  EXPECT_TRUE(p.line.noAttract);
  EXPECT_FALSE(WantsOnline(Parse({"--windowed"}).line));
}

}  // namespace
}  // namespace px::net
