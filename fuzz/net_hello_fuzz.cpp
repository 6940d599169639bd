// Hello (guest to host): the identity a guest offers.
#include "net_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace px::net;
  pxfuzz::CheckDecoder<Hello>(
      data, size, MessageKind::Hello, DecodeHello,
      [](const Hello& m) {
        pxfuzz::CheckIdentity(m.identity);
      },
      pxfuzz::Encoding::kOneForm);
  return 0;
}
