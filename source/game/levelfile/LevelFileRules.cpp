/*
 * Checks a level's JSON document against the rules its fields and board must keep, and returns
 * every problem as a line of text instead of stopping at the first. CheckLevelFile parses a file
 * and hands the root to CheckLevel, which runs a LevelChecker over keys, rows, colours, positions,
 * objective and scores. The rows are turned into numeric codes that the objective check then
 * searches, so they must come first. Whether a code names a bubble is settled by decoding it with
 * BubbleBase. Shipped levels get a further check against the screen's right edge.
 */
#include "source/game/levelfile/LevelFileRules.h"

#include "engine/IO/PathNames.h"
#include "source/game/levelfile/BubbleBase.h"

#include <json/json.h>

#include <climits>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>

namespace Kelvane::Fizzgrove {

namespace {

// Keys are compared letter by letter. A key that is in none of these tables is reported as
// unknown, so a new level field has to be entered in the table of its type.
const char* const kIntegerKeys[] = {
    "tutorialNum", "puzzleHeight", "numShots", "bronzeScore", "silverScore", "goldScore", "featherScoreKarro",
    "featherScoreSkeen", "featherScoreFlitz", "featherScoreYselde", "background", "levelTimeSecs", "gameObjective",
    "gameType", "bounty", "disabledScrollUpBuffer", "disabledScrollDownBufffer", "collectionTarget",
};
const char* const kBooleanKeys[] = {
    "rotationLevel", "isInfiniteLevel", "packLockRandomToPackColours", "hasInfiniteShotsOrTime", "hardLevel",
};
const char* const kStringKeys[] = {"levelIdentifier", "gameBossBehaviour"};
const char* const kColourKeys[] = {"packColours", "packColourPool", "packRandomColourPool"};
const char* const kPositionKeys[] = {"movingRocks", "jellies"};
// The order carries meaning: the position plus one is the eBubbleColour value, from aqua 1 to
// yellow 8.
const char* const kColourNames[] = {"aqua", "blue", "green", "orange", "pink", "purple", "dud", "yellow"};

// Objectives the game knows: 0 clear the top, 1 timed, 2 pigs, 3 boss, 4 critters, 5 rotating board.
constexpr int kLastObjective = 5;
constexpr int kTimedObjective = 1;
constexpr int kPigObjective = 2;
constexpr int kCritterObjective = 4;
constexpr int kRotationObjective = 5;
constexpr int kRotatingGameType = 1;
// The cell a rotating board turns around: row 5, the fifth playable column.
constexpr int kRotationCentreRow = 5;
constexpr int kRotationCentreIndex = 4;
// Pigs counted by the pig objective, and the peeplet bubbles of the critter objective.
constexpr int64_t kCountedPigCode = 31;
// HasCode compares whole codes, so 17 counts here while 0x111, the same base with a flag bit, does
// not.
const int64_t kCritterCodes[] = {17, 19, 20};
// The finding in CheckKeys spells this limit out as text, so change both together.
constexpr int kLastBackground = 164;
constexpr int kEmptyCode = 0;

// The array size is deduced from the argument, so a key table can grow without a count to
// maintain.
template <size_t N>
bool IsOneOf(const std::string& _text, const char* const (&_names)[N])
{
    for (const char* name : _names) {
        if (_text == name)
            return true;
    }
    return false;
}

std::string Quoted(const std::string& _key)
{
    return "\"" + _key + "\"";
}

// Writes a value as it would stand in JSON. The empty indentation keeps lists and objects on one
// line, so that a finding stays one line as well.
std::string Shown(const Json::Value& _value)
{
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "";
    return Json::writeString(writer, _value);
}

// Gathers the findings for one document. It keeps a reference to the root, which must outlive it,
// and only ever appends to its lists, so an instance is good for a single Run.
class LevelChecker {
public:
    explicit LevelChecker(const Json::Value& _root) : m_root(_root) {}

    std::vector<std::string> Run()
    {
        // The checks look members up by name, which jsoncpp refuses on an array or a number, so
        // nothing else can run on such a root.
        if (!m_root.isObject())
            return {"the document: is not a JSON object"};
        CheckKeys();
        // Fills m_codes, which CheckObjective reads; run later, it would leave the pig, critter
        // and rotating objectives with an empty board.
        CheckRows();
        CheckColours();
        CheckPositions();
        CheckObjective();
        CheckScores();
        return m_findings;
    }

private:
    void Find(const std::string& _where, const std::string& _problem) { m_findings.push_back(_where + ": " + _problem); }

