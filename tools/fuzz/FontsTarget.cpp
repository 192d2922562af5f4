/*
 * Loads fonts from arbitrary bytes, as JSON text or as a baked set, then measures and lays out a
 * short text in each registered font. Both targets write the input to a scratch file and share
 * LoadAndMeasure, because the engine loads fonts by path. The font map is global, so it is
 * destroyed after every input.
 */
#include "engine/Graphics/Font.h"
#include "engine/Graphics/FontRegistry.h"
#include "engine/Graphics/GlyphBuffer.h"
#include "engine/Graphics/TextLayout.h"
#include "tools/fonts/FontsFile.h"
#include "tools/fuzz/FuzzTargets.h"
#include "tools/fuzz/Scratch.h"

#include <string>

namespace Kelvane::Tools {

namespace {

// Loads the fonts file at _path and measures text in every font it registers.
void LoadAndMeasure(const Engine::String& _path)
{
    using namespace Kelvane::Engine;
    FontMap& fonts = GetFontMap();
    if (LoadFonts(fonts, _path)) {
        // Every glyph of the seed and a character no font has, over two lines.
        const String text("0A0AV\xE2\x82\xAC\n0");
        FontMap::Iterator walk = fonts.GetIterator();
        while (walk.m_index < walk.m_count - 1) {
            const Font* font = fonts.Next(walk);
            const TextMetrics metrics = MeasureText(*font, text);
            LineAdvance(*font);
            // Sized from metrics.shown, the same text that is laid out next; the two must stay in
            // step.
            GlyphBuffer glyphs(metrics.shown.NumChars(), Colour(uint8_t(255), uint8_t(255), uint8_t(255), uint8_t(255)));
            glyphs.LayOut(*font, metrics.shown, GlyphPage{3, 4, 1, 2, 1});
        }
    }
    // Runs after a failed load too, so fonts registered before the failure do not reach the next
    // input.
    DestroyFontMap();
}

} // namespace

int FuzzFonts(const uint8_t* _data, size_t _size)
{
    LoadAndMeasure(PutScratchFile("fuzz_fonts.json", _data, _size).c_str());
    return 0;
}

int FuzzBakedFonts(const uint8_t* _data, size_t _size)
{
    // No text beside it: what the baked file holds is all that can load.
    const std::string baked = PutScratchFile("fuzz_baked.fontset", _data, _size);
    // The loader is given the name of the text file. ".fontset" is 8 characters long, so
    // "fuzz_baked.fontset" becomes "fuzz_baked.json".
    LoadAndMeasure((baked.substr(0, baked.size() - 8) + ".json").c_str());
    return 0;
}

std::vector<std::vector<uint8_t>> FontsSeeds()
{
    // The id doubles as the x position, which keeps the boxes of different glyphs apart.
    auto character = [](int _id, int _advance) {
        const std::string n = std::to_string(_id);
        return "{\"id\":" + n + ",\"x\":" + n + ",\"y\":1,\"width\":8,\"height\":16,\"xOffset\":-1,\"yOffset\":4,"
            + "\"xAdvance\":" + std::to_string(_advance) + ",\"page\":0}";
    };
    // The first font has '0', 'A', 'V' and one kerning pair; the second has only '0' and an empty
    // pair list.
    const std::string text = "{\"fonts\":[{\"name\":968433317,\"pages\":[77],\"characters\":[" + character(48, 10) + ","
        + character(65, 12) + "," + character(86, 9) + "],\"kerningPairs\":[{\"first\":\"A\",\"second\":\"V\",\"amount\":-2}]},"
        + "{\"name\":3429536797,\"pages\":[5],\"characters\":[" + character(48, 7) + "],\"kerningPairs\":[]}]}";
    return {std::vector<uint8_t>(text.begin(), text.end())};
}

// The first font of the text seed again, with the same boxes, advances and pair, in baked form.
std::vector<std::vector<uint8_t>> BakedFontsSeeds()
{
    BakedFont font;
    font.fontId = 968433317;
    font.pageRegionId = 77;
    font.glyphs = {{'0', 48, 1, 8, 16, -1, 4, 10}, {'A', 65, 1, 8, 16, -1, 4, 12}, {'V', 86, 1, 8, 16, -1, 4, 9}};
    font.kerning = {{'A', 'V', -2}};
    const std::string bytes = MakeBakedFontSet({font});
    return {std::vector<uint8_t>(bytes.begin(), bytes.end())};
}

} // namespace Kelvane::Tools
