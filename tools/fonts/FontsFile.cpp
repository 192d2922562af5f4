#include "tools/fonts/FontsFile.h"

#include <json/writer.h>

namespace Kelvane::Tools {

namespace {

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
    font["pages"].append(Json::UInt(_font.pageRegionId));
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

} // namespace

std::string MakeFontsFileText(const std::vector<BakedFont>& _fonts)
{
    Json::Value root(Json::objectValue);
    root["fonts"] = Json::Value(Json::arrayValue);
    for (const BakedFont& font : _fonts)
        root["fonts"].append(FontValue(font));
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    return Json::writeString(builder, root) + "\n";
}

} // namespace Kelvane::Tools
