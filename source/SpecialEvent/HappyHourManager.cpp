/*
 * Runs happy hour from a state worked out afresh at each call: GetState compares the clock with
 * the time stamps, video count and seen flags of the profile's record, and Update acts on the
 * answer by starting or stopping the local event or opening a screen face. The manager itself
 * keeps just the settings and a flag that the game became active. That flag is turned into a
 * counted session by the next ReadSettings that finds the feature enabled. OnVideoWatched adds to
 * the video count that later makes GetState answer kStop, then draws the rewards by weight.
 */
#include "source/SpecialEvent/HappyHourManager.h"

#include "crosslane/App/AppLifecycleEvents.h"
#include "engine/Application/Application.h"
#include "engine/Core/Log.h"
#include "source/SpecialEvent/CollectionRewardTier.h"
#include "source/SpecialEvent/EventSaveDataKinds.h"
#include "source/SpecialEvent/EventSaveDataService.h"
#include "source/SpecialEvent/EventService.h"
#include "source/SpecialEvent/IEventProfileCB.h"
#include "source/SpecialEvent/LocalEventService.h"
#include "source/SpecialEvent/RewardUtils.h"
#include "source/TQNUsers/Save/PendingEventReward.h"
#include "source/maphud/Hud.h"

#include <json/value.h>

#include <climits>
#include <cstdlib>

