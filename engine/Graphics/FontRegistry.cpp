#include "engine/Graphics/FontRegistry.h"

#include "engine/Core/Log.h"
#include "engine/Graphics/Font.h"
#include "engine/Graphics/FontSet.h"
#include "engine/Graphics/KeyedLookup.h"
#include "engine/IO/File.h"
#include "engine/Serialisation/JsonReader.h"
#include "engine/Serialisation/JsonText.h"
#include "engine/Serialisation/JsonValue.h"

#include <map>
#include <memory>
#include <string>

namespace Kelvane::Engine {

namespace {

FontMap* s_fontMap = nullptr;

bool Reject(const String& _path, const String& _why)
{
    LogError((String("Fonts file ") + _path + ": " + _why).CStr());
    return false;
}

// A fonts file's text and the set read from it.
struct ReadSet {
    String text;
    FontSet set;
};

// Every start of the game reads its fonts file again, and a test program starts the game many
// times: parsing and checking the glyph tables was a large share of a start. A text read and
// accepted before gives the set read from it then.
std::map<std::string, ReadSet>& ReadSets()
{
    static std::map<std::string, ReadSet> s_sets;
    return s_sets;
}

// Reads and checks a whole fonts file into _set.
bool ReadFontSet(const String& _path, FontSet& _set)
{
    File file(_path);
    if (!file.Exists())
        return Reject(_path, "not found");
    const String text = file.ReadText();
    const auto known = ReadSets().find(_path.CStr());
    if (known != ReadSets().end() && known->second.text == text) {
        _set = known->second.set;
        return true;
    }
    String error;
    std::unique_ptr<JsonValue> root(ParseJsonText(text.CStr(), text.NumBytes(), error));
    if (!root)
        return Reject(_path, "not valid JSON: " + error);
    if (!FontSet::CheckFile(root.get(), error))
        return Reject(_path, error);
    Zov::JsonReader reader(root.get());
    reader.Describe(_set);
    if (reader.GetErrorCount() > 0)
        return Reject(_path, reader.GetLastError().m_Message);
    // Labels take their line height from '0'.
    for (const FontDesc& desc : _set.fonts) {
        bool hasZero = false;
        for (const Character& c : desc.characters)
            hasZero = hasZero || c.id == '0';
        if (!hasZero)
            return Reject(_path, "font " + String::FromInt(desc.name) + " has no glyph for '0'");
    }
    ReadSets()[_path.CStr()] = ReadSet{text, _set};
    return true;
}

// The one 16-bit character a kerning text names; false for anything else.
bool KerningChar(const String& _text, uint16_t& _char)
{
    if (_text.NumChars() != 1 || _text.CharAt(0) > 0xFFFF)
        return false;
    _char = uint16_t(_text.CharAt(0));
    return true;
}

Font* MakeFont(const FontDesc& _desc)
{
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
        if (Font* font = FindRecord(_registry, id)) {
            _registry.RemoveKey(id);
            delete font;
        }
    }
    return true;
}

void DestroyFontMap()
{
    if (s_fontMap)
        s_fontMap->DeleteAll();
    delete s_fontMap;
    s_fontMap = nullptr;
}

} // namespace Kelvane::Engine
