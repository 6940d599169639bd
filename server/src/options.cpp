/*
 * Turns the command line into Options and prints the help. The number options live in one table,
 * which ParseOptions searches by name and HelpText lists, so a new row serves both. Text options
 * are handled by hand in ParseOptions and described by hand in HelpText. Parsing stops at the
 * first error and may leave options partly filled, so the caller must use them only after kRun.
 */
#include "options.h"

#include <boost/asio/ip/address_v4.hpp>
#include <functional>
#include <vector>

namespace px::server {
namespace {

// Accepts plain digits only: signs, blanks and an empty text fail. The limit of 10 characters
// keeps v at or below 9999999999, which fits a 64-bit long, before the range is tested. Leading
// zeros count towards the 10. out is left alone on failure.
bool ParseInt(const std::string& text, long lo, long hi, long& out) {
  if (text.empty() || text.size() > 10) return false;
  long v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  if (v < lo || v > hi) return false;
  out = v;
  return true;
}

// Spelled out as ASCII ranges so that the locale has no say. Brackets and underscores are not
// included, so a URL with an IPv6 host in brackets is refused by UrlHost.
bool IsHostChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
}

struct IntOption {
  const char* name;
  const char* help;
  // Both ends are allowed values.
  long lo, hi;
  // Called after the value has been checked against lo and hi, so the narrowing casts in the table
  // lose nothing. A wider hi must still fit the field it is stored in.
  std::function<void(Options&, long)> set;
  // Reads the same field as set. HelpText calls it on a default Options, so the defaults shown
  // follow the struct.
  std::function<long(const Options&)> get;
};

const std::vector<IntOption>& IntOptions() {
  // Built on the first call and shared by later ones. Names must be unique, as ParseOptions
  // applies every row that matches.
  static const std::vector<IntOption> table = {
      {"--udp-port", "UDP port of rendezvous and relay (0: any free one)", 0, 65535,
       [](Options& o, long v) { o.udpPort = static_cast<uint16_t>(v); }, [](const Options& o) { return long{o.udpPort}; }},
      {"--http-port", "HTTP port of the web build, /ws, the join pages and /stats (0: any free one)", 0, 65535,
       [](Options& o, long v) { o.httpPort = static_cast<uint16_t>(v); }, [](const Options& o) { return long{o.httpPort}; }},
      {"--max-rooms", "rooms at once, waiting and playing", 1, 10000000,
       [](Options& o, long v) { o.limits.maxRooms = static_cast<int>(v); }, [](const Options& o) { return long{o.limits.maxRooms}; }},
      {"--rooms-per-address", "rooms one IP address may host at once", 1, 100000,
       [](Options& o, long v) { o.limits.roomsPerAddress = static_cast<int>(v); }, [](const Options& o) { return long{o.limits.roomsPerAddress}; }},
      {"--joins-per-minute", "joins one IP address may ask for per minute", 1, 100000,
       [](Options& o, long v) { o.limits.joinsPerMinute = static_cast<int>(v); }, [](const Options& o) { return long{o.limits.joinsPerMinute}; }},
      {"--wrong-code-burst", "wrong codes one IP address may try before it is slowed", 1, 1000,
       [](Options& o, long v) { o.limits.wrongCodeBurst = static_cast<int>(v); }, [](const Options& o) { return long{o.limits.wrongCodeBurst}; }},
      {"--wrong-code-seconds", "then one more try per this many seconds", 1, 86400,
       [](Options& o, long v) { o.limits.wrongCodeSeconds = static_cast<int>(v); }, [](const Options& o) { return long{o.limits.wrongCodeSeconds}; }},
      {"--relay-bytes-per-second", "relayed bytes per room per second", 1024, 1 << 30,
       [](Options& o, long v) { o.limits.relayBytesPerSecond = static_cast<int>(v); }, [](const Options& o) { return long{o.limits.relayBytesPerSecond}; }},
      {"--relay-burst-bytes", "relayed bytes a room may send at once above that rate", 4096, 1 << 30,
       [](Options& o, long v) { o.limits.relayBurstBytes = static_cast<int>(v); }, [](const Options& o) { return long{o.limits.relayBurstBytes}; }},
      {"--max-datagram", "largest datagram relayed (and WebSocket message), in bytes", 576, 65507,
       [](Options& o, long v) { o.limits.maxRelayDatagram = static_cast<size_t>(v); }, [](const Options& o) { return static_cast<long>(o.limits.maxRelayDatagram); }},
      {"--waiting-seconds", "an invite code nobody joined expires after this", 10, 86400,
       [](Options& o, long v) { o.limits.waitingSeconds = static_cast<int>(v); }, [](const Options& o) { return long{o.limits.waitingSeconds}; }},
      {"--silence-seconds", "a game (or a WebSocket) unheard this long has left", 5, 3600,
       [](Options& o, long v) { o.limits.silenceSeconds = static_cast<int>(v); }, [](const Options& o) { return long{o.limits.silenceSeconds}; }},
      {"--http-timeout", "seconds an HTTP client has to send its request", 1, 600,
       [](Options& o, long v) { o.httpTimeoutSeconds = static_cast<int>(v); }, [](const Options& o) { return long{o.httpTimeoutSeconds}; }},
      {"--ws-per-address", "WebSockets one IP address may hold open at /ws", 1, 100000,
       [](Options& o, long v) { o.wsPerAddress = static_cast<int>(v); }, [](const Options& o) { return long{o.wsPerAddress}; }},
      {"--max-websockets", "WebSockets open at once", 1, 1000000,
       [](Options& o, long v) { o.maxWebSockets = static_cast<int>(v); }, [](const Options& o) { return long{o.maxWebSockets}; }},
  };
  return table;
}

}  // namespace

