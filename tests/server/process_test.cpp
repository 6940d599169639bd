// px719-server as a process on 127.0.0.1: the protocol, the refusals, the
// HTTP door, and a relayed pair that plays on through all of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>

#include "server_process.h"

using namespace px::server::test;

namespace {

// Drives the built server program as a child process over UDP and HTTP and checks its replies, its
// /stats counters and its log. RunCommand serves the commands that run to their end: it returns
// their standard output and turns the wait status into an exit code, or -1 if the command did not
// exit normally. PlayingPair sets up a room with both sides in it, and its Relays shows that the
// room still carries datagrams. The last checks of a test often compare exact counts, so a request
// added earlier in that test can change the expected numbers.
std::string RunCommand(const std::string& command, int* status = nullptr) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  std::array<char, 4096> buf;
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
  const int rc = pclose(p);
  if (status) *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  return out;
}

// A host and a guest joined by code; relays one datagram each way.
struct PlayingPair {
  Socket host, guest;
  // Stays default-constructed when registration fails, as guestIntro does when the join fails.
  rv::Registered reg;
  rv::Intro guestIntro;
  PlayingPair(asio::io_context& io, const ServerProcess& server) : host(io), guest(io) {
    auto r = host.Ask(server.Udp(), rv::Register{1, {host.Address()}});
    EXPECT_TRUE(r && std::holds_alternative<rv::Registered>(*r));
    // A failed EXPECT does not leave the constructor, so the type is tested again: std::get on
    // another alternative would throw.
    if (r && std::holds_alternative<rv::Registered>(*r)) reg = std::get<rv::Registered>(*r);
    // Kept outside the object because the verbose test needs the code after its pair is destroyed.
    // The next pair overwrites it.
    LastCode() = reg.code;
    auto i = guest.Ask(server.Udp(), rv::Join{2, reg.code, {}});
    EXPECT_TRUE(i && std::holds_alternative<rv::Intro>(*i));
    if (i && std::holds_alternative<rv::Intro>(*i)) guestIntro = std::get<rv::Intro>(*i);
    // Left unread, this datagram would be the first one Relays takes from the host's socket, and
    // the comparison with the guest's bytes would fail.
    host.Receive();  // the host's introduction
  }
  static rv::Code& LastCode() {
    static rv::Code code{};
    return code;
  }
  // A game datagram each way through the relay.
  bool Relays(const ServerProcess& server, uint8_t tag) {
    // Length and content differ per direction, so an echoed or swapped datagram cannot pass. Tag 1
    // gives 300 bytes of 1 towards the guest and 40 bytes of 2 towards the host.
    const std::vector<uint8_t> a(300, tag), b(40, static_cast<uint8_t>(tag + 1));
    host.Send(server.Udp(), a);
    guest.Send(server.Udp(), b);
    return guest.Receive() == a && host.Receive() == b;
  }
};

}  // namespace

TEST(ServerProcess, HelpListsTheOptionsAndTheLimits) {
  // Starts at -1 because RunCommand leaves it untouched when popen fails, which must not look like
  // success.
  int status = -1;
  const std::string help = RunCommand(std::string(PX_SERVER_BIN) + " --help", &status);
  EXPECT_EQ(status, 0);
  for (const char* option : {"--udp-port", "--http-port", "--bind ADDR", "--public-url URL", "--redis URL", "--relay-address", "--verbose",
                             "--max-rooms", "--rooms-per-address", "--joins-per-minute", "--wrong-code-burst",
                             "--relay-bytes-per-second", "--max-datagram", "--http-timeout", "--web-root DIR",
                             "/usr/share/px719/web", "--trusted-proxy IP", "--ws-per-address", "--max-websockets"})
    EXPECT_NE(help.find(option), std::string::npos) << option;
  // RunCommand reads until the output closes, so a server that accepted the bad value and kept
  // running would hang the test here instead of failing it.
  RunCommand(std::string(PX_SERVER_BIN) + " --max-rooms 0 2>&1", &status);
  EXPECT_EQ(status, 2);
  // popen hands the line to a shell, hence the inner quotes: the bare parentheses of the first
  // value would be shell syntax.
  for (const char* bad : {"--public-url 'javascript:alert(1)'", "--redis http://x", "--redis redis://a:b",
                          "--redis redis://127.0.0.1 --bind 0.0.0.0", "--trusted-proxy localhost",
                          "--ws-per-address 0"}) {
    RunCommand(std::string(PX_SERVER_BIN) + " --udp-port 0 --http-port 0 " + bad + " 2>&1", &status);
    EXPECT_EQ(status, 2) << bad;
  }
}

