#include "engine/Graphics/Font.h"
#include "engine/Graphics/FontRegistry.h"
#include "engine/Graphics/GlyphBuffer.h"
#include "engine/Graphics/TextLayout.h"
#include "tools/fuzz/FuzzTargets.h"
#include "tools/fuzz/Scratch.h"

#include <string>

namespace Kelvane::Tools {

int FuzzFonts(const uint8_t* _data, size_t _size)
{
    using namespace Kelvane::Engine;
    const String path(PutScratchFile("fuzz_fonts.json", _data, _size).c_str());
    FontMap& fonts = GetFontMap();
    if (LoadFonts(fonts, path)) {
        // Every glyph of the seed and a character no font has, over two lines.
        const String text("0A0AV\xE2\x82\xAC\n0");
        FontMap::Iterator walk = fonts.GetIterator();
        while (walk.m_index < walk.m_count - 1) {
            const Font* font = fonts.Next(walk);
            const TextMetrics metrics = MeasureText(*font, text);
            LineAdvance(*font);
            GlyphBuffer glyphs(metrics.shown.NumChars(), Colour(uint8_t(255), uint8_t(255), uint8_t(255), uint8_t(255)));
            glyphs.LayOut(*font, metrics.shown, GlyphPage{3, 4, 1, 2, 1});
        }
    }
    DestroyFontMap();
    return 0;
}

std::vector<std::vector<uint8_t>> FontsSeeds()
{
    auto character = [](int _id, int _advance) {
        const std::string n = std::to_string(_id);
        return "{\"id\":" + n + ",\"x\":" + n + ",\"y\":1,\"width\":8,\"height\":16,\"xOffset\":-1,\"yOffset\":4,"
            + "\"xAdvance\":" + std::to_string(_advance) + ",\"page\":0}";
    };
    const std::string text = "{\"fonts\":[{\"name\":968433317,\"pages\":[77],\"characters\":[" + character(48, 10) + ","
        + character(65, 12) + "," + character(86, 9) + "],\"kerningPairs\":[{\"first\":\"A\",\"second\":\"V\",\"amount\":-2}]},"
        + "{\"name\":3429536797,\"pages\":[5],\"characters\":[" + character(48, 7) + "],\"kerningPairs\":[]}]}";
    return {std::vector<uint8_t>(text.begin(), text.end())};
}

} // namespace Kelvane::Tools
