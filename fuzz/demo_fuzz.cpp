// Demo files: the fuzz bytes are the file. A refused file must say why; an
// accepted one must hold as many frames as it counts, every frame within
// range, and (when it is short enough to re-encode quickly) come back frame
// for frame from its own re-encoding.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "demo/demo_file.h"
#include "fuzz_platform.h"

namespace {

constexpr uint32_t kReencodeFrames = 20000;

bool SameFrame(const px::DemoFrame& a, const px::DemoFrame& b) {
  for (int k = 1; k <= px::kKeyCount; ++k)
    if (a.raw.keys[k] != b.raw.keys[k]) return false;
  for (int i = 1; i <= 3; ++i)
    if (a.raw.buttons[i] != b.raw.buttons[i]) return false;
  return a.raw.pause == b.raw.pause && a.mouseX == b.mouseX && a.mouseY == b.mouseY;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> bytes(data, data + size);
  px::Demo demo;
  std::string reason;
  if (!px::DecodeDemo(bytes, demo, reason)) {
    FUZZ_CHECK(!reason.empty());
    return 0;
  }
  const px::DemoHeader& h = demo.header;
  FUZZ_CHECK(h.players == 1 || h.players == 2);
  FUZZ_CHECK(demo.frames >= 1 && demo.frames <= px::kMaxDemoFrames);

  const bool reencode = demo.frames <= kReencodeFrames;
  px::DemoEncoder encoder;
  std::vector<px::DemoFrame> frames;
  px::DemoCursor cursor(demo);
  while (!cursor.Done()) {
    const px::DemoFrame& f = cursor.Next();
    FUZZ_CHECK(f.mouseX >= 0 && f.mouseX < px::kDemoMouseW && f.mouseY >= 0 && f.mouseY < px::kDemoMouseH);
    if (!reencode) continue;
    encoder.Add(f);
    frames.push_back(f);
  }
  FUZZ_CHECK(cursor.played() == demo.frames);
  if (!reencode) return 0;

  px::Demo back;
  FUZZ_CHECK(px::DecodeDemo(encoder.Finish(h), back, reason));
  FUZZ_CHECK(back.frames == demo.frames && back.header.seed == h.seed && back.header.carried == h.carried);
  px::DemoCursor again(back);
  for (const px::DemoFrame& f : frames) FUZZ_CHECK(SameFrame(again.Next(), f));
  return 0;
}
