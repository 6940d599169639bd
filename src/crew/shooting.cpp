// Placeholder bodies; the owner of this file replaces them.
#include "crew/shooting.h"

namespace px {

ShotResult FireAndResolve(Game& g, int p, int c, int r, int aimX, int aimY) { (void)g; (void)p; (void)c; (void)r; (void)aimX; (void)aimY; return {}; }

}  // namespace px
