/*
 * Builds a display name from a seed by drawing one word from each of two lists. Load parses the
 * file and passes it to Read, which refills the lists that GenerateName draws from. The lists are
 * shared by the whole process, so Read must not run while a name is being made.
 */
#include "source/infinite_level/LeaderboardNameGeneration.h"

#include "engine/Core/Log.h"
#include "engine/Core/Random.h"
#include "engine/IO/FileUtils.h"

#include <json/json.h>

#include <algorithm>

namespace Kelvane::Fizzgrove::LeaderboardNameGeneration {

namespace {

constexpr uint32_t kMaximumLength = 17;

std::vector<std::string>& Prefixes()
{
    static std::vector<std::string> s_prefixes;
    return s_prefixes;
}

std::vector<std::string>& Postfixes()
{
    static std::vector<std::string> s_postfixes;
    return s_postfixes;
}

// UTF-8 code points: every byte but the continuation bytes.
uint32_t CodePoints(const std::string& _text)
{
    return uint32_t(std::count_if(_text.begin(), _text.end(), [](char _c) { return (uint8_t(_c) & 0xC0) != 0x80; }));
}

// Entries that are not strings are skipped: ["Brave", 3] adds one word.
void AppendTexts(const Json::Value& _list, std::vector<std::string>& _into)
{
    for (const Json::Value& word : _list) {
        if (word.isString())
            _into.push_back(word.asString());
    }
}

} // namespace

bool Load()
{
    Json::Value root;
    // A failed load does not reach Read, so the lists stay as they were.
    if (!Engine::FileUtils::LoadJsonFile(kFileName, root)) {
        Engine::LogError("InfiniteLevelManager ReadJSON - Couldn't load InfiniteLevel JSON");
        return false;
    }
    Read(root);
    return true;
}

void Read(const Json::Value& _root)
{
    // Cleared before the type check, so a root that is not an object leaves both lists empty and
    // names become the fallback.
    Prefixes().clear();
    Postfixes().clear();
    if (!_root.isObject())
        return;
    AppendTexts(_root["prefix"], Prefixes());
    AppendTexts(_root["postfix"], Postfixes());
}

std::string GenerateName(int32_t _seed)
{
    const std::vector<std::string>& prefixes = Prefixes();
    const std::vector<std::string>& postfixes = Postfixes();
    if (prefixes.empty() || postfixes.empty())
        return kFallbackName;
    // The generator is local, so a name depends on the seed and the lists alone. Adding or
    // reordering words can change the names that existing seeds give.
    Engine::RandomGenerator random(_seed);
    const std::string& prefix = prefixes[size_t(Engine::RandomRange(random, 0, int32_t(prefixes.size()) - 1))];
    // A prefix past the maximum leaves unsigned room, so every postfix counts.
    const uint32_t room = kMaximumLength - CodePoints(prefix);
    uint32_t fitting = 0;
    // Stops at the first postfix that is too long, which is why the list must be sorted by length.
    // "Sleepy" leaves 17 - 6 = 11, so "Owl", "Heron" and "Kingfisher" (3, 5 and 10) all fit.
    while (fitting < postfixes.size() && CodePoints(postfixes[fitting]) <= room)
        ++fitting;
    // The draw also reaches the first postfix that no longer fits.
    const uint32_t last = std::min<uint32_t>(fitting, uint32_t(postfixes.size()) - 1);
    // With all three fitting, last is min(3, 2) = 2, the final valid index.
    return prefix + " " + postfixes[size_t(Engine::RandomRange(random, 0, int32_t(last)))];
}

} // namespace Kelvane::Fizzgrove::LeaderboardNameGeneration
