// The rendezvous messages (game and px719-server alike): any bytes either
// decode to a message whose encoding decodes to the same encoding, no longer
// than the input (exactly the input, padding aside), or are refused; a
// typed invite code is read only in its one form.
#include <cstring>
#include <string>

#include "fuzz_platform.h"
#include "net/rendezvous.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace rv = px::rendezvous;
  const auto m = rv::Decode(data, size);
  if (m) {
    FUZZ_CHECK(size <= rv::kMaxMessageSize && rv::IsRendezvous(data, size));
    const auto bytes = rv::Encode(*m);
    FUZZ_CHECK(bytes.size() <= size);
    const bool padded = std::holds_alternative<rv::Register>(*m) || std::holds_alternative<rv::Join>(*m);
    if (!padded) FUZZ_CHECK(bytes.size() == size && std::memcmp(bytes.data(), data, size) == 0);
    const auto again = rv::Decode(bytes.data(), bytes.size());
    FUZZ_CHECK(again && rv::Encode(*again) == bytes);
  }
  const std::string typed(reinterpret_cast<const char*>(data), size < 16 ? size : 16);
  if (const auto code = rv::ParseCode(typed)) {
    for (char c : *code) FUZZ_CHECK(rv::IsCodeChar(c));
    FUZZ_CHECK(rv::ParseCode(rv::FormatCode(*code)) == code);
  }
  return 0;
}
