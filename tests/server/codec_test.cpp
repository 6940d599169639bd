// The wire format: every message round-trips, and the decoder turns away
// every malformed datagram.
#include <gtest/gtest.h>

#include "net/rendezvous.h"

namespace rv = px::rendezvous;

namespace {

const rv::Code kCode = {'K', 'Q', '7', 'M', 'X', '4', 'T', 'P'};
// Byte 15 differs from the fill, so a sample token is not one uniform run: TokenOf(3) holds 3
// everywhere except 0x7F at index 15.
rv::Token TokenOf(uint8_t b) {
  rv::Token t{};
  t.fill(b);
  t[15] = 0x7F;
  return t;
}
const std::vector<rv::Address> kLocals = {{0x0A000002, 27190}, {0xC0A80105, 1}};

std::vector<rv::Message> Samples() {
  return {
      rv::Register{0x0102030405060708ULL, kLocals},
      rv::Register{1, {}},
      rv::Registered{9, kCode, TokenOf(3), {0x7F000001, 65535}, 15, ""},
      rv::Registered{9, kCode, TokenOf(3), {0x7F000001, 65535}, 15, "https://" + std::string(rv::kMaxPublicUrl - 8, 'p')},
      rv::Join{~0ULL, kCode, kLocals},
      rv::Intro{5, rv::Role::kGuest, TokenOf(4), 0xDEADBEEFULL, {0x01020304, 4000}, kLocals},
      rv::Intro{6, rv::Role::kHost, TokenOf(5), 1, {0, 0}, {}},
      rv::Refused{7, rv::Reason::kGameFull},
      rv::KeepAlive{TokenOf(6), rv::PathReport::kRelayed},
      rv::Alive{1},
      rv::Leave{TokenOf(7)},
      rv::Punch{42, rv::Role::kHost, false},
      rv::Punch{43, rv::Role::kGuest, true},
      rv::Redirect{44, {0x7F000001, 27191}},
  };
}

}  // namespace

TEST(RendezvousCodec, EveryMessageRoundTripsAndStartsWithTheHeaderEnetIgnores) {
  for (const rv::Message& m : Samples()) {
    const auto bytes = rv::Encode(m);
    SCOPED_TRACE(m.index());
    ASSERT_GE(bytes.size(), rv::kHeaderSize);
    // ENet reads the first two bytes as a big-endian peer number. 0x0FFE is 4094 with no flag or
    // session bits set, so a host with fewer peers drops the datagram.
    EXPECT_EQ(bytes[0], 0x0F);
    EXPECT_EQ(bytes[1], 0xFE);
    EXPECT_EQ(bytes[6], rv::kVersion);
    const auto back = rv::Decode(bytes.data(), bytes.size());
    ASSERT_TRUE(back);
    // Encoding the decoded message again compares every field that goes on the wire without
    // needing equality on the message types.
    EXPECT_EQ(rv::Encode(*back), bytes);
  }
}

TEST(RendezvousCodec, RequestsArePaddedToTheirLargestReply) {
  // Four locals make the longest Intro, as a count of five is refused by the decoder.
  const size_t largestReply = rv::Encode(rv::Intro{0, rv::Role::kHost, {}, 0, {}, {{1, 1}, {2, 2}, {3, 3}, {4, 4}}}).size();
  for (const rv::Message& m : {rv::Message(rv::Register{1, {}}), rv::Message(rv::Join{1, kCode, kLocals})}) {
    const auto bytes = rv::Encode(m);
    EXPECT_EQ(bytes.size(), rv::kRequestSize);
    EXPECT_GE(bytes.size(), largestReply);
    rv::Registered longest;
    longest.publicUrl.assign(rv::kMaxPublicUrl, 'u');
    EXPECT_GE(bytes.size(), rv::Encode(longest).size());
  }
}

