// px719-server's WebSocket door as a process on 127.0.0.1: rooms between
// the two doors, the relay across them, the web root, and bad input at /ws.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <functional>
#include <memory>

#include "server_process.h"
#include "ws_door.h"
#include "ws_client.h"

using namespace px::server::test;

namespace {

// One side of a room, through the UDP door or a WebSocket.
struct Side {
  // Exactly one of `udp` and `ws` is set, and the methods choose the door by whether `udp` is
  // null.
  std::unique_ptr<Socket> udp;
  std::unique_ptr<WsClient> ws;
  // Held by reference for its UDP endpoint, so the server must outlive the side.
  const ServerProcess& server;
  Side(asio::io_context& io, const ServerProcess& s, bool webSocket, const char* ip = "127.0.0.1") : server(s) {
    if (webSocket) ws = std::make_unique<WsClient>(s.httpPort, ip);
    else udp = std::make_unique<Socket>(io, ip);
  }
  void Send(const std::vector<uint8_t>& bytes) {
    if (udp) udp->Send(server.Udp(), bytes);
    else ws->Send(bytes);
  }
  std::vector<uint8_t> Receive(int ms = 1000) { return udp ? udp->Receive(ms) : ws->Receive(ms); }
  std::optional<rv::Message> Ask(const rv::Message& m) {
    Send(rv::Encode(m));
    const auto reply = Receive();
    return rv::Decode(reply.data(), reply.size());
  }
  // A WebSocket side offers no local addresses, so its Register or Join carries an empty list.
  std::vector<rv::Address> Locals() const { return udp ? std::vector<rv::Address>{udp->Address()} : std::vector<rv::Address>{}; }
};

template <typename T>
T As(const std::optional<rv::Message>& m) {
  // EXPECT and not ASSERT, whose bare return does not fit a function with a result. A missing or
  // wrong reply is reported and becomes T{}, so the caller goes on with default values.
  EXPECT_TRUE(m && std::holds_alternative<T>(*m));
  return m && std::holds_alternative<T>(*m) ? std::get<T>(*m) : T{};
}

// A host and a guest joined by code through the doors asked for.
struct Room {
  Side host, guest;
  rv::Registered reg;
  rv::Intro hostIntro, guestIntro;
  Room(asio::io_context& io, const ServerProcess& s, bool hostWs, bool guestWs, const char* guestIp = "127.0.0.1")
      : host(io, s, hostWs), guest(io, s, guestWs, guestIp) {
    reg = As<rv::Registered>(host.Ask(rv::Register{1, host.Locals()}));
    // The join needs the code from the host's registration, so this order is fixed.
    guestIntro = As<rv::Intro>(guest.Ask(rv::Join{2, reg.code, guest.Locals()}));
    // The host's introduction comes unasked once the guest has joined. It must be taken here, or
    // Relays would compare it with the first game datagram.
    const auto h = host.Receive();
    hostIntro = As<rv::Intro>(rv::Decode(h.data(), h.size()));
  }
  // Game datagrams each way through the relay, the guest's first as its
  // ENet connection would open the path.
  bool Relays(uint8_t tag) {
    // The two directions differ in both length and content, so an echo or a mix-up cannot pass:
    // Relays(1) sends 300 bytes of 1 from the host and 40 bytes of 2 from the guest.
    const std::vector<uint8_t> a(300, tag), b(40, static_cast<uint8_t>(tag + 1));
    guest.Send(b);
    host.Send(a);
    // Each side compares the very next message it gets, so nothing else may be waiting in either
    // queue when this is called.
    return host.Receive() == b && guest.Receive() == a;
  }
};

}  // namespace

