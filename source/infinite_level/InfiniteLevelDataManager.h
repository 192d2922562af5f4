#pragma once
#include "source/SpecialEvent/RewardRandomiser.h"
#include "source/SpecialEvent/RewardUtils.h"
#include "source/infinite_level/InfiniteLevelData.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Json {
class Value;
}

namespace Kelvane::Fizzgrove {

class ICollectionRewardTier;
class RewardBundle;

// The endless level mode's tuning, read from "InfiniteLevel.json" and replaced block by
// block by the remote settings' "InfiniteLevel_*" overrides: the construction, bucket and
// debug blocks the segment generator reads, the daily and weekly reward tiers, the weekly
// leaderboard feature and the ticket economy. One per process, kept for its life.
//
// A block comes from the override's object when the remote settings have the key, else
// from the file; an override holds the block under its own key:
//
//   "InfiniteLevel_TicketData": {"TicketData": {"freeTickets": 2}}
class InfiniteLevelDataManager {
public:
    static constexpr const char* kFileName = "InfiniteLevel.json";

    struct RewardTierData {
        std::unique_ptr<RewardRandomiser<ICollectionRewardTier>> dailRandomRewards;
        std::unique_ptr<RewardRandomiser<RewardBundle>> weeklyRandomRewards;
    };
    struct TicketData {
        int32_t startingTickets = 0;
        int32_t freeTickets = 1;
        int32_t refreshPeriodSeconds = 1;
        int32_t ticketCost = 10;
    };
    struct WeeklyFeatureData {
        bool isEnabled = false;
        bool showRealLeaderboard = false;
        uint16_t startDay = 0;
        uint32_t resetPeriodMinutes = 10080;
    };

    InfiniteLevelDataManager();
    ~InfiniteLevelDataManager();
    static InfiniteLevelDataManager& GetInstance();

    // Reads the file and the remote settings' overrides. False, logged, when the file
    // cannot be read: the mode is then off (IsAvailable) until a read succeeds.
    bool ReadJSON();
    // The same from a parsed file root and a remote settings root.
    void Read(const Json::Value& _file, const Json::Value& _remote);
    bool IsAvailable() const { return m_available; }

    // One array per index of _tiers: the bundle's rewards (weekly, 1) or the tier's one
    // reward (daily, 0). An unknown recurrence is logged and gives none.
    std::vector<std::vector<RewardUIData>> GetRewardTier(int32_t _recurrence, const std::vector<int32_t>& _tiers) const;
    // The slot's requirement; 0xFFFFFFFF past the end, without a randomiser or for an
    // unknown recurrence (logged).
    uint32_t GetRewardRequirement(int32_t _recurrence, int32_t _index) const;

    bool IsWeeklyFeatureEnabled() const { return m_weeklyFeature.isEnabled; }
    bool IsRealWeeklyLeaderboardShown() const { return m_weeklyFeature.isEnabled && m_weeklyFeature.showRealLeaderboard; }

    const RewardTierData& GetRewardTierData() const { return m_rewardTiers; }
    const TicketData& GetTicketData() const { return m_tickets; }
    const WeeklyFeatureData& GetWeeklyFeatureData() const { return m_weeklyFeature; }
    // The construction, bucket and debug blocks.
    const InfiniteLevelData& GetLevelData() const { return m_levelData; }

private:
    void ReadWeeklyFeature(const Json::Value& _block);
    void ReadTickets(const Json::Value& _block);

    bool m_available = true;
    RewardTierData m_rewardTiers;
    TicketData m_tickets;
    WeeklyFeatureData m_weeklyFeature;
    InfiniteLevelData m_levelData;
};

} // namespace Kelvane::Fizzgrove
