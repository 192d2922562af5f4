/*
 * Fills and empties the font registry from fonts files. LoadFonts and UnloadFonts both read the
 * whole file through ReadFontSet before touching the registry, so a file that fails leaves it
 * unchanged. MakeFont turns a description into a Font, which belongs to the map once Insert
 * accepts it.
 */
#include "engine/Graphics/FontRegistry.h"

#include "engine/Core/Log.h"
#include "engine/Graphics/Font.h"
#include "engine/Graphics/FontSet.h"
#include "engine/Graphics/KeyedLookup.h"
#include "engine/IO/File.h"

#include <memory>
#include <string>

namespace Kelvane::Engine {

namespace {

FontMap* s_fontMap = nullptr;

// The constant false lets callers log and fail in one expression.
bool Reject(const String& _path, const String& _why)
{
    LogError((String("Fonts file ") + _path + ": " + _why).CStr());
    return false;
}

// Labels take their line height from '0'.
bool CheckZeroGlyphs(const String& _path, const FontSet& _set)
{
    for (const FontDesc& desc : _set.fonts) {
        bool hasZero = false;
        for (const Character& c : desc.characters)
            hasZero = hasZero || c.id == '0';
        if (!hasZero)
            return Reject(_path, "font " + String::FromInt(desc.name) + " has no glyph for '0'");
    }
    return true;
}

// The baked form of a fonts file: the same name with the baked extension.
String BakedPath(const String& _path)
{
    const std::string path = _path.CStr();
    const size_t dot = path.rfind('.');
    const size_t slash = path.find_last_of("/:");
    // A dot counts only after the last separator: "data/fonts.json" loses its extension, while
    // "data.v2/fonts" has none and keeps its whole name.
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    const std::string stem = hasExtension ? path.substr(0, dot) : path;
    return String((stem + FontSet::kBakedExtension).c_str());
}

// Reads the set of a fonts file from its baked form where the build left one beside it,
// else from its text. A faulty baked form is reported and the text read instead.
bool ReadFontSet(const String& _path, FontSet& _set)
{
    String error;
    const File baked(BakedPath(_path));
    if (baked.Exists()) {
        std::unique_ptr<ByteArray> bytes(baked.ReadAll());
        // A failed read goes on to Reject, which logs and leaves read false, so control falls
        // through to the text. ReadJson clears the set, so nothing half read from the baked form
        // remains.
        const bool read =
            FontSet::ReadBaked(bytes->GetItems(), bytes->GetCount(), _set, error) || Reject(baked.GetPath(), error);
        if (read && CheckZeroGlyphs(baked.GetPath(), _set))
            return true;
    }
    File file(_path);
    if (!file.Exists())
        return Reject(_path, "not found");
    if (!FontSet::ReadJson(file.ReadText(), _set, error))
        return Reject(_path, error);
    return CheckZeroGlyphs(_path, _set);
}

// The one 16-bit character a kerning text names; false for anything else.
bool KerningChar(const String& _text, uint16_t& _char)
{
    // An empty text, a longer one or a character such as U+1F600 does not fit the 16-bit kerning
    // key, and MakeFont skips its pair.
    if (_text.NumChars() != 1 || _text.CharAt(0) > 0xFFFF)
        return false;
    _char = uint16_t(_text.CharAt(0));
    return true;
}

Font* MakeFont(const FontDesc& _desc)
{
    // Only the first page is used. Both readers refuse a font without pages, so the index is
    // valid.
    Font* font = new Font(uint32_t(_desc.pages[0]));
    for (const Character& c : _desc.characters)
        font->AddGlyph(c.id, c.x, c.y, c.width, c.height, c.xOffset, c.yOffset, c.xAdvance);
    for (const KerningPair& pair : _desc.kerningPairs) {
        uint16_t first = 0;
        uint16_t second = 0;
        if (KerningChar(pair.first, first) && KerningChar(pair.second, second))
            font->AddKerning(first, second, pair.amount);
    }
    return font;
}

} // namespace

FontMap& GetFontMap()
{
    if (!s_fontMap)
        s_fontMap = new FontMap();
    return *s_fontMap;
}

Font* FindFont(uint32_t _fontId) { return FindRecord(GetFontMap(), _fontId); }

bool LoadFonts(FontMap& _registry, const String& _path)
{
    FontSet set;
    if (!ReadFontSet(_path, set))
        return false;
    for (const FontDesc& desc : set.fonts) {
        Font* font = MakeFont(desc);
        // Insert refuses an id that is already taken, and the new font then has no owner but this
        // loop.
        if (!_registry.Insert(uint32_t(desc.name), font))
            delete font;
    }
    return true;
}

bool UnloadFonts(FontMap& _registry, const String& _path)
{
    FontSet set;
    if (!ReadFontSet(_path, set))
        return false;
    for (const FontDesc& desc : set.fonts) {
        const uint32_t id = uint32_t(desc.name);
        // An id the file names twice is found only once, since the first pass removes it.
        if (Font* font = FindRecord(_registry, id)) {
            _registry.RemoveKey(id);
            delete font;
        }
    }
    return true;
}

void DestroyFontMap()
{
    // The map holds plain pointers, so the fonts are deleted before it. The null lets a later
    // GetFontMap start afresh.
    if (s_fontMap)
        s_fontMap->DeleteAll();
    delete s_fontMap;
    s_fontMap = nullptr;
}

} // namespace Kelvane::Engine