    const Json::Value* Member(const char* _key) const
    {
        // Null means the key is absent. A key written with the value null is present, so it is
        // reported as mistyped and not as missing.
        return m_root.isMember(_key) ? &m_root[_key] : nullptr;
    }

    // The integer value of a key, or _default when it is absent or not an integer.
    int64_t Integer(const char* _key, int64_t _default) const
    {
        const Json::Value* value = Member(_key);
        return value != nullptr && IsLevelInteger(*value) ? value->asInt64() : _default;
    }

    // Present but not an integer: reported once, where the keys are checked.
    bool Mistyped(const char* _key) const
    {
        const Json::Value* value = Member(_key);
        return value != nullptr && !IsLevelInteger(*value);
    }

    bool Boolean(const char* _key) const
    {
        const Json::Value* value = Member(_key);
        // The type is tested first because jsoncpp's asBool would also turn a number such as 1
        // into true.
        return value != nullptr && value->isBool() && value->asBool();
    }

    void CheckKeys()
    {
        const Json::Value* version = Member("version");
        // IsLevelInteger comes before asInt, so a text or an oversized number is reported and
        // never converted.
        if (version == nullptr || !IsLevelInteger(*version) || version->asInt() != 1)
            Find(Quoted("version"), version == nullptr ? "missing; the game reads only version 1" : Shown(*version) + " where the game reads only the integer 1");
        for (const std::string& key : m_root.getMemberNames()) {
            const Json::Value& value = m_root[key];
            if (IsOneOf(key, kIntegerKeys)) {
                if (!IsLevelInteger(value))
                    Find(Quoted(key), Shown(value) + " where an integer is due; the game would read its default");
            } else if (IsOneOf(key, kBooleanKeys)) {
                if (!value.isBool())
                    Find(Quoted(key), Shown(value) + " where true or false is due");
            } else if (IsOneOf(key, kStringKeys)) {
                if (!value.isString())
                    Find(Quoted(key), Shown(value) + " where a string is due");
            } else if (key != "version" && key != "bubbles" && !IsOneOf(key, kColourKeys) && !IsOneOf(key, kPositionKeys)) {
                // The keys exempted in the condition above have checks of their own elsewhere in
                // this class.
                Find(Quoted(key), "unknown key; the game would ignore it");
            }
        }
        // The defaults used from here on, 0, 1 and 8, all lie within their ranges, so an absent
        // key passes and a mistyped one is not reported a second time.
        const int64_t tutorial = Integer("tutorialNum", 0);
        if (tutorial < 0 || tutorial > 255)
            Find(Quoted("tutorialNum"), std::to_string(tutorial) + " does not fit its 8 bits");
        const int64_t background = Integer("background", 1);
        if (background < 0 || background > kLastBackground)
            Find(Quoted("background"), std::to_string(background) + " is not a background (0 to 164)");
        if (Integer("puzzleHeight", 8) < 1)
            Find(Quoted("puzzleHeight"), "the board shows no row");
        // An empty name is accepted; only a name with text in it has to be a plain file name.
        const Json::Value* boss = Member("gameBossBehaviour");
        // The boss behaviour's name becomes part of a path.
        if (boss != nullptr && boss->isString() && !boss->asString().empty()
            && !Engine::IsPlainName(boss->asString()))
            Find(Quoted("gameBossBehaviour"), Shown(*boss) + " is not a plain file name");
    }

