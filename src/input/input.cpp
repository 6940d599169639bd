// Placeholder bodies; the owner of this file replaces them.
#include "input/input.h"

namespace px {

void UpdateInput(Game& g) { (void)g; }
bool KeyHit(const Game& g, int key) { (void)g; (void)key; return false; }
bool KeyHeld(const Game& g, int key) { (void)g; (void)key; return false; }
bool MouseHit(const Game& g, int button) { (void)g; (void)button; return false; }
void ClearHits(Game& g) { (void)g; }

}  // namespace px
