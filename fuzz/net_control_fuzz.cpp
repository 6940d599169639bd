// Control messages: leave, pause, ready, resume request and the others of ControlCode.
#include "net_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace px::net;
  pxfuzz::CheckDecoder<Control>(
      data, size, MessageKind::Control, DecodeControl,
      [](const Control& m) {
        FUZZ_CHECK(m.tag.token != 0);
        // Code 0 is none; the decoder knows which codes follow.
        FUZZ_CHECK(m.code >= ControlCode::Leave);
      },
      pxfuzz::Encoding::kOneForm);
  return 0;
}