namespace Kelvane::Fizzgrove {

namespace {

// The JSON reader's conversions without its exceptions: what is not a number reads as 0.
int32_t ReadSettingInt(const Json::Value& _settings, const char* _key)
{
    // A block that is not an object is never indexed, since the JSON library treats a key lookup
    // on, say, an array as an error; the shared null value stands in and falls through to 0.
    const Json::Value& value = _settings.isObject() ? _settings[_key] : Json::Value::nullSingleton();
    if (value.isBool())
        return value.asBool() ? 1 : 0;
    if (value.isInt())
        return value.asInt();
    // Fractions lose their decimals, so 12.7 reads as 12. The range is tested before the cast
    // because converting a double that does not fit an int32_t is undefined; 3000000000 therefore
    // reads as 0.
    if (value.isNumeric() && value.asDouble() >= INT32_MIN && value.asDouble() <= INT32_MAX)
        return int32_t(value.asDouble());
    return 0;
}

bool ReadSettingBool(const Json::Value& _settings, const char* _key)
{
    const Json::Value& value = _settings.isObject() ? _settings[_key] : Json::Value::nullSingleton();
    if (value.isBool())
        return value.asBool();
    // Any number but zero counts as true; a text, even "true", reads as false.
    return value.isNumeric() && value.asDouble() != 0.0;
}

LocalEventProperties* RunningHappyHour()
{
    const LocalEventService* local = LocalEventService::Find();
    return local != nullptr ? local->GetEvent(HappyHourManager::kEventType) : nullptr;
}

} // namespace

std::function<bool(int32_t)> HappyHourManager::s_showScreen;

HappyHourManager::HappyHourManager()
{
    AppLifecycleEvents::GetInstance()->onBecameActive->Connect({this, &HappyHourManager::OnBecameActive});
}

HappyHourManager::~HappyHourManager()
{
    // The same object and method pair as in the constructor, so that the signal no longer calls a
    // manager that is gone.
    AppLifecycleEvents::GetInstance()->onBecameActive->Disconnect({this, &HappyHourManager::OnBecameActive});
}

HappyHourManager* HappyHourManager::Find()
{
    Engine::Application* application = Engine::Application::s_current;
    return application != nullptr ? application->GetComponent<HappyHourManager>() : nullptr;
}

// Looked up again at each use instead of being kept. It is null when the event service, its save
// data or a record of the right type is missing, so callers test it or rely on a caller that did.
HappyHourEventSaveData* HappyHourManager::Record()
{
    const EventService* events = EventService::Find();
    EventSaveDataService* saves = events != nullptr ? events->GetSaveData() : nullptr;
    return saves != nullptr ? dynamic_cast<HappyHourEventSaveData*>(saves->FindEventSaveData(kEventType)) : nullptr;
}

void HappyHourManager::ReadSettings(const Json::Value& _settings)
{
    m_active = ReadSettingBool(_settings, "HappyHourActive");
    m_unlockLevel = ReadSettingInt(_settings, "UnlockLevel");
    m_eventDuration = ReadSettingInt(_settings, "EventDuration");
    m_coolDownTime = ReadSettingInt(_settings, "CoolDownTime");
    m_sessionTrigger = ReadSettingInt(_settings, "SessionTrigger");
    m_eventDelay = ReadSettingInt(_settings, "EventDelay");
    m_lastChanceDuration = ReadSettingInt(_settings, "LastChanceDuration");
    m_numberOfRewards = ReadSettingInt(_settings, "NumberOfRewards");
    m_numberOfAds = ReadSettingInt(_settings, "NumberOfAds");
    // Replacing the list destroys the previous tiers, so no pointer to a tier may be kept across a
    // settings read.
    m_rewards = RewardUtils::ReadRewardTiers(_settings.isObject() ? _settings["Rewards"] : Json::Value::nullSingleton());
    // The flag is cleared only once the feature is enabled: a return to the game seen before the
    // settings or the profile allow happy hour is still counted by a later read. Several returns
    // between two reads count as one session.
    if (IsEnabled() && m_becameActive) {
        CountSession();
        m_becameActive = false;
    }
}

void HappyHourManager::CountSession()
{
    HappyHourEventSaveData* record = Record();
    // Sessions during a run, its cool-down or an event-over screen still waiting to be seen do not
    // count towards the trigger.
    if (record != nullptr && GetState() == kMayStart && RunningHappyHour() == nullptr)
        ++record->session_counter;
}

bool HappyHourManager::IsEnabled() const
{
    return m_active && IEventProfileCB::s_profile != nullptr
           && IEventProfileCB::s_profile->GetMainMapLevelReached() >= uint32_t(m_unlockLevel);
}

// The order of the tests decides which state wins. With a run ending at 10000 and a last chance of
// 600 seconds, 9401 to 9999 gives kLastChance until its screen was seen, then kRunning again; from
// 10000 on, or once the videos are used up, it is kStop.
HappyHourManager::eState HappyHourManager::GetState() const
{
    const HappyHourEventSaveData* record = Record();
    if (record == nullptr)
        return kCoolingDown;
    const uint32_t now = EventService::CurrentTime();
    const uint32_t end = record->endTimeStampForEvent;
    if (RunningHappyHour() != nullptr) {
        if (record->ad_completed >= m_numberOfAds || now >= end)
            return kStop;
        if (now > end - uint32_t(m_lastChanceDuration) && !record->last_chance_screen_seen)
            return kLastChance;
        return kRunning;
    }
    // An end of 0 means the record holds no earlier run, so neither the event-over screen nor the
    // cool-down applies.
    if (end != 0) {
        // Tested before the cool-down, so the screen can appear while that is passing. It is left
        // out when all videos were watched, and until it is seen no new run can start.
        if (now >= end && !record->event_complete_screen_seen && record->ad_completed < m_numberOfAds)
            return kEventOver;
        // The cool-down counts from lastEventUniqueNumber, not from the end: with 50000 and 86400
        // seconds, the next run may start from 136400.
        if (now < record->lastEventUniqueNumber + uint32_t(m_coolDownTime))
            return kCoolingDown;
    }
    return kMayStart;
}

void HappyHourManager::Update()
{
    if (!IsEnabled())
        return;
    HappyHourEventSaveData* record = Record();
    LocalEventService* local = LocalEventService::Find();
    if (record == nullptr || local == nullptr)
        return;
    switch (GetState()) {
    case kMayStart:
        if (record->session_counter >= m_sessionTrigger)
            local->StartOrExtendEvent(kEventType, m_eventDuration, m_eventDelay);
        break;
    case kStop: local->StopEvent(kEventType); break;
    case kLastChance: OpenScreen(kLastChanceFace, &HappyHourEventSaveData::last_chance_screen_seen); break;
    case kEventOver: OpenScreen(kEventOverFace, &HappyHourEventSaveData::event_complete_screen_seen); break;
    default: break;
    }
}

void HappyHourManager::OpenScreen(int32_t _face, bool HappyHourEventSaveData::*_seen)
{
    const Hud& hud = Hud::GetInstance();
    if (s_showScreen == nullptr || !hud.CanShowScreen() || hud.GetCurrentScreenId() != Hud::kMapScreenId)
        return;
    // Update has already found the record, which is why it is used here without a test; a new
    // caller must make sure of the same.
    HappyHourEventSaveData& record = *Record();
    // Marked before the screen opens, so that each face shows at most once a run.
    record.*_seen = true;
    // A refused screen takes the mark back, so the state stays as it was and the next Update tries
    // again.
    if (!s_showScreen(_face))
        record.*_seen = false;
}

uint32_t HappyHourManager::GetTimeRemaining() const
{
    const LocalEventProperties* event = RunningHappyHour();
    return event != nullptr ? event->GetTimeRemaining() : 0;
}

void HappyHourManager::OnVideoWatched()
{
    // Counted before the reward list is looked at, so a video that grants nothing still uses up
    // one of the run's videos.
    if (HappyHourEventSaveData* record = Record())
        ++record->ad_completed;
    if (m_rewards.empty()) {
        if (m_numberOfRewards > 0)
            Engine::LogInfo("happy hour: a video was watched but \"Rewards\" is empty; nothing granted");
        return;
    }
    std::vector<int32_t> weights;
    for (const auto& tier : m_rewards)
        weights.push_back(tier->GetWeight());
    // The draws are independent, so one video can grant the same tier more than once. The list is
    // known to be non-empty here, which keeps the picked index in range.
    for (int32_t draw = 0; draw < m_numberOfRewards; ++draw) {
        ICollectionRewardTier& tier = *m_rewards[PickWeighted(weights, std::rand())];
        tier.Grant(kRewardSource);
        if (IEventProfileCB::s_profile != nullptr)
            IEventProfileCB::s_profile->AddPendingEventReward(PendingEventReward::kHappyHour, tier.GetRewardId(),
                                                              int32_t(tier.GetAmount()), int32_t(tier.GetRequirement()));
    }
}

size_t HappyHourManager::PickWeighted(const std::vector<int32_t>& _weights, int32_t _r)
{
    // Signed 32-bit sums that wrap, as the stored weights are signed.
    uint32_t total = 0;
    for (int32_t weight : _weights)
        total += uint32_t(weight);
    // Weights 5, 3, 2 and a draw of 17 give a target of 17 % 10 + 1 = 8; the running sums 5 and 8
    // pick index 1. The added 1 keeps a leading tier of weight 0 from being picked when the total
    // is positive. A total of zero is kept away from the modulo.
    const int32_t target = int32_t(total) != 0 ? _r % int32_t(total) + 1 : int32_t(uint32_t(_r) + 1u);
    uint32_t sum = 0;
    for (size_t i = 0; i < _weights.size(); ++i) {
        sum += uint32_t(_weights[i]);
        if (int32_t(sum) >= target)
            return i;
    }
    return 0;
}

} // namespace Kelvane::Fizzgrove
