#pragma once
#include "engine/Collections/ObjectArray.h"
#include "engine/Core/String.h"
#include "engine/Serialisation/Encoder.h"

#include <cstdint>

namespace Kelvane::Engine {

class JsonValue;

// The records of a fonts file ("fonts.json", "fonts_<LANG>.json"). Every member
// is required; integers must be written as integers.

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
    ObjectArray<FontDesc> fonts;

    void Describe(Zov::Encoder& _encoder) override;

    // Whether a parsed file holds every member with its type: the description
    // reader lets missing numbers and texts pass silently. _error names the first
    // fault, e.g. fonts[0].characters[3]: "xAdvance" is missing or not an integer.
    static bool CheckFile(const JsonValue* _root, String& _error);
};

} // namespace Kelvane::Engine
