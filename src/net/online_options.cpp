/*
 * Turns the parsed command line into the options of an online game, or into an error line for the
 * user. TakeOnlineOptions changes the command line only after its last check, so a failed call
 * leaves `c` as it was, though `out` may be partly filled.
 */
#include "net/online_options.h"

#include <cstdio>
#include <random>

#include "net/invite.h"

namespace px::net {

bool WantsOnline(const CommandLine& c) { return c.host || !c.join.empty(); }

bool ServerSetting(const CommandLine& c, const std::string& saved, std::string& server, std::string& error) {
  server = c.server.empty() ? saved : c.server == "none" ? "" : c.server;
  Endpoint parsed;
  // An empty server succeeds without a parse. On failure `server` already holds the rejected text,
  // so the result decides whether it may be kept.
  if (server.empty() || ParseServer(server, parsed, error)) return true;
  error = "px719: bad server for '--server': " + error;
  return false;
}

namespace {

// What --join names: a link (its own server), a code (with a server), or
// an address as without a server (a host named like a code takes :PORT).
bool TakeJoin(const std::string& join, const std::string& server, NetOptions& out, std::string& error) {
  if (LooksLikeLink(join)) {
    const std::optional<Invite> invite = ParseInviteLink(join);
    if (!invite) {
      error = "px719: bad invite link (px719://SERVER[:PORT]/join/CODE)";
      return false;
    }
    out.server = invite->server;
    out.code = invite->code;
    return true;
  }
  // A code counts only with a server to ask. Without one the same text falls through and is parsed
  // as an address.
  if (const std::optional<rendezvous::Code> code = rendezvous::ParseCode(join); code && !server.empty()) {
    if (!ParseServer(server, out.server, error)) return false;
    out.code = *code;
    return true;
  }
  if (!ParseEndpoint(join, out.join, error)) {
    error = "px719: " + error;
    return false;
  }
  return true;
}

}  // namespace

bool TakeOnlineOptions(CommandLine& c, const std::string& server, NetOptions& out, std::string& error) {
  if (c.host && !c.join.empty()) {
    error = "px719: --host and --join cannot go together";
    return false;
  }
  if (!c.playdemoFile.empty() || !c.timedemoFile.empty()) {
    error = std::string("px719: ") + (c.playdemoFile.empty() ? "--timedemo" : "--playdemo") + " cannot go with " +
            (c.host ? "--host" : "--join");
    return false;
  }
  out.host = c.host;
  // An empty port leaves out.port as it came in, kDefaultPort unless the caller set another.
  if (c.host && !c.hostPort.empty() && !ParsePort(c.hostPort, out.port)) {
    error = "px719: bad port '" + c.hostPort + "' for '--host' (1 to 65535)";
    return false;
  }
  if (c.host && !server.empty() && !ParseServer(server, out.server, error)) return false;
  if (!c.host && !TakeJoin(c.join, server, out, error)) return false;
  out.delay = c.netDelay;
  out.seed = std::random_device{}();
  out.recordFile = c.recordFile;
  c.recordFile.clear();
  c.noAttract = true;
  // Copied by value into the lambda, which is called after this function has returned and so must
  // not refer to `c`.
  const bool verbose = c.verbose;
  // A recording is announced on stdout as offline; mismatches and refusals
  // always go to stderr, the rest with --verbose.
  out.log = [verbose](const std::string& line) {
    if (line.rfind("recorded ", 0) == 0) std::printf("%s\n", line.c_str());
    else if (verbose || line.find("mismatch") != std::string::npos || line.rfind("px719:", 0) == 0)
      std::fprintf(stderr, "%s\n", line.c_str());
  };
  return true;
}

}  // namespace px::net
