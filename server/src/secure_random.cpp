#include "secure_random.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdlib>
#include <cstdio>

namespace px::server {

void SecureRandom(uint8_t* out, size_t n) {
  while (n > 0) {
    const ssize_t got = getrandom(out, n, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      // Without a secure source there are no safe codes or tokens.
      std::perror("px719-server: getrandom");
      std::abort();
    }
    out += got;
    n -= static_cast<size_t>(got);
  }
}

}  // namespace px::server
