// The web build served at `/`: which file a request names, in which
// encoding, with which cache headers. No path leaves the root: the target
// is decoded, dot segments, backslashes and NULs are refused, and the file
// is resolved to its canonical path, which must lie under the root's (so
// no symlink leads out). Files come as they are stored; scripts/web writes
// a `.gz` beside each compressible one, sent to clients that accept gzip.
#pragma once

#include <boost/beast/http.hpp>
#include <cstdint>
#include <string>

namespace px::server {

struct StaticFile {
  boost::beast::http::status status = boost::beast::http::status::not_found;
  std::string path;  // the file to send (status ok)
  uint64_t size = 0;
  std::string contentType, etag, cacheControl;
  bool gzip = false;  // `path` is the .gz beside the file asked for
  bool vary = false;  // the answer depends on Accept-Encoding
};

class WebRoot {
 public:
  using HttpRequest = boost::beast::http::request<boost::beast::http::string_body>;
  // A root that does not exist serves nothing (404).
  explicit WebRoot(const std::string& dir);
  // ok (the file), not_modified (If-None-Match has its ETag), not_found,
  // bad_request (a target that tries to leave the root or is not a
  // path), method_not_allowed (not GET or HEAD).
  StaticFile Find(const HttpRequest& req) const;
  const std::string& dir() const { return root_; }

 private:
  bool Resolve(const std::string& relative, std::string& canonical, uint64_t& size, int64_t& mtime) const;
  std::string root_;  // canonical, or empty when missing
};

// The installed web build beside the executable: BINDIR/../share/px719/web
// (/usr/share/px719/web for /usr/bin/px719-server).
std::string DefaultWebRoot();
// Whether an Accept-Encoding value takes gzip (not with q=0).
bool AcceptsGzip(const std::string& acceptEncoding);

}  // namespace px::server
