// What every online message decoder must do with any bytes, shared by the
// fuzz targets of fuzz/net_*_fuzz.cpp (one per message kind). For one kind:
// - the decoder reads only the bytes it is given (ASan watches the input,
//   which libFuzzer hands over in a buffer of exactly that size);
// - it accepts only a message that starts with its kind byte, is no longer
//   than kMaxMessageBytes, and is whole: every shorter prefix and the
//   message with one more byte are refused;
// - an accepted message holds values within the message's limits (the
//   target's own check), and its re-encoding decodes to a message that
//   encodes the same, no longer than the input (exactly the input where the
//   encoding has one form only).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz_platform.h"
#include "net/protocol.h"

namespace pxfuzz {

inline bool Printable(const std::string& s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c >= 0x20 && c <= 0x7e; });
}

inline void CheckIdentity(const px::net::Identity& id) {
  FUZZ_CHECK(id.gameVersion.size() <= px::net::kMaxVersionLength);
  FUZZ_CHECK(Printable(id.gameVersion));
  const std::string text = px::net::Describe(id);
  FUZZ_CHECK(text.size() > id.gameVersion.size() && Printable(text));
  FUZZ_CHECK(px::net::SameIdentity(id, id));
}

// The prefixes checked: all of them for short messages; for longer ones the
// first and last 16 (headers, counts, the final run) and every 29th.
inline std::vector<size_t> PrefixLengths(size_t size) {
  std::vector<size_t> out;
  for (size_t n = 0; n < size; ++n)
    if (size <= 64 || n < 16 || n + 16 >= size || n % 29 == 0) out.push_back(n);
  return out;
}

enum class Encoding { kOneForm, kShortestForm };

template <class Message, class Decode, class Valid>
void CheckDecoder(const uint8_t* data, size_t size, px::net::MessageKind kind, Decode decode, Valid valid,
                  Encoding encoding) {
  Message m;
  if (!decode(data, size, m)) return;
  px::net::MessageKind peeked{};
  FUZZ_CHECK(px::net::PeekKind(data, size, peeked) && peeked == kind);
  FUZZ_CHECK(size <= px::net::kMaxMessageBytes);
  valid(m);

  const std::vector<uint8_t> encoded = px::net::Encode(m);
  if (encoding == Encoding::kOneForm) {
    FUZZ_CHECK(encoded.size() == size && std::equal(encoded.begin(), encoded.end(), data));
  } else {
    FUZZ_CHECK(encoded.size() <= size);
  }
  Message back;
  FUZZ_CHECK(decode(encoded.data(), encoded.size(), back));
  FUZZ_CHECK(px::net::Encode(back) == encoded);

  // Each prefix in a buffer of its own size, so that a read past it is seen.
  for (const size_t n : PrefixLengths(size)) {
    const std::vector<uint8_t> prefix(data, data + n);
    Message ignored;
    FUZZ_CHECK(!decode(n == 0 ? nullptr : prefix.data(), n, ignored));
  }
  std::vector<uint8_t> longer(data, data + size);
  longer.push_back(0);
  Message ignored;
  FUZZ_CHECK(!decode(longer.data(), longer.size(), ignored));
}

}  // namespace pxfuzz
