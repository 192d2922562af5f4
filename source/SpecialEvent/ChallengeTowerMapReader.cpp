/*
 * Loads one challenge's map.json and flattens it into lists of levels and decorations, and builds
 * the paths of the files kept beside it. The constructor parses the document; the first query then
 * fills the lists and later queries are answered from them. Queries about a single level go
 * through CheckLevel, which runs ReadLevels first, so the bounds test sees the real count. Small
 * helpers answer null, zero or an empty length for JSON of the wrong kind, so an incomplete map
 * gives neutral values. The lazy reads use plain flags without a lock, so one reader must not be
 * queried from several threads at once.
 */
#include "source/SpecialEvent/ChallengeTowerMapReader.h"

#include "engine/Core/Log.h"
#include "engine/IO/FileUtils.h"
#include "source/SpecialEvent/IEventProfileCB.h"
#include "source/map/model/WorldDataModel.h"

#include <cstdio>
#include <string>

namespace Kelvane::Fizzgrove {

namespace {

constexpr const char* kTowerFolder = "locale/EN/world/map_challenge_tower/challenge_";

void LogMapError(const Engine::String& _path, const std::string& _what)
{
    Engine::LogError(("challenge tower map " + std::string(_path.CStr()) + ": " + _what).c_str());
}

// A coordinate list may be shorter than the list it goes with: jsoncpp answers its null value for
// an index past the end, which is not numeric and so gives 0. With PX [0, 40], index 2 gives 0.
float Number(const Json::Value& _array, Json::ArrayIndex _index)
{
    const Json::Value& value = _array.isArray() ? _array[_index] : Json::Value::nullSingleton();
    return value.isNumeric() ? value.asFloat() : 0.0f;
}

// The object test comes first because looking up a key in an array or a string is an error in
// jsoncpp. A missing key answers the shared null value, so calls can be nested unchecked. The
// result may point into _object and must not outlive it.
const Json::Value& Member(const Json::Value& _object, const char* _key)
{
    return _object.isObject() ? _object[_key] : Json::Value::nullSingleton();
}

// jsoncpp also gives objects a size, so the kind is tested; 0 ends the callers' loops at once.
Json::ArrayIndex Length(const Json::Value& _array)
{
    return _array.isArray() ? _array.size() : 0;
}

int32_t TileNumber(const Json::Value& _tile)
{
    const Json::Value& txt = Member(_tile, "txt");
    return txt.isInt() ? txt.asInt() : 0;
}

} // namespace

ChallengeTowerMapReader::ChallengeTowerMapReader(int32_t _challengeId) : m_challengeId(_challengeId)
{
    // Done in the body, not the initialiser list: ReadMapData needs m_challengeId and may set
    // m_missing, whose default initialiser would otherwise run later and wipe the result.
    m_document = ReadMapData();
    m_valid = m_document != nullptr;
}

Engine::String ChallengeTowerMapReader::GetFolder(int32_t _challengeId)
{
    char digits[16];
    // The longest int32_t takes 12 bytes with its sign and terminator, so 16 are enough.
    std::snprintf(digits, sizeof(digits), "%04d", _challengeId);
    return Engine::String(kTowerFolder) + digits;
}

Engine::String ChallengeTowerMapReader::GetMapFilePath() const
{
    return GetFolder(m_challengeId) + "/map.json";
}

Engine::String ChallengeTowerMapReader::GetLevelFilePath(uint32_t _level) const
{
    char name[32];
    // Level 12 gives "/level_0012.itx"; a ten-digit level needs 22 bytes with the terminator.
    std::snprintf(name, sizeof(name), "/level_%04u.itx", _level);
    return GetFolder(m_challengeId) + name;
}

Engine::String ChallengeTowerMapReader::GetTileTexturePath(int32_t _tile) const
{
    return GetFolder(m_challengeId) + "/textures/" + std::to_string(_tile).c_str() + ".webp";
}

Engine::String ChallengeTowerMapReader::GetLevelBackgroundPath() const
{
    return GetFolder(m_challengeId) + "/textures/level_background.webp";
}

// Each failure is logged and answers null, but only a missing or empty file sets m_missing.
// IsContentReady retries on that flag alone, so malformed content is not parsed again and again.
std::shared_ptr<Json::Value> ChallengeTowerMapReader::ReadMapData()
{
    const Engine::String path = GetMapFilePath();
    if (m_challengeId < 0) {
        LogMapError(path, "challenge number " + std::to_string(m_challengeId) + " is negative");
        return nullptr;
    }
    char* bytes = nullptr;
    size_t size = 0;
    if (!Engine::FileUtils::ReadFile(path.CStr(), bytes, size) || size == 0) {
        // An empty file can be read successfully and still leave a buffer, so this path releases
        // it too; bytes starts null, which delete[] accepts.
        delete[] bytes;
        m_missing = true;
        // The event waits for its content pack, so this is broken content, not a race.
        LogMapError(path, "missing or empty");
        return nullptr;
    }
    auto document = std::make_shared<Json::Value>();
    std::string error;
    const bool parsed = Engine::FileUtils::ParseJson(bytes, size, false, *document, error);
    // Released before the result is tested, so both outcomes free the buffer.
    delete[] bytes;
    if (!parsed) {
        LogMapError(path, "not valid JSON: " + error);
        return nullptr;
    }
    if (!document->isObject()) {
        LogMapError(path, "not a JSON object");
        return nullptr;
    }
    return document;
}

const Json::Value& ChallengeTowerMapReader::Tiles() const
{
    return m_document ? Member(*m_document, "mapTiles") : Json::Value::nullSingleton();
}

void ChallengeTowerMapReader::ReadLevels()
{
    if (m_levelsRead)
        return;
    // Set before the walk, so a map without levels is not walked again at each query.
    m_levelsRead = true;
    const Json::Value& tiles = Tiles();
    for (Json::ArrayIndex t = 0; t < Length(tiles); ++t) {
        const Json::Value& levels = Member(tiles[t], "Lvls");
        const Json::Value& px = Member(levels, "PX");
        const Json::Value& py = Member(levels, "PY");
        const int32_t tile = TileNumber(tiles[t]);
        // Only the length of "No" counts, not the numbers in it: tiles with two and three entries
        // hold levels 1 to 2 and 3 to 5. Both lists grow together here, so one index serves
        // position and tile.
        for (Json::ArrayIndex i = 0; i < Length(Member(levels, "No")); ++i) {
            m_levelPositions.emplace_back(Number(px, i), Number(py, i));
            m_levelTiles.push_back(tile);
        }
    }
    m_levelCount = uint32_t(m_levelTiles.size());
}

uint32_t ChallengeTowerMapReader::GetLevelCount()
{
    ReadLevels();
    return m_levelCount;
}

bool ChallengeTowerMapReader::CheckLevel(uint32_t _level, const char* _what)
{
    ReadLevels();
    // Level 0 has to be refused here, because callers index with _level - 1, which would wrap
    // round for an unsigned 0.
    if (_level >= 1 && _level <= m_levelCount)
        return true;
    LogMapError(GetMapFilePath(), std::string(_what) + " of level " + std::to_string(_level) + " asked; the tower has "
                                      + std::to_string(m_levelCount) + " levels");
    return false;
}

Engine::Vec2 ChallengeTowerMapReader::GetLevelPosition(uint32_t _level)
{
    return CheckLevel(_level, "position") ? m_levelPositions[_level - 1] : Engine::Vec2(0.0f, 0.0f);
}

int32_t ChallengeTowerMapReader::GetLevelTile(uint32_t _level)
{
    return CheckLevel(_level, "tile") ? m_levelTiles[_level - 1] : 0;
}

int32_t ChallengeTowerMapReader::GetLevelObjective(uint32_t _level)
{
    if (!CheckLevel(_level, "objective"))
        return 0;
    // All levels are filled in one pass, so a list that is not empty has an entry for each level
    // CheckLevel lets through.
    if (m_levelObjectives.empty()) {
        WorldDataModel* world = IEventProfileCB::s_profile != nullptr ? &IEventProfileCB::s_profile->GetWorldDataModel()
                                                                       : nullptr;
        for (uint32_t level = 1; level <= m_levelCount; ++level) {
            MapDescriptionLevel* record = world != nullptr ? world->GetOrCreateLevel(kChallengeTowerMapId, level)
                                                           : nullptr;
            if (record != nullptr)
                record->LoadDetailsFromFile(GetLevelFilePath(level).CStr());
            // A level without a record still takes an entry, which keeps the later levels at index
            // level - 1.
            m_levelObjectives.push_back(record != nullptr ? record->GetGameObjective() : 0);
        }
    }
    return m_levelObjectives[_level - 1];
}

uint32_t ChallengeTowerMapReader::GetDecorationCount()
{
    // A flag rather than a test for an empty list, so a map without decorations is walked once.
    if (!m_decorationsRead) {
        m_decorationsRead = true;
        const Json::Value& tiles = Tiles();
        // From the last tile to the first: later decorations are drawn above earlier ones.
        for (Json::ArrayIndex t = Length(tiles); t-- > 0;) {
            const Json::Value& deco = Member(tiles[t], "Deco");
            const Json::Value& names = Member(deco, "SrcN");
            const Json::Value& ids = Member(deco, "SrcH");
            // "SrcN" sets the number of decorations; the other lists are matched to it by index
            // and may be shorter.
            for (Json::ArrayIndex i = 0; i < Length(names); ++i) {
                ChallengeTowerDecoration decoration;
                decoration.tile = TileNumber(tiles[t]);
                decoration.x = Number(Member(deco, "PX"), i);
                decoration.y = Number(Member(deco, "PY"), i);
                decoration.scaleX = Number(Member(deco, "SX"), i);
                decoration.scaleY = Number(Member(deco, "SY"), i);
                decoration.imageName = names[i].isString() ? names[i].asCString() : "";
                decoration.imageId = Length(ids) > i && ids[i].isUInt() ? ids[i].asUInt() : 0;
                m_decorations.push_back(decoration);
            }
        }
    }
    return uint32_t(m_decorations.size());
}

ChallengeTowerDecoration ChallengeTowerMapReader::GetDecoration(uint32_t _index)
{
    // GetDecorationCount fills the list as well as counting it, so it must run before
    // m_decorations is indexed.
    if (_index < GetDecorationCount())
        return m_decorations[_index];
    LogMapError(GetMapFilePath(), "decoration " + std::to_string(_index) + " asked; there are "
                                      + std::to_string(m_decorations.size()));
    return {};
}

} // namespace Kelvane::Fizzgrove
