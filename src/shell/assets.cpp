// Placeholder bodies; the owner of this file replaces them.
#include "shell/assets.h"

namespace px {

void Register(Game& g, const std::string& name, const uint8_t* bytes, size_t size) { (void)g; (void)name; (void)bytes; (void)size; }
void RegisterEmbeddedFiles(Game& g) { (void)g; }
const RegisteredFile* FindFile(const Game& g, const std::string& name) { (void)g; (void)name; return {}; }
int LoadImageFile(Game& g, const std::string& name, int options) { (void)g; (void)name; (void)options; return 0; }
int LoadStripFile(Game& g, const std::string& name, int cellW, int cellH, int first, int count, int options) { (void)g; (void)name; (void)cellW; (void)cellH; (void)first; (void)count; (void)options; return 0; }
int LoadSoundFile(Game& g, const std::string& name) { (void)g; (void)name; return 0; }
void LoadLauncherAssets(Game& g) { (void)g; }
void FreeLauncherAssets(Game& g) { (void)g; }
void LoadFonts(Game& g) { (void)g; }
void LoadGameAssets(Game& g) { (void)g; }

}  // namespace px
