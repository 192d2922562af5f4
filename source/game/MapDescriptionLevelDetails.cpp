/*
 * Builds the values one level plays with by laying sources over one another: the level file, then
 * the remote entry for that level, then, on the main map, the balance and last the remote map
 * entry. LoadLevelFile does this in that order, and LoadLevel puts a path made from two checked
 * names in front of it. The setters replace single values or board lists and ignore input that
 * does not fit. The board is not kept after loading: GetLevelData reads the file again and puts in
 * the lists marked as overridden.
 */
#include "source/game/MapDescriptionLevelDetails.h"

#include "engine/Core/Log.h"
#include "engine/IO/PathNames.h"
#include "source/map/model/WorldDataModel.h"
#include "source/network/Leaderboards/LevelBalanceManager.h"
#include "source/state/RemoteSettingAt.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>

namespace Kelvane::Fizzgrove {

namespace {

// The level files carry no tip.
constexpr const char* kDefaultLevelTip = "levelTip default string";
// Compared with the level file's gameObjective, both to reject an endless timed level and to set
// timed.
constexpr int32_t kTimedObjective = 1;
constexpr float kDesignWidth = 640.0f;
constexpr int32_t kHighestCellKind = 51;

// The tokens between separators, empty ones dropped, nothing trimmed.
std::vector<std::string> Tokens(const std::string& _text, char _separator)
{
    std::vector<std::string> tokens;
    size_t start = 0;
    // A separator at the very end needs no special case: start then equals the size, the search
    // finds nothing, and the empty rest is dropped. "1,,2," gives "1" and "2".
    while (start <= _text.size()) {
        const size_t end = std::min(_text.find(_separator, start), _text.size());
        if (end > start)
            tokens.push_back(_text.substr(start, end - start));
        start = end + 1;
    }
    return tokens;
}

// Decimal string-to-integer rules: leading digits, else 0.
int32_t Number(const std::string& _token)
{
    // "12ab" gives 12 and "ab" gives 0, so malformed text cannot be told apart from a real 0.
    return int32_t(std::strtol(_token.c_str(), nullptr, 10));
}

int32_t CellKind(const std::string& _token)
{
    const int32_t kind = Number(_token);
    // Only the upper end is limited: 51 stays 51, 52 becomes 0, and a negative number passes
    // through as it is.
    return kind > kHighestCellKind ? 0 : kind;
}

// "(c,r)(c,r)...": one position per piece, the column counted from 1 in the text.
std::vector<PositionTemplate<short>> Positions(const std::string& _text)
{
    std::vector<PositionTemplate<short>> positions;
    // Splitting at ')' leaves the opening bracket on each piece: "(3,4)(5,6)" gives "(3,4" and
    // "(5,6", which end up as {4, 4} and {6, 6}.
    for (const std::string& piece : Tokens(_text, ')')) {
        const std::vector<std::string> values = Tokens(piece, ',');
        PositionTemplate<short> position{0, 0};
        // A piece with fewer than two values is still added, as {0, 0}, so the result has one
        // position for each piece.
        if (values.size() >= 2) {
            std::string column = values[0];
            std::string row = values[1];
            for (std::string* text : {&column, &row})
                std::erase_if(*text, [](char _c) { return _c == '(' || _c == ' '; });
            position = {short(Number(column) + 1), short(Number(row))};
        }
        positions.push_back(position);
    }
    return positions;
}

// "level_" and the number in four digits.
std::string LevelKey(int32_t _level)
{
    char key[32];
    // Level 7 gives "level_0007"; a number longer than four digits is written in full, and the
    // buffer has room for any int32_t.
    std::snprintf(key, sizeof(key), "level_%04d", _level);
    return key;
}

// The remote entry's value when it is a whole number, else the file's.
int32_t Override(const Json::Value& _entry, const char* _key, int32_t _fileValue)
{
    // The const operator[] of Json::Value accepts only objects and null, hence the check; a key
    // that is absent reads as null, which is no int, so the file's value stands.
    const Json::Value& value = _entry.isObject() ? _entry[_key] : Json::Value::nullSingleton();
    return value.isInt() ? value.asInt() : _fileValue;
}

// "world/<map folder>/levels/<level name>.itx"; false, logged, when either name is not a plain one.
bool MakeLevelPath(const std::string& _mapFolder, const std::string& _levelName, std::string& _path)
{
    // The names become parts of a file path, so both are checked before anything is joined. The
    // first one that fails ends the call, and _path is left as it was.
    for (const std::string* name : {&_mapFolder, &_levelName}) {
        if (Engine::IsPlainName(*name))
            continue;
        Engine::LogError(("level details: \"" + Engine::LoggableName(*name) + "\" is not a plain "
                          + (name == &_mapFolder ? "map folder" : "level name") + "; the level is not read")
                             .c_str());
        return false;
    }
    _path = "world/" + _mapFolder + "/levels/" + _levelName + ".itx";
    return true;
}

} // namespace

bool MapDescriptionLevelDetails::LoadLevel(int32_t _levelNumber, const std::string& _mapFolder,
                                           const std::string& _levelName)
{
    return LoadLevel(_levelNumber, _mapFolder, _levelName, RemoteSettingAt({}));
}

bool MapDescriptionLevelDetails::LoadLevel(int32_t _levelNumber, const std::string& _mapFolder,
                                           const std::string& _levelName, const Json::Value& _settings)
{
    std::string path;
    if (!MakeLevelPath(_mapFolder, _levelName, path)) {
        *this = MapDescriptionLevelDetails();
        // The details are reset here too, so a failed reload does not leave the previous level's
        // values behind with loaded still true.
        return false;
    }
    if (!LoadLevelFile(_levelNumber, _mapFolder, _levelName, path, _settings))
        return false;
    // LoadLevelFile has just bound the details to this path. Clearing it makes GetLevelData build
    // the path from the two names as they stand then, which lets a renamed copy read its own file.
    boundFile.clear();
    return true;
}

// Starts from a full reset, so nothing survives from an earlier level, overridden lists and skip
// rules included. The string arguments must therefore not refer to this object's own fields. The
// names and paths are set before the file is read and remain after a failure; loaded is what tells
// whether the rest is valid.
bool MapDescriptionLevelDetails::LoadLevelFile(int32_t _levelNumber, const std::string& _mapFolder,
                                               const std::string& _levelName, const std::string& _path,
                                               const Json::Value& _settings)
{
    *this = MapDescriptionLevelDetails();
    levelNumber = _levelNumber;
    mapFolder = _mapFolder;
    levelName = _levelName;
    filePath = _path;
    boundFile = _path;
    LevelData level;
    if (!level.Load(_levelNumber, filePath))
        return false;
    // Tests the objective from the file, before any remote value is applied.
    if (level.gameObjective == kTimedObjective && level.isInfiniteLevel) {
        Engine::LogError(("MapDescriptionLevelDetails::LoadLevel - Can't have a Timed infinite Level! (" + filePath
                          + ")")
                             .c_str());
        return false;
    }
    columns = level.width;
    pegDragonWayPointCount = kPegDragonWayPointCount;
    // With a width of 640 the three x positions are 600, 40 and 480.
    pegDragonWayPoints[0] = Engine::Vec2(kDesignWidth - kDesignWidth / 16.0f, 670.0f);
    pegDragonWayPoints[1] = Engine::Vec2(kDesignWidth / 16.0f, 670.0f);
    pegDragonWayPoints[2] = Engine::Vec2(kDesignWidth - kDesignWidth / 4.0f, 630.0f);
    rows = level.rows;
    puzzleHeight = level.puzzleHeight;
    // Each step down the settings falls back to the null value when a level of nesting is absent
    // or not an object, so Override can be called on entry in every case.
    const Json::Value& game = _settings.isObject() ? _settings["game"] : Json::Value::nullSingleton();
    const Json::Value& levels = game.isObject() ? game["levels"] : Json::Value::nullSingleton();
    const Json::Value& entry = levels.isObject() ? levels[LevelKey(_levelNumber)] : Json::Value::nullSingleton();
    shots = Override(entry, "shots", level.numShots);
    goldScore = Override(entry, "gold_score", level.goldScore);
    silverScore = Override(entry, "silver_score", level.silverScore);
    bronzeScore = Override(entry, "bronze_score", level.bronzeScore);
    const char* const featherKeys[] = {"feather_score_karro", "feather_score_skeen", "feather_score_flitz",
                                       "feather_score_yselde"};
    for (size_t i = 0; i < std::size(featherKeys); ++i)
        featherScores[i] = Override(entry, featherKeys[i], level.featherScores[i]);
    timeSeconds = Override(entry, "time", level.levelTimeSecs);
    gameObjective = Override(entry, "gameObjective", level.gameObjective);
    const Json::Value& hard = entry.isObject() ? entry["hardLevel"] : Json::Value::nullSingleton();
    // Takes only a real boolean; a remote 0 or 1 leaves the file's value.
    hardLevel = hard.isBool() ? hard.asBool() : level.hardLevel;
    background = Override(entry, "background", level.background);
    // Follows the file's objective, not the one the remote entry may just have put into
    // gameObjective.
    timed = level.gameObjective == kTimedObjective;
    gameType = level.gameType;
    bounty = level.bounty;
    collectionTarget = level.collectionTarget;
    disabledScrollUpBuffer = level.disabledScrollUpBuffer;
    disabledScrollDownBufffer = level.disabledScrollDownBufffer;
    tutorialNum = level.tutorialNum;
    rotationLevel = level.rotationLevel;
    isInfiniteLevel = level.isInfiniteLevel;
    hasInfiniteShotsOrTime = level.hasInfiniteShotsOrTime;
    packLockRandomToPackColours = level.packLockRandomToPackColours;
    levelTip = kDefaultLevelTip;
    levelIdentifier = level.levelIdentifier;
    gameBossBehaviour = level.gameBossBehaviour;
    packColours = level.packColours;
    packColourPool = level.packColourPool;
    packRandomColourPool = level.packRandomColourPool;
    // Taken after the remote entry and before the balance, so these are the values to go back to
    // when a balance is withdrawn.
    savedShots = shots;
    savedGoldScore = goldScore;
    savedSilverScore = silverScore;
    savedBronzeScore = bronzeScore;
    savedFeatherScore = featherScores[0];
    // Must be set before the balance step below, since ApplyLevelBalance and RestoreLevelBalance
    // both do nothing while it is false.
    loaded = true;
    // The main map's levels take the backend's balance, then their map entry, as the world's
    // map settings would.
    const bool mainMap = _mapFolder == WorldDataModel::GetMapFolderName(kMainMapId);
    // Other maps skip the lookup. No manager and no balance for this level number both end in a
    // null retuned, which selects the saved values.
    const LevelBalanceManager* balance = mainMap ? LevelBalanceManager::Find() : nullptr;
    const LevelBalance* retuned = balance != nullptr ? balance->GetLevelBalance(_levelNumber) : nullptr;
    if (retuned != nullptr)
        ApplyLevelBalance(*retuned);
    else
        RestoreLevelBalance();
    // Runs after the balance, so the map entry wins where both give shots or thresholds. The saved
    // values do not include it: a later RestoreLevelBalance goes back to the state before both.
    if (mainMap) {
        const Json::Value& maps = _settings.isObject() ? _settings["maps"] : Json::Value::nullSingleton();
        const Json::Value& base = maps.isObject() ? maps["map_base"] : Json::Value::nullSingleton();
        const Json::Value& mapLevels = base.isObject() ? base["level"] : Json::Value::nullSingleton();
        if (mapLevels.isObject())
            ApplyRemoteMapLevel(mapLevels[std::to_string(_levelNumber)]);
    }
    return true;
}

// The three are judged together after the zeros are filled in. With 100, 200 and 300 in place, (0,
// 250, 0) is taken as 100, 250, 300, while (0, 400, 0) changes nothing because 400 is not below
// 300.
void MapDescriptionLevelDetails::SetScoreThresholds(int32_t _bronze, int32_t _silver, int32_t _gold)
{
    const uint32_t bronze = uint32_t(_bronze != 0 ? _bronze : bronzeScore);
    const uint32_t silver = uint32_t(_silver != 0 ? _silver : silverScore);
    const uint32_t gold = uint32_t(_gold != 0 ? _gold : goldScore);
    // Testing bronze for 0 is enough, as silver and gold must both be larger. The comparison is
    // unsigned, so a negative number counts as a very large one.
    if (bronze == 0 || !(bronze < silver && silver < gold))
        return;
    bronzeScore = int32_t(bronze);
    silverScore = int32_t(silver);
    goldScore = int32_t(gold);
}

void MapDescriptionLevelDetails::SetShots(int32_t _shots)
{
    if (_shots != 0)
        shots = _shots;
}

// Needs columns from a loaded level, as the text carries no width. With 11 columns, 33 kinds give
// 3 rows, while 34 kinds are ignored and the board stays as it was.
void MapDescriptionLevelDetails::SetBubbles(const std::string& _text)
{
    const std::vector<std::string> tokens = Tokens(_text, ',');
    const int32_t width = int16_t(columns);
    const int32_t count = int32_t(tokens.size());
    if (count == 0 || width <= 0 || count % width != 0 || count < width)
        return;
    // The row count changes together with the cells; GetLevelData hands both out as a pair.
    rows = count / width;
    cells.clear();
    for (const std::string& token : tokens)
        cells.push_back(CellKind(token));
    cellsOverridden = true;
}

void MapDescriptionLevelDetails::SetRandomColours(const std::string& _text)
{
    // Unlike the other lists, empty text counts here: it sets an empty list that is marked as
    // overridden.
    randomColoursOverridden = true;
    randomColours.clear();
    for (const std::string& token : Tokens(_text, ','))
        randomColours.push_back(CellKind(token));
}

void MapDescriptionLevelDetails::SetMovingRocks(const std::string& _text)
{
    if (_text.empty())
        return;
    movingRocks = Positions(_text);
    // Set even when the text held no piece, as in ")"; the empty list then replaces the file's
    // rocks.
    movingRocksOverridden = true;
}

void MapDescriptionLevelDetails::SetJellies(const std::string& _text)
{
    if (_text.empty())
        return;
    jellies = Positions(_text);
    jelliesOverridden = true;
}

void MapDescriptionLevelDetails::SetLevelTip(const std::string& _text)
{
    if (!_text.empty())
        levelTip = _text.c_str();
}

void MapDescriptionLevelDetails::SetSkipRules(bool _allowed, int32_t _minGems, int32_t _minGold,
                                              int32_t _consecutiveLost)
{
    // Switching skipping off with three zeros is not caught by this test and is stored.
    if (_allowed && _minGems == 0 && _minGold == 0 && _consecutiveLost == 0)
        return;
    skipAllowed = _allowed;
    skipMinGemsSpent = _minGems;
    skipMinGoldSpent = _minGold;
    skipNumConsecutiveLost = _consecutiveLost;
}

// Works through the setters, so their own checks still apply. A value that is absent or of the
// wrong type leaves the current one.
void MapDescriptionLevelDetails::ApplyRemoteMapLevel(const Json::Value& _entry)
{
    if (!_entry.isObject())
        return;
    // Negative scores become 0, which SetScoreThresholds reads as "keep". Without the clamp a gold
    // score of -1 would compare as the largest unsigned number and be accepted.
    const auto score = [&](const char* _key) { return std::max(Override(_entry, _key, 0), 0); };
    const int32_t bronze = score("bronzeScore");
    const int32_t silver = score("silverScore");
    const int32_t gold = score("goldScore");
    if (bronze != 0 || silver != 0 || gold != 0)
        SetScoreThresholds(bronze, silver, gold);
    // SetShots takes any number but 0, so negative counts have to be stopped here.
    if (const int32_t count = Override(_entry, "numShots", 0); count > 0)
        SetShots(count);
    // An absent text turns into "", which the bubble, rock, jelly and tip setters all ignore.
    const auto text = [&](const char* _key) { return _entry[_key].isString() ? _entry[_key].asString() : ""; };
    SetBubbles(text("bubbles"));
    SetMovingRocks(text("movingRocks"));
    SetJellies(text("jellies"));
    // Checked separately because SetRandomColours would take the "" of an absent key as an order
    // to clear the list.
    if (_entry["randomTypes"].isString())
        SetRandomColours(text("randomTypes"));
    SetLevelTip(text("levelTip"));

    // Starts from the rules in force, so an entry that names one of them keeps the other three. On
    // a freshly loaded level "skipAllowed": true alone has no effect, as SetSkipRules refuses it
    // with three zeros.
    bool allowed = skipAllowed;
    int32_t gems = skipMinGemsSpent;
    int32_t goldSpent = skipMinGoldSpent;
    int32_t lost = skipNumConsecutiveLost;
    bool changed = false;
    if (_entry["skipAllowed"].isBool()) {
        allowed = _entry["skipAllowed"].asBool();
        changed = true;
    }
    for (auto [key, value] : {std::pair{"skipMinGemsSpent", &gems}, std::pair{"skipMinGoldSpent", &goldSpent}}) {
        if (_entry[key].isIntegral()) {
            *value = int32_t(_entry[key].asLargestUInt());
            changed = true;
        }
    }
    if (_entry["skipNumConsecutiveLost"].isIntegral()) {
        lost = int32_t(_entry["skipNumConsecutiveLost"].asLargestInt());
        changed = true;
    }
    if (changed)
        SetSkipRules(allowed, gems, goldSpent, lost);
}

// Overwrites the live values and leaves the saved ones alone, so RestoreLevelBalance can undo it.
// The scores come in the order bronze, silver, gold, feather, and the last one goes to all four
// feather slots.
void MapDescriptionLevelDetails::ApplyLevelBalance(const LevelBalance& _balance)
{
    if (!loaded)
        return;
    shots = _balance.moves;
    bronzeScore = _balance.scores[0];
    silverScore = _balance.scores[1];
    goldScore = _balance.scores[2];
    std::fill(std::begin(featherScores), std::end(featherScores), _balance.scores[3]);
}

void MapDescriptionLevelDetails::RestoreLevelBalance()
{
    if (!loaded)
        return;
    shots = savedShots;
    goldScore = savedGoldScore;
    silverScore = savedSilverScore;
    bronzeScore = savedBronzeScore;
    std::fill(std::begin(featherScores), std::end(featherScores), savedFeatherScore);
}

bool MapDescriptionLevelDetails::GetLevelData(std::vector<int32_t>& _cells, int32_t& _rows,
                                              std::vector<PositionTemplate<short>>& _rocks,
                                              std::vector<PositionTemplate<short>>& _jellies) const
{
    // A level loaded from a given file keeps that path; otherwise the path is made afresh, and
    // checked again, from the current names.
    std::string path = boundFile;
    if (!loaded || (path.empty() && !MakeLevelPath(mapFolder, levelName, path)))
        return false;
    LevelData level;
    if (!level.Load(levelNumber, path))
        return false;
    // The list in this object is copied, as the method is const and can be called again; the
    // file's list is moved out of the local record.
    _cells = cellsOverridden && !cells.empty() ? cells : std::move(level.cells);
    if (_cells.empty())
        return false;
    // Uses the same condition as the cells, so the row count always comes from the same source as
    // the list it describes.
    _rows = cellsOverridden && !cells.empty() ? rows : level.rows;
    // Rocks and jellies follow their flag alone, so an overridden empty list means none on the
    // board.
    _rocks = movingRocksOverridden ? movingRocks : std::move(level.movingRocks);
    _jellies = jelliesOverridden ? jellies : std::move(level.jellies);
    return true;
}

} // namespace Kelvane::Fizzgrove
