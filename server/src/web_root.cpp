/*
 * Turns an HTTP request into a StaticFile that says which file to send and with which status and
 * headers; it looks at paths and file metadata, not at contents. Find runs the steps in order:
 * method, DecodePath, Resolve, the choice of a stored .gz, then the ETag and the cache rule. Its
 * result starts out as not_found, so an early return that sets no status is a 404. The only state
 * is root_, set once by the constructor, so a lookup changes nothing.
 */
#include "web_root.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "header_text.h"

namespace px::server {
namespace fs = std::filesystem;
namespace http = boost::beast::http;
namespace {

struct Type {
  const char* extension;
  const char* mime;
  bool compressible;
};
constexpr Type kTypes[] = {
    {".html", "text/html; charset=utf-8", true},
    {".js", "text/javascript; charset=utf-8", true},
    {".wasm", "application/wasm", true},
    {".data", "application/octet-stream", true},
    {".css", "text/css; charset=utf-8", true},
    {".png", "image/png", false},
    {".txt", "text/plain; charset=utf-8", true},
    {".svg", "image/svg+xml", true},
    {".json", "application/json", true},
    {".ico", "image/x-icon", false},
};
constexpr Type kOtherType = {"", "application/octet-stream", false};

// A year: what a file whose name carries its version may be kept.
constexpr const char* kImmutable = "public, max-age=31536000, immutable";

bool EndsWith(const std::string& s, const char* tail) {
  const std::string t(tail);
  // The size test comes first because the subtraction would wrap for a name shorter than the tail.
  return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}

// The match is case-sensitive, so "A.PNG" falls through to kOtherType.
const Type& TypeOf(const std::string& name) {
  for (const Type& t : kTypes)
    if (EndsWith(name, t.extension)) return t;
  return kOtherType;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The target's path, %-decoded and checked: false for anything that is not
// a plain path under the root.
bool DecodePath(const std::string& target, std::string& out) {
  // The query is cut off before decoding, so an escaped %3F stays part of the file name.
  const std::string raw = target.substr(0, target.find_first_of("?#"));
  if (raw.empty() || raw[0] != '/') return false;
  out.clear();
  for (size_t i = 0; i < raw.size(); ++i) {
    char c = raw[i];
    if (c == '%') {
      if (i + 2 >= raw.size() || HexValue(raw[i + 1]) < 0 || HexValue(raw[i + 2]) < 0) return false;
      // "%2e" gives 2 * 16 + 14 = 46, a dot. Decoding is a single pass: "%252e" becomes the text
      // "%2e" and stays so.
      c = static_cast<char>(HexValue(raw[i + 1]) * 16 + HexValue(raw[i + 2]));
      i += 2;
    }
    // Tested after decoding, so %00 and %5C are refused like the bare characters.
    if (c == '\0' || c == '\\') return false;
    out += c;
  }
  // Segments are split from the decoded text, so "%2e%2e" and an escaped slash are judged as what
  // they became.
  size_t start = 1;
  while (start <= out.size()) {
    const size_t end = std::min(out.find('/', start), out.size());
    const std::string segment = out.substr(start, end - start);
    if (segment == "." || segment == "..") return false;
    start = end + 1;
  }
  return true;
}

// A name whose version is part of it: a dot-separated piece of 8 or more
// hex digits (px719.3f2a9c1d.wasm).
bool CarriesVersion(const std::string& path) {
  const std::string name = path.substr(path.rfind('/') + 1);
  size_t start = 0;
  while (start < name.size()) {
    const size_t end = std::min(name.find('.', start), name.size());
    bool hex = end - start >= 8;
    for (size_t i = start; hex && i < end; ++i) hex = HexValue(name[i]) >= 0;
    // In px719.3f2a9c1d.wasm the piece from 6 to 14 is 8 hex digits and passes. The first and last
    // pieces don't count: deadbeef.js has no version.
    if (hex && end < name.size() && start > 0) return true;
    start = end + 1;
  }
  return false;
}

bool MatchesETag(const std::string& ifNoneMatch, const std::string& etag) {
  size_t start = 0;
  while (start <= ifNoneMatch.size()) {
    const size_t end = std::min(ifNoneMatch.find(',', start), ifNoneMatch.size());
    std::string tag = Trim(ifNoneMatch.substr(start, end - start));
    // A weak tag matches too: the prefix is dropped before comparing.
    if (tag.rfind("W/", 0) == 0) tag = tag.substr(2);
    if (tag == "*" || tag == etag) return true;
    start = end + 1;
  }
  return false;
}

std::string Hex(uint64_t v) {
  static const char digits[] = "0123456789abcdef";
  std::string s;
  // The loop runs at least once, so 0 gives "0"; 300 gives "12c".
  do {
    s.insert(s.begin(), digits[v & 15]);
    v >>= 4;
  } while (v);
  return s;
}

}  // namespace

bool AcceptsGzip(const std::string& acceptEncoding) {
  size_t start = 0;
  while (start <= acceptEncoding.size()) {
    const size_t end = std::min(acceptEncoding.find(',', start), acceptEncoding.size());
    const std::string item = acceptEncoding.substr(start, end - start);
    const size_t semi = item.find(';');
    const std::string name = Lower(Trim(item.substr(0, semi)));
    if (name == "gzip") {
      if (semi == std::string::npos) return true;
      const std::string param = Trim(item.substr(semi + 1));
      // The first gzip item decides. A parameter other than q leaves it accepted; "q=0.000" or a q
      // that is no number reads as 0 and refuses.
      if (param.rfind("q=", 0) != 0) return true;
      return std::strtod(param.c_str() + 2, nullptr) > 0;
    }
    start = end + 1;
  }
  return false;
}

WebRoot::WebRoot(const std::string& dir) {
  std::error_code ec;
  const fs::path canonical = fs::canonical(dir, ec);
  if (!ec && fs::is_directory(canonical, ec)) root_ = canonical.string();
}

// The outputs may be partly written on failure, so use them only when this returns true.
bool WebRoot::Resolve(const std::string& relative, std::string& canonical, uint64_t& size, int64_t& mtime) const {
  std::error_code ec;
  const fs::path path = fs::canonical(fs::path(root_ + relative), ec);
  if (ec) return false;
  canonical = path.string();
  // The added slash keeps out siblings: with root /srv/web, /srv/web2/a differs at the ninth
  // character.
  if (canonical.compare(0, root_.size() + 1, root_ + "/") != 0) return false;
  if (!fs::is_regular_file(path, ec)) return false;
  size = fs::file_size(path, ec);
  if (ec) return false;
  const auto when = fs::last_write_time(path, ec);
  if (ec) return false;
  mtime = static_cast<int64_t>(when.time_since_epoch().count());
  return true;
}

StaticFile WebRoot::Find(const HttpRequest& req) const {
  StaticFile f;
  if (req.method() != http::verb::get && req.method() != http::verb::head) {
    f.status = http::status::method_not_allowed;
    return f;
  }
  std::string relative;
  if (!DecodePath(std::string(req.target()), relative)) {
    f.status = http::status::bad_request;
    return f;
  }
  // DecodePath refuses an empty path, so back() has a character to read.
  if (relative.back() == '/') relative += "index.html";
  // Must come before Resolve: with an empty root its prefix would be just "/", which every
  // absolute path has.
  if (root_.empty()) return f;
  int64_t mtime = 0;
  if (!Resolve(relative, f.path, f.size, mtime)) return f;
  const Type& type = TypeOf(relative);
  f.contentType = type.mime;
  // Set even when the plain file goes out, so a cache keeps the two encodings apart.
  f.vary = type.compressible;
  if (type.compressible && AcceptsGzip(std::string(req[http::field::accept_encoding]))) {
    std::string gz;
    uint64_t gzSize = 0;
    int64_t gzTime = 0;
    // Separate locals keep the plain file's path and size in place when there is no usable .gz.
    if (Resolve(relative + ".gz", gz, gzSize, gzTime)) {
      f.path = gz;
      f.size = gzSize;
      mtime = gzTime;
      f.gzip = true;
    }
  }
  // Size and time are those of the file really sent: size 300 and time 255 give "12c-ff", or
  // "12c-ff-gz" for a .gz.
  f.etag = "\"" + Hex(f.size) + "-" + Hex(static_cast<uint64_t>(mtime)) + (f.gzip ? "-gz" : "") + "\"";
  // With no-cache a browser may keep the file but must ask again, which the ETag answers with
  // not_modified.
  f.cacheControl = CarriesVersion(relative) ? kImmutable : "no-cache";
  const std::string ifNoneMatch(req[http::field::if_none_match]);
  f.status = !ifNoneMatch.empty() && MatchesETag(ifNoneMatch, f.etag) ? http::status::not_modified : http::status::ok;
  return f;
}

std::string DefaultWebRoot() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return "/usr/share/px719/web";
  return (exe.parent_path().parent_path() / "share" / "px719" / "web").string();
}

}  // namespace px::server
