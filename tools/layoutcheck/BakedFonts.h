#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <utility>

namespace Kelvane::Fizzgrove {

// The advances and line height of the baked fonts, read from a fonts file the font baker
// wrote, to measure a text the way the game's labels lay it out (no kerning; lines broken
// at line feeds).
class BakedFonts {
public:
    // False, with the reason, when the file cannot be read or holds no fonts.
    bool Read(const std::string& _path, std::string& _error);
    bool Has(uint32_t _font) const { return m_fonts.count(_font) != 0; }
    // Width and height in layout pixels of _text (UTF-8) in the font: the widest line, and
    // the lines' height; characters the font lacks add nothing, as the game draws none.
    std::pair<int, int> Measure(uint32_t _font, const std::string& _text) const;

private:
    struct Font {
        std::map<uint32_t, int> advances;
        int zeroHeight = 0;
        int zeroTop = 0;
    };
    std::map<uint32_t, Font> m_fonts;
};

} // namespace Kelvane::Fizzgrove
