#pragma once
#include "engine/Collections/Map.h"
#include "engine/Core/String.h"

#include <cstdint>

namespace Kelvane::Engine {

class Font;

// The loaded fonts by font id; owns them. Labels hold plain pointers, so a font
// stays registered while labels use it.
using FontMap = Map<uint32_t, Font*>;

// The process-wide registry, created empty on first use.
FontMap& GetFontMap();
// The registered font of exactly this id, or null.
Font* FindFont(uint32_t _fontId);
// Registers the fonts of one fonts file; an id already registered keeps its font.
// A missing, malformed or incomplete file registers nothing, logs why and gives false.
bool LoadFonts(FontMap& _registry, const String& _path);
// Removes and deletes the registered fonts the file names; false as for LoadFonts.
bool UnloadFonts(FontMap& _registry, const String& _path);
// Deletes every font and the registry.
void DestroyFontMap();

} // namespace Kelvane::Engine
