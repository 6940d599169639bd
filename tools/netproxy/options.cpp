/*
 * Turns the proxy's command line into an Options value and rejects the first argument that does
 * not fit. ParseOptions walks the arguments as name and value pairs and hands each value to a
 * helper for its kind. The number, percentage and window helpers only answer yes or no, and
 * ParseOptions words the message; ParseLoopbackEndpoint writes its own. Results go straight into
 * the caller's object, so after a false return it may hold some of the options and should not be
 * used.
 */
#include "options.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace px::netproxy {

// The defaults and the lifetime limit are typed into this text by hand; a change to Options,
// Profile or kMaxLifetimeSeconds needs the same change here.
const char* const kUsage =
    "usage: px719-netproxy --listen ADDR:PORT --forward ADDR:PORT [options]\n"
    "Forwards UDP datagrams between clients of ADDR:PORT (--listen) and one\n"
    "server (--forward), with faults. ADDR is 127.x.x.x or [::1], nothing else.\n"
    "Times are milliseconds from the first datagram; PCT is a percentage.\n"
    "  --seed N                 seed of the fault decisions (default 1)\n"
    "  --loss PCT               datagrams lost\n"
    "  --delay MS               one-way delay\n"
    "  --jitter MS              the delay varies by up to MS either way\n"
    "  --duplicate PCT          datagrams sent twice\n"
    "  --reorder PCT            datagrams held back so that later ones overtake\n"
    "  --reorder-ms MS          how long they are held back (default 25)\n"
    "  --burst START:LENGTH:PCT loss raised to PCT for LENGTH from START (repeatable)\n"
    "  --cut START:LENGTH       nothing passes either way (repeatable)\n"
    "  --lifetime S             exit after S seconds (default 120, at most 3600)\n";

bool IsLoopback(const sockaddr* addr) {
  if (addr->sa_family == AF_INET) {
    const auto* v4 = reinterpret_cast<const sockaddr_in*>(addr);
    return (ntohl(v4->sin_addr.s_addr) >> 24) == 127;
  }
  if (addr->sa_family == AF_INET6) {
    const auto* v6 = reinterpret_cast<const sockaddr_in6*>(addr);
    return IN6_IS_ADDR_LOOPBACK(&v6->sin6_addr);
  }
  return false;
}

std::string EndpointText(const sockaddr* addr) {
  // The placeholder remains for a family that is neither IPv4 nor IPv6, which prints as "[?]:0".
  char host[INET6_ADDRSTRLEN] = "?";
  int port = 0;
  if (addr->sa_family == AF_INET) {
    const auto* v4 = reinterpret_cast<const sockaddr_in*>(addr);
    inet_ntop(AF_INET, &v4->sin_addr, host, sizeof host);
    port = ntohs(v4->sin_port);
    return std::string(host) + ":" + std::to_string(port);
  }
  if (addr->sa_family == AF_INET6) {
    const auto* v6 = reinterpret_cast<const sockaddr_in6*>(addr);
    inet_ntop(AF_INET6, &v6->sin6_addr, host, sizeof host);
    port = ntohs(v6->sin6_port);
  }
  return "[" + std::string(host) + "]:" + std::to_string(port);
}

namespace {

bool WholeNumber(const std::string& text, long long lo, long long hi, long long& out) {
  if (text.empty()) return false;
  char* end = nullptr;
  // strtoll reports overflow through errno but never clears it, so an older error would otherwise
  // reject a good number.
  errno = 0;
  const long long v = std::strtoll(text.c_str(), &end, 10);
  // Trailing characters fail the end test, and so does text with no digits, because strtoll then
  // leaves end at the start. out is written only on success.
  if (errno != 0 || *end != '\0' || v < lo || v > hi) return false;
  out = v;
  return true;
}

// A percentage 0..100 as a chance 0..1.
bool Percent(const std::string& text, double& out) {
  if (text.empty()) return false;
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  // The finite test is needed for "nan", which strtod accepts and which would pass both range
  // comparisons.
  if (*end != '\0' || !std::isfinite(v) || v < 0 || v > 100) return false;
  out = v / 100;
  return true;
}

// One hour, the same span as the longest lifetime.
constexpr long long kMaxMilliseconds = 3600LL * 1000;

// "START:LENGTH" or, with a loss, "START:LENGTH:PCT".
bool ParseWindow(const std::string& text, bool withLoss, Window& out) {
  const size_t a = text.find(':');
  if (a == std::string::npos) return false;
  const size_t b = text.find(':', a + 1);
  // A second colon must be there exactly when a loss is expected: "500:200" suits a cut,
  // "500:200:80" a burst. A third colon ends up in the percentage and fails there.
  if ((b != std::string::npos) != withLoss) return false;
  long long start = 0, length = 0;
  // For "500:200:80" the colons are at 3 and 7, so the length is the 3 characters from 4, "200",
  // and the window covers 500 to 699. A length of at least 1 rules out empty windows.
  if (!WholeNumber(text.substr(0, a), 0, kMaxMilliseconds, start) ||
      !WholeNumber(text.substr(a + 1, b == std::string::npos ? std::string::npos : b - a - 1), 1, kMaxMilliseconds,
                   length))
    return false;
  out.start_ms = start;
  out.length_ms = length;
  out.loss = 1.0;
  return !withLoss || Percent(text.substr(b + 1), out.loss);
}

}  // namespace