// One server runs all four pairings in turn. Each gets a new io_context and Room, so no socket is
// shared between them.
TEST(WebSocketDoor, RoomsAcrossTheDoorsRelayBothWaysAndIntroduceNothingToPunch) {
  ServerProcess server;
  ASSERT_TRUE(server.Running());
  const struct {
    const char* name;
    bool hostWs, guestWs;
  } cases[] = {
      {"desktop host, browser guest", false, true},
      {"browser host, desktop guest", true, false},
      {"two browsers", true, true},
      {"two desktops punch as before", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    asio::io_context io;
    Room room(io, server, c.hostWs, c.guestWs);
    EXPECT_EQ(room.hostIntro.role, rv::Role::kHost);
    EXPECT_EQ(room.guestIntro.role, rv::Role::kGuest);
    const bool browser = c.hostWs || c.guestWs;
    for (const rv::Intro* intro : {&room.hostIntro, &room.guestIntro}) {
      // Both comparisons are against `browser`: with a WebSocket on either side, both
      // introductions must have a blank public address and no local ones, and with two UDP sides
      // both must be filled in.
      EXPECT_EQ(intro->peerPublic == rv::Address{}, browser);
      EXPECT_EQ(intro->peerLocals.empty(), browser);
    }
    // Twenty rounds with the odd tags 1 to 39. Each round also uses tag + 1, so no two rounds
    // share a payload and a late datagram cannot count for the next one.
    for (uint8_t tag = 1; tag < 40; tag += 2) ASSERT_TRUE(room.Relays(tag)) << int{tag};
    // A UDP socket gives the server no sign that it has closed, so both sides leave explicitly,
    // each with its own token.
    room.host.Send(rv::Encode(rv::Leave{room.reg.token}));
    room.guest.Send(rv::Encode(rv::Leave{room.guestIntro.token}));
  }
}

namespace {

// An HTTP answer split into its status, headers (lower-case names) and body.
struct Answer {
  // Stays 0 when no complete header block arrived, which matches no status a test expects.
  int status = 0;
  std::map<std::string, std::string> headers;
  std::string body;
  std::string Header(const std::string& name) const {
    const auto it = headers.find(name);
    return it == headers.end() ? "" : it->second;
  }
};

Answer Fetch(const ServerProcess& server, const std::string& target, const std::string& headers = "",
             const std::string& method = "GET") {
  // `headers` goes in just before the blank line, so each header passed in must end with its own
  // "\r\n".
  const std::string raw = Http(server.Http(), method + " " + target + " HTTP/1.1\r\nHost: test\r\nConnection: close\r\n" +
                                                  headers + "\r\n");
  Answer a;
  const size_t end = raw.find("\r\n\r\n");
  // The status is read from a fixed place: in "HTTP/1.1 200" the three digits start at offset 9,
  // so at least 12 characters are needed.
  if (raw.size() < 12 || end == std::string::npos) return a;
  a.status = std::stoi(raw.substr(9, 3));
  a.body = raw.substr(end + 4);
  size_t at = raw.find("\r\n") + 2;
  // Starts after the status line. The last header's line break is the one at `end`, so the loop
  // stops there and never reads the body as headers.
  while (at < end) {
    const size_t eol = raw.find("\r\n", at);
    const std::string line = raw.substr(at, eol - at);
    const size_t colon = line.find(':');
    std::string name = line.substr(0, colon);
    // Header names are case-insensitive in HTTP, so they are lowered here and Header() must be
    // asked in lower case.
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    a.headers[name] = line.substr(line.find_first_not_of(' ', colon + 1));
    at = eol + 2;
  }
  return a;
}

// The temporary stream closes at the end of the statement, so the file is complete before the next
// request. Binary mode keeps the bytes as given.
void WriteFile(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// A web root in the test's temporary directory, a secret beside it and
// links that lead out of it.
struct WebRootDir {
  // The process id keeps test runs going on at the same time out of each other's directory.
  std::string dir = ::testing::TempDir() + "px719_web_root_" + std::to_string(getpid());
  WebRootDir() {
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir + "/root/sub");
    WriteFile(dir + "/root/index.html", "<!DOCTYPE html><title>page</title>");
    WriteFile(dir + "/root/page.js", "console.log('plain');");
    WriteFile(dir + "/root/page.js.gz", "GZ-BYTES");  // what scripts/web writes beside it
    // The length is needed because the text starts with a zero byte; without it the string would
    // be empty.
    WriteFile(dir + "/root/px719.wasm", std::string("\0asm", 4));
    WriteFile(dir + "/root/px719.0123abcd.js", "versioned");
    WriteFile(dir + "/root/title.png", "PNG");
    WriteFile(dir + "/root/sub/index.html", "sub page");
    WriteFile(dir + "/secret.txt", "SECRET");
    // These two links are inside the root by name and outside it by target. Their URLs are well
    // formed, so the table expects 404 for them, against 400 for paths with "..".
    std::filesystem::create_symlink(dir + "/secret.txt", dir + "/root/leak.txt");
    std::filesystem::create_directory_symlink(dir, dir + "/root/up");
  }
  // remove_all deletes links without following them, so `up`, which points back at `dir`, causes
  // no loop.
  ~WebRootDir() { std::filesystem::remove_all(dir); }
  std::string Root() const { return dir + "/root"; }
};

}  // namespace

TEST(WebSocketDoor, TheWebRootServesItsFilesAndNothingOutsideIt) {
  // Declared before the server, so the server has stopped by the time the directory is deleted.
  WebRootDir web;
  ServerProcess server({"--web-root", web.Root()});
  ASSERT_TRUE(server.Running());
  const struct {
    const char* target;
    const char* headers;
    int status;
    const char* type;      // Content-Type, when 200
    const char* encoding;  // Content-Encoding
    const char* body;
  } cases[] = {
      {"/", "", 200, "text/html; charset=utf-8", "", "<!DOCTYPE html><title>page</title>"},
      {"/?join=KQ7M-X4TP", "", 200, "text/html; charset=utf-8", "", "<!DOCTYPE html><title>page</title>"},
      {"/page.js", "", 200, "text/javascript; charset=utf-8", "", "console.log('plain');"},
      {"/page.js", "Accept-Encoding: gzip, deflate, br\r\n", 200, "text/javascript; charset=utf-8", "gzip", "GZ-BYTES"},
      {"/page.js", "Accept-Encoding: gzip;q=0, br\r\n", 200, "text/javascript; charset=utf-8", "", "console.log('plain');"},
      {"/px719.wasm", "Accept-Encoding: gzip\r\n", 200, "application/wasm", "", nullptr},
      {"/title.png", "", 200, "image/png", "", "PNG"},
      {"/sub/", "", 200, "text/html; charset=utf-8", "", "sub page"},
      {"/page.js.gz", "", 200, "application/octet-stream", "", "GZ-BYTES"},
      {"/missing.js", "", 404, nullptr, "", nullptr},
      {"/sub", "", 404, nullptr, "", nullptr},
      {"/../secret.txt", "", 400, nullptr, "", nullptr},
      {"/%2e%2e/secret.txt", "", 400, nullptr, "", nullptr},
      {"/sub/%2E%2E/%2e%2e/secret.txt", "", 400, nullptr, "", nullptr},
      {"/..%2fsecret.txt", "", 400, nullptr, "", nullptr},
      {"/sub\\..\\..\\secret.txt", "", 400, nullptr, "", nullptr},
      {"/sub%5c..%5c..%5csecret.txt", "", 400, nullptr, "", nullptr},
      {"/index.html%00.png", "", 400, nullptr, "", nullptr},
      {"/%zz", "", 400, nullptr, "", nullptr},
      {"/leak.txt", "", 404, nullptr, "", nullptr},
      {"/up/secret.txt", "", 404, nullptr, "", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.target) + " " + c.headers);
    const Answer a = Fetch(server, c.target, c.headers);
    EXPECT_EQ(a.status, c.status);
    // Checked for refusals too, so an error page cannot carry the file's content unnoticed.
    EXPECT_EQ(a.body.find("SECRET"), std::string::npos);
    // The rows for refusals have a null `type`, which must not reach the string comparison below.
    if (c.status != 200) continue;
    EXPECT_EQ(a.Header("content-type"), c.type);
    // Header() gives "" for an absent header, so an empty `encoding` means the file was sent
    // uncompressed. That holds for px719.wasm even with gzip accepted, as no .gz lies beside it.
    EXPECT_EQ(a.Header("content-encoding"), c.encoding);
    // The wasm row has no body to compare: its content starts with a zero byte, where a C string
    // would end.
    if (c.body) {
      EXPECT_EQ(a.body, c.body);
    }
    EXPECT_FALSE(a.Header("etag").empty());
  }
  // Compressible files vary by Accept-Encoding; names without a version
  // are revalidated, a versioned name may be kept.
  EXPECT_EQ(Fetch(server, "/page.js").Header("vary"), "Accept-Encoding");
  EXPECT_EQ(Fetch(server, "/").Header("cache-control"), "no-cache");
  EXPECT_EQ(Fetch(server, "/px719.wasm").Header("cache-control"), "no-cache");
  EXPECT_NE(Fetch(server, "/px719.0123abcd.js").Header("cache-control").find("immutable"), std::string::npos);

  // An ETag comes back as 304 with no body, for the encoding it named; a new version is sent whole.
  const Answer plain = Fetch(server, "/page.js"), zipped = Fetch(server, "/page.js", "Accept-Encoding: gzip\r\n");
  // The two encodings need different tags, or a cache could take the gzip bytes for the plain
  // ones.
  EXPECT_NE(plain.Header("etag"), zipped.Header("etag"));
  const Answer again = Fetch(server, "/page.js", "If-None-Match: " + plain.Header("etag") + "\r\n");
  EXPECT_EQ(again.status, 304);
  EXPECT_TRUE(again.body.empty());
  // A list of tags matches if one of them does, and the W/ prefix is ignored in the comparison.
  EXPECT_EQ(Fetch(server, "/page.js", "If-None-Match: \"other\", W/" + plain.Header("etag") + "\r\n").status, 304);
  // The plain tag does not name the gzip answer this request would get, so the file is sent in
  // full.
  EXPECT_EQ(Fetch(server, "/page.js", "Accept-Encoding: gzip\r\nIf-None-Match: " + plain.Header("etag") + "\r\n").status, 200);
  // The file grows from 21 to 27 bytes while the server runs, and the old tag must stop matching.
  // page.js.gz still has its old content, so the requests that follow do not accept gzip.
  WriteFile(web.Root() + "/page.js", "console.log('new version');");
  const Answer changed = Fetch(server, "/page.js", "If-None-Match: " + plain.Header("etag") + "\r\n");
  EXPECT_EQ(changed.status, 200);
  EXPECT_EQ(changed.body, "console.log('new version');");

  // HEAD has the headers and no body; other methods are refused.
  const Answer head = Fetch(server, "/page.js", "", "HEAD");
  EXPECT_EQ(head.status, 200);
  // The length is that of the rewritten file, 27, although no body follows.
  EXPECT_EQ(head.Header("content-length"), std::to_string(changed.body.size()));
  EXPECT_TRUE(head.body.empty());
  EXPECT_EQ(Fetch(server, "/page.js", "Content-Length: 0\r\n", "POST").status, 405);

  // Without a web root only the pages are missing.
  ServerProcess bare({"--web-root", web.dir + "/none"});
  // The directory named does not exist, and the server must start all the same.
  ASSERT_TRUE(bare.Running());
  EXPECT_EQ(Fetch(bare, "/").status, 404);
  EXPECT_EQ(Fetch(bare, "/stats").status, 200);
  EXPECT_TRUE(WsClient(bare.httpPort).open());
}

