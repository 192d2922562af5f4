/*
 * Runs the win-streak event as a state machine and pays out its rewards. ReadSettings fills a
 * process-wide reward list; Update waits for that list and the event service, then for the event
 * and the player's level, and on entering the running state draws the slots and builds the window
 * of streak levels. The slots are indices into the list, while the streak and the counts of
 * reached and granted slots live in the save record, which methods look up afresh.
 * CheckReachedRewards raises the reached count and ConsumeRewards then grants up to it, so they
 * belong in that order.
 */
#include "source/SpecialEvent/WinStreakManager.h"

#include "engine/Application/Application.h"
#include "engine/Core/Random.h"
#include "source/SpecialEvent/CollectionRewardTier.h"
#include "source/SpecialEvent/EventSaveDataKinds.h"
#include "source/SpecialEvent/EventSaveDataService.h"
#include "source/SpecialEvent/EventService.h"
#include "source/SpecialEvent/IEventProfileCB.h"
#include "source/SpecialEvent/RewardRandomiser.h"
#include "source/TQNUsers/Save/PendingEventReward.h"
#include "source/TQNUsers/Save/SaveJson.h"
#include "source/map/model/WorldDataModel.h"

#include <json/json.h>

#include <algorithm>
#include <iterator>
#include <memory>

