// Refuse: a mismatch or a full game, with the refusing side's identity.
#include "net_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace px::net;
  pxfuzz::CheckDecoder<Refuse>(
      data, size, MessageKind::Refuse, DecodeRefuse,
      [](const Refuse& m) {
        FUZZ_CHECK(m.reason == RefuseReason::Mismatch || m.reason == RefuseReason::Full);
        pxfuzz::CheckIdentity(m.identity);
      },
      pxfuzz::Encoding::kOneForm);
  return 0;
}
