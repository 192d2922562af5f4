/*
 * Combines a built-in boost catalogue with prices, a lives pack and continue amounts from the
 * remote settings. UpdatePricesFromRemoteSettings rewrites the prices and the pack in one shared
 * RemoteValues record, using built-in numbers where a remote one fails, then calls the installed
 * hook. The offer and pack getters read that record and not the settings, so a changed setting
 * shows only after the next update. The continue getters instead consult the settings when asked
 * and use the record to remember their last count.
 */
#include "source/Questbook/GameSettings.h"

#include "engine/Core/Assert.h"
#include "source/state/RemoteSettingAt.h"

#include <json/value.h>

#include <algorithm>
#include <array>
#include <iterator>

namespace Kelvane::Fizzgrove::GameSettings {

namespace {

constexpr uint32_t kFireballIcon = 0x2A5BA01C;
constexpr uint32_t kRainbowIcon = 0x8811099C;
constexpr uint32_t kEagleEyeIcon = 0xF0E56036;

struct BoostRow {
    // Also the key of the boost's remote gold price, so renaming a row here detaches it from that
    // price.
    const char* name;
    uint32_t iconId;
    int32_t goldPrice;
    int32_t unlockLevel;
    int32_t powerUpId;
    const char* description;
};

// By boost index; 12 and 13 repeat the names (and prices) of 6 and 7.
constexpr BoostRow kBoostRows[] = {
    {"", 0, 0, 2147483647, 0, ""},
    {"Line Extension", 0, 1000, 7, 1, "Extends the aiming line"},
    {"Treasure Seed", 0, 1000, 20, 2, "Create x treasure bubbles after x shots"},
    {"Extra Bubbles", 0, 20, 12, 3, "Adds Extra Bubbles"},
    {"Extra Time", 0, 20, 14, 4, "Adds Extra Time"},
    {"ColourCrush", 0, 1, 24, 5, "Fills the anger meter"},
    {"Fireball", kFireballIcon, 9, 20, 6, "Pops all bubbles it connects with"},
    {"RainbowBubble", kRainbowIcon, 6, 10, 7, "Match with any colour"},
    {"EagleEye", kEagleEyeIcon, 1, 15, 8, "Eagle Eye"},
    {"ContinueBubbles", 0, 12, 1, 9, "Adds Extra Bubbles"},
    {"ContinueTime", 0, 12, 1, 10, "Adds Extra Time"},
    {"BirdBoost", 0, 0, 0, 11, "Unleash this Bird's special power"},
    {"Fireball", kFireballIcon, 9, 20, 12, "Pops all bubbles it connects with"},
    {"RainbowBubble", kRainbowIcon, 6, 10, 7, "Match with any colour"},
};
// Taken from the table, so a new row widens the price array, the loops and the index check
// together.
constexpr int32_t kBoostCount = int32_t(std::size(kBoostRows));

constexpr int32_t kDefaultContinueBubbles = 5;
constexpr int32_t kDefaultContinueSeconds = 20;
// The level kind whose continue bubbles come from the caller, not the settings.
constexpr int32_t kOverriddenContinueKind = 2;

bool IsBoostIndex(int32_t _boostIndex)
{
    return _boostIndex >= 0 && _boostIndex < kBoostCount;
}

// What the last price update and the last continue reads left.
struct RemoteValues {
    // Starts from the catalogue, so offers have a price before the first update.
    std::array<int32_t, kBoostCount> goldPrices = StartPrices();
    LivesPack livesPack;
    PriceDependentsRefresh refreshDependents = nullptr;
    int32_t continueBubbles = 0;
    int32_t continueSeconds = 0;

