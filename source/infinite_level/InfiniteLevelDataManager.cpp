/*
 * Loads the endless mode's settings from its JSON file, lets remote settings replace whole blocks,
 * and answers reward queries from the result. ReadJSON gets and parses the text, then Read picks
 * the source of each block and passes it to the reader for that part. Some parts return to
 * defaults when their block is missing, others keep what an earlier read left, so the outcome of a
 * second read depends on the part. The reward queries work on the two random reward tables, either
 * of which may be absent.
 */
#include "source/infinite_level/InfiniteLevelDataManager.h"

#include "engine/Core/Log.h"
#include "engine/IO/FileUtils.h"
#include "source/SpecialEvent/CollectionRewardTier.h"
#include "source/infinite_level/InfiniteLevelUtils.h"
#include "source/network/InAppPurchase/Shop/RewardBundle.h"
#include "source/state/RemoteSettingAt.h"

#include <json/json.h>

namespace Kelvane::Fizzgrove {

namespace {

constexpr const char* kUnreadable = "InfiniteLevelManager ReadJSON - Couldn't load InfiniteLevel JSON";
constexpr const char* kUnknownRecurrence = "InfiniteLevelDataManager::GetRewardTier Unknown eInfiniteLevelRecurrence type!";

// A number or bool read as unsigned; 0 for anything else or a number out of range.
uint16_t StartDayOf(const Json::Value& _value)
{
    if (_value.isBool())
        return uint16_t(_value.asBool());
    if (_value.isUInt())
        return uint16_t(_value.asUInt());
    if (_value.isInt())
        return uint16_t(_value.asInt());
    // Reached by doubles with a fraction, since jsoncpp already counts 3.0 as an integer; 3.7
    // gives 3. The range is tested first because converting a double that does not fit uint16_t is
    // undefined.
    if (_value.isDouble() && _value.asDouble() >= 0.0 && _value.asDouble() < 65536.0)
        return uint16_t(_value.asDouble());
    return 0;
}

} // namespace

InfiniteLevelDataManager::InfiniteLevelDataManager() = default;

InfiniteLevelDataManager::~InfiniteLevelDataManager() = default;

InfiniteLevelDataManager& InfiniteLevelDataManager::GetInstance()
{
    static InfiniteLevelDataManager s_instance;
    return s_instance;
}

// Returns false only when the file cannot be read; values from an earlier read then stay, but the
// mode is marked unavailable. Text that does not parse still counts as available, with an empty
// document in place of the file, so remote blocks can apply even then.
bool InfiniteLevelDataManager::ReadJSON()
{
    char* text = nullptr;
    size_t size = 0;
    if (!Engine::FileUtils::ReadTextFile(kFileName, text, size)) {
        // Without its data the mode cannot run: it stays off rather than stopping the game.
        Engine::LogError(kUnreadable);
        m_available = false;
        return false;
    }
    Json::Value file;
    std::string error;
    if (!Engine::FileUtils::ParseJson(text, size, true, file, error)) {
        Engine::LogError((std::string(kFileName) + ": " + error + "; every block takes its defaults").c_str());
        // Drops whatever the parser may have stored before it failed, so no half-read block gets
        // through.
        file = Json::Value();
    }
    // ReadTextFile hands over an array that the caller must free; parsing is finished with it
    // here.
    delete[] text;
    Read(file, RemoteSettingAt({}));
    m_available = true;
    return true;
}

void InfiniteLevelDataManager::Read(const Json::Value& _file, const Json::Value& _remote)
{
    // Chooses the source per block. An override wins as a whole: if the remote has
    // "InfiniteLevel_TicketData", "TicketData" is looked up inside it, and anything missing there
    // is not filled in from the file. An override that is not an object gives null. The result
    // refers into _file or _remote rather than copying, so it is valid only while they are.
    const auto block = [&](const char* _override, const char* _key) -> const Json::Value& {
        const Json::Value& source = _remote.isObject() && _remote.isMember(_override) ? _remote[_override] : _file;
        return source.isObject() ? source[_key] : Json::Value::nullSingleton();
    };
    const Json::Value& rewards = block("InfiniteLevel_RewardTiers", "RewardTierData");
    if (rewards.isObject()) {
        // The key's spelling is part of the data format and must match the file. A table is
        // replaced only if its key is present; otherwise the previous one stays.
        if (rewards.isMember("dailRandomRewards"))
            m_rewardTiers.dailRandomRewards =
                std::make_unique<RewardRandomiser<ICollectionRewardTier>>(rewards["dailRandomRewards"]);
        if (rewards.isMember("weeklyRandomRewards"))
            m_rewardTiers.weeklyRandomRewards =
                std::make_unique<RewardRandomiser<RewardBundle>>(rewards["weeklyRandomRewards"]);
    }
    m_levelData.ReadBucket(block("InfiniteLevel_BucketData", "BucketData"), kFileName);
    ReadWeeklyFeature(block("InfiniteLevel_WeeklyFeatureData", "WeeklyFeatureData"));
    m_levelData.ReadConstruction(block("InfiniteLevel_LevelConstructionData", "LevelConstructionData"), kFileName);
    ReadTickets(block("InfiniteLevel_TicketData", "TicketData"));
    m_levelData.ReadDebug(block("InfiniteLevel_DebugMetaData", "DebugMetaData"), kFileName);
}

// A missing block changes nothing here, unlike ReadTickets, which goes back to defaults.
void InfiniteLevelDataManager::ReadWeeklyFeature(const Json::Value& _block)
{
    if (!_block.isObject())
        return;
    // Only the keys present change: the others keep the previous read's values.
    if (_block.isMember("isEnabled"))
        m_weeklyFeature.isEnabled = _block["isEnabled"].isBool() && _block["isEnabled"].asBool();
    if (_block.isMember("showRealLeaderboard"))
        m_weeklyFeature.showRealLeaderboard =
            _block["showRealLeaderboard"].isBool() && _block["showRealLeaderboard"].asBool();
    if (_block.isMember("resetPeriodMinutes")) {
        // The fallback is 7 * 24 * 60 = 10080 minutes, one week. It applies to a value of the
        // wrong type, not to a missing key, which leaves the earlier period in place.
        const int32_t minutes = InfiniteLevelData::IntegerOr(_block["resetPeriodMinutes"], 10080);
        m_weeklyFeature.resetPeriodMinutes = uint32_t(minutes);
    }
    if (_block.isMember("startDay")) {
        m_weeklyFeature.startDay = StartDayOf(_block["startDay"]);
    }
}

// Sets all four values on each call, so a missing or malformed block resets them to their
// defaults.
void InfiniteLevelDataManager::ReadTickets(const Json::Value& _block)
{
    const Json::Value& block = _block.isObject() ? _block : Json::Value::nullSingleton();
    m_tickets.startingTickets = InfiniteLevelData::IntegerOr(block["startingTickets"], 0);
    m_tickets.freeTickets = InfiniteLevelData::IntegerOr(block["freeTickets"], 1);
    m_tickets.refreshPeriodSeconds = InfiniteLevelData::IntegerOr(block["refreshPeriodSeconds"], 1);
    m_tickets.ticketCost = InfiniteLevelData::IntegerOr(block["ticketCost"], 10);
}

// Returns one list per entry of _tiers, in the same order, so callers can match them by position:
// {2, -1, 0} gives three lists, the middle one empty. A missing table or item also gives an empty
// list. An unknown recurrence gives no lists at all.
std::vector<std::vector<RewardUIData>> InfiniteLevelDataManager::GetRewardTier(int32_t _recurrence,
                                                                               const std::vector<int32_t>& _tiers) const
{
    std::vector<std::vector<RewardUIData>> tiers;
    if (_recurrence != InfiniteLevelUtils::eRecurrence_Daily && _recurrence != InfiniteLevelUtils::eRecurrence_Weekly) {
        Engine::LogError(kUnknownRecurrence);
        return tiers;
    }
    for (const int32_t index : _tiers) {
        std::vector<RewardUIData>& rewards = tiers.emplace_back();
        if (index < 0)
            continue;
        if (_recurrence == InfiniteLevelUtils::eRecurrence_Weekly) {
            const RewardBundle* bundle =
                m_rewardTiers.weeklyRandomRewards ? m_rewardTiers.weeklyRandomRewards->GetItem(size_t(index)) : nullptr;
            // A weekly item is a bundle that can add several rewards to the tier, while a daily
            // item adds one. The null test in the condition makes a missing bundle run zero
            // rounds.
            for (uint32_t i = 0; bundle != nullptr && i < bundle->GetCount(); ++i) {
                const ICollectionRewardTier* reward = bundle->GetItem(i);
                rewards.push_back(RewardUtils::GetRewardUIData(reward->GetRewardId(), reward->GetAmount()));
            }
        } else if (m_rewardTiers.dailRandomRewards) {
            if (const ICollectionRewardTier* reward = m_rewardTiers.dailRandomRewards->GetItem(size_t(index)))
                rewards.push_back(RewardUtils::GetRewardUIData(reward->GetRewardId(), reward->GetAmount()));
        }
    }
    return tiers;
}

// Answers 0xFFFFFFFF, the largest uint32_t, when there is no requirement to give: an unknown
// recurrence, a negative index or a table that was not loaded. No count of that type can exceed
// it, whereas 0 would look like a requirement already met.
uint32_t InfiniteLevelDataManager::GetRewardRequirement(int32_t _recurrence, int32_t _index) const
{
    if (_recurrence != InfiniteLevelUtils::eRecurrence_Daily && _recurrence != InfiniteLevelUtils::eRecurrence_Weekly) {
        Engine::LogError(kUnknownRecurrence);
        return 0xFFFFFFFFu;
    }
    if (_index < 0)
        return 0xFFFFFFFFu;
    if (_recurrence == InfiniteLevelUtils::eRecurrence_Weekly)
        return m_rewardTiers.weeklyRandomRewards ? m_rewardTiers.weeklyRandomRewards->GetRequirement(size_t(_index))
                                                 : 0xFFFFFFFFu;
    return m_rewardTiers.dailRandomRewards ? m_rewardTiers.dailRandomRewards->GetRequirement(size_t(_index)) : 0xFFFFFFFFu;
}

} // namespace Kelvane::Fizzgrove