TEST(ServerProcess, BadInputIsRefusedAndAGameInProgressGoesOn) {
  // One second keeps the slow-client case short. Three rooms per address sets the split that the
  // flood below expects.
  ServerProcess server({"--http-timeout", "1", "--rooms-per-address", "3"});
  ASSERT_TRUE(server.Running());
  asio::io_context io;
  PlayingPair pair(io, server);
  ASSERT_TRUE(pair.Relays(server, 1));

  // A different loopback address from the pair's, so limits counted by address do not mix the two.
  Socket stranger(io, "127.0.0.2");
  // Gives Reason{0} when no reply came or the reply was not a refusal, so both cases show up as a
  // mismatch with the expected reason.
  auto refusal = [&](const rv::Message& m) {
    const auto reply = stranger.Ask(server.Udp(), m);
    return reply && std::holds_alternative<rv::Refused>(*reply) ? std::get<rv::Refused>(*reply).reason
                                                                 : rv::Reason{0};
  };
  EXPECT_EQ(refusal(rv::Join{10, *rv::ParseCode("2222-2222"), {}}), rv::Reason::kWrongCode);
  EXPECT_EQ(refusal(rv::Join{11, pair.reg.code, {}}), rv::Reason::kGameFull);
  // This room is opened only to be ended: its code was once valid, so joining it must read as
  // expired and not as wrong.
  Socket leaving(io);
  const auto ended = leaving.Ask(server.Udp(), rv::Register{3, {}});
  ASSERT_TRUE(ended && std::holds_alternative<rv::Registered>(*ended));
  leaving.Send(server.Udp(), rv::Leave{std::get<rv::Registered>(*ended).token});
  EXPECT_EQ(refusal(rv::Join{12, std::get<rv::Registered>(*ended).code, {}}), rv::Reason::kCodeExpired);

  // Garbage, truncated and oversized datagrams: at most a refusal no
  // longer than the datagram, never a crash.
  const auto join = rv::Encode(rv::Join{13, pair.reg.code, {}});
  // The cases that start from a valid join each change one thing: cut to 30 bytes, padded with
  // zeros to 4000, or byte 6 set to 9. 65000 bytes still fits in one IPv4 UDP datagram.
  const std::vector<std::vector<uint8_t>> bad = {
      std::vector<uint8_t>(64, 0xAB), std::vector<uint8_t>(join.begin(), join.begin() + 30),
      [&] { auto b = join; b.resize(4000, 0); return b; }(), [&] { auto b = join; b[6] = 9; return b; }(),
      std::vector<uint8_t>(65000, 0x0F),
  };
  for (const auto& datagram : bad) {
    stranger.Send(server.Udp(), datagram);
    // Silence is accepted too: after 200 ms without an answer the reply is empty, and its size of
    // 0 passes the check.
    const auto reply = stranger.Receive(200);
    EXPECT_LE(reply.size(), datagram.size());
  }
  // Oversized game datagrams are not relayed.
  pair.host.Send(server.Udp(), std::vector<uint8_t>(5000, 7));
  EXPECT_TRUE(pair.guest.Receive(200).empty());

  // A flood of registrations from one address (many ports): three rooms, then refusals.
  int registered = 0, limited = 0;
  for (uint64_t n = 100; n < 140; ++n) {
    // A new socket in each round gives a new port at the same IP address. The rooms outlive these
    // sockets: /stats still counts three waiting at the end.
    Socket flooder(io, "127.0.0.3");
    const auto reply = flooder.Ask(server.Udp(), rv::Register{n, {}});
    if (reply && std::holds_alternative<rv::Registered>(*reply)) ++registered;
    if (reply && std::holds_alternative<rv::Refused>(*reply) &&
        std::get<rv::Refused>(*reply).reason == rv::Reason::kRoomsPerAddress)
      ++limited;
  }
  EXPECT_EQ(registered, 3);
  // 40 attempts less the 3 that got a room. A lost reply would raise neither counter, so it fails
  // here as well.
  EXPECT_EQ(limited, 37);

  // A slow HTTP client is closed at its deadline; others are served meanwhile.
  tcp::socket slow(io);
  slow.connect(server.Http());
  // The request stops inside a header line and the blank line never comes, so the server has
  // nothing complete to answer and only its deadline can end the connection.
  asio::write(slow, asio::buffer(std::string("GET /stats HTTP/1.1\r\nHost: sl")));
  EXPECT_NE(Get(server.Http(), "/stats").find("200 OK"), std::string::npos);
  std::array<char, 64> buf;
  boost::system::error_code ec;
  const auto before = std::chrono::steady_clock::now();
  // Blocks until the server closes. Were any bytes sent first, ec would be clear and the next
  // check would fail; a close may show as end of file or as a reset.
  slow.read_some(asio::buffer(buf), ec);
  EXPECT_TRUE(ec == asio::error::eof || ec == asio::error::connection_reset) << ec.message();
  // Far above the one-second deadline, to leave room for a busy machine.
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(30));
  // Headers past Beast's limit are refused.
  const std::string huge = "GET /stats HTTP/1.1\r\nHost: x\r\nX-Pad: " + std::string(20000, 'a') + "\r\n\r\n";
  EXPECT_NE(Http(server.Http(), huge).find("413"), std::string::npos);

  EXPECT_TRUE(server.Running());
  // Another tag than the first call's 1, so a leftover datagram from then cannot match.
  EXPECT_TRUE(pair.Relays(server, 50));
  const std::string stats = Get(server.Http(), "/stats");
  // The totals of the whole test: the pair is the playing room and the flood left three waiting.
  // The only relay_size refusal is the host's 5000-byte datagram, so the stranger's big ones do
  // not count there. Two calls of Relays with two datagrams each make 4 relayed.
  for (const char* line : {"px719_rooms{state=\"playing\"} 1", "px719_rooms{state=\"waiting\"} 3",
                           "px719_refusals_total{reason=\"wrong_code\"} 1", "px719_refusals_total{reason=\"game_full\"} 1",
                           "px719_refusals_total{reason=\"code_expired\"} 1",
                           "px719_refusals_total{reason=\"rooms_per_address\"} 37",
                           "px719_refusals_total{reason=\"relay_size\"} 1", "px719_relayed_datagrams_total 4"})
    EXPECT_NE(stats.find(line), std::string::npos) << line << "\n" << stats;
}

