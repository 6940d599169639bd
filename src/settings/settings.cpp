// The five on/off settings and opt.dat: 27 little-endian 32-bit integers,
// magic 2992, Settings[1..10], then eight binding slots per player.
#include "settings/settings.h"

#include "input/keys.h"
#include "platform/le_file.h"

namespace px {

namespace {

constexpr const char* kSettingsFile = "opt.dat";
constexpr int32_t kSettingsMagic = 2992;
constexpr int kSettingCount = 10;
constexpr int kDefaultSettingsOn = 5;

// Every stored integer in file order, as pointers into the game.
std::vector<int*> StoredValues(Game& g) {
  std::vector<int*> values;
  for (int i = 1; i <= kSettingCount; ++i) values.push_back(&g.Settings[i]);
  for (int p = 1; p <= 2; ++p)
    for (int a = 1; a <= kBindingSlots; ++a) values.push_back(&g.KeyBindings[p][a]);
  return values;
}

}  // namespace

void SetDefaultSettings(Game& g) {
  for (int i = 1; i <= kSettingCount; ++i) g.Settings[i] = i <= kDefaultSettingsOn ? 1 : 0;
}

bool SettingOn(const Game& g, int index) {
  return index >= 1 && index <= kSettingCount && g.Settings[index] == 1;
}

// A short file sets the values it holds and leaves the rest as they were;
// binding values are kept as read (BoundKey treats a bad code as no key).
void ReadSettings(Game& g) {
  std::vector<int32_t> ints;
  if (!ReadIntFile(*g.platform, kSettingsFile, ints)) return;
  if (ints.empty() || ints[0] != kSettingsMagic) return;
  std::vector<int*> values = StoredValues(g);
  for (size_t i = 0; i < values.size() && i + 1 < ints.size(); ++i) *values[i] = ints[i + 1];
}

void WriteSettings(Game& g) {
  std::vector<int32_t> ints{kSettingsMagic};
  for (int* v : StoredValues(g)) ints.push_back(*v);
  WriteIntFile(*g.platform, kSettingsFile, ints);
}

}  // namespace px
