/*
 * Carries datagrams between WebSocket clients and the rooms. Admit checks an upgrade, Open starts
 * a WsSession for it, and each binary message read goes to TakeDatagram; replies come back through
 * WsDoor::Send, which finds the session by its socket id and queues them. Sessions are kept alive
 * by their pending handlers and enter and leave the shared Registry themselves. No lock guards the
 * registry or the queues, so all of this must run on one thread at a time.
 */
#include "ws_door.h"

#include <deque>
#include <unordered_map>

#include "header_text.h"
#include "udp_door.h"

namespace px::server {
namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
namespace {

// scheme://host[:port] of a URL, lower case.
std::string OriginOf(const std::string& url) {
  const size_t scheme = url.find("://");
  if (scheme == std::string::npos) return "";
  // The search starts past "://" so that its slashes don't end the origin; a URL without a path is
  // kept whole.
  return Lower(url.substr(0, url.find('/', scheme + 3)));
}

}  // namespace

const char* WsRefusalName(int kind) {
  switch (static_cast<WsRefusal>(kind)) {
    case WsRefusal::kOrigin: return "origin";
    case WsRefusal::kPerAddress: return "per_address";
    case WsRefusal::kFull: return "full";
    case WsRefusal::kNotUpgrade: return "not_upgrade";
    case WsRefusal::kText: return "text";
    case WsRefusal::kTooLarge: return "too_large";
    case WsRefusal::kMalformed: return "malformed";
    case WsRefusal::kQueueFull: return "queue_full";
    case WsRefusal::kCount: break;
  }
  return "";
}

bool OriginAllowed(const std::string& origin, const std::string& host, const std::string& publicUrl) {
  if (origin.empty()) return true;
  const std::string o = Lower(origin);
  if (!publicUrl.empty() && o == OriginOf(publicUrl)) return true;
  if (host.empty()) return false;
  const std::string h = Lower(host);
  return o == "http://" + h || o == "https://" + h;
}

uint32_t ClientIp(uint32_t peer, uint32_t trustedProxy, const std::string& forwardedFor) {
  if (trustedProxy == 0 || peer != trustedProxy) return peer;
  const size_t comma = forwardedFor.rfind(',');
  const std::string last = Trim(forwardedFor.substr(comma == std::string::npos ? 0 : comma + 1));
  beast::error_code ec;
  const auto address = asio::ip::make_address_v4(last, ec);
  // An entry that is not an IPv4 address gives 0, as an empty header does.
  return ec ? 0 : address.to_uint();
}

class WsSession;

// Shared with the sessions, which may outlive the door when the server stops.
struct WsDoor::Registry {
  // Plain pointers that own nothing: a session adds itself when built and erases itself when
  // destroyed.
  std::unordered_map<uint64_t, WsSession*> sockets;
  std::unordered_map<uint32_t, int> perAddress;
  // Ids count up and are not reused, so a late datagram for a closed socket can't reach a newer
  // one.
  uint64_t nextId = 1;
  WsFigures figures;
};

class WsSession : public std::enable_shared_from_this<WsSession> {
 public:
  WsSession(beast::tcp_stream stream, uint32_t ip, Rooms& rooms, const Deliver& deliver, const WsSettings& settings,
            std::shared_ptr<WsDoor::Registry> registry)
      : ws_(std::move(stream)), rooms_(rooms), deliver_(deliver), registry_(std::move(registry)) {
    beast::error_code ec;
    at_.ip = ip;
    // The error code form doesn't throw when the peer has already gone; the port is then 0.
    at_.port = beast::get_lowest_layer(ws_).socket().remote_endpoint(ec).port();
    at_.socket = registry_->nextId++;
    registry_->sockets[at_.socket] = this;
    // Counted before the handshake, so sockets still upgrading weigh on the limits in Admit.
    ++registry_->perAddress[at_.ip];
    ++registry_->figures.open;
    ++registry_->figures.opened;
    // Beast's own timers take over from the HTTP deadline.
    beast::get_lowest_layer(ws_).expires_never();
    // Each datagram goes out at once, as UDP would carry it, not held back
    // to be merged with the next.
    beast::get_lowest_layer(ws_).socket().set_option(asio::ip::tcp::no_delay(true), ec);
    // Must precede Start, since the handshake timeout and the response header apply to the accept.
    Configure(ws_, settings);
  }
  // Runs when the last pending handler lets go, which may be well after Finish; until then the
  // socket still counts as open.
  ~WsSession() {
    registry_->sockets.erase(at_.socket);
    const auto n = registry_->perAddress.find(at_.ip);
    if (n != registry_->perAddress.end() && --n->second == 0) registry_->perAddress.erase(n);
    --registry_->figures.open;
  }

  void Start(const WsDoor::HttpRequest& req) {
    ws_.async_accept(req, [self = shared_from_this()](beast::error_code ec) {
      if (ec) return self->Finish();
      self->Read();
    });
  }

