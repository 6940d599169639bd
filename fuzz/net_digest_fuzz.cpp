// Digest checks: the play digest of one confirmed frame.
#include "net_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace px::net;
  pxfuzz::CheckDecoder<DigestCheck>(
      data, size, MessageKind::DigestCheck, DecodeDigestCheck,
      [](const DigestCheck& m) {
        FUZZ_CHECK(m.tag.token != 0);
      },
      pxfuzz::Encoding::kOneForm);
  return 0;
}
