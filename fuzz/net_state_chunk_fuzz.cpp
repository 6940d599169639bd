// State chunks: one piece of a whole game state, which never reaches past the
// state's declared size.
#include "net_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace px::net;
  pxfuzz::CheckDecoder<StateChunk>(
      data, size, MessageKind::StateChunk, DecodeStateChunk,
      [](const StateChunk& m) {
        FUZZ_CHECK(m.tag.token != 0);
        FUZZ_CHECK(m.what == TransferKind::Start || m.what == TransferKind::Resync);
        FUZZ_CHECK(m.total >= 1 && m.total <= kMaxStateBytes);
        FUZZ_CHECK(!m.bytes.empty() && m.bytes.size() <= kMaxStateChunkBytes);
        FUZZ_CHECK(m.offset <= m.total && m.bytes.size() <= m.total - m.offset);
      },
      pxfuzz::Encoding::kOneForm);
  return 0;
}