// Returns the host alone, or an empty string if the URL does not fit, so callers test for empty.
// The scheme must be in lower case.
std::string UrlHost(const std::string& url) {
  size_t at = 0;
  if (url.rfind("http://", 0) == 0) at = 7;
  else if (url.rfind("https://", 0) == 0) at = 8;
  else return "";
  size_t end = at;
  while (end < url.size() && IsHostChar(url[end])) ++end;
  // The host must be followed by the end, a port or a path. In "user@host" the scan stops at '@',
  // so the whole URL is refused. What comes after ':' or '/' is not checked.
  if (end == at || (end < url.size() && url[end] != ':' && url[end] != '/')) return "";
  return url.substr(at, end - at);
}

std::string HelpText() {
  // Left as constructed, so its fields hold the defaults printed in brackets.
  const Options defaults;
  std::string s =
      "Usage: px719-server [OPTION]...\n"
      "Invite codes, rendezvous and relay for PX-719's online play.\n\n"
      "  --bind ADDR              IPv4 address to listen on (default 0.0.0.0)\n"
      "  --public-url URL         the server's address as players reach it, for links\n"
      "                           (e.g. https://play.example.org behind a proxy)\n"
      "  --redis URL              redis://HOST[:PORT]: share rooms with other servers\n"
      "  --relay-address IP[:PORT] this server's UDP address as players reach it, which\n"
      "                           other servers send guests to (with --redis; default:\n"
      "                           the --bind address and the UDP port)\n"
      "  --web-root DIR           the web build served at / on the HTTP port (default:\n"
      "                           ../share/px719/web beside the executable, that is\n"
      "                           /usr/share/px719/web when installed)\n"
      "  --trusted-proxy IP       the reverse proxy on the HTTP port: a WebSocket from it\n"
      "                           counts for the address its X-Forwarded-For ends with\n"
      "  --verbose                one log line per room event\n"
      "  --help                   this text\n\n"
      "Ports and limits (defaults in brackets):\n";
  for (const IntOption& o : IntOptions()) {
    std::string line = "  " + std::string(o.name) + " N";
    line.resize(27, ' ');
    s += line + o.help + " [" + std::to_string(o.get(defaults)) + "]\n";
  }
  return s;
}

ParseResult ParseOptions(int argc, const char* const* argv, Options& options, std::string& error) {
  // Options with a value use two arguments, and one given twice keeps its last value. --help ends
  // the parsing at once, but an error in an earlier argument is reported before it is reached.
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") return ParseResult::kHelp;
    if (arg == "--verbose") {
      options.verbose = true;
      continue;
    }
    // The options without a value are dealt with above, so whatever is left needs one. The name
    // has not been looked up yet, which is why the message covers both mistakes.
    if (i + 1 >= argc) {
      error = "unknown option or missing value: " + arg;
      return ParseResult::kError;
    }
    const std::string value = argv[i + 1];
    if (arg == "--bind") {
      options.bind = value;
    } else if (arg == "--public-url") {
      // Checked here so that the join page later gets a host from the same UrlHost.
      if (UrlHost(value).empty()) {
        error = "--public-url: not an http:// or https:// URL with a host name: " + value;
        return ParseResult::kError;
      }
      // Trailing slashes are then removed, as HttpSettings expects a URL without one.
      options.publicUrl = value;
      while (!options.publicUrl.empty() && options.publicUrl.back() == '/') options.publicUrl.pop_back();
    } else if (arg == "--redis") {
      options.redis = value;
    } else if (arg == "--relay-address") {
      options.relayAddress = value;
    } else if (arg == "--web-root") {
      options.webRoot = value;
    } else if (arg == "--trusted-proxy") {
      boost::system::error_code ec;
      // Parsed for the error alone and kept as text; main converts it again with the form that
      // throws, which cannot fail after this check.
      boost::asio::ip::make_address_v4(value, ec);
      if (ec) {
        error = "--trusted-proxy: not an IPv4 address: " + value;
        return ParseResult::kError;
      }
      options.trustedProxy = value;
    } else {
      bool known = false;
      for (const IntOption& o : IntOptions()) {
        if (arg != o.name) continue;
        long v = 0;
        // For --http-port, 65535 passes and 65536 gives "a number from 0 to 65535 is needed". The
        // option keeps its old value then.
        if (!ParseInt(value, o.lo, o.hi, v)) {
          error = arg + ": a number from " + std::to_string(o.lo) + " to " + std::to_string(o.hi) + " is needed";
          return ParseResult::kError;
        }
        o.set(options, v);
        known = true;
      }
      if (!known) {
        error = "unknown option: " + arg;
        return ParseResult::kError;
      }
    }
    // Steps over the value; the loop's own step then moves to the next option. The flags without a
    // value use continue and so skip this.
    ++i;
  }
  return ParseResult::kRun;
}

}  // namespace px::server