TEST(ServerProcess, JoinPagesNameTheCommandAndTheLinkOfThePublicServer) {
  ServerProcess plain;
  // The trailing slash must not carry over: the expected links hold the bare host name followed by
  // the UDP port.
  ServerProcess proxied({"--public-url", "https://play.example.org/"});
  ASSERT_TRUE(plain.Running() && proxied.Running());
  const std::string proxiedServer = "play.example.org:" + std::to_string(proxied.udpPort);
  const std::string plainServer = "localhost:" + std::to_string(plain.udpPort);
  // The server is held by reference, so both processes must outlive the table. The first row shows
  // a code typed in lower case without a dash coming back as KQ7M-X4TP; the row with KQ0MX4TP
  // differs from that code only in a 0 for the 7 and gets 404.
  const struct {
    const ServerProcess& server;
    std::string target, expect;
  } cases[] = {
      {plain, "/join/kq7mx4tp", "px719://" + plainServer + "/join/KQ7M-X4TP"},
      {plain, "/join/KQ7M-X4TP", "px719 --server " + plainServer + " --join KQ7M-X4TP"},
      {plain, "/join/KQ7M-X4TP", "href=\"/?join=KQ7M-X4TP\">Play here in the browser</a>"},
      {proxied, "/join/KQ7M-X4TP", "\">Open in the installed game</a>"},
      {proxied, "/join/KQ7M-X4TP", "href=\"px719://" + proxiedServer + "/join/KQ7M-X4TP\""},
      {proxied, "/join/%3Cscript%3E", "404"},
      {proxied, "/join/KQ0MX4TP", "404"},
      {plain, "/../etc/passwd", "400"},
      {plain, "/stats", "# TYPE px719_rooms gauge"},
  };
  for (const auto& c : cases) {
    const std::string answer = Get(c.server.Http(), c.target);
    EXPECT_NE(answer.find(c.expect), std::string::npos) << c.target << "\n" << answer;
  }
  // A body past Beast's limit is refused before it is read; other methods than GET too.
  EXPECT_NE(Http(plain.Http(), "POST /stats HTTP/1.1\r\nHost: x\r\nContent-Length: 5000\r\n\r\n").find("413"),
            std::string::npos);
  EXPECT_NE(Http(plain.Http(), "DELETE /stats HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n").find("405"),
            std::string::npos);
}

