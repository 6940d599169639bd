// Acks: the first frame not yet received, with the round-trip clock.
#include "net_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace px::net;
  pxfuzz::CheckDecoder<Ack>(
      data, size, MessageKind::Ack, DecodeAck,
      [](const Ack& m) {
        FUZZ_CHECK(m.tag.token != 0);
      },
      pxfuzz::Encoding::kOneForm);
  return 0;
}
