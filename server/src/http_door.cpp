#include "http_door.h"

#include "options.h"

#include <boost/beast/core.hpp>
#include <memory>

namespace px::server {
namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using asio::ip::tcp;
namespace {

constexpr size_t kHeaderLimit = 8 * 1024;
constexpr size_t kBodyLimit = 1024;

HttpResponse Text(const HttpRequest& req, http::status status, const std::string& type, std::string body) {
  HttpResponse res{status, req.version()};
  res.set(http::field::server, "px719-server");
  res.set(http::field::content_type, type);
  res.set(http::field::cache_control, "no-store");
  res.keep_alive(req.keep_alive());
  res.body() = std::move(body);
  res.prepare_payload();
  return res;
}

std::string JoinPage(const rendezvous::Code& code, const HttpSettings& s) {
  const std::string shown = rendezvous::FormatCode(code);
  std::string server = UrlHost(s.publicUrl);
  if (s.udpPort != 27191) server += ":" + std::to_string(s.udpPort);
  const std::string link = "px719://" + server + "/join/" + shown;
  // Every piece is from the code's alphabet or the checked --public-url host.
  return "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
         "<meta name=\"viewport\" content=\"width=device-width\"><title>Join PX-719 game " + shown +
         "</title></head>\n<body><h1>Join game " + shown + "</h1>\n"
         "<p><a href=\"" + link + "\">Open in the installed game</a></p>\n"
         "<p>Or start the game from a terminal:</p>\n<pre>px719 --server " + server + " --join " + shown +
         "</pre>\n<p>The code works while the host waits for you.</p></body></html>\n";
}

class Session : public std::enable_shared_from_this<Session> {
 public:
  Session(tcp::socket socket, const HttpSettings& settings, const Rooms& rooms)
      : stream_(std::move(socket)), settings_(settings), rooms_(rooms) {}
  void Start() { Read(); }

 private:
  void Read() {
    parser_.emplace();
    parser_->header_limit(kHeaderLimit);
    parser_->body_limit(kBodyLimit);
    stream_.expires_after(std::chrono::seconds(settings_.timeoutSeconds));
    http::async_read(stream_, buffer_, *parser_,
                     [self = shared_from_this()](beast::error_code ec, size_t) { self->OnRead(ec); });
  }
  void OnRead(beast::error_code ec) {
    if (ec) {
      // Too large or malformed requests get their status; a slow or gone
      // client is simply closed.
      if (ec == http::error::header_limit || ec == http::error::body_limit) {
        HttpRequest req;
        Reply(Text(req, http::status::payload_too_large, "text/plain", "too large\n"), false);
        return;
      }
      Close();
      return;
    }
    const HttpRequest req = parser_->release();
    Reply(Route(req, settings_, rooms_), req.keep_alive());
  }
  void Reply(HttpResponse res, bool again) {
    res_ = std::make_shared<HttpResponse>(std::move(res));
    res_->keep_alive(again);
    http::async_write(stream_, *res_, [self = shared_from_this(), again](beast::error_code ec, size_t) {
      if (ec || !again) {
        self->Close();
        return;
      }
      self->Read();
    });
  }
  void Close() {
    beast::error_code ec;
    stream_.socket().shutdown(tcp::socket::shutdown_send, ec);
    stream_.close();
  }

  beast::tcp_stream stream_;
  beast::flat_buffer buffer_{kHeaderLimit + kBodyLimit};
  std::optional<http::request_parser<http::string_body>> parser_;
  std::shared_ptr<HttpResponse> res_;
  const HttpSettings& settings_;
  const Rooms& rooms_;
};

}  // namespace

std::string StatsText(const Figures& f) {
  std::string s;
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
  for (int k = 1; k < kRefusalKinds; ++k)
    line("px719_refusals_total{reason=\"" + std::string(RefusalName(k)) + "\"} " + std::to_string(f.refusals[static_cast<size_t>(k)]));
  return s;
}

HttpResponse Route(const HttpRequest& req, const HttpSettings& settings, const Rooms& rooms) {
  if (req.method() != http::verb::get)
    return Text(req, http::status::method_not_allowed, "text/plain", "GET only\n");
  const std::string target(req.target());
  if (target == "/stats")
    return Text(req, http::status::ok, "text/plain; version=0.0.4", StatsText(rooms.Snapshot()));
  const std::string joinPrefix = "/join/";
  if (target.rfind(joinPrefix, 0) == 0) {
    const auto code = rendezvous::ParseCode(target.substr(joinPrefix.size()));
    if (code) return Text(req, http::status::ok, "text/html; charset=utf-8", JoinPage(*code, settings));
    return Text(req, http::status::not_found, "text/plain", "not an invite code\n");
  }
  return Text(req, http::status::not_found, "text/plain", "not found\n");
}

HttpDoor::HttpDoor(asio::io_context& io, const tcp::endpoint& at, HttpSettings settings, const Rooms& rooms)
    : acceptor_(io, at), settings_(std::move(settings)), rooms_(rooms) {
  Accept();
}

void HttpDoor::Accept() {
  acceptor_.async_accept([this](beast::error_code ec, tcp::socket socket) {
    if (ec == asio::error::operation_aborted) return;
    if (!ec) std::make_shared<Session>(std::move(socket), settings_, rooms_)->Start();
    Accept();
  });
}

}  // namespace px::server