TEST(ServerProcess, VerboseLogsOneLinePerRoomEvent) {
  const std::string log = ::testing::TempDir() + "px719_server_verbose.log";
  {
    // The inner scope ends the server before the log is read.
    ServerProcess server({"--verbose"}, log);
    ASSERT_TRUE(server.Running());
    asio::io_context io;
    PlayingPair pair(io, server);
    pair.host.Send(server.Udp(), rv::KeepAlive{pair.reg.token, rv::PathReport::kRelayed});
    // Waits for the answer to the keep-alive, so the path report is handled before the room starts
    // to end. The content does not matter.
    pair.host.Receive();
    pair.host.Send(server.Udp(), rv::Leave{pair.reg.token});
    // A playing room ends only when both sides have left, so this second Leave brings the "ended:
    // left" line.
    pair.guest.Send(server.Udp(), rv::Leave{pair.guestIntro.token});
    // Nothing is read back after a Leave, so the server gets a moment to handle both before the
    // scope stops it.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  const std::string text = RunCommand("cat " + log);
  // Removed before the checks, so a failing run leaves no file behind. The text is already in
  // memory.
  std::remove(log.c_str());
  const std::string code = rv::FormatCode(PlayingPair::LastCode());
  for (const std::string event : {"registered by 127.0.0.1:", "joined by 127.0.0.1:", "host path relayed", "ended: left"})
    EXPECT_NE(text.find("room " + code + " " + event), std::string::npos) << event << "\n" << text;
  // One line each for registering, joining, the path and the end. Any other line in the log, such
  // as a greeting at start, would break the count.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 4) << text;
}

TEST(ServerProcess, ManyRelayedPairsAtOnceLoseNothing) {
  // All 300 pairs come from the same machine, so the limits per address are raised out of the way.
  ServerProcess server({"--rooms-per-address", "100000", "--joins-per-minute", "100000"});
  ASSERT_TRUE(server.Running());
  int status = -1;
  const std::string out = RunCommand(std::string(PX_SERVER_LOAD_BIN) + " --server 127.0.0.1:" +
                              std::to_string(server.udpPort) + " --pairs 300 --seconds 3 --max-loss 0", &status);
  std::printf("%s", out.c_str());
  EXPECT_EQ(status, 0) << out;
  // On a loaded machine the kernel may drop at a full socket buffer; the
  // relay itself loses nothing.
  EXPECT_NE(out.find(" unexplained=0 "), std::string::npos) << out;
  // Asked after the load program has exited: its rooms are still counted as playing, since they do
  // not end with its process.
  EXPECT_NE(Get(server.Http(), "/stats").find("px719_rooms{state=\"playing\"} 300"), std::string::npos);
}
