// Placeholder bodies; the owner of this file replaces them.
#include "input/keys.h"

namespace px {

const std::string& KeyName(int code) { (void)code; static const std::string e; return e; }
void SetDefaultBindings(Game& g) { (void)g; }
int BoundKey(const Game& g, int player, int action) { (void)g; (void)player; (void)action; return 0; }
bool CaptureStep(Game& g, int player, int row) { (void)g; (void)player; (void)row; return false; }

}  // namespace px
