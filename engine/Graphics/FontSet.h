#pragma once
#include "engine/Collections/ObjectArray.h"
#include "engine/Core/String.h"
#include "engine/Serialisation/Encoder.h"

#include <cstdint>

namespace Kelvane::Engine {

class JsonValue;

// The records of a fonts file ("fonts.json", "fonts_<LANG>.json"). Every member
// is required; integers must be written as integers.
//
// The font baker also writes each fonts file baked ("fonts_EN.fontset" beside
// "fonts_EN.json"), so a start reads its fonts instead of parsing them: one blob of
// little-endian 32-bit integers,
//   "FSET" <blob size> <font count>
//   per font:      <name> <page count> <page ids...> <character count> <characters...>
//                  <kerning count> <pairs...>
//   per character: <id> <x> <y> <width> <height> <xOffset> <yOffset> <xAdvance> <page>
//   per pair:      <first code point> <second code point> <amount>
// e.g. a font without kerning and with '0' alone:
//   "FSET" 80 1 | 968433317 1 77 1 | 48 0 0 8 16 0 4 10 0 | 0

struct Character final : Zov::IDescribable {
    int32_t id = 0;
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t xOffset = 0;
    int32_t yOffset = 0;
    int32_t xAdvance = 0;
    int32_t page = 0; // every glyph is on the first page

    void Describe(Zov::Encoder& _encoder) override;
    bool operator==(const Character& _other) const;
};

struct KerningPair final : Zov::IDescribable {
    String first;
    String second;
    int32_t amount = 0;

    void Describe(Zov::Encoder& _encoder) override;
    bool operator==(const KerningPair& _other) const;
};

struct FontDesc final : Zov::IDescribable {
    int32_t name = 0; // the font id: low 32 bits of the written integer
    BaseArray<int32_t> pages; // page texture-region ids; only the first is used
    ObjectArray<Character> characters;
    ObjectArray<KerningPair> kerningPairs;

    void Describe(Zov::Encoder& _encoder) override;
    bool operator==(const FontDesc& _other) const;
};

struct FontSet final : Zov::IDescribable {
    static constexpr char kBakedTag[] = "FSET";
    static constexpr const char* kBakedExtension = ".fontset";

    ObjectArray<FontDesc> fonts;

    void Describe(Zov::Encoder& _encoder) override;

    // Whether a parsed file holds every member with its type: the description
    // reader lets missing numbers and texts pass silently. _error names the first
    // fault, e.g. fonts[0].characters[3]: "xAdvance" is missing or not an integer.
    static bool CheckFile(const JsonValue* _root, String& _error);
    // The set of a fonts file's text: false with _error naming the first fault.
    static bool ReadJson(const String& _text, FontSet& _set, String& _error);
    // The set of a baked fonts file's bytes, checked as the text is: false with _error
    // naming the first fault, e.g. font 0 character 3: "xAdvance" is outside -8192 to 8192.
    static bool ReadBaked(const uint8_t* _bytes, uint32_t _size, FontSet& _set, String& _error);
};

} // namespace Kelvane::Engine
