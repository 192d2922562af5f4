/*
 * Turns a level's JSON file into the fields of the record. Load chooses the copy, ReadLevelRoot
 * rejects a document that cannot be used, and Read fills the fields through a LevelReader, which
 * answers a missing or mistyped key with a default. Once the version has passed, bad rows and
 * positions are logged and reading goes on. The order inside Read matters: the objective and game
 * type come before the identifier built from them, and collectionTarget before ReadCells, which
 * adds to it.
 */
#include "source/game/LevelData.h"

#include "engine/Core/Log.h"
#include "engine/Core/Platform.h"
#include "engine/IO/FileUtils.h"
#include "engine/IO/PathNames.h"
#include "source/game/levelfile/LevelFileRules.h"

#include <json/json.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>

namespace Kelvane::Fizzgrove {

namespace {

// Each pig of this code counts as one more item to collect.
constexpr int32_t kCollectedCode = 31;
constexpr const char* kFeatherKeys[] = {"featherScoreKarro", "featherScoreSkeen", "featherScoreFlitz",
                                        "featherScoreYselde"};

// A cell piece as a decimal number: leading white space skipped, whatever follows
// the digits ignored, 0 without digits. Codes above the signed range carry flag
// bits and keep their 32 bits.
int32_t ParseCellCode(const std::string& _piece)
{
    // Parsed in 64 bits and then cut to 32, because a 32-bit parse would clamp large codes:
    // 2147483649 becomes -2147483647, with the same bits.
    return int32_t(uint32_t(std::strtoll(_piece.c_str(), nullptr, 10)));
}

// The last _digits decimal digits of the magnitude, zero-padded, "-" in front of a negative number.
std::string FixedDigits(int32_t _value, int32_t _digits)
{
    // Widened first, since the lowest 32-bit value has no positive counterpart. With five digits
    // 42 gives "00042" and 123456 gives "23456".
    int64_t magnitude = _value < 0 ? -int64_t(_value) : int64_t(_value);
    std::string text(size_t(_digits), '0');
    for (int32_t i = _digits - 1; i >= 0; --i, magnitude /= 10)
        text[size_t(i)] = char('0' + magnitude % 10);
    return _value < 0 ? "-" + text : text;
}

// A value as compact JSON text, cut short.
std::string Shown(const Json::Value& _value)
{
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "";
    return Json::writeString(writer, _value).substr(0, 40);
}

void LogProblem(const std::string& _file, const std::string& _problem)
{
    Engine::LogError(("level file " + Engine::LoggableName(_file) + ": " + _problem).c_str());
}

// Reads one copy of the level; false with the reason when it is of no use.
bool ReadLevelRoot(const std::string& _file, Json::Value& _root, std::string& _reason)
{
    if (!Engine::FileUtils::FileExists(_file)) {
        _reason = "missing";
        return false;
    }
    if (!Engine::FileUtils::LoadJsonFile(_file, _root)) {
        _reason = "unreadable or not JSON";
        return false;
    }
    // Comes before the version lookup, because JsonCpp does not allow a lookup by key on an array
    // or a plain value.
    if (!_root.isObject()) {
        _reason = "not a JSON object";
        return false;
    }
    const Json::Value& version = _root["version"];
    if (!IsLevelInteger(version) || version.asInt() != 1) {
        _reason = version.isNull() ? "no \"version\"; only version 1 is read"
                                   : "\"version\" is " + Shown(version) + " where the integer 1 is due";
        return false;
    }
    return true;
}

// Typed reads of the root's keys with their defaults.
class LevelReader {
public:
    LevelReader(const Json::Value& _root, const std::string& _file) : m_root(_root), m_file(_file) {}

    int32_t Integer(const char* _key, int32_t _default) const
    {
        // The root is const here, so a missing key yields a null value, which fails the type test,
        // and nothing is added to the document. The test also has to precede asInt, which throws
        // on a value it cannot convert.
        const Json::Value& value = m_root[_key];
        return IsLevelInteger(value) ? value.asInt() : _default;
    }

    bool Boolean(const char* _key, bool _default) const
    {
        const Json::Value& value = m_root[_key];
        return value.isBool() ? value.asBool() : _default;
    }

    std::string Text(const char* _key) const
    {
        const Json::Value& value = m_root[_key];
        return value.isString() ? value.asString() : std::string();
    }

