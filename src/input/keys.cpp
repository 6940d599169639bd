// Key names, default bindings and the capture rule of the binding screen.
#include "input/keys.h"

#include <array>

#include "input/input.h"
#include "input/key_codes.h"

namespace px {

namespace {

// Codes 0 to 300 have a slot, more than the 250 keys the tracker follows.
constexpr int kNameCount = 301;
constexpr int kLeftCtrl = 162;
constexpr int kRightAlt = 165;

struct NamedKey {
  int code;
  const char* name;
};

constexpr NamedKey kNamedKeys[] = {
    {8, "BACKSPACE"}, {9, "TAB"}, {12, "NUM 5 OFF"}, {13, "ENTER"}, {19, "PAUSE"},
    {20, "CAPS LOCK"}, {27, "ESCAPE"}, {32, "SPACE"}, {33, "PAGE UP"}, {34, "PAGE DOWN"},
    {35, "END"}, {36, "HOME"}, {37, "ARROW LEFT"}, {38, "ARROW UP"}, {39, "ARROW RIGHT"},
    {40, "ARROW DOWN"}, {45, "INSERT"}, {46, "DELETE"}, {48, "0"}, {49, "1"}, {50, "2"},
    {51, "3"}, {52, "4"}, {53, "5"}, {54, "6"}, {55, "7"}, {56, "8"}, {57, "9"}, {65, "A"},
    {66, "B"}, {67, "C"}, {68, "D"}, {69, "E"}, {70, "F"}, {71, "G"}, {72, "H"}, {73, "I"},
    {74, "J"}, {75, "K"}, {76, "L"}, {77, "M"}, {78, "N"}, {79, "O"}, {80, "P"}, {81, "Q"},
    {82, "R"}, {83, "S"}, {84, "T"}, {85, "U"}, {86, "V"}, {87, "W"}, {88, "X"}, {89, "Y"},
    {90, "Z"}, {91, "LEFT WIN"}, {92, "RIGHT WIN"}, {93, "MENU"}, {96, "NUM 0"},
    {97, "NUM 1"}, {98, "NUM 2"}, {99, "NUM 3"}, {100, "NUM 4"}, {101, "NUM 5"},
    {102, "NUM 6"}, {103, "NUM 7"}, {104, "NUM 8"}, {105, "NUM 9"}, {106, "NUM MULTIPLY"},
    {107, "NUM PLUS"}, {109, "NUM MINUS"}, {110, "NUM DEL"}, {111, "NUM DIVIDE"},
    {112, "F1"}, {113, "F2"}, {114, "F3"}, {115, "F4"}, {116, "F5"}, {117, "F6"},
    {118, "F7"}, {119, "F8"}, {120, "F9"}, {121, "F10"}, {122, "F11"}, {123, "F12"},
    {144, "NUM LOCK"}, {145, "SCROLL LOCK"}, {160, "LEFT SHIFT"}, {161, "RIGHT SHIFT"},
    {162, "LEFT CTRL"}, {163, "RIGHT CTRL"}, {164, "LEFT ALT"}, {165, "RIGHT ALT"},
    {186, "186"}, {187, "187"}, {188, "COMMA"}, {189, "SLASH"}, {190, "PERIOD"},
    {191, "191"}, {192, "192"}, {219, "219"}, {220, "TILDE"}, {221, "221"}, {222, "222"},
    {226, "226"},
};

// The list is spread once, on the first call, into an array indexed by code, so a lookup needs no
// search. Codes not listed keep an empty string. The index is not checked, so each code added to
// the list must stay below kNameCount.
const std::array<std::string, kNameCount>& KeyNames() {
  static const std::array<std::string, kNameCount> names = [] {
    std::array<std::string, kNameCount> t;
    for (const NamedKey& k : kNamedKeys) t[k.code] = k.name;
    return t;
  }();
  return names;
}

// Default bindings, [player][action], action 8 reserved.
constexpr int kDefaultBindings[3][9] = {
    {},
    {0, 37, 38, 39, 40, 163, 161, 189, 0},
    {0, 65, 87, 68, 83, 220, 9, 81, 0},
};

}  // namespace

// The reference points into static storage and stays valid after the call, for unnamed codes too.
const std::string& KeyName(int code) {
  static const std::string empty;
  if (code < 0 || code >= kNameCount) return empty;
  return KeyNames()[code];
}

void SetDefaultBindings(Game& g) {
  for (int p = 1; p <= 2; ++p)
    for (int a = 1; a <= kBindingSlots; ++a) g.KeyBindings[p][a] = kDefaultBindings[p][a];
}

// With the defaults, player 1 and action 5 give 163. A stored 300 gives 0, since the tracker has
// no such key, and so does the reserved slot's 0.
int BoundKey(const Game& g, int player, int action) {
  if (player < 1 || player > 2 || action < 1 || action > kBindingSlots) return 0;
  int code = g.KeyBindings[player][action];
  return (code >= 1 && code <= kKeyCount) ? code : 0;
}

bool CaptureStep(Game& g, int player, int row) {
  // Windows reports AltGr as left Ctrl and right Alt together. While both are held nothing is
  // bound, so neither half is taken for the player's choice, but ESC is tested first and still
  // abandons the capture.
  bool altGr = KeyHeld(g, kLeftCtrl) && KeyHeld(g, kRightAlt);
  // The search goes upward, so the lowest code wins when several keys hit in one frame: with 37
  // and 65 both hit, 37 is bound.
  int k = 1;
  while (k <= kKeyCount && !KeyHit(g, k)) ++k;
  if (k > kKeyCount) return false;
  if (k == kKeyEsc) return true;
  if (altGr) return false;
  // Neither index is checked here: the caller must pass player 1 or 2 and a row from 1 to 8.
  g.KeyBindings[player][row] = k;
  return true;
}

}  // namespace px
