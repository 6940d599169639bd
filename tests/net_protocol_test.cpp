// The online messages: every kind survives a round trip, and every decoder
// refuses truncated, padded, foreign and out-of-range bytes.
#include <gtest/gtest.h>

#include <functional>

#include "net/protocol.h"

namespace px::net {
namespace {

// The digest has a leading zero digit, which lets the Describe test see that zeros are kept.
Identity SomeIdentity() {
  Identity id;
  id.gameVersion = "1.0.0";
  id.dataDigest = 0x0123456789abcdefull;
  return id;
}

constexpr SessionTag kTag{0xdeadbeef, 3};

InputBatch SomeBatch() {
  InputBatch b;
  b.tag = kTag;
  b.firstFrame = 1000;
  // Four runs of equal inputs: two frames, one, two and one. The first run has length 2, which the
  // out-of-range test overwrites.
  b.inputs = {InLeft, InLeft, InLeft | InShoot, 0, 0, InPause};
  b.ack = 998;
  b.clock = {0x1234, 0xfffe};
  return b;
}

StateChunk SomeChunk() {
  StateChunk c;
  c.tag = kTag;
  c.what = TransferKind::Resync;
  c.frame = 600;
  // Offset 2 plus 3 bytes ends exactly at the total of 5, so a larger offset no longer fits.
  c.total = 5;
  c.offset = 2;
  c.bytes = {7, 8, 9};
  return c;
}

// A decoder seen as "does it accept these bytes".
using Decoder = std::function<bool(const std::vector<uint8_t>&)>;
template <typename T>
Decoder Accepts(bool (*decode)(const uint8_t*, size_t, T&)) {
  // Hides the message type behind one signature, so decoders of different messages can share a
  // table. The decoded message is dropped; only the verdict is kept.
  return [decode](const std::vector<uint8_t>& b) {
    T out;
    return decode(b.data(), b.size(), out);
  };
}

struct Sample {
  const char* name;
  std::vector<uint8_t> bytes;
  Decoder decode;
};

// One valid message of each kind with its own decoder. The truncation, padding and foreign-kind
// tests all walk this list, so a kind added here gets those checks as well.
std::vector<Sample> Samples() {
  Welcome welcome{SomeIdentity(), 77};
  Refuse refuse{RefuseReason::Full, SomeIdentity()};
  Ack ack{kTag, 41, {1, 2}};
  DigestCheck check{kTag, 60, 0xfeedfacecafebeefull};
  Control control{kTag, ControlCode::Ready, 120};
  return {
      {"hello", Encode(Hello{SomeIdentity()}), Accepts(DecodeHello)},
      {"welcome", Encode(welcome), Accepts(DecodeWelcome)},
      {"refuse", Encode(refuse), Accepts(DecodeRefuse)},
      {"inputs", Encode(SomeBatch()), Accepts(DecodeInputBatch)},
      {"ack", Encode(ack), Accepts(DecodeAck)},
      {"digest", Encode(check), Accepts(DecodeDigestCheck)},
      {"chunk", Encode(SomeChunk()), Accepts(DecodeStateChunk)},
      {"control", Encode(control), Accepts(DecodeControl)},
  };
}

TEST(NetProtocol, EveryKindRoundTrips) {
  Hello hello;
  auto b = Encode(Hello{SomeIdentity()});
  ASSERT_TRUE(DecodeHello(b.data(), b.size(), hello));
  EXPECT_TRUE(SameIdentity(hello.identity, SomeIdentity()));

  Welcome welcome;
  b = Encode(Welcome{SomeIdentity(), 77});
  ASSERT_TRUE(DecodeWelcome(b.data(), b.size(), welcome));
  EXPECT_EQ(welcome.token, 77u);

  Refuse refuse;
  // A refusal carries the refusing side's identity, so the other side can name both versions.
  b = Encode(Refuse{RefuseReason::Full, SomeIdentity()});
  ASSERT_TRUE(DecodeRefuse(b.data(), b.size(), refuse));
  EXPECT_EQ(refuse.reason, RefuseReason::Full);
  EXPECT_EQ(refuse.identity.gameVersion, "1.0.0");

  InputBatch batch;
  b = Encode(SomeBatch());
  ASSERT_TRUE(DecodeInputBatch(b.data(), b.size(), batch));
  EXPECT_EQ(batch.inputs, SomeBatch().inputs);
  EXPECT_EQ(batch.firstFrame, 1000u);
  EXPECT_EQ(batch.ack, 998u);
  EXPECT_EQ(batch.tag.token, kTag.token);
  EXPECT_EQ(batch.tag.game, kTag.game);
  // The two clock values differ, so a decoder that swapped stamp and echo would be caught.
  EXPECT_EQ(batch.clock.stamp, 0x1234);
  EXPECT_EQ(batch.clock.echo, 0xfffe);

  Ack ack;
  b = Encode(Ack{kTag, 41, {1, 2}});
  ASSERT_TRUE(DecodeAck(b.data(), b.size(), ack));
  EXPECT_EQ(ack.ack, 41u);
  EXPECT_EQ(ack.clock.echo, 2);

  DigestCheck check;
  b = Encode(DigestCheck{kTag, 60, 0xfeedfacecafebeefull});
  ASSERT_TRUE(DecodeDigestCheck(b.data(), b.size(), check));
  EXPECT_EQ(check.frame, 60u);
  EXPECT_EQ(check.digest, 0xfeedfacecafebeefull);

  StateChunk chunk;
  b = Encode(SomeChunk());
  ASSERT_TRUE(DecodeStateChunk(b.data(), b.size(), chunk));
  EXPECT_EQ(chunk.what, TransferKind::Resync);
  EXPECT_EQ(chunk.bytes, SomeChunk().bytes);
  EXPECT_EQ(chunk.offset, 2u);

  Control control;
  b = Encode(Control{kTag, ControlCode::Ready, 120});
  ASSERT_TRUE(DecodeControl(b.data(), b.size(), control));
  EXPECT_EQ(control.code, ControlCode::Ready);
  EXPECT_EQ(control.arg, 120u);
}

TEST(NetProtocol, HeldInputCostsOneRunHoweverLong) {
  InputBatch b = SomeBatch();
  // Equal inputs in a row are stored as one run of value and length. A full batch of one held
  // input therefore takes as many bytes as a single frame.
  b.inputs.assign(kMaxBatchFrames, InRight | InUp);
  const size_t held = Encode(b).size();
  b.inputs.assign(1, InRight | InUp);
  EXPECT_EQ(Encode(b).size(), held);
}

TEST(NetProtocol, EveryTruncationAndEveryExtraByteIsRefused) {
  for (const Sample& s : Samples()) {
    SCOPED_TRACE(s.name);
    // The whole message must pass first, or the refusals below could have some other cause.
    ASSERT_TRUE(s.decode(s.bytes));
    // Tries each shorter length, from the empty message up to one byte short.
    for (size_t n = 0; n < s.bytes.size(); ++n)
      EXPECT_FALSE(s.decode({s.bytes.begin(), s.bytes.begin() + static_cast<long>(n)})) << "length " << n;
    std::vector<uint8_t> padded = s.bytes;
    // Even a zero byte at the end must be refused: a decoder has to use up the message exactly.
    padded.push_back(0);
    EXPECT_FALSE(s.decode(padded));
  }
}

TEST(NetProtocol, NoDecoderTakesAnotherKind) {
  const std::vector<Sample> samples = Samples();
  for (const Sample& decoder : samples) {
    for (const Sample& message : samples) {
      // This compares pointers, not text. It works because both loops walk the same vector, so a
      // sample meets its own name pointer.
      if (decoder.name == message.name) continue;
      EXPECT_FALSE(decoder.decode(message.bytes)) << decoder.name << " took " << message.name;
    }
  }
}

// One byte of a good message changed to a value out of range.
TEST(NetProtocol, OutOfRangeFieldsAreRefused) {
  auto batch = Encode(SomeBatch());
  const size_t counts = 1 + 6 + 4 + 4 + 4;   // kind, tag, first frame, ack, clock
  auto chunk = Encode(SomeChunk());
  const size_t chunkWhat = 1 + 6;
  const size_t chunkTotal = chunkWhat + 1 + 4;
  const size_t chunkOffset = chunkTotal + 4;
  auto control = Encode(Control{kTag, ControlCode::Leave, 0});
  auto refuse = Encode(Refuse{RefuseReason::Mismatch, SomeIdentity()});
  auto hello = Encode(Hello{SomeIdentity()});
  auto welcome = Encode(Welcome{SomeIdentity(), 77});
  const size_t versionStart = 1 + 2 + 1;

  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    size_t at;
    uint8_t value;
    Decoder decode;
  };
  const Case cases[] = {
      {"no frames in a batch", batch, counts, 0, Accepts(DecodeInputBatch)},
      {"more frames than a batch holds", batch, counts, kMaxBatchFrames + 1, Accepts(DecodeInputBatch)},
      {"a run of length 0", batch, counts + 3, 0, Accepts(DecodeInputBatch)},
      {"a run past the frame count", batch, counts + 3, 200, Accepts(DecodeInputBatch)},
      // The last run: no bytes follow it, so only the count can refuse it.
      {"the last run past the frame count", batch, batch.size() - 1, 2, Accepts(DecodeInputBatch)},
      {"an input bit that does not exist", batch, counts + 2, 0x80, Accepts(DecodeInputBatch)},
      {"token 0", batch, 1, 0, nullptr},
      {"unknown transfer", chunk, chunkWhat, 9, Accepts(DecodeStateChunk)},
      {"chunk past the total", chunk, chunkOffset, 4, Accepts(DecodeStateChunk)},
      {"total of 0", chunk, chunkTotal, 0, Accepts(DecodeStateChunk)},
      {"total over the limit", chunk, chunkTotal + 3, 0x7f, Accepts(DecodeStateChunk)},
      {"unknown control", control, 7, 0, Accepts(DecodeControl)},
      {"unknown control past the last", control, 7, 6, Accepts(DecodeControl)},
      {"unknown refusal", refuse, 1, 3, Accepts(DecodeRefuse)},
      {"control character in a version", hello, versionStart, '\n', Accepts(DecodeHello)},
      {"version longer than its bytes", hello, versionStart - 1, 60, Accepts(DecodeHello)},
      {"welcome with token 0", welcome, welcome.size() - 4, 0, nullptr},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = c.bytes;
    ASSERT_LT(c.at, bytes.size()) << c.what;
    bytes[c.at] = c.value;
    if (c.decode) {
      EXPECT_FALSE(c.decode(bytes)) << c.what;
      continue;
    }
    // A zero token: the whole 32-bit field.
    for (size_t i = 0; i < 4; ++i) bytes[c.at + i] = 0;
    if (bytes[0] == static_cast<uint8_t>(MessageKind::Inputs)) {
      InputBatch out;
      EXPECT_FALSE(DecodeInputBatch(bytes.data(), bytes.size(), out)) << c.what;
    } else {
      Welcome out;
      EXPECT_FALSE(DecodeWelcome(bytes.data(), bytes.size(), out)) << c.what;
    }
  }
}

TEST(NetProtocol, OversizedAndEmptyInputIsRefusedUnread) {
  std::vector<uint8_t> big(kMaxMessageBytes + 1, 0);
  // A valid kind, so the refusal cannot come from the first byte.
  big[0] = static_cast<uint8_t>(MessageKind::StateChunk);
  StateChunk chunk;
  EXPECT_FALSE(DecodeStateChunk(big.data(), big.size(), chunk));
  Hello hello;
  // With a null pointer and length 0, the size must be checked before the first byte is read.
  EXPECT_FALSE(DecodeHello(nullptr, 0, hello));
  MessageKind kind;
  EXPECT_FALSE(PeekKind(nullptr, 0, kind));
  // 0 and 9 lie just outside the eight kinds, and 255 is the largest byte.
  const uint8_t unknown[] = {0, 9, 255};
  for (uint8_t k : unknown) EXPECT_FALSE(PeekKind(&k, 1, kind)) << int(k);
}

TEST(NetProtocol, RefusalLineNamesBothVersions) {
  Identity other = SomeIdentity();
  other.gameVersion = "2.0.0";
  other.protocol = 2;
  EXPECT_FALSE(SameIdentity(SomeIdentity(), other));
  // The protocol is printed in decimal and the digest as 16 hex digits, leading zero included.
  EXPECT_EQ(Describe(other), "2.0.0 (protocol 2, data 0123456789abcdef)");
}

}  // namespace
}  // namespace px::net