bool ParseLoopbackEndpoint(const std::string& text, Endpoint& out, std::string& error) {
  std::string host, port;
  if (!text.empty() && text[0] == '[') {
    const size_t close = text.find(']');
    if (close == std::string::npos || close + 1 >= text.size() || text[close + 1] != ':') {
      error = "bad address " + text + " (want [::1]:PORT)";
      return false;
    }
    // In "[::1]:4000" the bracket closes at 4, giving the 3 characters "::1" as host and the text
    // from 6 as port.
    host = text.substr(1, close - 1);
    port = text.substr(close + 2);
  } else {
    const size_t colon = text.rfind(':');
    // Two colons mean IPv6 without brackets, where the port could not be told from the address.
    if (colon == std::string::npos || text.find(':') != colon) {
      error = "bad address " + text + " (want 127.0.0.1:PORT or [::1]:PORT)";
      return false;
    }
    host = text.substr(0, colon);
    port = text.substr(colon + 1);
  }
  long long number = 0;
  if (!WholeNumber(port, 0, 65535, number)) {
    error = "bad port in " + text;
    return false;
  }
  // Numeric addresses only: no name is ever looked up.
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_DGRAM;
  hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0 || found == nullptr) {
    error = "not a numeric address: " + text;
    return false;
  }
  const bool loopback = IsLoopback(found->ai_addr);
  // out changes only for an accepted address, and the list is freed on both paths.
  if (loopback) {
    std::memcpy(&out.addr, found->ai_addr, found->ai_addrlen);
    out.length = found->ai_addrlen;
  }
  freeaddrinfo(found);
  if (!loopback) error = "refused: " + text + " is not a loopback address";
  return loopback;
}

bool ParseOptions(int argc, const char* const* argv, Options& out, std::string& error) {
  bool haveListen = false, haveForward = false;
  for (int i = 1; i < argc; ++i) {
    const std::string name = argv[i];
    // Each option takes a value, so this test comes before the name is looked at; an unknown name
    // in last place is reported as a missing value.
    if (i + 1 >= argc) {
      error = "missing value after " + name;
      return false;
    }
    const std::string value = argv[++i];
    long long n = 0;
    Window w;
    bool ok = true;
    if (name == "--listen") {
      // Returns at once to keep the specific message, which the general one below would replace.
      if (!ParseLoopbackEndpoint(value, out.listen, error)) return false;
      haveListen = true;
    } else if (name == "--forward") {
      if (!ParseLoopbackEndpoint(value, out.forward, error)) return false;
      haveForward = true;
    } else if (name == "--seed") {
      // The upper bound is the largest uint32_t, so the cast loses nothing.
      ok = WholeNumber(value, 0, 4294967295LL, n);
      out.seed = uint32_t(n);
    } else if (name == "--loss") {
      ok = Percent(value, out.profile.loss);
    } else if (name == "--duplicate") {
      ok = Percent(value, out.profile.duplicate);
    } else if (name == "--reorder") {
      ok = Percent(value, out.profile.reorder);
    } else if (name == "--delay" || name == "--jitter" || name == "--reorder-ms") {
      ok = WholeNumber(value, 0, 60000, n);
      (name == "--delay" ? out.profile.delay_ms : name == "--jitter" ? out.profile.jitter_ms : out.profile.reorder_ms) =
          int(n);
    } else if (name == "--burst" || name == "--cut") {
      ok = ParseWindow(value, name == "--burst", w);
      (name == "--burst" ? out.profile.bursts : out.profile.cuts).push_back(w);
    } else if (name == "--lifetime") {
      ok = WholeNumber(value, 1, kMaxLifetimeSeconds, n);
      out.lifetime_s = int(n);
    } else {
      error = "unknown option " + name;
      return false;
    }
    if (!ok) {
      error = "bad value for " + name + ": " + value;
      return false;
    }
  }
  // These two have no usable default; the other options do.
  if (!haveListen || !haveForward) {
    error = "both --listen and --forward are needed";
    return false;
  }
  return true;
}

}  // namespace px::netproxy