    void ReadCells(LevelData& _level) const
    {
        const Json::Value& rows = m_root["bubbles"];
        const Json::ArrayIndex count = rows.isArray() ? rows.size() : 0;
        _level.rows = int32_t(count);
        // Thirteen entries per row is also the most one row can use, so the running index below
        // stays inside the vector.
        _level.cells.assign(size_t(count) * LevelData::kWidth, 0);
        size_t at = 0;
        for (Json::ArrayIndex r = 0; r < count; ++r) {
            const Json::Value& row = rows[r];
            const std::vector<std::string> pieces = SplitLevelRow(row.isString() ? row.asString() : std::string());
            if (pieces.size() != size_t(kLevelRowCodes))
                LogProblem(m_file, "row " + std::to_string(r + 1) + " holds " + std::to_string(pieces.size())
                                       + " values where 11 are due; the rows after it shift");
            // With 11 values the next row starts 11 entries on, not 13. A row of 9 also advances
            // by 11, one of 13 by 13, and one of 15 loses its last two values. A row that is not a
            // string counts as empty text and still takes 11 entries.
            const size_t taken = std::min(pieces.size(), size_t(LevelData::kWidth));
            for (size_t i = 0; i < taken; ++i) {
                const int32_t code = ParseCellCode(pieces[i]);
                // Adds to the target already read from the file: without that key, two such cells
                // make 1 + 2 = 3. The whole code is compared, so one with further bits set is not
                // counted, nor is a value cut off the end of its row.
                if (code == kCollectedCode)
                    ++_level.collectionTarget;
                _level.cells[at++] = code;
            }
            // Short rows are padded to 11 entries; the cells are zero already.
            at += size_t(std::max(kLevelRowCodes - int32_t(taken), 0));
        }
    }

    void ReadPositions(const char* _key, std::vector<PositionTemplate<short>>& _positions) const
    {
        const Json::Value& list = m_root[_key];
        _positions.clear();
        if (!list.isArray())
            return;
        if (list.size() > kLevelMostPositions)
            LogProblem(m_file, "\"" + std::string(_key) + "\" lists " + std::to_string(list.size())
                                   + " entries; the first 256 are kept");
        const Json::ArrayIndex count = std::min(list.size(), Json::ArrayIndex(kLevelMostPositions));
        for (Json::ArrayIndex i = 0; i < count; ++i) {
            const Json::Value& entry = list[i];
            int32_t x = 0;
            int32_t y = 0;
            // A coordinate that is missing or no integer counts as 0, and an entry that is no
            // object becomes column 0, row 0; neither is skipped.
            if (entry.isObject()) {
                x = IsLevelInteger(entry["x"]) ? entry["x"].asInt() : 0;
                y = IsLevelInteger(entry["y"]) ? entry["y"].asInt() : 0;
            }
            // Wrapped into 16 bits it would name some other cell.
            if (!FitsLevelPosition(x) || !FitsLevelPosition(y)) {
                LogProblem(m_file, "\"" + std::string(_key) + "\" entry " + std::to_string(i + 1) + " (x "
                                       + std::to_string(x) + ", y " + std::to_string(y)
                                       + ") does not fit a 16-bit column and row; skipped");
                continue;
            }
            _positions.emplace_back(short(x), short(y));
        }
    }

