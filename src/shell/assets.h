// The embedded-file registry and the loading of every picture and sound.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "game.h"

namespace px {

struct EmbeddedFile {
  const char* name;        // registered name, backslash separators
  const uint8_t* bytes;
  size_t size;
};
// The files compiled into the executable, generated from data/ by the build.
extern const EmbeddedFile kEmbeddedFiles[];
extern const size_t kEmbeddedFileCount;

// Adds a registry entry; a name already registered keeps its first entry.
void Register(Game& g, const std::string& name, const uint8_t* bytes, size_t size);
void RegisterEmbeddedFiles(Game& g);
const RegisteredFile* FindFile(const Game& g, const std::string& name);

// Load by registered name; an unknown name gives the empty handle 0.
int LoadImageFile(Game& g, const std::string& name, int options);
int LoadStripFile(Game& g, const std::string& name, int cellW, int cellH, int first, int count, int options);
int LoadSoundFile(Game& g, const std::string& name);

void LoadLauncherAssets(Game& g);   // load order step 1
void FreeLauncherAssets(Game& g);
void LoadFonts(Game& g);            // load order step 2
void LoadGameAssets(Game& g);       // load order step 3 (images, then sounds)

}  // namespace px
