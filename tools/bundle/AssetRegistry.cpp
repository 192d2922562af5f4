/*
 * Parses the two tab-separated tables of an assets folder into packs and rows, checking the fields
 * as it goes. One line reader drives both tables and hands the split columns to a handler chosen
 * by member pointer. A row's kind is settled first because it decides how id, pack, size and
 * template are judged, and the source comes last because a slice is measured against the size. An
 * entry is stored only once it passes all its checks; a failure adds to one shared problem list
 * and reading goes on with the next line. Packs must be read before ids, since a region or
 * timeline whose pack is not yet known is refused.
 */
#include "tools/bundle/AssetRegistry.h"

#include "tools/content/ContentIds.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace Kelvane::Tools {

namespace {

// ReadSize allows half of this, 2048 layout pixels, because the larger scale draws two pixels for
// each layout pixel and so reaches 4096.
constexpr uint32_t kMaxPictureSide = 4096;
// The message in ReadSize spells this limit out as 200, so the two must change together.
constexpr uint32_t kMaxFontPixels = 200;

struct BubbleColour {
    const char* name;
    uint8_t rgb[3];
};

// The eight bubble colours of the game, in colour order.
constexpr BubbleColour kBubbleColours[] = {
    {"aqua", {40, 220, 230}},   {"blue", {30, 80, 235}},    {"green", {40, 200, 60}},
    {"orange", {250, 140, 20}}, {"pink", {250, 110, 200}},  {"purple", {150, 50, 215}},
    {"dud", {225, 30, 30}},     {"yellow", {250, 230, 30}},
};

// Region and picture rows may use these names or a bubble colour.
const char* const kRegionTemplates[] = {"disc", "panel", "background", "shine"};
const char* const kCharacterSets[] = {"latin", "cyrillic"};

// Keeps empty fields, so column counts are exact: "a,,b" gives three parts. An empty text gives no
// parts at all.
std::vector<std::string> Split(const std::string& _text, char _separator)
{
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(_text);
    while (std::getline(in, part, _separator))
        parts.push_back(part);
    // getline reports no field after a final separator. Without this "a/" would split like "a" and
    // pass as a path.
    if (!_text.empty() && _text.back() == _separator)
        parts.emplace_back();
    return parts;
}

// Compares ASCII ranges directly, so the result does not depend on the locale and bytes above 127
// are refused.
bool IsNameCharacter(char _c)
{
    return (_c >= 'a' && _c <= 'z') || (_c >= 'A' && _c <= 'Z') || (_c >= '0' && _c <= '9') || _c == '_';
}

bool IsPlainName(const std::string& _text)
{
    // The loop below would accept an empty text. Refusing it here is also what makes the empty
    // part in "a//b" fail.
    if (_text.empty())
        return false;
    for (char c : _text) {
        if (!IsNameCharacter(c))
            return false;
    }
    return true;
}

// Names joined by '/', nothing that could leave the skeleton folder.
bool IsSkeletonPath(const std::string& _text)
{
    // A dot is not a name character, so "." and ".." fail, and a leading, doubled or trailing
    // slash yields an empty part that fails too.
    for (const std::string& part : Split(_text, '/')) {
        if (!IsPlainName(part))
            return false;
    }
    // Split returns nothing for an empty text, so the loop cannot catch that case.
    return !_text.empty();
}

// Takes decimal digits only, without sign or blanks, and leaves _value untouched when it fails.
// Leading zeros are accepted: "015" reads as 15.
bool ParseUnsigned(const std::string& _text, uint32_t& _value)
{
    // Nine digits reach at most 999999999, which fits 32 bits; ten could overflow.
    if (_text.empty() || _text.size() > 9 || _text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    _value = uint32_t(std::strtoul(_text.c_str(), nullptr, 10));
    return true;
}

template <size_t N>
bool IsOneOf(const std::string& _text, const char* const (&_names)[N])
{
    for (const char* name : _names) {
        if (_text == name)
            return true;
    }
    return false;
}

} // namespace

const char* AssetRegistry::KindName(Kind _kind)
{
    switch (_kind) {
    case Kind::Region: return "region";
    case Kind::Timeline: return "timeline";
    case Kind::Font: return "font";
    case Kind::Skeleton: return "skeleton";
    case Kind::Picture: return "picture";
    }
    return "?";
}

// Writes _rgb only on a match. ReadTemplate calls it just to learn whether the name is a colour.
bool AssetRegistry::GetTemplateColour(const std::string& _template, uint8_t _rgb[3])
{
    for (const BubbleColour& colour : kBubbleColours) {
        if (_template == colour.name) {
            for (int i = 0; i < 3; ++i)
                _rgb[i] = colour.rgb[i];
            return true;
        }
    }
    return false;
}

bool AssetRegistry::Read(const std::string& _assetsFolder)
{
    // The result is kept instead of being tested at once, so that ids.tsv is read and its problems
    // reported even when packs.tsv has some.
    const bool packs = ReadPacks(_assetsFolder + "/packs.tsv");
    return ReadIds(_assetsFolder + "/ids.tsv") && packs;
}

bool AssetRegistry::ReadPacks(const std::string& _path)
{
    return ReadLines(_path, &AssetRegistry::AddPack);
}

bool AssetRegistry::ReadIds(const std::string& _path)
{
    return ReadLines(_path, &AssetRegistry::AddRow);
}

// Returns a pointer into m_packs, whose entries stay in place as others are added. The baker
// relies on this: it compares addresses to tell which rows belong to a pack.
const AssetRegistry::Pack* AssetRegistry::FindPack(const Row& _row) const
{
    if (_row.kind != Kind::Region && _row.kind != Kind::Timeline)
        return nullptr;
    uint32_t number = 0;
    if (!ParseUnsigned(_row.pack, number))
        return nullptr;
    const auto found = m_packs.find(number);
    return found == m_packs.end() ? nullptr : &found->second;
}

bool AssetRegistry::ReadLines(const std::string& _path, void (AssetRegistry::*_row)(const Line&, const std::string&))
{
    std::ifstream in(_path);
    if (!in) {
        Problem(_path, "cannot be read");
        return false;
    }
    // Success means that this call added no problem, so trouble left by another file does not fail
    // this one.
    const size_t problems = m_problems.size();
    std::string line;
    // The number counts blank and comment lines too, so that reported positions match the file.
    for (int number = 1; std::getline(in, line); ++number) {
        // Files with Windows line ends leave a carriage return, which would otherwise stick to the
        // last column and make blank lines look like rows.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        (this->*_row)(Split(line, '\t'), _path + ":" + std::to_string(number));
    }
    return m_problems.size() == problems;
}

void AssetRegistry::Problem(const std::string& _where, const std::string& _what)
{
    m_problems.push_back(_where + ": " + _what);
}

void AssetRegistry::AddPack(const Line& _columns, const std::string& _where)
{
    if (_columns.size() != 3) {
        Problem(_where, "a pack row has 3 tab-separated columns, this one " + std::to_string(_columns.size()));
        return;
    }
    Pack pack;
    // Pack numbers must fit 16 bits: 65535 is accepted, 65536 is not.
    if (!ParseUnsigned(_columns[0], pack.number) || pack.number > 0xFFFF) {
        Problem(_where, "\"" + _columns[0] + "\" is not a pack number");
        return;
    }
    pack.name = _columns[1];
    pack.contents = _columns[2];
    if (!IsPlainName(pack.name)) {
        Problem(_where, "pack file name \"" + pack.name + "\" is not a plain name");
        return;
    }
    // The map is keyed by number, so a repeated name has to be searched for. Output paths are
    // built from the name, and two packs sharing one would overwrite each other's files.
    for (const auto& [number, other] : m_packs) {
        if (other.name == pack.name) {
            Problem(_where, "pack file name " + pack.name + " is used by pack " + std::to_string(number) + " too");
            return;
        }
    }
    // emplace keeps the first entry for a number; the later one is reported and dropped.
    if (!m_packs.emplace(pack.number, pack).second)
        Problem(_where, "pack " + std::to_string(pack.number) + " is listed twice");
}

void AssetRegistry::AddRow(const Line& _columns, const std::string& _where)
{
    // This must precede the column accesses below, which reach index 6. A tab after the seventh
    // column makes an empty eighth one, which ReadSource refuses.
    if (_columns.size() != 7 && _columns.size() != 8) {
        Problem(_where, "a row has 7 or 8 tab-separated columns, this one " + std::to_string(_columns.size()));
        return;
    }
    Row row;
    row.where = _where;
    row.user = _columns[6];
    const std::string& kind = _columns[1];
    if (kind == "region")
        row.kind = Kind::Region;
    else if (kind == "timeline")
        row.kind = Kind::Timeline;
    else if (kind == "font")
        row.kind = Kind::Font;
    else if (kind == "skeleton")
        row.kind = Kind::Skeleton;
    else if (kind == "picture")
        row.kind = Kind::Picture;
    else {
        Problem(_where, "unknown kind \"" + kind + "\"");
        return;
    }
    // The first bad column ends the row, so it yields one problem. The id goes first because the
    // later messages quote it.
    if (!ReadId(row, _columns[0]) || !ReadPackColumn(row, _columns[2]) || !ReadSize(row, _columns[3])
        || !ReadTemplate(row, _columns[4]))
        return;
    // An empty column also means no layers, as Split then returns nothing, while "a,,b" is refused
    // for its empty name.
    if (_columns[5] != "-") {
        row.layers = Split(_columns[5], ',');
        for (const std::string& layer : row.layers) {
            if (!IsPlainName(layer)) {
                Problem(_where, "layer or skin \"" + layer + "\" of " + row.id + " is not a plain name");
                return;
            }
        }
    }
    if (row.user.empty()) {
        Problem(_where, row.id + " names no user");
        return;
    }
    if (_columns.size() == 8 && !ReadSource(row, _columns[7]))
        return;
    // Hex digits in either case name the same asset.
    const bool named = row.kind == Kind::Skeleton || row.kind == Kind::Picture;
    const std::string key = named ? row.id : "0x" + HexId(row.numericId);
    // The id is claimed only after the other checks, so a refused row does not block a later good
    // one with the same id.
    const auto [seen, added] = m_seenIds.emplace(key, _where);
    if (!added) {
        Problem(_where, row.id + " is listed twice, first at " + seen->second);
        return;
    }
    m_rows.push_back(row);
}

// Expects the kind to be set already. Skeletons and pictures are identified by path and leave
// numericId at 0.
bool AssetRegistry::ReadId(Row& _row, const std::string& _text)
{
    _row.id = _text;
    if (_row.kind == Kind::Skeleton) {
        if (!IsSkeletonPath(_text)) {
            Problem(_row.where, "skeleton path \"" + _text + "\" is not names joined by '/'");
            return false;
        }
        return true;
    }
    if (_row.kind == Kind::Picture) {
        const std::string suffix = ".webp";
        // The strict size test refuses a bare ".webp". The suffix is cut off before the path check
        // because its dot would fail there.
        const bool webP = _text.size() > suffix.size() && _text.compare(_text.size() - suffix.size(), suffix.size(), suffix) == 0;
        if (!webP || !IsSkeletonPath(_text.substr(0, _text.size() - suffix.size()))) {
            Problem(_row.where, "picture path \"" + _text + "\" is not names joined by '/' ending in .webp");
            return false;
        }
        return true;
    }
    // The prefix must be a lower-case "0x"; the digit search starts after it, at index 2.
    const bool hex = _text.size() == 10 && _text[0] == '0' && _text[1] == 'x'
        && _text.find_first_not_of("0123456789ABCDEFabcdef", 2) == std::string::npos;
    if (!hex) {
        Problem(_row.where, "id \"" + _text + "\" is not 0x and eight hex digits");
        return false;
    }
    _row.numericId = uint32_t(std::strtoul(_text.c_str() + 2, nullptr, 16));
    if (_row.numericId == 0) {
        Problem(_row.where, "id 0 means no asset");
        return false;
    }
    return true;
}

bool AssetRegistry::ReadPackColumn(Row& _row, const std::string& _text)
{
    _row.pack = _text;
    switch (_row.kind) {
    case Kind::Skeleton:
        if (_text == "-")
            return true;
        Problem(_row.where, "skeleton " + _row.id + " lives under spine_assets/, its pack is -");
        return false;
    case Kind::Picture:
        if (_text == "-")
            return true;
        Problem(_row.where, "picture " + _row.id + " is a file under images/, its pack is -");
        return false;
    // A font's file name is checked only for its form, not against packs.tsv.
    case Kind::Font:
        if (_text.rfind("fonts_", 0) == 0 && IsPlainName(_text))
            return true;
        Problem(_row.where, "font " + _row.id + " names its fonts file (fonts_<language>), not \"" + _text + "\"");
        return false;
    default: break;
    }
    // "15/ui" becomes pack "15" and page "ui". "15/" leaves an empty page and "15/a/b" a page with
    // a slash, and both are refused.
    const size_t slash = _text.find('/');
    if (slash != std::string::npos) {
        _row.pack = _text.substr(0, slash);
        _row.page = _text.substr(slash + 1);
        if (!IsPlainName(_row.page)) {
            Problem(_row.where, "page \"" + _row.page + "\" of " + _row.id + " is not a plain name");
            return false;
        }
    }
    // FindPack parses _row.pack, so the page must have been cut off by now.
    if (FindPack(_row) != nullptr)
        return true;
    Problem(_row.where, _row.id + " is in pack \"" + _row.pack + "\", which packs.tsv does not list");
    return false;
}

bool AssetRegistry::ReadSize(Row& _row, const std::string& _text)
{
    // Fonts have one number, kept in width; height stays 0.
    if (_row.kind == Kind::Font) {
        if (ParseUnsigned(_text, _row.width) && _row.width >= 6 && _row.width <= kMaxFontPixels)
            return true;
        Problem(_row.where, "font size \"" + _text + "\" of " + _row.id + " is not 6 to 200 pixels");
        return false;
    }
    // Splits at the first 'x', so "58x58x2" fails on its second half, "58x2".
    const size_t x = _text.find('x');
    if (x == std::string::npos || !ParseUnsigned(_text.substr(0, x), _row.width)
        || !ParseUnsigned(_text.substr(x + 1), _row.height) || _row.width == 0 || _row.height == 0
        || _row.width > kMaxPictureSide / 2 || _row.height > kMaxPictureSide / 2) {
        Problem(_row.where, "size \"" + _text + "\" of " + _row.id + " is not WxH of 1 to 2048 pixels");
        return false;
    }
    return true;
}

bool AssetRegistry::ReadTemplate(Row& _row, const std::string& _text)
{
    _row.templateName = _text;
    uint8_t rgb[3];
    bool known = true;
    switch (_row.kind) {
    case Kind::Region:
    // The colour itself is not needed here; rgb only receives it.
    case Kind::Picture: known = IsOneOf(_text, kRegionTemplates) || GetTemplateColour(_text, rgb); break;
    case Kind::Font: known = IsOneOf(_text, kCharacterSets); break;
    // Timeline and skeleton templates are files; the builder looks for them.
    default: known = IsPlainName(_text); break;
    }
    if (!known)
        Problem(_row.where, "unknown " + std::string(KindName(_row.kind)) + " template \"" + _text + "\" of " + _row.id);
    return known;
}

bool AssetRegistry::ReadSlice(Row& _row, const std::string& _value)
{
    // Both edges of each side must leave a middle to stretch.
    const uint32_t side = std::min(_row.width, _row.height);
    // With a side of 58 the largest border is 57 / 2 = 28, leaving 2 pixels in the middle. A side
    // of 3 allows 1, and a side of 2 or less allows none.
    const uint32_t largest = side > 2 ? (side - 1) / 2 : 0;
    uint32_t slice = 0;
    // Zero is never a valid border, so a nonzero row slice shows that one was given before.
    if (_row.kind != Kind::Region || _row.slice != 0 || !ParseUnsigned(_value, slice) || slice == 0 || slice > largest) {
        Problem(_row.where, "slice \"" + _value + "\" of " + _row.id + " is not one border of 1 to " +
                                std::to_string(largest) + " pixels given once for a region");
        return false;
    }
    _row.slice = slice;
    return true;
}

bool AssetRegistry::ReadSource(Row& _row, const std::string& _text)
{
    if (_row.kind == Kind::Font) {
        Problem(_row.where, std::string(KindName(_row.kind)) + " " + _row.id + " is not drawn from a source picture");
        return false;
    }
    const size_t query = _text.find('?');
    // Without a '?' the position is npos and the whole text is taken as the path.
    _row.source = _text.substr(0, query);
    const std::string suffix = ".svg";
    const bool svg = _row.source.size() > suffix.size()
        && _row.source.compare(_row.source.size() - suffix.size(), suffix.size(), suffix) == 0;
    if (!svg || !IsSkeletonPath(_row.source.substr(0, _row.source.size() - suffix.size()))) {
        Problem(_row.where, "source \"" + _text + "\" of " + _row.id + " is not names joined by '/' ending in .svg");
        return false;
    }
    if (query == std::string::npos)
        return true;
    // A bare "a.svg?" has no pairs and is accepted without parameters, but "a.svg?x=1&" ends in an
    // empty pair and is refused.
    for (const std::string& pair : Split(_text.substr(query + 1), '&')) {
        // Only the first '=' separates. A pair without one gets an empty value, and a second one
        // stays in the value, where it is not an allowed character; both are refused.
        const size_t equals = pair.find('=');
        const std::string name = pair.substr(0, equals);
        const std::string value = equals == std::string::npos ? "" : pair.substr(equals + 1);
        // Values go into SVG attributes: nothing that could close a quote or open a tag.
        const bool plainValue = !value.empty() && value.find_first_not_of("0123456789abcdefghijklmnopqrstuvwxyz"
                                                                          "ABCDEFGHIJKLMNOPQRSTUVWXYZ#._-") == std::string::npos;
        if (!IsPlainName(name) || !plainValue) {
            Problem(_row.where, "source parameter \"" + pair + "\" of " + _row.id + " is not name=value of letters, digits and #._-");
            return false;
        }
        // The slice goes into the row's own field and stays out of the parameters that fill the
        // SVG.
        if (name == "slice") {
            if (!ReadSlice(_row, value))
                return false;
            continue;
        }
        for (const auto& [given, unused] : _row.parameters) {
            if (given == name) {
                Problem(_row.where, "source parameter " + name + " of " + _row.id + " is given twice");
                return false;
            }
        }
        _row.parameters.emplace_back(name, value);
    }
    return true;
}

} // namespace Kelvane::Tools
