// Input batches: runs of equal frames, so one batch has many encodings (a run
// may be split); the re-encoding joins the runs and is never longer.
#include "net_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace px::net;
  pxfuzz::CheckDecoder<InputBatch>(
      data, size, MessageKind::Inputs, DecodeInputBatch,
      [](const InputBatch& m) {
        FUZZ_CHECK(m.tag.token != 0);
        FUZZ_CHECK(!m.inputs.empty() && m.inputs.size() <= size_t(kMaxBatchFrames));
        for (const FrameInput in : m.inputs) FUZZ_CHECK((in & ~kFrameInputMask) == 0);
        FUZZ_CHECK(m.firstFrame <= UINT32_MAX - kMaxBatchFrames);
      },
      pxfuzz::Encoding::kShortestForm);
  return 0;
}
