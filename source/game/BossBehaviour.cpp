/*
 * Loads a boss's schedule from a JSON file and steps through it turn by turn. Three lists, for the
 * shots before a turn, the bubbles thrown and their types, are filled by Read, set to a first
 * choice by Start and moved on together by Advance. Reading leaves no list empty, whatever the
 * file holds, and Start and Next depend on that. Each list keeps a copy of its chosen entry in
 * current, which has to be refreshed whenever the entries change.
 */
#include "source/game/BossBehaviour.h"

#include "engine/Core/Log.h"
#include "engine/Core/Random.h"
#include "engine/IO/FileUtils.h"
#include "engine/IO/PathNames.h"
#include "source/game/levelfile/LevelFileRules.h"

#include <json/json.h>

#include <algorithm>

namespace Kelvane::Fizzgrove {

namespace {

constexpr const char* kFolder = "boss_behaviours/";
constexpr const char* kDefaultFile = "boss_behaviours/default.itx";
constexpr uint32_t kDefaultCount = 5;

// Names a behaviour file may give its bubbles, with their level cell codes.
const std::pair<const char*, int32_t> kBubbleNames[] = {
    {"aqua", 1}, {"blue", 2}, {"green", 3}, {"orange", 4},
    {"pink", 5}, {"purple", 6}, {"dud", 7}, {"yellow", 8},
    {"spike", 21}, {"cursed", 24}, {"starfish", 26}, {"glass", 0x4021},
    {"wood", 0x8021}, {"stone", 0x10021}, {"cloudy", 0x80C}, {"cloudy_bomb", 0x80B},
    {"honey", 0x2000C}, {"honey_bomb", 0x2000B}, {"bomb", 11}, {"blitz", 22},
    {"fizz_fruit", 49}, {"spin_fruit", 50}, {"mushroom", 13}, {"sandstorm", 40},
    {"plus", 43}, {"minus", 44}, {"ash", 42}, {"splash", 18},
    {"lava00", 0x240029}, {"lava01", 0x880029}, {"lava02", 0x500029}, {"lava03", 0xC40029},
    {"lava04", 0x380029}, {"lava05", 0xFC0029},
};

// Letters, digits, '_' and '-' only: nothing that could leave the folder or name a scheme.
bool IsBehaviourName(const std::string& _name)
{
    return !_name.empty() && std::all_of(_name.begin(), _name.end(), [](char _c) {
        return (_c >= 'a' && _c <= 'z') || (_c >= 'A' && _c <= 'Z') || (_c >= '0' && _c <= '9') || _c == '_' ||
               _c == '-';
    });
}

bool ReadObject(const std::string& _path, Json::Value& _root)
{
    // A file whose top level is an array is refused here, because looking up a key by name is an
    // error in JsonCpp on anything but an object or null.
    return Engine::FileUtils::LoadJsonFile(_path, _root) && _root.isObject();
}

bool ReadFlag(const Json::Value& _root, const char* _key)
{
    // A missing key reads as null and so as false; the number 1 or the text "true" also counts as
    // false.
    const Json::Value& value = _root[_key];
    return value.isBool() && value.asBool();
}

// Makes the first choice. A random list draws already here, while an ordered one begins at its
// first entry, which Next would step past.
template <typename T>
void Start(ChoiceList<T>& _list)
{
    _list.initialised = true;
    if (_list.randomise) {
        _list.Next();
    } else {
        _list.index = 0;
        _list.current = _list.entries.front();
    }
}

} // namespace

const BossBehaviour::BubbleType BossBehaviour::kDefaultBubble{1, BubbleBase::eBubbleColour_Aqua,
                                                             BubbleBase::kCloudModifier, 0};

// An ordered list stops at its last entry instead of starting over: 3, 2, 1 gives 3, 2, 1, 1, 1. A
// random list may repeat an entry, and its draw must stay below count. On an empty list count - 1
// would wrap round to a huge index.
template <typename T>
void ChoiceList<T>::Next()
{
    const uint32_t count = uint32_t(entries.size());
    if (randomise)
        index = uint32_t(Engine::RandomRange(0, int32_t(count)));
    else
        index = std::min(index + 1, count - 1);
    current = entries[index];
}

// Next is defined in this source file, so other files can link it only for the types listed here;
// a list of a new type needs its own line.
template struct ChoiceList<uint32_t>;
template struct ChoiceList<BubbleBase::BubbleType>;

BossBehaviour::BossBehaviour(const std::string& _name)
{
    for (const auto& [name, code] : kBubbleNames)
        bubbleNames.emplace(name, code);

    Json::Value root;
    bool read = false;
    if (IsBehaviourName(_name)) {
        read = ReadObject(kFolder + _name + ".itx", root);
    } else if (!_name.empty()) {
        Engine::LogError(("boss behaviour \"" + Engine::LoggableName(_name) +
                          "\": not a plain name (letters, digits, '_', '-'); the default behaviour is read")
                             .c_str());
    }
    // The default file is tried when the name is empty, refused or cannot be read. If that fails
    // too, an empty object lets Read fill in the built-in values: 5 for both counts and the
    // default bubble.
    if (!read && !ReadObject(kDefaultFile, root)) {
        Engine::LogError((std::string(kDefaultFile) + ": missing or not a JSON object; the boss keeps its defaults")
                             .c_str());
        root = Json::Value(Json::objectValue);
    }
    Read(root);

    Start(playerShotsBeforeTurn);
    Start(numberShotsFired);
    Start(possibleBubbleTypes);
    shotsUntilTurn = int32_t(playerShotsBeforeTurn.current);
}

void BossBehaviour::Read(const Json::Value& _root)
{
    playerShotsBeforeTurn.randomise = ReadFlag(_root, "randomise_player_shots");
    ReadCounts(_root["player_shots_before_turn"], playerShotsBeforeTurn);
    numberShotsFired.randomise = ReadFlag(_root, "randomise_shots_fired");
    ReadCounts(_root["number_shots_fired"], numberShotsFired);
    possibleBubbleTypes.randomise = ReadFlag(_root, "randomise_bubble_types");
    ReadBubbles(_root["possible_bubble_types"]);
}

// Zeros and values that are not integers are left out, so [3, 0, "x"] yields just 3. A -1 is
// stored as 4294967295 and becomes -1 again when it is copied to shotsUntilTurn.
void BossBehaviour::ReadCounts(const Json::Value& _list, ChoiceList<uint32_t>& _into) const
{
    if (_list.isArray()) {
        for (const Json::Value& value : _list) {
            // Negative counts stay: a countdown from one never asks for a turn.
            if (IsLevelInteger(value) && value.asInt() != 0)
                _into.entries.push_back(uint32_t(value.asInt()));
        }
    }
    if (_into.entries.empty())
        _into.entries.push_back(kDefaultCount);
}

void BossBehaviour::ReadBubbles(const Json::Value& _list)
{
    std::vector<BubbleType>& entries = possibleBubbleTypes.entries;
    if (_list.isArray()) {
        for (const Json::Value& value : _list) {
            if (value.isString() && !value.asString().empty()) {
                const auto named = bubbleNames.find(value.asString());
                if (named == bubbleNames.end()) {
                    // An unknown name still takes a place in the list, so the entries after it
                    // keep their turns.
                    entries.push_back(kDefaultBubble);
                    continue;
                }
                BubbleType bubble = BubbleBase::FromLevelCode(named->second);
                // The colour is overwritten for these two modifiers whatever the code held, while
                // a numeric code below gets aqua only if it has no colour.
                if (bubble.flags == BubbleBase::kHoneyModifier || bubble.flags == BubbleBase::kCloudModifier)
                    bubble.colour = BubbleBase::eBubbleColour_Aqua;
                entries.push_back(bubble);
            } else if (IsLevelInteger(value) && value.asInt() > 0) {
                BubbleType bubble = BubbleBase::FromLevelCode(value.asInt());
                // A code that names no bubble (logged by the decoder) throws nothing.
                if (bubble.kind == 0)
                    continue;
                if (bubble.colour == 0)
                    bubble.colour = BubbleBase::eBubbleColour_Aqua;
                entries.push_back(bubble);
            }
        }
    }
    if (entries.empty())
        entries.push_back(kDefaultBubble);
}

// Lists of different lengths do not wait for each other; a short ordered one stays on its last
// entry while the others go on.
void BossBehaviour::Advance()
{
    playerShotsBeforeTurn.Next();
    numberShotsFired.Next();
    possibleBubbleTypes.Next();
    shotsUntilTurn = int32_t(playerShotsBeforeTurn.current);
}

// Rewrites the entries in place, so it should run once per loaded schedule: with the map 1 to 3
// and 3 to 2, a second call would turn a former 1 into 2. A colour the map lacks becomes 0.
void BossBehaviour::RemapColours(const std::map<int32_t, int32_t>& _colourMap)
{
    for (BubbleType& bubble : possibleBubbleTypes.entries) {
        if (bubble.kind != 1)
            continue;
        const auto mapped = _colourMap.find(bubble.colour);
        bubble.colour = mapped != _colourMap.end() ? mapped->second : 0;
    }
    // The current bubble is a copy made before the remap, so it is taken again from the same
    // index.
    possibleBubbleTypes.current = possibleBubbleTypes.entries[possibleBubbleTypes.index];
}

} // namespace Kelvane::Fizzgrove
