// TQNPlayer: granting what a special event owes the player.
#include "source/TQNUsers/TQNPlayer.h"

#include "source/TQNUsers/IPlayerAnalyticsCB.h"

#include "engine/Core/Log.h"
#include "source/SpecialEvent/ChallengeTowerMapReader.h"
#include "source/SpecialEvent/CollectionRewardTier.h"
#include "source/SpecialEvent/EventChallengeTowerProperties.h"
#include "source/SpecialEvent/EventCollectionProperties.h"
#include "source/SpecialEvent/EventProperties.h"
#include "source/SpecialEvent/EventSaveData.h"
#include "source/SpecialEvent/LocalGuestBirdManager.h"
#include "source/SpecialEvent/WinStreakManager.h"
#include "source/SpecialEvent/RewardUtils.h"
#include "source/map/model/MapProgress.h"
#include "source/map/model/WorldDataModel.h"

#include <algorithm>
#include <memory>

namespace Kelvane::Fizzgrove {

namespace {

// Works out what a special event owes the player, grants it and saves the profile.
// GrantEventRewards deals first with the once-per-event gift, then with the prizes of a challenge
// tower or a collection. Grants are noted in the event save data, which is read back on later
// calls to skip what was already given. What was granted is also queued as pending and returned to
// the caller. The remaining functions pass refresh and consume requests on to hooks and event
// managers.
constexpr const char* kEventRewardSource = "special_event_reward";
// A remote event's rewards have no type of their own: the current event's screen shows them.
constexpr int32_t kRemoteEventRewardType = 0;

} // namespace

// Both hooks may stay unset; the functions below test them first, because calling an empty
// std::function throws.
std::function<void(InfiniteLevelSaveData&)> TQNPlayer::s_consumeInfiniteLevelRewards;
std::function<void()> TQNPlayer::s_refreshInfiniteLevel;

void TQNPlayer::RefreshEventManagers()
{
    if (s_refreshInfiniteLevel)
        s_refreshInfiniteLevel();
}

void TQNPlayer::ConsumeEventRewards()
{
    // The hook gets this profile's own infinite level data by non-const reference, so it can
    // change it in place.
    if (s_consumeInfiniteLevelRewards)
        s_consumeInfiniteLevelRewards(m_infiniteLevelData);
    if (LocalGuestBirdManager* guestBird = LocalGuestBirdManager::Find())
        guestBird->ConsumeRewards();
    if (WinStreakManager* streak = WinStreakManager::Find())
        streak->ConsumeRewards();
}

std::vector<PendingEventReward> TQNPlayer::GrantEventRewards(const EventProperties& _event)
{
    std::vector<PendingEventReward> granted;
    const Engine::String& type = _event.GetEventType();
    const uint32_t id = _event.GetId();
    // Keeps the pending list and the returned list in step. The extra value depends on the caller:
    // 0 for a gift, the prize index for a tower, the tier's requirement for a collection.
    const auto queue = [&](const Engine::String& _reward, int32_t _amount, int32_t _extra) {
        AddPendingEventReward(kRemoteEventRewardType, _reward, _amount, _extra);
        granted.push_back({kRemoteEventRewardType, _reward, _amount, _extra});
    };

    // The once-per-event gifts are recorded against the record's current event, so only an
    // event the record has begun gets them.
    const EventSaveData* record = m_eventSaveData.FindEventSaveData(type);
    // An id of 0 never counts as begun. If the record holds event 41 and this is event 42, the
    // gift is skipped, but the tower and collection prizes below are still considered.
    const bool begun = record != nullptr && record->lastEventUniqueNumber == id && id != 0;
    if (begun && !m_eventSaveData.HasGrantedGift(type, id)) {
        if ((type == "Super_Fireball" || type == "Super_Rainbow") && !_event.GetGiveawayId().IsEmpty()
            && _event.GetGiveawayValue() > 0) {
            const std::unique_ptr<ICollectionRewardTier> gift(RewardUtils::CreateRewardTier(_event.GetGiveawayId()));
            gift->Set(_event.GetGiveawayId(), uint32_t(_event.GetGiveawayValue()), 0);
            // The gift is marked only after the grant succeeds, so a failed one can be tried again
            // on the next call.
            if (gift->Grant(kEventRewardSource)) {
                m_eventSaveData.MarkGiftGranted(type);
                queue(_event.GetGiveawayId(), _event.GetGiveawayValue(), 0);
                if (IPlayerAnalyticsCB* analytics = IPlayerAnalyticsCB::Get())
                    analytics->EventGiftClaimed(type, _event.GetGiveawayId(), _event.GetGiveawayValue());
            }
        } else if (type == "Unlimited_Lives_Mini" && _event.GetTimeRemaining() > 0) {
            // The reward lasts as long as the event has left, capped to fit a signed 32-bit
            // amount: 3600 stays 3600, while 3000000000 becomes 2147483647.
            const auto seconds = int32_t(std::min<uint32_t>(_event.GetTimeRemaining(), INT32_MAX));
            GrantReward("unlimitedLives", seconds, kEventRewardSource);
            m_eventSaveData.MarkGiftGranted(type);
            queue("unlimitedLives", seconds, 0);
        }
    }

    // The casts pick the prize rules by the event's class, not its type string; an event of
    // neither class can only get the gift above.
    if (const auto* tower = dynamic_cast<const EventChallengeTowerProperties*>(&_event)) {
        // The tower's tiers are its grand prizes, granted when its last level is won.
        const int32_t prize = EventChallengeTowerProperties::GetCurrentPrize();
        if (IsChallengeTowerWon(*tower)) {
            m_eventSaveData.AddRewardTierCollected(type, prize);
            for (ICollectionRewardTier* tier : tower->GetGrandPrizeTiers(uint32_t(prize))) {
                if (!tier->Grant(kEventRewardSource))
                    continue;
                queue(tier->GetRewardId(), int32_t(tier->GetAmount()), prize);
                if (IPlayerAnalyticsCB* analytics = IPlayerAnalyticsCB::Get())
                    analytics->EventRewardClaimed(type, tier->GetRewardId(), int32_t(tier->GetAmount()));
            }
        }
    } else if (const auto* collection = dynamic_cast<const EventCollectionProperties*>(&_event)) {
        const std::vector<ICollectionRewardTier*> tiers = collection->GetRewardTiers();
        const std::vector<int32_t> collected = m_eventSaveData.GetRewardTiersCollected(type);
        // Tiers are indexed from zero and capped by the list: a count of 2 reaches tiers 0 and 1,
        // and a count of 5 with three tiers stops at 3.
        const size_t reached = std::min<size_t>(collection->GetCollectedCount(), tiers.size());
        for (size_t tier = 0; tier < reached; ++tier) {
            if (std::find(collected.begin(), collected.end(), int32_t(tier)) != collected.end())
                continue;
            // A tier that fails to grant stays unrecorded, so a later call tries it again.
            if (!tiers[tier]->Grant(kEventRewardSource))
                continue;
            m_eventSaveData.AddRewardTierCollected(type, int32_t(tier));
            queue(tiers[tier]->GetRewardId(), int32_t(tiers[tier]->GetAmount()),
                  int32_t(tiers[tier]->GetRequirement()));
            if (IPlayerAnalyticsCB* analytics = IPlayerAnalyticsCB::Get())
                analytics->EventRewardClaimed(type, tiers[tier]->GetRewardId(), int32_t(tiers[tier]->GetAmount()));
        }
    }
    // A failed save is only logged; the caller still gets the list, as the rewards were already
    // granted in memory.
    if (!granted.empty() && !Save())
        Engine::LogError("GrantEventRewards: the profile could not be saved");
    return granted;
}

// True only while the win is still unpaid: once the current prize is recorded as collected, the
// answer is false even though the last level remains won.
bool TQNPlayer::IsChallengeTowerWon(const EventChallengeTowerProperties& _tower)
{
    // Widening both sides to 64 bits compares them by value, whatever their signedness.
    if (_tower.GetStateIndex() != EventProperties::kStateActive
        || int64_t(m_worldProgress.GetLevelReached(kMainMapId)) < int64_t(_tower.GetLevelUnlocked()))
        return false;
    const std::vector<int32_t> collected = m_eventSaveData.GetRewardTiersCollected(_tower.GetEventType());
    if (std::find(collected.begin(), collected.end(), EventChallengeTowerProperties::GetCurrentPrize())
        != collected.end())
        return false;
    MapProgress* progress = m_worldProgress.GetMapProgress(kChallengeTowerMapId);
    const uint32_t levels = _tower.GetMapReader()->GetLevelCount();
    if (progress == nullptr || levels == 0)
        return false;
    // The level count doubles as the last level's number, so with 15 levels the wins of level 15
    // decide. An empty tower has no last level and was turned away above.
    return progress->GetLevelProgress(levels)->numWins != 0;
}

} // namespace Kelvane::Fizzgrove