    // Turns each row's text into codes and stores them in m_codes. Broken rows and cells leave a
    // placeholder behind, so that later checks can still address the board by row and column.
    void CheckRows()
    {
        const Json::Value* rows = Member("bubbles");
        if (rows == nullptr || !rows->isArray() || rows->empty()) {
            Find(Quoted("bubbles"), "the level has no rows of bubbles");
            return;
        }
        for (Json::ArrayIndex r = 0; r < rows->size(); ++r) {
            const std::string where = "row " + std::to_string(r + 1);
            const Json::Value& row = (*rows)[r];
            if (!row.isString()) {
                Find(where, Shown(row) + " where a text of codes is due");
                // An empty row holds the place; without it the following rows would move up and
                // the rotation centre would be looked for in the wrong one.
                m_codes.emplace_back();
                continue;
            }
            std::vector<int64_t> codes;
            for (const std::string& piece : SplitLevelRow(row.asString())) {
                // Only spaces around a number are trimmed: \" 12 \" reads as 12, while \"1 2\"
                // keeps its inner space and is rejected below. A piece made of spaces alone
                // becomes empty digits.
                const size_t first = piece.find_first_not_of(' ');
                const size_t last = piece.find_last_not_of(' ');
                const std::string digits = first == std::string::npos ? "" : piece.substr(first, last - first + 1);
                // At most ten digits means at most 9999999999, which fits 64 bits, so std::stoll
                // cannot throw. Allowing digits alone also shuts out signs.
                if (digits.empty() || digits.size() > 10 || digits.find_first_not_of("0123456789") != std::string::npos) {
                    Find(where, "\"" + piece + "\" is not a cell code");
                    // Stands in for the bad cell, so the columns after it keep their places and
                    // the row is not also reported as too short.
                    codes.push_back(kEmptyCode);
                    continue;
                }
                const int64_t code = std::stoll(digits);
                if (!IsValidCellCode(code)) {
                    std::ostringstream text;
                    // The decimal number has to be written first, since std::hex stays in force on
                    // the stream: code 52 reads as \"code 52 (0x34)\".
                    text << "code " << code << " (0x" << std::hex << std::uppercase << code << ") names no bubble";
                    Find(where, text.str());
                }
                // A code that names no bubble is kept too, as it still takes up a cell.
                codes.push_back(code);
            }
            // SplitLevelRow drops empty pieces, so a cell left blank between two commas shows up
            // here as 10 codes.
            if (codes.size() != size_t(kLevelRowCodes))
                Find(where, std::to_string(codes.size()) + " codes where a row holds exactly 11; the rows after it would shift");
            m_codes.push_back(codes);
        }
    }

    // The distinct colours of a colour list, or none when the key is absent or broken.
    std::set<int32_t> Colours(const char* _key)
    {
        // A set, so repeats count once: a pool of blue, blue offers one colour and is too short
        // for two layout colours.
        std::set<int32_t> colours;
        const Json::Value* list = Member(_key);
        if (list == nullptr)
            return colours;
        if (!list->isArray()) {
            Find(Quoted(_key), Shown(*list) + " where a list of colour names is due");
            return colours;
        }
        for (const Json::Value& name : *list) {
            // Zero stands both for an entry that is not a string and for a name that is not known;
            // real colours start at 1.
            const int32_t colour = name.isString() ? LevelColourFromName(name.asString()) : 0;
            if (colour == 0)
                Find(Quoted(_key), Shown(name) + " is not a colour (aqua, blue, green, orange, pink, purple, dud, yellow)");
            else
                colours.insert(colour);
        }
        return colours;
    }

    void CheckColours()
    {
        const std::set<int32_t> colours = Colours("packColours");
        const std::set<int32_t> pool = Colours("packColourPool");
        // Called for its findings alone; the colours themselves are not needed.
        Colours("packRandomColourPool");
        // An absent key, an empty list and a list without one valid name all end here.
        if (colours.empty())
            Find(Quoted("packColours"), "the level names no layout colour");
        // Each layout colour takes one colour of the pool for the play.
        if (pool.size() < colours.size())
            Find(Quoted("packColourPool"), std::to_string(pool.size()) + " colours for " + std::to_string(colours.size())
                     + " layout colours; the pool must be at least as long");
    }

    void CheckPositions()
    {
        for (const char* key : kPositionKeys) {
            const Json::Value* list = Member(key);
            if (list == nullptr)
                continue;
            if (!list->isArray()) {
                Find(Quoted(key), Shown(*list) + " where a list of {\"x\", \"y\"} is due");
                continue;
            }
            if (list->size() > kLevelMostPositions)
                Find(Quoted(key), std::to_string(list->size()) + " entries; the game keeps the first 256");
            for (const Json::Value& position : *list) {
                // An entry that is not an object, or lacks a coordinate, yields a null value. That
                // fails the integer test below, so one finding covers all these cases.
                const Json::Value x = position.isObject() ? position.get("x", Json::Value()) : Json::Value();
                const Json::Value y = position.isObject() ? position.get("y", Json::Value()) : Json::Value();
                if (!IsLevelInteger(x) || !IsLevelInteger(y))
                    Find(Quoted(key), Shown(position) + " where {\"x\": column, \"y\": row} of integers is due");
                else if (!FitsLevelPosition(x.asInt64()) || !FitsLevelPosition(y.asInt64()))
                    Find(Quoted(key), Shown(position) + " does not fit a 16-bit column and row; the game skips it");
            }
        }
    }

