#include "demo/digest.h"

#include <cinttypes>
#include <cstdio>

#include "sim_fields.h"

namespace px {

namespace {

static_assert(std::is_same_v<int, int32_t>, "the game's tables are 32-bit integers");

// The generator's full state, as the next state-size outputs of a copy:
// they determine the state and are the same with every standard library,
// where the engines' text forms are not (libstdc++ writes its block and
// index, libc++ the state words from the oldest).
void HashGenerator(Digest& d, const std::mt19937& rng) {
  std::mt19937 copy = rng;
  for (size_t i = 0; i < std::mt19937::state_size; ++i) d.Int(static_cast<int32_t>(copy()));
}

// Hashes the table's fields (sim_fields.h), tables whole, index 0
// included: those of the play digest, or every one.
struct FieldHasher : FlatFieldWalk<FieldHasher> {
  FieldHasher(Digest& d, bool every) : d(d), every(every) {}
  Digest& d;
  bool every;

  bool Takes(unsigned roles) const { return every || (roles & kHashed) != 0; }

  void Int(const char*, int v, unsigned roles, ValueRange = kAnyValue) {
    if (Takes(roles)) d.Int(v);
  }
  void Float(const char*, float v, unsigned roles, ValueRange = kAnyValue) {
    if (Takes(roles)) d.Float(v);
  }
  void Str(const char*, const std::string& v, unsigned roles) {
    if (Takes(roles)) d.Str(v);
  }
  template <typename T>
  void Table(const char*, const T& t, unsigned roles, ValueRange = kAnyValue) {
    if (Takes(roles)) d.Ints(t);
  }
  template <typename T, typename Body>
  void List(const char*, const std::vector<T>& list, Body body) {
    d.Int(static_cast<int32_t>(list.size()));
    for (const T& item : list) body(*this, item);
  }
  void Grid(const char*, const std::vector<int32_t>& grid, int, int, int, unsigned roles) {
    if (Takes(roles))
      for (int32_t v : grid) d.Int(v);
  }
  void Generator(const std::mt19937& rng, unsigned roles) {
    if (Takes(roles)) HashGenerator(d, rng);
  }
  void Zeros(size_t words, unsigned roles) {
    if (Takes(roles))
      for (size_t i = 0; i < words; ++i) d.Int(0);
  }
};

}  // namespace

uint64_t StateDigest(const Game& g) {
  Digest d;
  FieldHasher every{d, true};
  VisitFields(every, g);
  d.Ints(g.run);
  d.Ints(g.alerts);
  d.Ints(g.launcher);
  d.Ints(g.pads);
  d.Ints(g.h);
  return d.value();
}

uint64_t PlayDigest(const Game& g) {
  Digest d;
  FieldHasher play{d, false};
  VisitFields(play, g);
  return d.value();
}

std::string DigestHex(uint64_t digest) {
  char text[17];
  std::snprintf(text, sizeof text, "%016" PRIx64, digest);
  return text;
}

}  // namespace px