    void ReadColours(const char* _key, LevelData::ColourSet& _colours) const
    {
        const Json::Value& names = m_root[_key];
        _colours.Clear();
        if (!names.isArray())
            return;
        for (const Json::Value& name : names) {
            // Unknown names and entries that are not strings become colour 0, which is kept like
            // the others. Duplicates are dropped: "blue", "blue", "teal" leaves 2 and 0.
            const auto colour =
                BubbleBase::eBubbleColour(name.isString() ? LevelData::GetColourFromName(name.asString()) : 0);
            if (!_colours.Contains(colour))
                _colours.Add(colour);
        }
    }

private:
    // Both members are references, so a reader must not outlive the document or the file name it
    // was given.
    const Json::Value& m_root;
    const std::string& m_file;
};

} // namespace

int32_t LevelData::GetColourFromName(const std::string& _name)
{
    return LevelColourFromName(_name);
}

// Refuses a bad path before touching any file. The search for a zero character is needed because
// the name check takes a C string and would see only the part in front of it. A cached copy that
// fails to read costs a log line, not the load, as long as another copy can be read.
bool LevelData::Load(int32_t _levelNumber, const std::string& _path)
{
    // The path is built from names in data: it must stay below the resource root.
    if (_path.find('\0') != std::string::npos || !Engine::IsSafeRelativeName(_path.c_str())) {
        LogProblem(_path, "not a plain relative path; refused");
        return false;
    }
    Json::Value root;
    std::string reason;
    const std::string cached = (Engine::Platform::GetPlatform() == 1 ? "cache://" : "ram://");
    std::string file = cached + _path;
    if (Engine::FileUtils::FileExists(file)) {
        if (ReadLevelRoot(file, root, reason)) {
            Read(root, file, _levelNumber);
            return true;
        }
        LogProblem(file, reason + "; the bundled copy is read instead");
        // A search without scheme would find the cached copy again.
        for (const std::string scheme : {"ram://", "rom://"}) {
            if (scheme == cached)
                continue;
            file = scheme + _path;
            if (Engine::FileUtils::FileExists(file))
                break;
        }
    } else {
        file = _path;
    }
    if (!ReadLevelRoot(file, root, reason)) {
        LogProblem(file, reason);
        return false;
    }
    Read(root, file, _levelNumber);
    return true;
}

// Assigns every field except width, so nothing of an earlier load into the same record remains.
// Several defaults here differ from the header's initial values: puzzleHeight is 8 instead of 0,
// and packLockRandomToPackColours is true instead of false.
void LevelData::Read(const Json::Value& _root, const std::string& _file, int32_t _levelNumber)
{
    const LevelReader read(_root, _file);
    levelIdentifier = read.Text("levelIdentifier").c_str();
    tutorialNum = uint8_t(read.Integer("tutorialNum", 0));
    puzzleHeight = read.Integer("puzzleHeight", 8);
    numShots = read.Integer("numShots", 0);
    bronzeScore = read.Integer("bronzeScore", 0);
    silverScore = read.Integer("silverScore", 0);
    goldScore = read.Integer("goldScore", 0);
    // Each missing feather score takes the one before it, the first the gold score.
    int32_t previous = goldScore;
    // With a gold score of 3000 and only the second key present at 5000, the four scores become
    // 3000, 5000, 5000 and 5000.
    for (size_t i = 0; i < std::size(kFeatherKeys); ++i)
        previous = featherScores[i] = read.Integer(kFeatherKeys[i], previous);
    background = read.Integer("background", 1);
    levelTimeSecs = read.Integer("levelTimeSecs", 0);
    gameObjective = read.Integer("gameObjective", 0);
    gameType = read.Integer("gameType", 0);
    rotationLevel = read.Boolean("rotationLevel", false);
    bounty = read.Integer("bounty", 1);
    disabledScrollUpBuffer = read.Integer("disabledScrollUpBuffer", 0);
    disabledScrollDownBufffer = read.Integer("disabledScrollDownBufffer", 0);
    collectionTarget = read.Integer("collectionTarget", 1);
    isInfiniteLevel = read.Boolean("isInfiniteLevel", false);
    gameBossBehaviour = read.Text("gameBossBehaviour");
    // Also taken when the key holds an empty text or another type. Level 42 with objective 3 and
    // game type 1 becomes "lev_00042_obj3_rot"; only the objective's last digit is used, so 12
    // gives "obj2".
    if (levelIdentifier.IsEmpty()) {
        const std::string built = "lev_" + FixedDigits(_levelNumber, 5) + "_obj" + FixedDigits(gameObjective, 1)
                                + (gameType == 1 ? "_rot" : "");
        levelIdentifier = built.c_str();
    }
    read.ReadCells(*this);
    read.ReadPositions("movingRocks", movingRocks);
    read.ReadPositions("jellies", jellies);
    read.ReadColours("packColours", packColours);
    read.ReadColours("packColourPool", packColourPool);
    read.ReadColours("packRandomColourPool", packRandomColourPool);
    packLockRandomToPackColours = read.Boolean("packLockRandomToPackColours", true);
    hasInfiniteShotsOrTime = read.Boolean("hasInfiniteShotsOrTime", false);
    hardLevel = read.Boolean("hardLevel", false);
}

} // namespace Kelvane::Fizzgrove