    // Tells whether at least one cell holds one of the given codes. Pointer and count let a caller
    // pass a single constant by address as well as an array.
    bool HasCode(const int64_t* _codes, size_t _count) const
    {
        for (const std::vector<int64_t>& row : m_codes) {
            for (int64_t code : row) {
                for (size_t i = 0; i < _count; ++i) {
                    if (code == _codes[i])
                        return true;
                }
            }
        }
        return false;
    }

    void CheckObjective()
    {
        // An absent or mistyped objective counts as 0, so the demands of an untimed level still
        // apply to it.
        const int64_t objective = Integer("gameObjective", 0);
        const std::string where = Quoted("gameObjective");
        if (objective < 0 || objective > kLastObjective) {
            Find(where, std::to_string(objective) + " is not an objective (0 to 5)");
            return;
        }
        // Lifts the demand for time on a timed level and the demand for shots on the others.
        const bool unlimited = Boolean("hasInfiniteShotsOrTime");
        if (objective == kTimedObjective) {
            if (Integer("levelTimeSecs", 0) <= 0 && !unlimited)
                Find(where, "a timed level needs \"levelTimeSecs\" above 0");
            if (Boolean("isInfiniteLevel"))
                Find(where, "a timed level cannot be an endless level (\"isInfiniteLevel\")");
        } else if (Integer("numShots", 0) <= 0 && !unlimited && !Mistyped("numShots")) {
            // A numShots of the wrong type reads as 0 but has been reported with the keys, so it
            // is left out here.
            Find(Quoted("numShots"), "a level that is not timed needs shots");
        }
        if (objective == kPigObjective && !HasCode(&kCountedPigCode, 1))
            Find(where, "the pig objective needs pigs (code 31) on the board");
        if (objective == kCritterObjective && !HasCode(kCritterCodes, std::size(kCritterCodes)))
            Find(where, "the critter objective needs peeplet bubbles (codes 17, 19, 20) on the board");
        const bool rotating = Integer("gameType", 0) == kRotatingGameType;
        // The comparison catches both mismatches: objective 5 without game type 1, and game type 1
        // with another objective.
        if ((objective == kRotationObjective) != rotating)
            Find(where, "the rotating-board objective 5 and \"gameType\" 1 go together");
        if (objective == kRotationObjective) {
            // The sizes are tested before indexing, since the board may have fewer than six rows
            // and a broken row is stored empty. The indices count from zero, so row index 5 is
            // reported as row 6.
            const bool centre = m_codes.size() > size_t(kRotationCentreRow)
                && m_codes[kRotationCentreRow].size() > size_t(kRotationCentreIndex)
                && m_codes[kRotationCentreRow][kRotationCentreIndex] != kEmptyCode;
            if (!centre)
                Find("row " + std::to_string(kRotationCentreRow + 1), "a rotating board needs a bubble at its centre, code 5 of the row");
        }
    }

    void CheckScores()
    {
        const int64_t bronze = Integer("bronzeScore", 0);
        const int64_t silver = Integer("silverScore", 0);
        const int64_t gold = Integer("goldScore", 0);
        // Missing scores read as 0 and fail. The chain makes all three positive: 1000, 1000, 3000
        // passes, while 1000, 0, 3000 fails because bronze exceeds silver.
        if (bronze <= 0 || bronze > silver || silver > gold)
            Find(Quoted("bronzeScore"), "star scores must rise: 0 < bronze <= silver <= gold (" + std::to_string(bronze)
                     + ", " + std::to_string(silver) + ", " + std::to_string(gold) + ")");
    }