TEST(RendezvousCodec, EveryTruncationOfEveryMessageIsRejected) {
  for (const rv::Message& m : Samples()) {
    const auto bytes = rv::Encode(m);
    // Register and Join end in padding, so the trailing-byte check leaves them out. Cutting into
    // that padding must still be refused.
    const bool padded = std::holds_alternative<rv::Register>(m) || std::holds_alternative<rv::Join>(m);
    for (size_t n = 0; n < bytes.size(); ++n) EXPECT_FALSE(rv::Decode(bytes.data(), n)) << m.index() << " at " << n;
    if (!padded) {
      auto longer = bytes;
      longer.push_back(0);
      EXPECT_FALSE(rv::Decode(longer.data(), longer.size())) << "trailing byte on " << m.index();
    }
  }
}

TEST(RendezvousCodec, MalformedDatagramsAreRejected) {
  const auto join = rv::Encode(rv::Join{1, kCode, kLocals});
  struct Case {
    const char* what;
    // Offset into the encoded Join: version at 6, type at 7, the eight nonce bytes from 8, the
    // code at 16 to 23 and the count of locals at 24.
    size_t at;
    uint8_t value;
  };
  const Case cases[] = {
      {"first header byte", 0, 0x0E}, {"second header byte", 1, 0xFF}, {"magic", 3, 'Y'},
      {"version", 6, rv::kVersion + 1}, {"type zero", 7, 0}, {"unknown type", 7, 200},
      {"code letter O", 16, 'O'}, {"code digit 1", 17, '1'}, {"lower-case code", 18, 'm'},
      {"five locals", 24, 5},
  };
  for (const Case& c : cases) {
    // Each case starts from the valid bytes again, so the one changed byte alone causes the
    // refusal.
    auto bytes = join;
    bytes[c.at] = c.value;
    EXPECT_FALSE(rv::Decode(bytes.data(), bytes.size())) << c.what;
  }
  std::vector<uint8_t> oversized = join;
  oversized.resize(rv::kMaxMessageSize + 1, 0);
  EXPECT_FALSE(rv::Decode(oversized.data(), oversized.size()));
  const auto refused = rv::Encode(rv::Refused{1, rv::Reason::kWrongCode});
  for (uint8_t reason : {0, rv::kReasonCount}) {
    auto bytes = refused;
    // The reason is the last byte of a Refused message; 0 and kReasonCount both lie outside the
    // accepted values.
    bytes.back() = reason;
    EXPECT_FALSE(rv::Decode(bytes.data(), bytes.size())) << "reason " << int{reason};
  }
}

TEST(InviteCodes, TypedFormsAreReadAndOthersRefused) {
  struct Case {
    const char* typed;
    const char* read;  // nullptr: not a code
  };
  // Case is folded, and a single hyphen or space may stand only after the fourth character.
  const Case cases[] = {
      {"KQ7M-X4TP", "KQ7MX4TP"}, {"kq7mx4tp", "KQ7MX4TP"}, {"Kq7m x4Tp", "KQ7MX4TP"},
      {"KQ7MX4T", nullptr},       {"KQ7MX4TPA", nullptr},  {"KQ7-MX4TP", nullptr},
      {"KQ7M--X4TP", nullptr},    {"KQ0MX4TP", nullptr},   {"KQOMX4TP", nullptr},
      {"KQ1MX4TP", nullptr},      {"KQIMX4TP", nullptr},   {"KQLMX4TP", nullptr},
      {"example.org", nullptr},   {"", nullptr},
  };
  for (const Case& c : cases) {
    const auto code = rv::ParseCode(c.typed);
    if (!c.read) {
      EXPECT_FALSE(code) << c.typed;
      continue;
    }
    ASSERT_TRUE(code) << c.typed;
    EXPECT_EQ(std::string(code->begin(), code->end()), c.read);
  }
  EXPECT_EQ(rv::FormatCode(kCode), "KQ7M-X4TP");
  EXPECT_EQ(rv::FormatCode(kCode, ' '), "KQ7M X4TP");
  // Ten digits and 26 letters make 36; leaving out 0, 1, I, L and O gives 31.
  EXPECT_EQ(rv::kCodeAlphabetSize, 31);
}