  void Send(const uint8_t* data, size_t size) {
    if (closed_) return;
    // The datagram being written is still in the queue and counts towards both limits.
    if (queue_.size() >= kWsSendQueue || queuedBytes_ + size > kWsSendQueueBytes) {
      Count(WsRefusal::kQueueFull);
      return;
    }
    // Copied because the write ends after this call returns. Appending to a deque leaves the front
    // element where it is, so a write in progress keeps a valid buffer.
    queue_.emplace_back(data, data + size);
    queuedBytes_ += size;
    // A size of 1 means no write is running. Otherwise the running write's handler goes on to this
    // one, as Beast allows one async_write at a time.
    if (queue_.size() == 1) Write();
  }

 private:
  void Read() {
    ws_.async_read(buffer_, [self = shared_from_this()](beast::error_code ec, size_t) { self->OnRead(ec); });
  }
  void OnRead(beast::error_code ec) {
    if (ec) {
      // Beast closes the socket on a frame that breaks the protocol.
      const auto& protocol = make_error_code(websocket::error::closed).category();
      // Tested first because message_too_big shares the category checked next and would count as
      // malformed. An ordinary close or a network error is not counted.
      if (ec == websocket::error::message_too_big) Count(WsRefusal::kTooLarge);
      else if (ec.category() == protocol && ec != websocket::error::closed) Count(WsRefusal::kMalformed);
      return Finish();
    }
    if (ws_.got_text()) {
      // One binary message is one datagram: text is not this protocol.
      Count(WsRefusal::kText);
      // Finish comes first, so Send queues nothing more while the close is under way. No further
      // Read is started.
      Finish();
      ws_.async_close(websocket::close_code::policy_error, [self = shared_from_this()](beast::error_code) {});
      return;
    }
    const auto bytes = buffer_.cdata();
    TakeDatagram(rooms_, at_, static_cast<const uint8_t*>(bytes.data()), bytes.size(), NowMs(), scratch_, deliver_);
    // Only after TakeDatagram, which reads from this buffer; left in place, the bytes would be
    // joined to the next message.
    buffer_.consume(buffer_.size());
    Read();
  }
  void Write() {
    ws_.async_write(asio::buffer(queue_.front()), [self = shared_from_this()](beast::error_code ec, size_t) {
      if (ec) {
        // A failed write ends sending but doesn't tell the rooms; that is left to Finish.
        self->queue_.clear();
        self->queuedBytes_ = 0;
        self->closed_ = true;
        return;
      }
      self->queuedBytes_ -= self->queue_.front().size();
      // Popped only now because the write was using this element's bytes.
      self->queue_.pop_front();
      if (!self->queue_.empty() && !self->closed_) self->Write();
    });
  }
  // The socket is done: the rooms learn that its side has gone.
  void Finish() {
    closed_ = true;
    // Separate from closed_, which a failed write sets alone: a later Finish must still tell the
    // rooms, and do so once.
    if (finished_) return;
    finished_ = true;
    rooms_.Closed(at_, NowMs());
  }
  void Count(WsRefusal why) { ++registry_->figures.refusals[static_cast<size_t>(why)]; }

  websocket::stream<beast::tcp_stream> ws_;
  Rooms& rooms_;
  // Refers to the door's own member, so a later SetDeliver also reaches sessions already open.
  const Deliver& deliver_;
  std::shared_ptr<WsDoor::Registry> registry_;
  Address at_;
  beast::flat_buffer buffer_;
  std::deque<std::vector<uint8_t>> queue_;
  size_t queuedBytes_ = 0;
  std::vector<Outgoing> scratch_;
  bool closed_ = false;    // nothing more is sent
  bool finished_ = false;  // the rooms were told
};

WsDoor::WsDoor(Rooms& rooms, WsSettings settings)
    : rooms_(rooms), settings_(std::move(settings)), registry_(std::make_shared<Registry>()) {}

void WsDoor::CountRefusal(WsRefusal why) { ++registry_->figures.refusals[static_cast<size_t>(why)]; }

http::status WsDoor::Admit(const HttpRequest& req, uint32_t ip) {
  const std::string origin(req[http::field::origin]);
  const std::string host(req[http::field::host]);
  if (!OriginAllowed(origin, host, settings_.publicUrl)) {
    CountRefusal(WsRefusal::kOrigin);
    return http::status::forbidden;
  }
  const auto n = registry_->perAddress.find(ip);
  // With a limit of 8, the ninth socket is refused. Nothing is reserved here: the counts rise in
  // Open, so no other upgrade should be admitted in between.
  if (n != registry_->perAddress.end() && n->second >= settings_.perAddress) {
    CountRefusal(WsRefusal::kPerAddress);
    return http::status::too_many_requests;
  }
  if (registry_->figures.open >= settings_.maxSockets) {
    CountRefusal(WsRefusal::kFull);
    return http::status::service_unavailable;
  }
  return http::status::ok;
}

void WsDoor::Open(beast::tcp_stream stream, const HttpRequest& req, uint32_t ip) {
  // The registry doesn't own the session; the accept handler made in Start is what keeps it alive
  // after this line.
  std::make_shared<WsSession>(std::move(stream), ip, rooms_, deliver_, settings_, registry_)->Start(req);
}

void WsDoor::Send(uint64_t id, const uint8_t* data, size_t size) {
  const auto it = registry_->sockets.find(id);
  if (it != registry_->sockets.end()) it->second->Send(data, size);
}

WsFigures WsDoor::Figures() const { return registry_->figures; }

}  // namespace px::server
