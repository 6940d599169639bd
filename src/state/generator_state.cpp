#include "state/generator_state.h"

#include <sstream>
#include <vector>

namespace px {

namespace {

constexpr int kShift = 397;           // the recurrence's middle term
constexpr uint32_t kMatrix = 0x9908b0dfu;
constexpr uint32_t kUpper = 0x80000000u, kLower = 0x7fffffffu;

std::vector<uint32_t> TextNumbers(const std::mt19937& rng) {
  std::ostringstream text;
  text << rng;
  std::istringstream in(text.str());
  std::vector<uint32_t> numbers;
  for (unsigned long v; in >> v;) numbers.push_back(static_cast<uint32_t>(v));
  return numbers;
}

// libstdc++ writes the words and the index (625 numbers); libc++ the standard's 624.
bool LibraryWritesIndex() {
  static const bool writesIndex = TextNumbers(std::mt19937{}).size() == kGeneratorWords + 1;
  return writesIndex;
}

// The upper bit of X[j] and the lower 31 bits of X[j + 1], from
// X[j + 624] = X[j + 397] ^ twist(upper(X[j]) | lower(X[j + 1])).
uint32_t RecurrenceInput(uint32_t later, uint32_t middle) {
  const uint32_t y = later ^ middle;
  const uint32_t odd = y >> 31;   // the matrix was added: the input was odd
  return ((odd != 0 ? y ^ kMatrix : y) << 1) | odd;
}

}  // namespace

GeneratorState SaveGenerator(const std::mt19937& rng) {
  const std::vector<uint32_t> numbers = TextNumbers(rng);
  GeneratorState state;
  for (int i = 0; i < kGeneratorWords; ++i) state.words[i] = numbers[i];
  // The standard's form is the state right before a refill.
  state.next = numbers.size() > kGeneratorWords ? numbers[kGeneratorWords] : kGeneratorWords;
  return state;
}

void StandardForm(const GeneratorState& state, uint32_t (&out)[kGeneratorWords]) {
  const int n = kGeneratorWords;
  const int p = static_cast<int>(state.next);
  // seq[o] is X[T - 624 + o], where the last refill made X[T] .. X[T + 623].
  std::vector<uint32_t> seq(2 * n, 0);
  for (int k = 0; k < n; ++k) seq[n + k] = state.words[k];
  for (int o = n - 1; o >= p; --o) {
    const uint32_t upper = RecurrenceInput(seq[o + n], seq[o + kShift]) & kUpper;
    // The oldest word's lower bits never reach a later number.
    const uint32_t lower = o >= 1 ? RecurrenceInput(seq[o + n - 1], seq[o + kShift - 1]) & kLower : 0;
    seq[o] = upper | lower;
  }
  for (int k = 0; k < n; ++k) out[k] = seq[p + k];
}

bool LoadGenerator(const GeneratorState& state, std::mt19937& rng) {
  if (state.next > kGeneratorWords) return false;
  std::ostringstream text;
  if (LibraryWritesIndex()) {
    for (uint32_t w : state.words) text << w << ' ';
    text << state.next;
  } else {
    uint32_t standard[kGeneratorWords];
    StandardForm(state, standard);
    for (uint32_t w : standard) text << w << ' ';
  }
  std::istringstream in(text.str());
  in >> rng;
  return !in.fail();
}

}  // namespace px