namespace {

// An upgrade on a plain TCP socket, for refusals and for frames no
// WebSocket client would send: the socket after the server's answer, whose
// status goes to `status`.
std::unique_ptr<tcp::socket> RawUpgrade(asio::io_context& io, const ServerProcess& server, const char* ip,
                                        const std::string& headers = "", int* status = nullptr) {
  auto s = std::make_unique<tcp::socket>(io);
  s->open(tcp::v4());
  // Binding to a chosen loopback address sets the address the server sees, so one test can act as
  // several clients.
  s->bind({asio::ip::make_address_v4(ip), 0});
  s->connect(server.Http());
  asio::write(*s, asio::buffer("GET /ws HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server.httpPort) +
                               "\r\nConnection: Upgrade\r\nUpgrade: websocket\r\nSec-WebSocket-Version: 13\r\n"
                               "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n" + headers + "\r\n"));
  asio::streambuf head;
  // Waits for the full response head, so when this returns the server has accepted or refused the
  // upgrade.
  asio::read_until(*s, head, "\r\n\r\n");
  const std::string text(asio::buffers_begin(head.data()), asio::buffers_end(head.data()));
  if (status) *status = text.size() > 12 ? std::stoi(text.substr(9, 3)) : 0;
  return s;
}

int UpgradeStatus(asio::io_context& io, const ServerProcess& server, const char* ip, const std::string& headers) {
  int status = 0;
  // The returned socket is dropped at once, so even an accepted upgrade holds its place only until
  // the server sees the close.
  RawUpgrade(io, server, ip, headers, &status);
  return status;
}

// Whether the server closes a raw socket within a second.
bool RawClosed(tcp::socket& s) {
  s.non_blocking(true);
  std::array<char, 256> buf;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  while (std::chrono::steady_clock::now() < until) {
    boost::system::error_code ec;
    s.read_some(asio::buffer(buf), ec);
    // Data that arrives first, such as a close frame, is read and dropped. would_block means the
    // connection is still up; another error, end of stream included, counts as closed.
    if (ec && ec != asio::error::would_block) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

int OpenSockets(const ServerProcess& server) {
  const std::string stats = Get(server.Http(), "/stats");
  // The leading line break ties the name to the start of a line, so a comment line that mentions
  // it is not taken for the value.
  const std::string name = "\npx719_websockets ";
  const size_t at = stats.find(name);
  return at == std::string::npos ? -1 : std::stoi(stats.substr(at + name.size()));
}

rv::Reason RefusalOf(const std::optional<rv::Message>& m) {
  // Reason{0} also covers a reply that is missing or not a refusal, so callers compare with the
  // reason they expect.
  return m && std::holds_alternative<rv::Refused>(*m) ? std::get<rv::Refused>(*m).reason : rv::Reason{0};
}

}  // namespace

// The cases run in order against one server and one room. After each, the server must still run
// and the room must still relay, and the counters at the end add up what all the cases caused.
TEST(WebSocketDoor, BadInputIsRefusedAndAGameInProgressGoesOn) {
  constexpr int kPerAddress = 3;
  ServerProcess server({"--ws-per-address", std::to_string(kPerAddress), "--public-url", "https://play.example.org"});
  ASSERT_TRUE(server.Running());
  asio::io_context io;
  Room room(io, server, true, false);  // a browser hosts, a desktop plays with it
  ASSERT_TRUE(room.Relays(1));
  const auto stranger = "127.0.0.2";
  const std::string hostHeader = "127.0.0.1:" + std::to_string(server.httpPort);
  const struct {
    const char* name;
    std::function<bool()> refused;
  } cases[] = {
      {"a wrong code",
       [&] { return RefusalOf(WsClient(server.httpPort, stranger).Ask(rv::Join{10, *rv::ParseCode("2222-2222"), {}})) ==
                    rv::Reason::kWrongCode; }},
      {"an expired code",
       [&] {
         // This client stays open while the second one joins. Two sockets are within the three
         // allowed per address.
         WsClient host(server.httpPort, stranger);
         const auto reg = host.Ask(rv::Register{11, {}});
         if (!reg || !std::holds_alternative<rv::Registered>(*reg)) return false;
         // Leaving ends the registration, so the join below names a code that did exist, unlike
         // the wrong code above.
         host.Send(rv::Leave{std::get<rv::Registered>(*reg).token});
         return RefusalOf(WsClient(server.httpPort, stranger).Ask(rv::Join{12, std::get<rv::Registered>(*reg).code, {}})) ==
                rv::Reason::kCodeExpired;
       }},
      {"a code its room has taken", [&] {
         return RefusalOf(WsClient(server.httpPort, stranger).Ask(rv::Join{13, room.reg.code, {}})) == rv::Reason::kGameFull;
       }},
      {"joins past the minute's allowance, counted across both doors", [&] {
         Socket udp(io, stranger);
         WsClient ws(server.httpPort, stranger);
         // Even numbers go through UDP and odd ones through the WebSocket, both from the same
         // address.
         for (uint64_t n = 20; n < 40; ++n) {
           const auto reply = n % 2 ? ws.Ask(rv::Join{n, room.reg.code, {}}) : udp.Ask(server.Udp(), rv::Join{n, room.reg.code, {}});
           // The limit must not hit the first join on either door, 20 or 21. Until it does, each
           // join has to be refused because the game is full.
           if (RefusalOf(reply) == rv::Reason::kJoinsPerMinute) return n > 21;
           if (RefusalOf(reply) != rv::Reason::kGameFull) return false;
         }
         return false;
       }},
      {"a message over the largest datagram", [&] {
         WsClient ws(server.httpPort, stranger);
         // 4097 bytes must close the socket, while the 4000-byte datagrams of the slow reader test
         // pass.
         ws.Send(std::vector<uint8_t>(4097, 0x0F));
         return ws.ClosedWithin(1000);
       }},
      {"a text message", [&] {
         WsClient ws(server.httpPort, stranger);
         ws.Send({'h', 'e', 'l', 'l', 'o'}, true);
         return ws.ClosedWithin(1000);
       }},
      {"a datagram sent as text (not even UTF-8)", [&] {
         WsClient ws(server.httpPort, stranger);
         ws.Send(rv::Encode(rv::Join{14, room.reg.code, {}}), true);
         // The close alone is not enough: nothing of the message may reach the host either.
         return ws.ClosedWithin(1000) && room.host.Receive(100).empty();
       }},
      {"an unmasked frame", [&] {
         auto raw = RawUpgrade(io, server, stranger);
         // 0x82 is a final binary frame. In 0x03 the mask bit is clear and the length is 3, but a
         // client must mask its frames.
         asio::write(*raw, asio::buffer(std::string("\x82\x03\x01\x02\x03", 5)));
         return RawClosed(*raw);
       }},
      {"a frame of a reserved opcode", [&] {
         auto raw = RawUpgrade(io, server, stranger);
         // 0x83 is a final frame with opcode 3, which the protocol reserves. 0x80 sets the mask
         // bit with length 0 and the four mask bytes follow, so only the opcode is wrong.
         asio::write(*raw, asio::buffer(std::string("\x83\x80\x01\x02\x03\x04", 6)));
         return RawClosed(*raw);
       }},
      {"a frame that claims 2^63 bytes", [&] {
         auto raw = RawUpgrade(io, server, stranger);
         // 0xFF sets the mask bit and announces a 64-bit length, here 2^63 - 1. Only the 14 header
         // bytes are sent, so the server has to refuse on the claimed length without waiting for
         // data.
         asio::write(*raw, asio::buffer(std::string("\x82\xFF\x7F\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x01\x02\x03\x04", 14)));
         return RawClosed(*raw);
       }},
      {"a foreign Origin", [&] { return UpgradeStatus(io, server, stranger, "Origin: https://evil.example\r\n") == 403; }},
      {"the Origin of another port",
       [&] { return UpgradeStatus(io, server, stranger, "Origin: http://127.0.0.1:1\r\n") == 403; }},
      {"the page's own Origin is let in",
       [&] { return UpgradeStatus(io, server, stranger, "Origin: http://" + hostHeader + "\r\n") == 101; }},
      {"not an upgrade", [&] { return Get(server.Http(), "/ws").find("400 Bad Request") != std::string::npos; }},
      {"one address opening more sockets than allowed", [&] {
         // Keeps the three allowed sockets open until the case returns. Their Origin differs from
         // the Host header and is let in because it matches --public-url.
         std::vector<std::unique_ptr<WsClient>> held;
         for (int i = 0; i < kPerAddress; ++i) {
           held.push_back(std::make_unique<WsClient>(server.httpPort, stranger, "https://play.example.org"));
           if (!held.back()->open()) return false;
         }
         // The fourth socket is turned away with 429, while another address can still connect, so
         // the limit is not a global one.
         return UpgradeStatus(io, server, stranger, "") == 429 && WsClient(server.httpPort, "127.0.0.3").open();
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts with only the game's socket open.
    for (int i = 0; i < 200 && OpenSockets(server) != 1; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(OpenSockets(server), 1);
    EXPECT_TRUE(c.refused());
    ASSERT_TRUE(server.Running());
    // The pointer difference is the index of the case. Steps of two give every case its own pair
    // of tags: 2 and 3 for the first, 30 and 31 for the fifteenth.
    ASSERT_TRUE(room.Relays(static_cast<uint8_t>(2 + 2 * (&c - cases))));
  }
  // The totals are exact, so a new case above may change them. The six cases that end in a closed
  // socket give two too_large, one text and three malformed, the last including the text that is
  // not UTF-8.
  const std::string stats = Get(server.Http(), "/stats");
  for (const char* line : {"px719_refusals_total{reason=\"wrong_code\"} 1", "px719_refusals_total{reason=\"code_expired\"} 1",
                           "px719_refusals_total{reason=\"joins_per_minute\"} 1",
                           "px719_websocket_refusals_total{reason=\"origin\"} 2",
                           "px719_websocket_refusals_total{reason=\"per_address\"} 1",
                           "px719_websocket_refusals_total{reason=\"too_large\"} 2",
                           "px719_websocket_refusals_total{reason=\"malformed\"} 3",
                           "px719_websocket_refusals_total{reason=\"text\"} 1",
                           "px719_websocket_refusals_total{reason=\"not_upgrade\"} 1", "px719_rooms{state=\"playing\"} 1"})
    EXPECT_NE(stats.find(line), std::string::npos) << line << "\n" << stats;
}

TEST(WebSocketDoor, ASilentSocketIsClosedAndOneThatSpeaksStays) {
  ServerProcess server({"--silence-seconds", "5"});
  ASSERT_TRUE(server.Running());
  WsClient silent(server.httpPort), speaking(server.httpPort);
  ASSERT_TRUE(silent.open() && speaking.open());
  const std::vector<uint8_t> ping = {1, 2, 3};  // any game datagram
  // Receive serves as a pause of a second when nothing comes back, so the loop lasts about seven
  // seconds. That is past the limit of five for the silent socket, while the other one never goes
  // much over a second without sending.
  for (int s = 0; s < 7; ++s) {
    speaking.Send(ping);
    speaking.Receive(1000);
  }
  EXPECT_TRUE(silent.ClosedWithin(1000));
  EXPECT_TRUE(speaking.open());
}

TEST(WebSocketDoor, ASlowReaderLosesWhatItsQueueCannotHoldAndOthersPlayOn) {
  // Both relay limits are raised to 2^30 bytes, far above the 20,000,000 sent below, so that the
  // queue is what drops datagrams and not the relay's rate limit.
  ServerProcess server({"--relay-bytes-per-second", "1073741824", "--relay-burst-bytes", "1073741824"});
  ASSERT_TRUE(server.Running());
  asio::io_context io;
  Room slow(io, server, true, false), other(io, server, true, false);
  ASSERT_TRUE(slow.Relays(1) && other.Relays(1));
  // The browser stops reading while its partner sends far more than the
  // socket's buffers and queue hold.
  const std::vector<uint8_t> datagram(4000, 0x55);
  // WsClient reads only while its Receive or ClosedWithin runs, so not calling them on slow.host
  // is enough to make it a slow reader.
  for (int i = 0; i < 5000; ++i) {
    slow.guest.Send(datagram);
    // Ten times during the flood, the second room must still get its datagrams through in both
    // directions.
    if (i % 500 == 0) {
      ASSERT_TRUE(other.Relays(static_cast<uint8_t>(i / 500 + 2)));
    }
  }
  std::string stats;
  // The last datagrams may still be on their way through the server, so the counter gets about two
  // seconds to leave 0.
  for (int i = 0; i < 100; ++i) {
    stats = Get(server.Http(), "/stats");
    if (stats.find("reason=\"queue_full\"} 0") == std::string::npos) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(stats.find("reason=\"queue_full\"} 0"), std::string::npos) << stats;
  // What was kept arrives whole; then the room goes on.
  int received = 0;
  // The first wait is longer, to let the backlog start moving; after that, 300 ms of silence means
  // the queue is empty. It has to be emptied, as Relays below compares the next message.
  for (auto d = slow.host.Receive(1000); !d.empty(); d = slow.host.Receive(300)) {
    if (rv::IsRendezvous(d.data(), d.size())) continue;
    // A datagram may be lost as a whole, but never cut short or joined with another.
    ASSERT_EQ(d, datagram);
    ++received;
  }
  // Some must have been kept and some dropped: 0 would mean the socket was cut off, 5000 that the
  // queue was never full.
  EXPECT_GT(received, 0);
  EXPECT_LT(received, 5000);
  EXPECT_TRUE(slow.Relays(100));
  EXPECT_TRUE(other.Relays(100));
}

TEST(WebSocketDoor, OriginsAndClientAddresses) {
  using px::server::ClientIp;
  using px::server::OriginAllowed;
  const struct {
    const char *origin, *host, *publicUrl;
    bool allowed;
  } origins[] = {
      {"", "", "", true},  // not a browser
      {"http://play.example.org:8719", "play.example.org:8719", "", true},
      {"HTTPS://Play.Example.org", "play.example.org", "", true},
      {"https://play.example.org", "127.0.0.1:8719", "https://play.example.org", true},
      {"https://play.example.org", "127.0.0.1:8719", "https://play.example.org/games", true},
      {"https://evil.example", "play.example.org", "https://play.example.org", false},
      {"https://play.example.org.evil.example", "play.example.org", "", false},
      {"http://play.example.org:1", "play.example.org:8719", "", false},
      {"null", "play.example.org", "", false},
      {"https://play.example.org", "", "", false},
  };
  // An origin passes if it matches the Host header or the public URL. Letter case and the public
  // URL's path do not matter, but the port does: "play.example.org:1" is refused for
  // "play.example.org:8719". A longer name that merely starts with the right one is refused too.
  for (const auto& o : origins) EXPECT_EQ(OriginAllowed(o.origin, o.host, o.publicUrl), o.allowed) << o.origin << " " << o.host;
  // Addresses are numbers with the first octet highest: 0xCB007105 is 203.0.113.5.
  constexpr uint32_t kProxy = 0x7F000001, kClient = 0xCB007105;
  EXPECT_EQ(ClientIp(kClient, 0, "10.0.0.1"), kClient);            // no proxy trusted: the header is not
  EXPECT_EQ(ClientIp(kClient, kProxy, "10.0.0.1"), kClient);       // only the proxy's header counts
  EXPECT_EQ(ClientIp(kProxy, kProxy, "10.9.9.9, 203.0.113.5"), kClient);  // the address the proxy appended
  // 0 means that the proxy named no usable address; the server answers such an upgrade with 400,
  // as the next test shows.
  EXPECT_EQ(ClientIp(kProxy, kProxy, ""), 0u);
  // A bad last entry is not skipped in favour of the valid one before it.
  EXPECT_EQ(ClientIp(kProxy, kProxy, "203.0.113.5, nonsense"), 0u);
}

TEST(WebSocketDoor, BehindTheTrustedProxySocketsCountForTheForwardedAddress) {
  ServerProcess server({"--trusted-proxy", "127.0.0.1", "--ws-per-address", "1"});
  ASSERT_TRUE(server.Running());
  asio::io_context io;
  int status = 0;
  const auto first = RawUpgrade(io, server, "127.0.0.1", "X-Forwarded-For: 198.51.100.7, 203.0.113.5\r\n", &status);
  EXPECT_EQ(status, 101);
  EXPECT_EQ(UpgradeStatus(io, server, "127.0.0.1", "X-Forwarded-For: 203.0.113.5\r\n"), 429);
  const auto second = RawUpgrade(io, server, "127.0.0.1", "X-Forwarded-For: 203.0.113.5, 203.0.113.6\r\n", &status);
  EXPECT_EQ(status, 101);
  EXPECT_EQ(UpgradeStatus(io, server, "127.0.0.1", ""), 400);  // the proxy must say who it forwards
  // Anyone else's header is not believed: it counts for its own address.
  const auto direct = RawUpgrade(io, server, "127.0.0.2", "X-Forwarded-For: 203.0.113.9\r\n", &status);
  EXPECT_EQ(status, 101);
  EXPECT_EQ(UpgradeStatus(io, server, "127.0.0.2", "X-Forwarded-For: 203.0.113.10\r\n"), 429);
}