namespace Kelvane::Fizzgrove {

namespace {
constexpr const char* kWinStreakEventType = "Local_Win_Streak";
constexpr const char* kWinStreakRewardSource = "local_win_streak_reward";

// The event's reward list: one for the process, read from the remote settings.
std::unique_ptr<RewardRandomiser<ICollectionRewardTier>>& WinStreakRewards()
{
    // Built on first use, so ReadSettings can fill the list before a manager exists.
    static std::unique_ptr<RewardRandomiser<ICollectionRewardTier>> s_rewards;
    return s_rewards;
}

uint32_t MainMapLevelReached()
{
    return IEventProfileCB::s_profile->GetMainMapLevelReached();
}

bool MainMapDone()
{
    const uint32_t count = IEventProfileCB::s_profile->GetMainMapLevelCount();
    // Without the count test a map with no levels would count as done, since 0 >= 0.
    return count != 0 && MainMapLevelReached() >= count;
}

// Map 1's hard levels, ascending.
std::vector<uint32_t> MainMapHardLevels()
{
    std::vector<uint32_t> hard;
    const MapDescription* map = IEventProfileCB::s_profile->GetWorldDataModel().GetMap(kMainMapId);
    if (map == nullptr)
        return hard;
    for (const auto& [number, level] : map->GetLevels())
        if (level->IsHardLevel())
            hard.push_back(number);
    return hard;
}
} // namespace

WinStreakManager::~WinStreakManager()
{
    // The list goes with the manager although it is process-wide; a later manager stays in state 0
    // until ReadSettings has filled it again.
    WinStreakRewards().reset();
}

WinStreakManager* WinStreakManager::Find()
{
    Engine::Application* application = Engine::Application::s_current;
    return application != nullptr ? application->GetComponent<WinStreakManager>() : nullptr;
}

void WinStreakManager::ReadSettings(const Json::Value& _block)
{
    if (!_block.isObject() || !_block.isMember("rewardData"))
        return;
    const Json::Value& rewardData = _block["rewardData"];
    // Tiers borrowed from the old list through GetEarnedRewardTiers must not be used after this.
    WinStreakRewards().reset();
    if (rewardData.isObject() && rewardData.isMember("randomRewards"))
        WinStreakRewards() = std::make_unique<RewardRandomiser<ICollectionRewardTier>>(rewardData["randomRewards"]);
}

void WinStreakManager::Initialise()
{
    // Only the constructed state moves on, so a repeated call doesn't throw a running event back
    // to waiting.
    if (m_state == -1)
        m_state = 0;
}

void WinStreakManager::Update()
{
    const EventService* events = EventService::Find();
    switch (m_state) {
    case 0:
        if (events != nullptr && WinStreakRewards() != nullptr)
            SetState(1);
        break;
    case 1: {
        const Engine::SharedPtr<EventProperties> event = events != nullptr ? events->GetCurrentEvent() : nullptr;
        // The tests run from left to right, so event is touched only when the service exists and
        // the event runs. The 64-bit widening avoids a sign wrap: as 32 unsigned bits, -1 would
        // compare as 4294967295.
        if (events != nullptr && events->IsEventRunning(kWinStreakEventType) &&
            int64_t(MainMapLevelReached()) >= int64_t(event->GetLevelUnlocked()))
            m_state = 3;
        break;
    }
    case 3:
        // State 3 is left on a later Update than the one that entered it. An event that stops and
        // starts again passes here once more and gets newly drawn slots and a new window.
        if (events != nullptr && events->IsEventRunning(kWinStreakEventType))
            SetState(kStateRunning);
        break;
    case kStateRunning:
        // A missing event service counts as a stopped event. The player's level isn't tested again
        // once the event is running.
        if (events == nullptr || !events->IsEventRunning(kWinStreakEventType))
            m_state = 3;
        break;
    default:
        break;
    }
}

void WinStreakManager::SetState(int32_t _state)
{
    // Asking for the present state does nothing, so the slots and the window aren't rebuilt in the
    // middle of an event.
    if (_state == m_state)
        return;
    m_state = _state;
    if (_state == 1) {
        RefreshRewards();
    } else if (_state == 2) {
        m_state = 3;
    } else if (_state == kStateRunning) {
        RefreshRewards();
        RebuildActiveLevels(false);
    }
}

void WinStreakManager::RefreshRewards()
{
    const EventService* events = EventService::Find();
    const Engine::SharedPtr<EventProperties> event =
        events != nullptr ? events->FindEvent(kWinStreakEventType) : nullptr;
    // Without the event the slots drawn before stay; with it they are cleared below even when
    // there is no list to draw from.
    if (!event)
        return;
    m_rewardSlots.clear();
    if (WinStreakRewards() == nullptr)
        return;
    // A generator of its own, so the draw never moves a level's random stream.
    Engine::RandomGenerator generator(int32_t(event->GetId()));
    std::vector<int32_t> chosen;
    WinStreakRewards()->Randomise(chosen,
                                  [&generator](int32_t _sum) { return Engine::RandomRange(generator, 0, _sum); });
    // Copied element by element because the drawn indices are signed and the slots unsigned.
    m_rewardSlots.assign(chosen.begin(), chosen.end());
}

void WinStreakManager::CheckReachedRewards()
{
    RemoteWinStreakEventSaveData* record = Record();
    if (record == nullptr || m_rewardSlots.empty() || WinStreakRewards() == nullptr)
        return;
    // A record never reset holds -1: no slot reached or granted yet.
    record->award_reached = std::max(record->award_reached, 0);
    record->award_consumed = std::max(record->award_consumed, 0);
    // Starts at the first slot not granted yet, so ConsumeRewards has to run between two calls or
    // the waiting slots are counted again. The cap makes the last slot repeat: with 3 slots and 3
    // granted it starts at min(3, 2) = 2, and a streak that still meets that requirement earns the
    // last tier once more.
    const size_t first = std::min(size_t(record->award_consumed), m_rewardSlots.size() - 1);
    IEventProfileCB& player = *IEventProfileCB::s_profile;
    for (size_t slot = first; slot < m_rewardSlots.size(); ++slot) {
        if (record->primary_collected < WinStreakRewards()->GetRequirement(slot))
            continue;
        // A slot without a tier adds no pending reward but still counts as reached, which keeps
        // the count in step with the slots.
        if (const ICollectionRewardTier* tier = SlotTier(m_rewardSlots, slot))
            player.AddPendingEventReward(PendingEventReward::kWinStreak, tier->GetRewardId(),
                                         int32_t(tier->GetAmount()), 0);
        ++record->award_reached;
    }
}

void WinStreakManager::ConsumeRewards()
{
    RemoteWinStreakEventSaveData* record = Record();
    // With nothing to grant the profile isn't saved; a record whose two counts are both -1 also
    // ends here.
    if (record == nullptr || m_rewardSlots.empty() || record->award_consumed >= record->award_reached)
        return;
    record->award_consumed = std::max(record->award_consumed, 0);
    while (record->award_consumed < record->award_reached) {
        // The granted count may pass the number of slots, and then the last slot is granted: with
        // 3 slots a count of 3 gives slot 2.
        const size_t slot = std::min(size_t(record->award_consumed), m_rewardSlots.size() - 1);
        if (ICollectionRewardTier* tier = SlotTier(m_rewardSlots, slot))
            tier->Grant(kWinStreakRewardSource);
        // Counted even when the slot has no tier, otherwise the loop would never end.
        ++record->award_consumed;
    }
    IEventProfileCB::s_profile->SavePlayer();
}

void WinStreakManager::RebuildActiveLevels(bool _afterWin)
{
    RemoteWinStreakEventSaveData* record = Record();
    if (record == nullptr)
        return;
    // The record works out the window itself; this only hands it the player's place on the map,
    // the map's size and the hard levels.
    record->RebuildActiveLevels(MainMapLevelReached(), IEventProfileCB::s_profile->GetMainMapLevelCount(), _afterWin,
                                MainMapHardLevels());
}

int32_t WinStreakManager::GetStreakCount() const
{
    const RemoteWinStreakEventSaveData* record = Record();
    return record != nullptr ? SaveJson::Clamp<int32_t>(record->primary_collected) : 0;
}

int32_t WinStreakManager::GetHighestStreakCount() const
{
    const RemoteWinStreakEventSaveData* record = Record();
    return record != nullptr ? int32_t(record->highest_ever_collected) : 0;
}

std::vector<uint32_t> WinStreakManager::GetRewardTierIconIds() const
{
    std::vector<uint32_t> icons;
    // Slots without a tier are left out, so an icon's place in the result can be lower than its
    // slot number.
    for (size_t slot = 0; slot < m_rewardSlots.size(); ++slot)
        if (const ICollectionRewardTier* tier = SlotTier(m_rewardSlots, slot))
            icons.push_back(tier->GetIconId());
    return icons;
}

std::vector<ICollectionRewardTier*> WinStreakManager::GetEarnedRewardTiers() const
{
    const RemoteWinStreakEventSaveData* record = Record();
    std::vector<ICollectionRewardTier*> tiers;
    if (record == nullptr)
        return tiers;
    // Limits the count to the drawn slots: -1 gives none, and 5 granted with 3 slots gives 3, so
    // the repeated last slot is listed once.
    const size_t earned = std::min(size_t(std::max(record->award_consumed, 0)), m_rewardSlots.size());
    for (size_t slot = 0; slot < earned; ++slot)
        if (ICollectionRewardTier* tier = SlotTier(m_rewardSlots, slot))
            tiers.push_back(tier);
    return tiers;
}

float WinStreakManager::GetRewardTierProgress(uint32_t _levelNumber) const
{
    const RemoteWinStreakEventSaveData* record = Record();
    if (m_state != kStateRunning || record == nullptr)
        return -1.0f;
    const std::vector<uint32_t> window = record->OrderedActiveLevels(MainMapDone());
    const auto level = std::find(window.begin(), window.end(), _levelNumber);
    if (level == window.end())
        return -1.0f;
    // The third level of a window of 5 gives 2 / 5 = 0.4 and the last one 0.8, so the result stays
    // below 1. The window can't be empty here, since the level was found in it.
    return float(std::distance(window.begin(), level)) / float(window.size());
}

bool WinStreakManager::IsRewardTierReached(uint32_t _levelNumber) const
{
    const float progress = GetRewardTierProgress(_levelNumber);
    // The -1.0 for "not in the window" fails the lower bound, while the window's first level
    // passes with 0.0.
    return m_state == kStateRunning && progress >= 0.0f && progress <= 1.0f;
}

RemoteWinStreakEventSaveData* WinStreakManager::Record()
{
    const EventService* events = EventService::Find();
    EventSaveDataService* saves = events != nullptr ? events->GetSaveData() : nullptr;
    EventSaveData* record = saves != nullptr ? saves->FindEventSaveData(kWinStreakEventType) : nullptr;
    // The cast gives null both for a missing record and for one of another class, so callers have
    // a single case to test.
    return dynamic_cast<RemoteWinStreakEventSaveData*>(record);
}

ICollectionRewardTier* WinStreakManager::SlotTier(const std::vector<uint32_t>& _slots, size_t _slot)
{
    if (_slot >= _slots.size() || WinStreakRewards() == nullptr)
        return nullptr;
    return WinStreakRewards()->GetItem(_slots[_slot]);
}

} // namespace Kelvane::Fizzgrove
