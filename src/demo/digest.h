// A 64-bit FNV-1a digest of the game state. Values are fed field by field
// (integers as 4 little-endian bytes, floats by their bits), never as raw
// structs, so padding never counts. Shared by the soak, the headless driver
// and the game's demo player.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "game.h"

namespace px {

class Digest {
 public:
  void Byte(uint8_t b) {
    h_ ^= b;
    h_ *= 1099511628211ull;
  }
  void Int(int32_t v) {
    const uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) Byte(static_cast<uint8_t>(u >> (8 * i)));
  }
  void Float(float v) {
    uint32_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    Int(static_cast<int32_t>(bits));
  }
  void Str(const std::string& s) {
    Int(static_cast<int32_t>(s.size()));
    for (char c : s) Byte(static_cast<uint8_t>(c));
  }
  // A record or table made of 32-bit integers only: has_unique_object_representations
  // rules out padding (and floats), the size check anything but int32.
  template <typename T>
  void Ints(const T& t) {
    static_assert(std::has_unique_object_representations_v<T> && sizeof(T) % sizeof(int32_t) == 0,
                  "only records of 32-bit integers are hashed as a block");
    const auto* bytes = reinterpret_cast<const unsigned char*>(&t);
    for (size_t at = 0; at < sizeof(T); at += sizeof(int32_t)) {
      int32_t v = 0;
      std::memcpy(&v, bytes + at, sizeof v);
      Int(v);
    }
  }
  template <typename T>
  void List(const std::vector<T>& list) {
    Int(static_cast<int32_t>(list.size()));
    for (const T& item : list) Ints(item);
  }

  uint64_t value() const { return h_; }

 private:
  uint64_t h_ = 14695981039346656037ull;
};

// Every field of every table, the effect lists, the strings and the random
// generator's state. The embedded-file registry and the platform stay out.
uint64_t StateDigest(const Game& g);

// What play decides: the state the simulation reads and writes, the
// presentation counters it steps, the settings, bindings, input tracker and
// generator. Leaves out what the machine or the screens before the game
// decide (launcher, menu screens, frame rate and clock, overlay, display
// mode, image and sound handles, the music stream, the sound channels the
// alerts were given) and the survivor names of the last report, which the
// next report rebuilds, so that a demo gives the same digest in the window
// and headless, after any earlier games.
uint64_t PlayDigest(const Game& g);

// The digest as 16 lower-case hex digits.
std::string DigestHex(uint64_t digest);

}  // namespace px
