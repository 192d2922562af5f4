/*
 * Writes the same baked fonts in two forms: JSON text and a compact binary set of little-endian
 * 32-bit words behind a four-letter tag. Both keep fonts, glyphs and kerning pairs in the order
 * given and put every glyph on page 0. They differ in kerning, where the JSON names characters as
 * UTF-8 text and the binary form stores their codes.
 */
#include "tools/fonts/FontsFile.h"

#include <json/writer.h>

namespace Kelvane::Tools {

namespace {

// Encodes one code point of at most 0x10FFFF in one to four bytes. The first byte's high bits tell
// the length and each later byte carries six bits: 0xE9 becomes C3 A9, and 0x20AC becomes E2 82
// AC.
std::string Utf8(uint32_t _code)
{
    std::string text;
    if (_code < 0x80) {
        text += char(_code);
    } else if (_code < 0x800) {
        text += char(0xC0 | (_code >> 6));
        text += char(0x80 | (_code & 0x3F));
    } else if (_code < 0x10000) {
        text += char(0xE0 | (_code >> 12));
        text += char(0x80 | ((_code >> 6) & 0x3F));
        text += char(0x80 | (_code & 0x3F));
    } else {
        text += char(0xF0 | (_code >> 18));
        text += char(0x80 | ((_code >> 12) & 0x3F));
        text += char(0x80 | ((_code >> 6) & 0x3F));
        text += char(0x80 | (_code & 0x3F));
    }
    return text;
}

Json::Value FontValue(const BakedFont& _font)
{
    Json::Value font(Json::objectValue);
    font["name"] = Json::UInt(_font.fontId);
    // Appending to a member that does not exist yet turns it into an array.
    font["pages"].append(Json::UInt(_font.pageRegionId));
    // Set to an array explicitly, so that a font without glyphs gives [] and not null; the kerning
    // list below does the same.
    Json::Value& characters = font["characters"] = Json::Value(Json::arrayValue);
    for (const BakedGlyph& glyph : _font.glyphs) {
        Json::Value c(Json::objectValue);
        c["id"] = Json::UInt(glyph.id);
        c["x"] = glyph.x;
        c["y"] = glyph.y;
        c["width"] = glyph.width;
        c["height"] = glyph.height;
        c["xOffset"] = glyph.xOffset;
        c["yOffset"] = glyph.yOffset;
        c["xAdvance"] = glyph.xAdvance;
        c["page"] = 0;
        characters.append(c);
    }
    Json::Value& pairs = font["kerningPairs"] = Json::Value(Json::arrayValue);
    for (const BakedKerning& kerning : _font.kerning) {
        Json::Value pair(Json::objectValue);
        pair["first"] = Utf8(kerning.first);
        pair["second"] = Utf8(kerning.second);
        pair["amount"] = kerning.amount;
        pairs.append(pair);
    }
    return font;
}

// Lowest byte first whatever the machine's own order: 0x0102 is written as 02 01 00 00.
void Put(std::string& _out, uint32_t _value)
{
    for (int shift = 0; shift < 32; shift += 8)
        _out += char((_value >> shift) & 0xFF);
}

// The conversion keeps the two's complement bits, so an offset of -1 becomes FF FF FF FF.
void Put(std::string& _out, int32_t _value) { Put(_out, uint32_t(_value)); }

} // namespace

std::string MakeFontsFileText(const std::vector<BakedFont>& _fonts)
{
    Json::Value root(Json::objectValue);
    root["fonts"] = Json::Value(Json::arrayValue);
    for (const BakedFont& font : _fonts)
        root["fonts"].append(FontValue(font));
    Json::StreamWriterBuilder builder;
    // An empty indentation puts the whole document on one line.
    builder["indentation"] = "";
    return Json::writeString(builder, root) + "\n";
}

std::string MakeBakedFontSet(const std::vector<BakedFont>& _fonts)
{
    std::string out = "FSET";
    Put(out, 0u); // the size, once known
    Put(out, uint32_t(_fonts.size()));
    for (const BakedFont& font : _fonts) {
        Put(out, font.fontId);
        // The number of pages, followed by that many region ids.
        Put(out, 1u);
        Put(out, font.pageRegionId);
        Put(out, uint32_t(font.glyphs.size()));
        // Nine words a glyph, 36 bytes: the id, seven signed measures and the page index.
        for (const BakedGlyph& glyph : font.glyphs) {
            Put(out, glyph.id);
            for (int32_t value :
                 {glyph.x, glyph.y, glyph.width, glyph.height, glyph.xOffset, glyph.yOffset, glyph.xAdvance})
                Put(out, value);
            Put(out, 0u); // every glyph is on the one page
        }
        // Written even when zero, since a reader needs the count to find where the next font
        // starts.
        Put(out, uint32_t(font.kerning.size()));
        for (const BakedKerning& kerning : font.kerning) {
            Put(out, kerning.first);
            Put(out, kerning.second);
            Put(out, kerning.amount);
        }
    }
    std::string size;
    Put(size, uint32_t(out.size()));
    // Overwrites the four placeholder bytes after the tag with exactly four others, so nothing
    // shifts. The size covers the whole set, tag and size word included: an empty list gives 12.
    out.replace(4, 4, size);
    return out;
}

} // namespace Kelvane::Tools
