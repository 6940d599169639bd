/*
 * Turns a server and a code into an invitation link and back, and keeps one remembered server in a
 * settings file. Parsing narrows the text step by step and gives up with nullopt at the first part
 * that does not fit, so a caller gets a complete Invite or none. The stored server goes through
 * ParseServer again when it is read, since the file can be edited by hand.
 */
#include "net/invite.h"

#include "net/server_path.h"

namespace px::net {

namespace {

constexpr const char* kScheme = "px719://";
constexpr size_t kSchemeLength = 8;
constexpr size_t kMaxServerLength = 260;

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

}  // namespace

std::string InviteLink(const Endpoint& server, const rendezvous::Code& code) {
  std::string link = kScheme + server.host;
  if (server.port != kDefaultServerPort) link += ":" + std::to_string(server.port);
  return link + "/join/" + rendezvous::FormatCode(code);
}

// kScheme is lower case already, so only the text needs lowering.
bool LooksLikeLink(const std::string& text) { return Lower(text.substr(0, kSchemeLength)) == kScheme; }

std::optional<Invite> ParseInviteLink(const std::string& link) {
  if (link.size() > kMaxLinkLength || !LooksLikeLink(link)) return std::nullopt;
  std::string rest = link.substr(kSchemeLength);
  // Takes off one slash only: /join/CODE// still ends in a slash, which the check on the code
  // refuses.
  if (!rest.empty() && rest.back() == '/') rest.pop_back();
  const size_t slash = rest.find('/');
  if (slash == std::string::npos) return std::nullopt;
  const std::string authority = rest.substr(0, slash), path = rest.substr(slash);
  // A host name, an IPv4 address and a port only: no user, no brackets, no escapes.
  if (authority.empty() ||
      authority.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-:") !=
          std::string::npos)
    return std::nullopt;
  const std::string prefix = "/join/";
  // substr stops at the end of a short path, which then fails the comparison.
  if (Lower(path.substr(0, prefix.size())) != prefix) return std::nullopt;
  const std::string code = path.substr(prefix.size());
  if (code.find_first_of(" /") != std::string::npos) return std::nullopt;
  Invite invite;
  std::string error;
  const std::optional<rendezvous::Code> parsed = rendezvous::ParseCode(code);
  if (!parsed || !ParseServer(authority, invite.server, error)) return std::nullopt;
  invite.code = *parsed;
  return invite;
}

std::string ReadServerSetting(const FileLocations& files) {
  std::vector<uint8_t> bytes;
  const std::string path = files.Resolve(kServerFile);
  // The limit counts the line end too; an oversized file reads as no setting.
  if (path.empty() || !PathRead(path, bytes) || bytes.size() > kMaxServerLength) return "";
  std::string text(bytes.begin(), bytes.end());
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  Endpoint server;
  std::string error;
  return ParseServer(text, server, error) ? text : "";
}

bool WriteServerSetting(const FileLocations& files, const std::string& server) {
  const std::string path = files.Resolve(kServerFile);
  // Forgetting succeeds when there is no regular file to remove.
  if (server.empty()) return path.empty() || !PathIsRegular(path) || PathRemove(path);
  const std::string line = server + "\n";
  return files.PrepareWrite(kServerFile) && PathWrite(path, std::vector<uint8_t>(line.begin(), line.end()));
}

}  // namespace px::net
