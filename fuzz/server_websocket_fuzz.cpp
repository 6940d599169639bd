// px719-server's WebSocket door: any bytes as a client's stream after a
// good upgrade, through Beast's frame reader with the door's limits into
// the rooms, over an in-memory stream. Every message read is binary and
// within the size limit, and what the rooms send back to the socket is
// never larger than the message that asked, unless it holds a token.
#include <boost/beast/_experimental/test/stream.hpp>
#include <boost/beast/core.hpp>

#include "fuzz_platform.h"
#include "ws_door.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace beast = boost::beast;
  namespace websocket = beast::websocket;
  namespace rv = px::rendezvous;
  using namespace px::server;
  Limits limits;
  limits.maxRooms = 6;
  uint8_t counter = 0;
  Rooms rooms(limits, [&counter](uint8_t* p, size_t n) {
    for (size_t i = 0; i < n; ++i) p[i] = counter++;
  });
  WsSettings settings;
  settings.maxMessage = limits.maxRelayDatagram;

  boost::asio::io_context io;
  websocket::stream<beast::test::stream> ws(io);
  beast::test::stream peer(io);
  beast::test::connect(ws.next_layer(), peer);
  Configure(ws, settings);
  websocket::request_type req{beast::http::verb::get, "/ws", 11};
  req.set(beast::http::field::host, "play.example.org");
  req.set(beast::http::field::upgrade, "websocket");
  req.set(beast::http::field::connection, "Upgrade");
  req.set(beast::http::field::sec_websocket_key, "dGhlIHNhbXBsZSBub25jZQ==");
  req.set(beast::http::field::sec_websocket_version, "13");
  beast::error_code ec;
  ws.accept(req, ec);
  FUZZ_CHECK(!ec);
  ws.next_layer().append(beast::string_view(reinterpret_cast<const char*>(data), size));
  ws.next_layer().close_remote();

  const Address self{0x0A000001, 4000, 1};
  bool holdsToken = false;
  size_t asked = 0;
  const Deliver deliver = [&](const Address& to, const uint8_t* bytes, size_t n) {
    if (to != self) return;
    const auto m = rv::Decode(bytes, n);
    if (m && (std::holds_alternative<rv::Registered>(*m) || std::holds_alternative<rv::Intro>(*m))) holdsToken = true;
    else if (!holdsToken) FUZZ_CHECK(n <= asked);
  };
  std::vector<Outgoing> scratch;
  int64_t now = 0;
  for (;;) {
    beast::flat_buffer buffer;
    ws.read(buffer, ec);
    if (ec) break;
    if (ws.got_text()) break;  // the door closes the socket
    FUZZ_CHECK(buffer.size() <= settings.maxMessage);
    asked = buffer.size();
    const auto bytes = buffer.cdata();
    TakeDatagram(rooms, self, static_cast<const uint8_t*>(bytes.data()), bytes.size(), now += 50, scratch, deliver);
    FUZZ_CHECK(rooms.RoomCount() <= static_cast<size_t>(limits.maxRooms));
  }
  rooms.Closed(self, now);
  return 0;
}
