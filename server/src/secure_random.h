// Bytes from the system's secure random source (getrandom).
#pragma once

#include <cstddef>
#include <cstdint>

namespace px::server {

void SecureRandom(uint8_t* out, size_t n);

}  // namespace px::server