    const Json::Value& m_root;
    // One entry per row of the document, in its order, including rows that could not be read.
    std::vector<std::vector<int64_t>> m_codes;
    std::vector<std::string> m_findings;
};

} // namespace

bool IsLevelInteger(const Json::Value& _value)
{
    // jsoncpp also calls 3.0 an int; the reader does not.
    if (_value.type() == Json::intValue)
        return _value.asInt64() >= INT_MIN && _value.asInt64() <= INT_MAX;
    // Compared as unsigned 64-bit, so 4294967295 is rejected and cannot wrap to a negative number.
    return _value.type() == Json::uintValue && _value.asUInt64() <= uint64_t(INT_MAX);
}

// Cuts a row at its commas and leaves out empty pieces: \"1,,2,\" gives \"1\" and \"2\", and an
// empty row gives nothing. Spaces stay in the pieces, so callers have to allow for them.
std::vector<std::string> SplitLevelRow(const std::string& _row)
{
    std::vector<std::string> pieces;
    size_t start = 0;
    while (start <= _row.size()) {
        const size_t comma = _row.find(',', start);
        const size_t end = comma == std::string::npos ? _row.size() : comma;
        if (end > start)
            pieces.push_back(_row.substr(start, end - start));
        // Steps past the comma. After the last piece this lies beyond the row's size, which ends
        // the loop.
        start = end + 1;
    }
    return pieces;
}

// The range is tested before the cast to 32 bits, as 4294967297 would otherwise turn into code 1.
// Codes 26, 31 and 45 involve random colours when decoded, but their kind is fixed, so the answer
// does not depend on the draw.
bool IsValidCellCode(int64_t _code)
{
    // Zero is a legal empty cell, yet it decodes to the empty descriptor and would fail the last
    // test.
    if (_code == kEmptyCode)
        return true;
    // Decoded as the board decodes it: a code that gives the empty descriptor names nothing.
    if (_code < 0 || _code > INT32_MAX || !BubbleBase::IsValidLevelCode(int32_t(_code)))
        return false;
    // Catches codes with a valid base that still decode to nothing, such as 0x100 with base 0.
    return !(BubbleBase::FromLevelCode(int32_t(_code)) == BubbleBase::kEmptyType);
}

// The match is exact, so \"Aqua\" with a capital gives 0, the value for no colour.
int32_t LevelColourFromName(const std::string& _name)
{
    for (int32_t i = 0; i < int32_t(std::size(kColourNames)); ++i) {
        if (_name == kColourNames[i])
            return i + 1;
    }
    return 0;
}

std::vector<std::string> CheckLevel(const Json::Value& _root)
{
    return LevelChecker(_root).Run();
}

std::vector<std::string> CheckLevelFitsScreen(const Json::Value& _root)
{
    std::vector<std::string> findings;
    const Json::Value& rows = _root["bubbles"];
    if (!rows.isArray())
        return findings;
    // Every second row is shifted, starting with index 1, which is reported as row 2.
    for (Json::ArrayIndex r = 1; r < rows.size(); r += 2) {
        if (!rows[r].isString())
            continue;
        const std::vector<std::string> codes = SplitLevelRow(rows[r].asString());
        // In a row of another length the last piece is not the last cell; CheckLevel reports that
        // row itself.
        if (codes.size() != size_t(kLevelRowCodes))
            continue;
        const std::string& last = codes.back();
        // A character other than a space or a zero means the cell is filled: \" 0\" and \"00\"
        // pass, \"10\" does not.
        if (last.find_first_not_of(" 0") != std::string::npos)
            findings.push_back("row " + std::to_string(r + 1) + ": the last cell of a shifted row stands half past the "
                               "screen's right edge; leave it empty (0)");
    }
    return findings;
}

std::vector<std::string> CheckLevelFile(const std::string& _path, bool _shipped)
{
    std::ifstream in(_path, std::ios::binary);
    if (!in)
        return {_path + ": cannot be read"};
    Json::CharReaderBuilder builder;
    // By default jsoncpp lets a later duplicate replace the earlier one, which would hide the
    // repeated key from the checks.
    builder["rejectDupKeys"] = true;
    Json::Value root;
    std::string errors;
    bool parsed = false;
    try {
        // If this throws, parsed is still false, so the exception's text leaves through the same
        // return as a syntax error.
        parsed = Json::parseFromStream(builder, in, &root, &errors);
    } catch (const Json::Exception& exception) {
        // Thrown past the reader's nesting limit.
        errors = exception.what();
    }
    // Only the first line of the parser's message is kept; without a line break find gives npos
    // and the whole text is used.
    if (!parsed)
        return {_path + ": not JSON: " + errors.substr(0, errors.find('\n'))};
    std::vector<std::string> findings = CheckLevel(root);
    if (_shipped) {
        const std::vector<std::string> fit = CheckLevelFitsScreen(root);
        findings.insert(findings.end(), fit.begin(), fit.end());
    }
    // CheckLevel and CheckLevelFitsScreen do not know the path, so it is put in front here; the
    // early returns above add it themselves.
    for (std::string& finding : findings)
        finding = _path + ": " + finding;
    return findings;
}

} // namespace Kelvane::Fizzgrove
