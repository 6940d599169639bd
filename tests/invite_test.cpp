// Invitations through px719-server: the px719:// link read strictly (it
// comes from outside), --join's code or address with a remembered server,
// and server.cfg remembered, forgotten and ignored when damaged.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "net/invite.h"
#include "net/online_options.h"
#include "net/server_path.h"

namespace px::net {
namespace {

// Accepted links may vary in letter case, omit the code's dash or end in one slash, and the code
// still formats as KQ7M-X4TP. Queries, fragments, user names, percent escapes, extra path parts
// and bracketed addresses are refused outright, not trimmed to something usable.
TEST(InviteLink, OnlyTheStrictFormIsTaken) {
  struct Case {
    const char* link;
    const char* host;   // nullptr: refused
    uint16_t port;
    const char* code;
  };
  const Case cases[] = {
      {"px719://play.example.org/join/KQ7M-X4TP", "play.example.org", kDefaultServerPort, "KQ7M-X4TP"},
      {"PX719://10.0.0.7:4000/join/kq7mx4tp/", "10.0.0.7", 4000, "KQ7M-X4TP"},
      {"px719://play.example.org/JOIN/KQ7M-X4TP", "play.example.org", kDefaultServerPort, "KQ7M-X4TP"},
      {"px719://play.example.org/join/KQ7M-X4T0", nullptr, 0, ""},        // 0 is no code letter
      {"px719://play.example.org/join/KQ7M-X4TP?x=1", nullptr, 0, ""},
      {"px719://play.example.org/join/KQ7M-X4TP#x", nullptr, 0, ""},
      {"px719://user@play.example.org/join/KQ7M-X4TP", nullptr, 0, ""},
      {"px719://play.example.org/join/KQ7M%2DX4TP", nullptr, 0, ""},
      {"px719://play.example.org/join/KQ7M-X4TP/more", nullptr, 0, ""},
      {"px719://play.example.org/KQ7M-X4TP", nullptr, 0, ""},
      {"px719://;rm -rf ~/join/KQ7M-X4TP", nullptr, 0, ""},
      {"px719://$(reboot)/join/KQ7M-X4TP", nullptr, 0, ""},
      {"px719://[::1]:27191/join/KQ7M-X4TP", nullptr, 0, ""},
      {"px719://host:0/join/KQ7M-X4TP", nullptr, 0, ""},
      {"px719://host:99999/join/KQ7M-X4TP", nullptr, 0, ""},
      {"px719:///join/KQ7M-X4TP", nullptr, 0, ""},
      {"http://play.example.org/join/KQ7M-X4TP", nullptr, 0, ""},
  };
  for (const Case& c : cases) {
    const std::optional<Invite> invite = ParseInviteLink(c.link);
    // Checks both directions: a good link must parse and a bad one must give no value. Port 99999
    // belongs to the second group; cut to 16 bits it would pass as 34463.
    ASSERT_EQ(invite.has_value(), c.host != nullptr) << c.link;
    if (!invite) continue;
    EXPECT_EQ(invite->server.host, c.host) << c.link;
    EXPECT_EQ(invite->server.port, c.port) << c.link;
    EXPECT_EQ(rendezvous::FormatCode(invite->code), c.code) << c.link;
  }
  // The letters are all valid in a host name, so it is the length that gets this link refused.
  EXPECT_FALSE(ParseInviteLink("px719://" + std::string(400, 'a') + "/join/KQ7M-X4TP"));
  // The link the host sends reads back to the same game.
  const Endpoint server{"play.example.org", 4000};
  // ParseCode takes the code without its dash, and port 4000 has to survive the round trip because
  // it is not the default.
  const auto back = ParseInviteLink(InviteLink(server, *rendezvous::ParseCode("KQ7MX4TP")));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->server.port, 4000);
  // The default port is left out of the link; reading such a link fills it in again, as the first
  // case above shows.
  EXPECT_EQ(InviteLink({"s.example.org", kDefaultServerPort}, back->code), "px719://s.example.org/join/KQ7M-X4TP");
}

// The outcome of one simulated start: net is meaningful only when ok is true, otherwise error
// carries the reason.
struct Taken {
  bool ok;
  NetOptions net;
  std::string error;
};

// Runs the two stages a command line goes through, with server standing for the setting in force.
// The program name goes in front because the parser expects an argv. The second stage is skipped
// when the first fails, so error keeps the parser's message.
Taken Take(std::vector<const char*> args, const std::string& server) {
  args.insert(args.begin(), "px719");
  CommandLine line;
  Taken t{};
  t.ok = ParseCommandLine(static_cast<int>(args.size()), args.data(), line, t.error) &&
         TakeOnlineOptions(line, server, t.net, t.error);
  return t;
}

// With a server a code's form is a code and anything else an address; a
// host named like a code is reached with its port; a link brings its server.
TEST(InviteLink, JoinTakesACodeOrAnAddress) {
  struct Case {
    const char* join;
    const char* server;
    const char* viaServer;   // the server used, "" when joining an address
    const char* address;     // the address joined, "" for a code
  };
  const Case cases[] = {
      {"KQ7M-X4TP", "s.example.org", "s.example.org", ""},
      {"kq7m x4tp", "s.example.org:4000", "s.example.org", ""},
      {"KQ7MX4TP", "", "", "KQ7MX4TP"},
      {"KQ7MX4TP:27190", "s.example.org", "", "KQ7MX4TP"},
      {"10.0.0.9", "s.example.org", "", "10.0.0.9"},
      {"px719://other.example.org/join/KQ7M-X4TP", "", "other.example.org", ""},
  };
  // Exactly one of the two hosts is filled in each case. KQ7MX4TP with no server leaves
  // server.host empty and becomes the address itself, and the same text with :27190 is an address
  // even though a server is set.
  for (const Case& c : cases) {
    const Taken t = Take({"--join", c.join}, c.server);
    ASSERT_TRUE(t.ok) << c.join << ": " << t.error;
    EXPECT_EQ(t.net.server.host, c.viaServer) << c.join;
    EXPECT_EQ(t.net.join.host, c.address) << c.join;
  }
  // The table compares hosts only, so the ports are checked here: one taken from the setting, one
  // defaulted.
  EXPECT_EQ(Take({"--join", "kq7m x4tp"}, "s.example.org:4000").net.server.port, 4000);
  EXPECT_EQ(Take({"--host"}, "s.example.org").net.server.port, kDefaultServerPort);
  // A link with a bad code is an error; it does not fall back to being tried as an address.
  EXPECT_FALSE(Take({"--join", "px719://x/join/nope"}, "").ok);
}

TEST(ServerSetting, RememberedForgottenAndCheckedOnRead) {
  // The process id keeps test runs going on at the same time out of each other's directory.
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("px719_server_setting_" +
                                                                              std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  // Both locations point into the temporary directory, so a server.cfg belonging to the user is
  // neither read nor changed.
  const FileLocations files = FileLocations::Detect(dir.string() + "/", dir.string() + "/");
  const std::string file = files.Resolve(kServerFile);
  // Goes through one program start: the remembered server is read, combined with the option, and
  // written back only if the option was given and accepted. An empty option therefore leaves the
  // file untouched.
  auto setting = [&](const char* option, std::string& server, std::string& error) {
    CommandLine c;
    c.server = option;
    const bool ok = ServerSetting(c, ReadServerSetting(files), server, error);
    if (ok && !c.server.empty()) WriteServerSetting(files, server);
    return ok;
  };
  std::string server, error;
  ASSERT_TRUE(setting("play.example.org:4000", server, error));
  EXPECT_EQ(server, "play.example.org:4000");
  EXPECT_EQ(ReadServerSetting(files), "play.example.org:4000");
  ASSERT_TRUE(setting("", server, error));   // not given: the remembered one
  EXPECT_EQ(server, "play.example.org:4000");
  // The word none yields an empty server, and writing an empty server removes the file instead of
  // leaving a blank one.
  ASSERT_TRUE(setting("none", server, error));
  EXPECT_EQ(server, "");
  EXPECT_FALSE(std::filesystem::exists(file));
  // A refused option must not reach the write, so the file removed in the step before stays
  // absent.
  EXPECT_FALSE(setting("bad host!", server, error));
  EXPECT_FALSE(std::filesystem::exists(file));
  // The unnamed stream is closed at the end of this statement, so the text is on disk before the
  // read. Content that is no server reads as though nothing were remembered.
  std::ofstream(file) << "not a server at all\n";
  EXPECT_EQ(ReadServerSetting(files), "");
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace px::net
