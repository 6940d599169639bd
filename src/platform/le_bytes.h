// Little-endian numbers in bytes: the one writer and reader of the stored
// and sent formats (demos, state files, settings files, the online protocol).
#pragma once

#include <cstdint>
#include <vector>

namespace px {

// Appends the low `bytes` bytes of v, lowest first.
inline void PutLe(std::vector<uint8_t>& out, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// The number in the `bytes` bytes at p, lowest first; the caller has
// checked that they are there.
inline uint64_t GetLe(const uint8_t* p, int bytes) {
  uint64_t v = 0;
  for (int i = 0; i < bytes; ++i) v |= static_cast<uint64_t>(p[i]) << (8 * i);
  return v;
}

}  // namespace px
