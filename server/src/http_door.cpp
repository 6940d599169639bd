/*
 * Accepts TCP connections and answers their HTTP requests from rooms, settings and the web root. A
 * Session goes from Read through OnRead to Reply and WriteSome, then back to Read if the
 * connection is kept, so the next request is parsed after the previous answer has gone out.
 * Pending handlers hold shared pointers to the Session, which dies once it closes or gives its
 * socket to the WebSocket door. Sessions refer to the door's settings and share its count of open
 * connections, a plain int, so the door must outlive running handlers and those handlers must stay
 * on one thread.
 */
#include "http_door.h"

#include "options.h"

#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <memory>

namespace px::server {
namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using asio::ip::tcp;
namespace {

constexpr size_t kHeaderLimit = 8 * 1024;
constexpr size_t kBodyLimit = 1024;
// Connections served at once; more are closed as they come.
constexpr int kMaxConnections = 1000;
// After a failed accept (out of descriptors, say) the door waits this long.
constexpr auto kAcceptRetry = std::chrono::milliseconds(100);

// Builds a whole answer in memory. The body must be in place before prepare_payload, which takes
// Content-Length from it. A HEAD answer is cleared after that step: a 10-byte page still announces
// 10 bytes but sends none. Clearing it earlier would announce 0.
HttpResponse Text(const HttpRequest& req, http::status status, const std::string& type, std::string body) {
  HttpResponse res{status, req.version()};
  res.set(http::field::server, "px719-server");
  res.set(http::field::content_type, type);
  res.set(http::field::cache_control, "no-store");
  res.keep_alive(req.keep_alive());
  res.body() = std::move(body);
  res.prepare_payload();
  if (req.method() == http::verb::head) res.body().clear();  // the length stays
  return res;
}

// Works in one pass over the input, so the ampersands it writes are not escaped again: a<b becomes
// a&lt;b. Both quote marks are covered because the results also go into double-quoted attributes.
std::string HtmlEscape(const std::string& s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string JoinPage(const rendezvous::Code& code, const HttpSettings& s) {
  const std::string shown = HtmlEscape(rendezvous::FormatCode(code));
  // UrlHost drops the scheme, port and path of the public URL, since the game needs the UDP port
  // and not the HTTP one. With udpPort 27191 the host stands alone; with 5000, ":5000" follows it.
  // A change of that default must be made here and in HttpSettings together.
  std::string server = UrlHost(s.publicUrl);
  if (s.udpPort != 27191) server += ":" + std::to_string(s.udpPort);
  server = HtmlEscape(server);
  const std::string link = "px719://" + server + "/join/" + shown;
  // The code is from its alphabet and the host from the checked
  // --public-url; both are escaped all the same.
  return "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
         "<meta name=\"viewport\" content=\"width=device-width\"><link rel=\"icon\" href=\"/favicon.png\">"
         "<title>Join PX-719 game " + shown +
         "</title>\n<style>body{font-family:sans-serif;max-width:36em;margin:2em auto;padding:0 1em}"
         ".button{display:inline-block;margin:0 1em 1em 0;padding:.8em 1.4em;border-radius:6px;"
         "background:#1d4f91;color:#fff;text-decoration:none;font-weight:bold}"
         ".button.second{background:#555}</style></head>\n"
         "<body><h1>Join game " + shown + "</h1>\n"
         "<p><a class=\"button\" href=\"/?join=" + shown + "\">Play here in the browser</a>"
         "<a class=\"button second\" href=\"" + link + "\">Open in the installed game</a></p>\n"
         "<p>Or start the game from a terminal:</p>\n<pre>px719 --server " + server + " --join " + shown +
         "</pre>\n<p>The code works while the host waits for you.</p></body></html>\n";
}

// The answer for a file of the web root.
template <class Body>
http::response<Body> FileHeaders(const HttpRequest& req, const StaticFile& f) {
  // Body is empty_body for a 304 or a HEAD answer and file_body for a GET. The caller sets the
  // length, because it comes from a different place in each case.
  http::response<Body> res{f.status, req.version()};
  res.set(http::field::server, "px719-server");
  res.set(http::field::etag, f.etag);
  res.set(http::field::cache_control, f.cacheControl);
  // Tells caches that the answer depends on Accept-Encoding, so that a gzip copy is not given to a
  // client that did not ask for one. It is set for a 304 as well as a 200.
  if (f.vary) res.set(http::field::vary, "Accept-Encoding");
  if (f.status == http::status::ok) {
    res.set(http::field::content_type, f.contentType);
    res.set("X-Content-Type-Options", "nosniff");
    if (f.gzip) res.set(http::field::content_encoding, "gzip");
  }
  res.keep_alive(req.keep_alive());
  return res;
}

class Session : public std::enable_shared_from_this<Session> {
 public:
  Session(tcp::socket socket, const HttpSettings& settings, const Rooms& rooms, WsDoor& ws, const WebRoot& web,
          std::shared_ptr<int> open)
      : stream_(std::move(socket)), settings_(settings), rooms_(rooms), ws_(ws), web_(web), open_(std::move(open)) {
    // Counted here and given back in the destructor, so every way a session can end frees its
    // place under kMaxConnections. The shared pointer keeps the counter alive even if a session
    // outlasts the door.
    ++*open_;
  }
  ~Session() { --*open_; }
  // Separate from the constructor because Read calls shared_from_this, which works only once a
  // shared_ptr owns the object.
  void Start() { Read(); }

 private:
  void Read() {
    // A Beast parser reads a single message, so a kept connection needs a new one per request.
    // buffer_ is kept instead: it may already hold the first bytes of the next request.
    parser_.emplace();
    parser_->header_limit(kHeaderLimit);
    parser_->body_limit(kBodyLimit);
    // Covers the whole request, header and body. When it runs out the read ends with an error, and
    // OnRead closes the connection.
    stream_.expires_after(std::chrono::seconds(settings_.timeoutSeconds));
    http::async_read(stream_, buffer_, *parser_,
                     [self = shared_from_this()](beast::error_code ec, size_t) { self->OnRead(ec); });
  }
  void OnRead(beast::error_code ec) {
    if (ec) {
      // Too large or malformed requests get their status; a slow or gone
      // client is simply closed.
      if (ec == http::error::header_limit || ec == http::error::body_limit) {
        // No complete request exists to answer, so an empty one supplies the version and method
        // that Text reads. The connection then closes, because the unread rest of the message
        // would otherwise be taken for the next request.
        HttpRequest req;
        Reply(Text(req, http::status::payload_too_large, "text/plain", "too large\n"), false);
        return;
      }
      Close();
      return;
    }
    const HttpRequest req = parser_->release();
    const std::string target(req.target());
    // The query is cut off for the /ws test alone, so /ws?x=1 still upgrades. IsPage and Route get
    // the full target.
    const std::string path = target.substr(0, target.find('?'));
    if (path == "/ws") return Upgrade(req);
    if (IsPage(target)) return Reply(Route(req, settings_, rooms_, ws_.Figures()), req.keep_alive());
    ServeFile(req);
  }
  // The checks run from cheapest to last: the upgrade headers, the peer's address, the client's
  // address, then Admit. Nothing is written to the socket before Open unless the request is
  // refused, and a refusal ends the connection.
  void Upgrade(const HttpRequest& req) {
    if (!beast::websocket::is_upgrade(req)) {
      ws_.CountRefusal(WsRefusal::kNotUpgrade);
      return Reply(Text(req, http::status::bad_request, "text/plain", "a WebSocket upgrade only\n"), false);
    }
    beast::error_code ec;
    const auto remote = stream_.socket().remote_endpoint(ec);
    if (ec) return Close();
    // Client addresses are handled as 32-bit IPv4 numbers, with 0 standing for none. A peer with
    // an IPv6 address is therefore passed on as 0.
    const uint32_t peer = remote.address().is_v4() ? remote.address().to_v4().to_uint() : 0;
    const uint32_t ip = ClientIp(peer, settings_.trustedProxy, std::string(req["X-Forwarded-For"]));
    if (ip == 0) return Reply(Text(req, http::status::bad_request, "text/plain", "no client address\n"), false);
    const http::status status = ws_.Admit(req, ip);
    if (status != http::status::ok) return Reply(Text(req, status, "text/plain", "refused\n"), false);
    // The socket leaves this session here. No read or write is started afterwards, so the session
    // ends when the handler returns, and the open WebSocket no longer counts against
    // kMaxConnections.
    ws_.Open(std::move(stream_), req, ip);
  }
  void ServeFile(const HttpRequest& req) {
    const StaticFile f = web_.Find(req);
    switch (f.status) {
      case http::status::ok: break;
      // The client's copy is still good, so the answer has the caching headers but neither a body
      // nor a content type.
      case http::status::not_modified:
        return Reply(FileHeaders<http::empty_body>(req, f), req.keep_alive());
      case http::status::method_not_allowed:
        return Reply(Text(req, f.status, "text/plain", "GET or HEAD only\n"), req.keep_alive());
      case http::status::bad_request:
        return Reply(Text(req, f.status, "text/plain", "bad path\n"), false);
      default:
        return Reply(Text(req, http::status::not_found, "text/plain", "not found\n"), req.keep_alive());
    }
    if (req.method() == http::verb::head) {
      auto res = FileHeaders<http::empty_body>(req, f);
      // With empty_body there is nothing to measure, so the length a GET would have is set by hand
      // from the size WebRoot found.
      res.content_length(f.size);
      return Reply(std::move(res), req.keep_alive());
    }
    auto res = FileHeaders<http::file_body>(req, f);
    beast::error_code ec;
    // The file can vanish or be unreadable between Find and this open, which is answered as not
    // found. Opening comes before prepare_payload, which reads the length from the open file.
    res.body().open(f.path.c_str(), beast::file_mode::scan, ec);
    if (ec) return Reply(Text(req, http::status::not_found, "text/plain", "not found\n"), req.keep_alive());
    res.prepare_payload();
    Reply(std::move(res), req.keep_alive());
  }
  // A response and its serializer, alive until the last piece is written.
  template <class Body>
  struct Pending {
    // The serializer keeps a reference to res, so res must be declared first and the pair must not
    // be moved. That is why WriteSome passes it around by shared_ptr.
    explicit Pending(http::response<Body> r) : res(std::move(r)), serializer(res) {}
    http::response<Body> res;
    http::response_serializer<Body> serializer;
  };
  template <class Body>
  void Reply(http::response<Body> res, bool again) {
    // Overrides the keep-alive choice made when the answer was built, so the Connection header
    // agrees with what WriteSome does after the last piece.
    res.keep_alive(again);
    WriteSome(std::make_shared<Pending<Body>>(std::move(res)), again);
  }
  // A file goes out in pieces, each within the deadline: a large one to a
  // slow client is not cut short, a client that stops reading is.
  template <class Body>
  void WriteSome(std::shared_ptr<Pending<Body>> out, bool again) {
    stream_.expires_after(std::chrono::seconds(settings_.timeoutSeconds));
    http::async_write_some(stream_, out->serializer,
                           [self = shared_from_this(), out, again](beast::error_code ec, size_t) {
                             if (ec) return self->Close();
                             // The next piece is started from the completion handler, so a long
                             // file does not deepen the call stack. Once the last piece is out,
                             // the connection is closed or read again.
                             if (!out->serializer.is_done()) return self->WriteSome(out, again);
                             if (!again) return self->Close();
                             self->Read();
                           });
  }
  void Close() {
    beast::error_code ec;
    // Ending the sending side first lets the client see a normal end after the answer. The error
    // is ignored because the client may already be gone.
    stream_.socket().shutdown(tcp::socket::shutdown_send, ec);
    stream_.close();
  }

  beast::tcp_stream stream_;
  // Room for the largest header and body together, 8192 + 1024 = 9216 bytes. Raising either limit
  // raises this too.
  beast::flat_buffer buffer_{kHeaderLimit + kBodyLimit};
  std::optional<http::request_parser<http::string_body>> parser_;
  const HttpSettings& settings_;
  const Rooms& rooms_;
  WsDoor& ws_;
  const WebRoot& web_;
  std::shared_ptr<int> open_;
};

}  // namespace

std::string StatsText(const Figures& f, const WsFigures& ws) {
  std::string s;
  // Adds the newline that the Prometheus format needs after every line, the last one included.
  auto line = [&s](const std::string& l) { s += l + "\n"; };
  line("# HELP px719_rooms Rooms by state.");
  line("# TYPE px719_rooms gauge");
  line("px719_rooms{state=\"waiting\"} " + std::to_string(f.roomsWaiting));
  line("px719_rooms{state=\"playing\"} " + std::to_string(f.roomsPlaying));
  line("# HELP px719_paths Playing rooms by the path their games reported.");
  line("# TYPE px719_paths gauge");
  line("px719_paths{path=\"direct\"} " + std::to_string(f.pathsDirect));
  line("px719_paths{path=\"relayed\"} " + std::to_string(f.pathsRelayed));
  line("# HELP px719_rooms_made_total Rooms registered since the start.");
  line("# TYPE px719_rooms_made_total counter");
  line("px719_rooms_made_total " + std::to_string(f.roomsMade));
  line("# HELP px719_relayed_bytes_total Bytes forwarded by the relay.");
  line("# TYPE px719_relayed_bytes_total counter");
  line("px719_relayed_bytes_total " + std::to_string(f.relayedBytes));
  line("# HELP px719_relayed_datagrams_total Datagrams forwarded by the relay.");
  line("# TYPE px719_relayed_datagrams_total counter");
  line("px719_relayed_datagrams_total " + std::to_string(f.relayedDatagrams));
  line("# HELP px719_refusals_total Requests refused and datagrams dropped, by reason.");
  line("# TYPE px719_refusals_total counter");
  // Starts at 1, so refusals[0] is not reported; the WebSocket loop below starts at 0.
  for (int k = 1; k < kRefusalKinds; ++k)
    line("px719_refusals_total{reason=\"" + std::string(RefusalName(k)) + "\"} " + std::to_string(f.refusals[static_cast<size_t>(k)]));
  line("# HELP px719_websockets WebSockets open at /ws.");
  line("# TYPE px719_websockets gauge");
  line("px719_websockets " + std::to_string(ws.open));
  line("# HELP px719_websockets_opened_total WebSockets opened since the start.");
  line("# TYPE px719_websockets_opened_total counter");
  line("px719_websockets_opened_total " + std::to_string(ws.opened));
  line("# HELP px719_websocket_refusals_total Upgrades refused, sockets closed and messages dropped at /ws, by reason.");
  line("# TYPE px719_websocket_refusals_total counter");
  for (int k = 0; k < kWsRefusalKinds; ++k)
    line("px719_websocket_refusals_total{reason=\"" + std::string(WsRefusalName(k)) + "\"} " +
         std::to_string(ws.refusals[static_cast<size_t>(k)]));
  return s;
}

// Compares the target with its query, so /stats?x is looked up as a file. OnRead uses this to
// choose between Route and the web root, so a new page in Route must be added here as well.
bool IsPage(const std::string& target) { return target == "/stats" || target.rfind("/join/", 0) == 0; }

HttpResponse Route(const HttpRequest& req, const HttpSettings& settings, const Rooms& rooms, const WsFigures& ws) {
  // HEAD goes through the same branches as GET; Text drops the body at the end.
  if (req.method() != http::verb::get && req.method() != http::verb::head)
    return Text(req, http::status::method_not_allowed, "text/plain", "GET or HEAD only\n");
  const std::string target(req.target());
  if (target == "/stats")
    return Text(req, http::status::ok, "text/plain; version=0.0.4", StatsText(rooms.Snapshot(), ws));
  const std::string joinPrefix = "/join/";
  if (target.rfind(joinPrefix, 0) == 0) {
    const auto code = rendezvous::ParseCode(target.substr(joinPrefix.size()));
    if (code) return Text(req, http::status::ok, "text/html; charset=utf-8", JoinPage(*code, settings));
    return Text(req, http::status::not_found, "text/plain", "not an invite code\n");
  }
  return Text(req, http::status::not_found, "text/plain", "not found\n");
}

// The acceptor binds and listens while it is being built and throws if the port is taken. Accept
// comes last, when the members its handler uses exist.
HttpDoor::HttpDoor(asio::io_context& io, const tcp::endpoint& at, HttpSettings settings, const Rooms& rooms,
                   WsDoor& ws, const WebRoot& web)
    : acceptor_(io, at), retry_(io), settings_(std::move(settings)), rooms_(rooms), ws_(ws), web_(web) {
  Accept();
}

void HttpDoor::Accept() {
  acceptor_.async_accept([this](beast::error_code ec, tcp::socket socket) {
    // Happens when the acceptor is closed, possibly because the door is being destroyed, so the
    // handler leaves without touching any member.
    if (ec == asio::error::operation_aborted) return;
    if (ec) {
      // Trying again at once would spin, since an accept that lacks descriptors fails immediately.
      retry_.expires_after(kAcceptRetry);
      retry_.async_wait([this](beast::error_code e) {
        if (!e) Accept();
      });
      return;
    }
    // The 1000th connection is still served. With 1000 open, the next socket is closed as it goes
    // out of scope, and accepting goes on either way.
    if (*open_ < kMaxConnections) std::make_shared<Session>(std::move(socket), settings_, rooms_, ws_, web_, open_)->Start();
    Accept();
  });
}

}  // namespace px::server
