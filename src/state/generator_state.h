// The MT19937 generator's state as 624 words and the index of the next one,
// the same on every standard library: the libraries write the state in
// different text forms, so both are read and written here.
#pragma once

#include <cstdint>
#include <random>

namespace px {

constexpr int kGeneratorWords = 624;

struct GeneratorState {
  // The words of the last refill and the index of the next word to temper;
  // at kGeneratorWords the generator refills before its next number.
  uint32_t words[kGeneratorWords] = {};
  uint32_t next = kGeneratorWords;
};

GeneratorState SaveGenerator(const std::mt19937& rng);
// False when `next` is past the words.
bool LoadGenerator(const GeneratorState& state, std::mt19937& rng);

// The standard's form of the same state: the last 624 values of the
// sequence, oldest first, as a library that refills word by word keeps it.
// The words before `next` that the last refill overwrote are worked back
// from the refill's recurrence.
void StandardForm(const GeneratorState& state, uint32_t (&out)[kGeneratorWords]);

}  // namespace px
