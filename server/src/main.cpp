// px719-server: invite codes, rendezvous and relay for PX-719's online play.
#include <boost/asio.hpp>
#include <cstdio>
#include <ctime>
#include <iostream>

#include "http_door.h"
#include "options.h"
#include "redis_directory.h"
#include "rooms.h"
#include "secure_random.h"
#include "udp_door.h"
#include "web_root.h"
#include "ws_door.h"

namespace asio = boost::asio;
using namespace px::server;

namespace {

constexpr auto kSweepEvery = std::chrono::seconds(1);

// Waits first and sweeps afterwards, so the first sweep comes a second after the start. The timer
// is set again after the sweep has finished, which means sweeps cannot overlap. Both references
// must stay valid while the io_context runs.
void Sweep(asio::steady_timer& timer, Rooms& rooms) {
  timer.expires_after(kSweepEvery);
  timer.async_wait([&timer, &rooms](const boost::system::error_code& ec) {
    if (ec) return;
    rooms.Sweep(NowMs());
    Sweep(timer, rooms);
  });
}

// This server's UDP door for other servers' guests: --relay-address, else
// the --bind address when it names one.
bool RelayAddress(const Options& o, const asio::ip::address_v4& bind, uint16_t udpPort, px::rendezvous::Address& out) {
  // An address such as ":5000" leaves the IP empty and so takes the --bind address with port 5000.
  // A host name is refused, as only a numeric IPv4 address is parsed.
  std::string ip = o.relayAddress;
  uint16_t port = udpPort;
  const size_t colon = ip.find(':');
  if (colon != std::string::npos) {
    const std::string p = ip.substr(colon + 1);
    // The length and digit tests come before stoi, so it can neither throw nor overflow: 70000
    // reaches the range test and fails there.
    if (p.empty() || p.size() > 5 || p.find_first_not_of("0123456789") != std::string::npos || std::stoi(p) < 1 ||
        std::stoi(p) > 65535)
      return false;
    port = static_cast<uint16_t>(std::stoi(p));
    ip.resize(colon);
  }
  boost::system::error_code ec;
  const auto address = ip.empty() ? bind : asio::ip::make_address_v4(ip, ec);
  if (ec || address.is_unspecified()) return false;
  out = {address.to_uint(), port};
  return true;
}

void LogLine(const std::string& line) {
  // The UTC stamp takes 20 characters and the closing zero, which fits in 32.
  char stamp[32];
  const std::time_t t = std::time(nullptr);
  std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", std::gmtime(&t));
  std::cerr << stamp << " " << line << std::endl;
}

}  // namespace

// Exit codes: 0 for --help or a stop by signal, 2 for options that cannot be used, 1 for an
// exception while starting or running.
int main(int argc, char** argv) {
  Options options;
  std::string error;
  switch (ParseOptions(argc, argv, options, error)) {
    case ParseResult::kHelp:
      std::cout << HelpText();
      return 0;
    case ParseResult::kError:
      std::cerr << "px719-server: " << error << "\n(px719-server --help lists the options)\n";
      return 2;
    case ParseResult::kRun:
      break;
  }
  RedisUrl redisUrl;
  if (!options.redis.empty() && !ParseRedisUrl(options.redis, redisUrl)) {
    std::cerr << "px719-server: --redis: not a redis://HOST[:PORT] URL: " << options.redis << "\n";
    return 2;
  }
  try {
    // Declared first and so destroyed last, after the sockets and timers that use it. One thread
    // runs every handler, so rooms and the doors can share state without locks.
    asio::io_context io(1);
    // ParseOptions takes --bind unchecked, so a malformed address throws here and ends in exit
    // code 1.
    const auto bindAddress = asio::ip::make_address_v4(options.bind);
    Rooms rooms(options.limits, SecureRandom, options.verbose ? Rooms::Log(LogLine) : nullptr);
    UdpDoor udp(io, {bindAddress, options.udpPort}, rooms);
    WsSettings ws;
    ws.maxMessage = options.limits.maxRelayDatagram;
    ws.handshakeSeconds = options.httpTimeoutSeconds;
    ws.silenceSeconds = options.limits.silenceSeconds;
    ws.perAddress = options.wsPerAddress;
    ws.maxSockets = options.maxWebSockets;
    ws.publicUrl = options.publicUrl;
    WsDoor wsDoor(rooms, ws);
    // The relay sends to a side through its own door, whichever door the datagram came by.
    const Deliver deliver = [&udp, &wsDoor](const Address& to, const uint8_t* data, size_t size) {
      if (to.WebSocket()) wsDoor.Send(to.socket, data, size);
      else udp.SendTo(to, data, size);
    };
    // Set after construction because deliver refers to both doors and so needs them to exist
    // first. No datagram is handled before io.run, so neither door works without it.
    udp.SetDeliver(deliver);
    wsDoor.SetDeliver(deliver);
    const WebRoot web(options.webRoot.empty() ? DefaultWebRoot() : options.webRoot);
    HttpSettings http;
    // The port really bound, which differs from the option when that is 0.
    http.udpPort = udp.Port();
    http.timeoutSeconds = options.httpTimeoutSeconds;
    if (!options.trustedProxy.empty()) http.trustedProxy = asio::ip::make_address_v4(options.trustedProxy).to_uint();
    HttpDoor httpDoor(io, {bindAddress, options.httpPort}, http, rooms, wsDoor, web);
    // The default URL needs the HTTP port, which is known only once the door is bound. The door
    // has its own copy of the settings, so the URL is handed over again below, before any request
    // is served.
    http.publicUrl = options.publicUrl.empty() ? "http://localhost:" + std::to_string(httpDoor.Port())
                                               : options.publicUrl;
    httpDoor.SetPublicUrl(http.publicUrl);
    std::unique_ptr<RedisDirectory> directory;
    if (!options.redis.empty()) {
      px::rendezvous::Address self;
      if (!RelayAddress(options, bindAddress, udp.Port(), self)) {
        std::cerr << "px719-server: with --redis, --relay-address IP[:PORT] names this server's UDP door as "
                     "players reach it\n";
        return 2;
      }
      directory = std::make_unique<RedisDirectory>(
          io, redisUrl, self, options.limits, [&rooms, &deliver](const Address& from, uint64_t nonce, const Elsewhere& where) {
            // JoinElsewhere collects its messages in out, and they are sent after it has returned.
            std::vector<Outgoing> out;
            rooms.JoinElsewhere(from, nonce, where, NowMs(), out);
            for (const Outgoing& o : out) deliver(o.to, o.bytes.data(), o.bytes.size());
          });
      // rooms gets a plain pointer; directory keeps ownership and must live until io.run has
      // returned.
      rooms.SetDirectory(directory.get());
    }
    // Hosts are told the URL of their join page only when it is one players can reach.
    if (!options.publicUrl.empty()) rooms.SetPublicUrl(options.publicUrl);
    asio::steady_timer sweep(io);
    Sweep(sweep, rooms);
    asio::signal_set signals(io, SIGINT, SIGTERM);
    // Stopping makes io.run return without waiting for open games or connections, and main then
    // ends with 0.
    signals.async_wait([&io](const boost::system::error_code&, int) { io.stop(); });
    // The first line names the ports (tests start the server on port 0).
    std::cout << "px719-server: udp " << udp.Port() << " http " << httpDoor.Port() << std::endl;
    io.run();
  } catch (const std::exception& e) {
    std::cerr << "px719-server: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
