// Welcome (host to guest): the host's identity and the session token.
#include "net_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace px::net;
  pxfuzz::CheckDecoder<Welcome>(
      data, size, MessageKind::Welcome, DecodeWelcome,
      [](const Welcome& m) {
        pxfuzz::CheckIdentity(m.identity);
        FUZZ_CHECK(m.token != 0);
      },
      pxfuzz::Encoding::kOneForm);
  return 0;
}
