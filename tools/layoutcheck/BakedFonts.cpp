/*
 * Loads character advances and line metrics from a JSON fonts file and adds them up to size a
 * text. Until Read has succeeded, Measure gives zero sizes; after that it splits the text into
 * code points and looks each one up in the font's table, starting a new line at a line feed.
 */
#include "tools/layoutcheck/BakedFonts.h"

#include <json/json.h>

#include <algorithm>
#include <fstream>
#include <vector>

namespace Kelvane::Fizzgrove {

namespace {

// The code points of a UTF-8 text; a broken sequence gives its bytes one by one.
std::vector<uint32_t> CodePoints(const std::string& _text)
{
    std::vector<uint32_t> points;
    for (size_t i = 0; i < _text.size();) {
        const auto lead = uint8_t(_text[i]);
        // The lead byte's top bits give the length. The euro sign E2 82 AC starts with 1110, so it
        // takes 3 bytes: the lead keeps 2, then 2 << 6 | 0x02 is 0x82, and 0x82 << 6 | 0x2C is
        // 0x20AC.
        const size_t length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 1;
        if (length == 1 || i + length > _text.size()) {
            points.push_back(lead);
            ++i;
            continue;
        }
        uint32_t point = lead & (0x7F >> length);
        for (size_t k = 1; k < length; ++k)
            point = point << 6 | (uint8_t(_text[i + k]) & 0x3F);
        points.push_back(point);
        i += length;
    }
    return points;
}

} // namespace

bool BakedFonts::Read(const std::string& _path, std::string& _error)
{
    std::ifstream in(_path);
    Json::Value root;
    std::string errors;
    // A file that parses but has no filled "fonts" array leaves errors empty, so the message ends
    // at "no fonts file". Fonts from an earlier Read stay as they were.
    if (!in || !Json::parseFromStream(Json::CharReaderBuilder(), in, &root, &errors) || !root["fonts"].isArray() ||
        root["fonts"].empty()) {
        _error = _path + ": no fonts file" + (errors.empty() ? "" : ": " + errors);
        return false;
    }
    for (const Json::Value& entry : root["fonts"]) {
        Font font;
        for (const Json::Value& character : entry["characters"]) {
            const uint32_t id = character["id"].asUInt();
            font.advances[id] = character["xAdvance"].asInt();
            // The game measures lines by the digit zero.
            if (id == '0') {
                font.zeroHeight = character["height"].asInt();
                font.zeroTop = character["yOffset"].asInt();
            }
        }
        // A font name that occurs twice keeps the later entry.
        m_fonts[entry["name"].asUInt()] = std::move(font);
    }
    return true;
}

std::pair<int, int> BakedFonts::Measure(uint32_t _font, const std::string& _text) const
{
    const auto found = m_fonts.find(_font);
    if (found == m_fonts.end())
        return {0, 0};
    const Font& font = found->second;
    int widest = 0;
    int width = 0;
    int lines = 1;
    for (const uint32_t point : CodePoints(_text)) {
        if (point == '\n') {
            widest = std::max(widest, width);
            width = 0;
            ++lines;
        } else if (const auto advance = font.advances.find(point); advance != font.advances.end()) {
            width += advance->second;
        }
    }
    // The last line may have no line feed after it, so it is compared here. The top offset comes
    // off once, not per line: with height 24 and offset 4, one line is 20 high and two are 44.
    return {std::max(widest, width), lines * font.zeroHeight - font.zeroTop};
}

} // namespace Kelvane::Fizzgrove