    static std::array<int32_t, kBoostCount> StartPrices()
    {
        std::array<int32_t, kBoostCount> prices{};
        for (int32_t index = 0; index < kBoostCount; ++index)
            prices[size_t(index)] = kBoostRows[index].goldPrice;
        return prices;
    }
};

RemoteValues& Values()
{
    static RemoteValues s_values;
    return s_values;
}

// A JSON integer of signed type that fits 32 bits and is above 0; else 0. Reals,
// booleans and texts fail.
int32_t PositiveInteger(const Json::Value& _value)
{
    // The type test is needed because isInt also accepts a real with a whole value, such as 9.0.
    // isInt then turns away 3000000000 before asInt, which fails on a number outside 32 bits.
    if (_value.type() != Json::intValue || !_value.isInt() || _value.asInt() <= 0)
        return 0;
    return _value.asInt();
}

// A member of an object (null for anything else) or null.
const Json::Value& Member(const Json::Value& _object, const char* _key)
{
    return _object.isObject() ? _object[_key] : Json::Value::nullSingleton();
}

// Any numeric value, booleans too, as the JSON library converts it to an integer;
// 0 for anything else, a number out of the 32-bit range or below 0 (a continue
// never takes bubbles or seconds away).
int32_t ContinueCount(const Json::Value& _value)
{
    // Must pass before asInt, which fails on a number out of range. A real loses its fraction: 7.9
    // gives 7, and 0.5 gives 0, which the callers replace with their default.
    if (!(_value.isNumeric() || _value.isBool()) || !_value.isConvertibleTo(Json::intValue))
        return 0;
    return std::max(_value.asInt(), 0);
}

void ReadGoldPrices()
{
    RemoteValues& values = Values();
    const Json::Value& gold = RemoteSettingAt({"prices", "gold"});
    for (int32_t index = 1; index < kBoostCount; ++index) {
        const int32_t price = PositiveInteger(Member(gold, kBoostRows[index].name));
        // Falls back to the catalogue and not to the previous price, so a withdrawn override does
        // not linger. Rows 6 and 12 share the key "Fireball": a remote 15 sets both, a remote 0
        // puts both at 9.
        values.goldPrices[size_t(index)] = price > 0 ? price : kBoostRows[index].goldPrice;
    }
}

void ReadLivesPack()
{
    LivesPack& pack = Values().livesPack;
    // Reset first, so a missing or failing offer leaves the built-in 5 lives for 10 gold and not
    // the pack of an earlier update.
    pack = LivesPack();
    const Json::Value& offer = Member(RemoteSettingAt({"prices", "lives"}), GetLivesPackKey(0).CStr());
    const int32_t num = PositiveInteger(Member(offer, "num"));
    const int32_t cost = PositiveInteger(Member(offer, "cost"));
    // Both numbers must pass, so a remote amount is not paired with the built-in cost: num 8
    // without a cost still gives 5 for 10.
    if (num > 0 && cost > 0)
        pack = LivesPack{num, cost, cost, num, false};
}

} // namespace

const std::map<int32_t, BoostDefinition>& GetBoostDefinitions()
{
    static const std::map<int32_t, BoostDefinition> s_definitions = [] {
        std::map<int32_t, BoostDefinition> definitions;
        // Row 0 is the default record.
        definitions.emplace(0, BoostDefinition());
        for (int32_t index = 1; index < kBoostCount; ++index) {
            const BoostRow& row = kBoostRows[index];
            // Both price fields take the catalogue price. Remote prices do not reach these
            // records; GetBoostDefinition has the current one.
            definitions.emplace(index, BoostDefinition{row.iconId, row.goldPrice, row.goldPrice, row.unlockLevel,
                                                       row.powerUpId, row.name});
        }
        return definitions;
    }();
    return s_definitions;
}

Engine::String GetBoostName(int32_t _boostIndex)
{
    return IsBoostIndex(_boostIndex) ? kBoostRows[_boostIndex].name : "";
}

Engine::String GetBoostDescription(int32_t _boostIndex)
{
    return IsBoostIndex(_boostIndex) ? kBoostRows[_boostIndex].description : "";
}

int32_t GetBoostIdByName(const Engine::String& _name)
{
    // Searches upward and stops at the first match, so "Fireball" gives 6 and not 12. Row 0 is
    // left out because 0 is the answer for no match.
    for (int32_t index = 1; index < kBoostCount; ++index)
        if (_name == kBoostRows[index].name)
            return index;
    return 0;
}

BoostOffer GetBoostDefinition(int32_t _boostIndex)
{
    // Callers must pass a valid index, as the array access below makes no check of its own.
    KELVANE_ASSERT(IsBoostIndex(_boostIndex), "Questbook/GameSettings");
    return BoostOffer{_boostIndex, 2, Values().goldPrices[size_t(_boostIndex)], Engine::String()};
}

const LivesPack* GetLivesPack(int32_t _index)
{
    // The address stays the same while updates overwrite the pack behind it, so a kept pointer
    // shows the new numbers.
    return _index == 0 ? &Values().livesPack : nullptr;
}

Engine::String GetLivesPackKey(int32_t _index)
{
    return _index == 0 ? "pack1" : "";
}

void UpdatePricesFromRemoteSettings()
{
    ReadGoldPrices();
    ReadLivesPack();
    // Runs last, so that whatever it refreshes finds both the new prices and the new pack.
    if (PriceDependentsRefresh refresh = Values().refreshDependents)
        refresh();
}

void SetPriceDependentsRefresh(PriceDependentsRefresh _refresh)
{
    // Only stores the hook; prices already updated do not trigger it until the next update.
    Values().refreshDependents = _refresh;
}

int32_t GetContinueBubbleCount(int32_t _levelKind, int32_t _override)
{
    RemoteValues& values = Values();
    if (_levelKind == kOverriddenContinueKind) {
        // Stored as well as returned: after an override of 8, a call for another level kind
        // answers 8 while "game" is missing.
        values.continueBubbles = _override;
        return _override != 0 ? _override : kDefaultContinueBubbles;
    }
    const Json::Value& game = RemoteSettingAt({"game"});
    // A missing section keeps the last count, but a section without the key counts as 0 and so
    // yields the default of 5.
    if (!game.isNull())
        values.continueBubbles = ContinueCount(Member(game, "continueBubbleCount"));
    return values.continueBubbles != 0 ? values.continueBubbles : kDefaultContinueBubbles;
}

int32_t GetContinueTimeCount()
{
    RemoteValues& values = Values();
    const Json::Value& game = RemoteSettingAt({"game"});
    if (!game.isNull())
        values.continueSeconds = ContinueCount(Member(game, "continueTimeCount"));
    return values.continueSeconds != 0 ? values.continueSeconds : kDefaultContinueSeconds;
}

} // namespace Kelvane::Fizzgrove::GameSettings
