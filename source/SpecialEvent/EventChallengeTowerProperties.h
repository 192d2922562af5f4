#pragma once
#include "source/SpecialEvent/ChallengeTowerMapReader.h"
#include "source/SpecialEvent/EventCollectionProperties.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Kelvane::Fizzgrove {

// The challenge tower event ("Challenge_Tower"), played on map 9: a short tower of levels read
// from one challenge folder of its content pack, the normal one or, once the normal grand prize
// is collected, the hard one. Progress is the map progress of map 9 in the player's profile;
// the map reader is made on first request and shared with the tower screens.
class EventChallengeTowerProperties : public EventCollectionProperties {
    KELVANE_CLASS(EventChallengeTowerProperties, EventCollectionProperties)

public:
    // The common keys, then "challenge_id", "hard_challenge_id" (an integer, else no hard
    // mode), "lose_life" (a boolean, else true), "total_ad_limit" and "level_ad_limits".
    // A negative challenge number leaves the event without a schedule.
    void ReadSettings(const Json::Value& _entry) override;
    // The chest, envelope and scroll sounds of the tower's popups, while the event is Active.
    void OnActivated() override;
    void OnDeactivated() override;
    // The tower's maps and levels.
    void AddEventDLCPackNames() override { m_eventDLCPackNames.push_back("dlc_event_challenge_tower"); }
    uint32_t GetIconId() const override { return IsHardMode() ? 2217931362u : 4150643464u; }
    uint32_t GetSecondIconId() const override { return IsHardMode() ? 405145397u : 3020938869u; }
    // The "Event_ChallengeTower" resource pack.
    void GetAssetPackIds(std::vector<int32_t>& _packs) const override { _packs.push_back(kAssetPack); }
    bool LoseLifeOnFail() const override { return m_loseLife; }
    using EventProperties::IsScheduleValid;
    bool IsScheduleValid() const override;
    bool IsScheduleValidWithoutDLC() const override;
    // The current challenge's map was read; a missing or broken one keeps the event out of Active.
    // A map that was missing is read again once its file is there (its pack mounted since).
    bool IsContentReady() const override;
    // The tower levels that are unlocked, the one being played included.
    uint32_t GetCollectedCount() const override;
    // The level count of the current map.
    uint32_t GetTargetCount() const override;

    // The local player's tower is in hard mode; every tower piece asks this, never a copy.
    static bool IsHardMode();
    // The reader of the current challenge: the hard one in hard mode, else the normal one.
    // A reader handed out earlier stays valid for whoever holds it.
    std::shared_ptr<ChallengeTowerMapReader> GetMapReader() const;

    int32_t GetChallengeId() const { return m_challengeId; }
    int32_t GetHardChallengeId() const { return m_hardChallengeId; }
    void SetHardChallengeId(int32_t _id) { m_hardChallengeId = _id; }
    uint32_t GetGrandPrizeCount() const { return m_hardChallengeId != 0 ? 2 : 1; }
    // The tiers of prize _requirement (1 normal, 2 hard), borrowed, in list order.
    std::vector<ICollectionRewardTier*> GetGrandPrizeTiers(uint32_t _requirement) const;
    // The prize the current mode plays for: 2 in hard mode, else 1.
    static int32_t GetCurrentPrize() { return IsHardMode() ? kHardPrize : kNormalPrize; }
    int32_t GetTotalAdLimit() const { return m_totalAdLimit; }
    // Continue-by-advert offers allowed on level _level (from 1); 0 beyond the list.
    int32_t GetLevelAdLimit(uint32_t _level) const;

    static constexpr int32_t kAssetPack = 271;
    static constexpr int32_t kNormalPrize = 1;
    static constexpr int32_t kHardPrize = 2;

private:
    bool ChallengeIdsValid() const;

    bool m_loseLife = true;
    int32_t m_totalAdLimit = 0;
    std::vector<int32_t> m_levelAdLimits;
    int32_t m_challengeId = 0;
    int32_t m_hardChallengeId = 0; // 0: no hard mode
    mutable std::shared_ptr<ChallengeTowerMapReader> m_mapReader;
};

} // namespace Kelvane::Fizzgrove
