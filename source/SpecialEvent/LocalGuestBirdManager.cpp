/*
 * Runs one guest-bird event per period of local time, with the bird taken in turn from a
 * configured list. Update walks a chain of states: it waits for the settings and the event
 * service, then for the content packs and the unlock level, sets up once, and from then on
 * alternates between running and waiting for the next period. The settings are shared by the whole
 * process, while progress lives in the player's record. Rewards are drawn with the period as seed,
 * marked by CheckReachedRewards and handed out by ConsumeRewards. States after kStateWaiting rely
 * on m_localEventService, which that state sets.
 */
#include "source/SpecialEvent/LocalGuestBirdManager.h"

#include "crosslane/ServiceManager.h"
#include "engine/Application/Application.h"
#include "engine/Core/Log.h"
#include "engine/Core/Random.h"
#include "engine/Core/Time.h"
#include "source/SpecialEvent/CollectionRewardTier.h"
#include "source/SpecialEvent/EventHooks.h"
#include "source/SpecialEvent/EventSaveDataKinds.h"
#include "source/SpecialEvent/EventSaveDataService.h"
#include "source/SpecialEvent/EventService.h"
#include "source/SpecialEvent/GuestBirds.h"
#include "source/SpecialEvent/IEventProfileCB.h"
#include "source/SpecialEvent/LocalEventProperties.h"
#include "source/SpecialEvent/LocalEventService.h"
#include "source/SpecialEvent/RewardRandomiser.h"
#include "source/SpecialEvent/RewardUtils.h"
#include "source/SpecialEvent/SimpleEventProperties.h"
#include "source/map/model/DLCManager.h"
#include "source/state/AppToggles.h"

#include <json/json.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

namespace Kelvane::Fizzgrove {

// While this is null the info panel never counts as idle, so Update does not redraw the rewards.
bool (*LocalGuestBirdManager::ScreenHooks::s_infoPanelIdle)() = nullptr;
void (*LocalGuestBirdManager::ScreenHooks::s_setShownCounts)(uint32_t, uint32_t) = nullptr;

namespace {

constexpr const char* kEventType = "Local_Guest_Bird";
constexpr const char* kRewardSource = "local_guest_bird_reward";
constexpr const char* kTowerPack = "dlc_event_challenge_tower";
constexpr int32_t kPackPriority = 1;
constexpr uint32_t kLastBird = 15;
// Minute 0 of the periods is 00:00 on Sunday 4 January 1970.
constexpr uint32_t kEpochMinutes = 4320;
// The same shift as 259200 seconds, three days, for times not yet turned into minutes.
constexpr uint32_t kEpochSeconds = kEpochMinutes * 60;

// The block "localGuestBirdEvents", one for the process.
struct Settings {
    bool read = false; // a block was read at least once: the bird list exists
    uint32_t eventDuration = 0;
    std::vector<uint32_t> birdOrders;
    uint32_t refreshPeriodMinutes = 1;
    uint32_t startOffsetMinutes = 1;
    uint32_t refreshEventIDEpoch = 0;
    std::vector<uint32_t> excludedLevels;
    uint32_t newUserTickets = 0;
    uint32_t freePlaysOnRefresh = 1;
    uint32_t ticketsToPlay = 1;
    uint32_t freePlaysCountdownSeconds = 0;
    std::unique_ptr<RewardRandomiser<ICollectionRewardTier>> randomRewards;
    std::vector<LocalGuestBirdManager::Reward> bonus;
};

Settings& TheSettings()
{
    static Settings s_settings;
    return s_settings;
}

// Resource pack -> users among the birds this manager loaded.
std::map<int32_t, int32_t>& PackUses()
{
    static std::map<int32_t, int32_t> s_uses;
    return s_uses;
}

// A missing key, a fraction or a string leaves _value as it was, so callers put the default there
// first.
void ReadUInt(const Json::Value& _block, const char* _key, uint32_t& _value)
{
    const Json::Value& value = _block[_key];
    if (value.isUInt())
        _value = value.asUInt();
    else if (value.isInt())
        _value = uint32_t(value.asInt());
}

// A "rewardBonus" bundle: one "rewardID" with its "rewardAmount", or lists of both.
std::vector<LocalGuestBirdManager::Reward> ReadBonus(const Json::Value& _bundle)
{
    std::vector<LocalGuestBirdManager::Reward> items;
    if (!_bundle.isObject())
        return items;
    const Json::Value& ids = _bundle["rewardID"];
    const Json::Value& amounts = _bundle["rewardAmount"];
    const auto amountAt = [](const Json::Value& _amount) { return _amount.isInt() ? _amount.asInt() : 0; };
    if (ids.isString()) {
        items.push_back({ids.asCString(), amountAt(amounts), 0});
        return items;
    }
    if (!ids.isArray())
        return items;
    // An index past the end of the amounts reads as null and gives 0: two ids with the amounts [5]
    // get 5 and 0. A single amount beside a list of ids is not spread over them; each gets 0.
    for (Json::ArrayIndex i = 0; i < ids.size(); ++i)
        if (ids[i].isString())
            items.push_back({ids[i].asCString(), amountAt(amounts.isArray() ? amounts[i] : Json::Value()), 0});
    return items;
}

DLCManager* Packs()
{
    return Crosslane_Legacy::ServiceManager::GetInstance()->GetService<DLCManager>();
}

// The content packs of the event: the tower's levels, then each bird's that has one.
std::vector<Engine::String> ContentPackNames()
{
    std::vector<Engine::String> names = {kTowerPack};
    for (uint32_t bird = 1; bird <= kLastBird; ++bird) {
        Engine::String name = EventGuestBirdProperties::GetContentPackName(int32_t(bird));
        if (!name.IsEmpty())
            names.push_back(std::move(name));
    }
    return names;
}

void Grant(const LocalGuestBirdManager::Reward& _reward)
{
    const std::unique_ptr<ICollectionRewardTier> tier(RewardUtils::CreateRewardTier(_reward.rewardName));
    // The amount is raised to 0 before the cast, as -1 would otherwise turn into 4294967295.
    tier->Set(_reward.rewardName, uint32_t(std::max(_reward.amount, 0)), 0);
    tier->Grant(kRewardSource);
}

} // namespace

LocalGuestBirdManager::LocalGuestBirdManager() : m_clock([] { return uint32_t(Engine::Time::Now()); }) {}

LocalGuestBirdManager::~LocalGuestBirdManager()
{
    // The pack counts and settings are static and outlive this object, so its loads have to be
    // released here. Of the settings only the reward data goes; the rest, with the read flag,
    // stays for a later manager.
    ReleaseAllBirdPacks();
    Settings& settings = TheSettings();
    settings.randomRewards.reset();
    settings.bonus.clear();
}

LocalGuestBirdManager* LocalGuestBirdManager::Find()
{
    Engine::Application* application = Engine::Application::s_current;
    return application != nullptr ? application->GetComponent<LocalGuestBirdManager>() : nullptr;
}

void LocalGuestBirdManager::ReadSettings(const Json::Value& _block)
{
    if (!_block.isObject())
        return;
    Settings& settings = TheSettings();
    // The default is put back before each read, so a key dropped from a newer block does not leave
    // its old value behind.
    settings.refreshPeriodMinutes = 1;
    ReadUInt(_block, "refreshPeriodMinutes", settings.refreshPeriodMinutes);
    if (settings.refreshPeriodMinutes == 0) {
        // A period of no length has no periods to count: one minute, as without the key.
        Engine::LogError("localGuestBirdEvents: \"refreshPeriodMinutes\" is 0; periods of 1 minute are used");
        settings.refreshPeriodMinutes = 1;
    }
    settings.startOffsetMinutes = 1;
    ReadUInt(_block, "startOffsetMinutes", settings.startOffsetMinutes);
    const LocalEventService* local = LocalEventService::Find();
    // The length belongs to the registered kind, so the service must have read "local_events"
    // before this block is read; otherwise it is 0.
    settings.eventDuration = local != nullptr ? local->GetEventDuration(kEventType) : 0;
    if (_block.isMember("refreshEventIDEpoch")) {
        const Json::Value& epoch = _block["refreshEventIDEpoch"];
        // An absent key keeps the last epoch, and a value that is not an unsigned number counts as
        // 1. Set-up compares the epoch with the one in the player's record.
        settings.refreshEventIDEpoch = epoch.isUInt() ? epoch.asUInt() : 1;
    }
    for (const Json::Value& level : _block["excludedLevels"])
        if (level.isUInt())
            settings.excludedLevels.push_back(level.asUInt());
    if (_block.isMember("birdOrders")) {
        settings.birdOrders.clear();
        for (const Json::Value& name : _block["birdOrders"]) {
            const uint32_t bird = name.isString() ? GuestBirds::GetBirdIdForName(name.asCString()) : 0;
            if (bird == 0)
                Engine::LogError("localGuestBirdEvents: a \"birdOrders\" name is not a guest bird; its periods have none");
            // An unknown name is stored as 0, not skipped, so the names after it keep their turns:
            // with three names and the second unknown, period 5 still gets the third.
            settings.birdOrders.push_back(bird);
        }
    }
    settings.read = true;
    const Json::Value& tickets = _block["ticketData"];
    settings.newUserTickets = 0;
    settings.freePlaysOnRefresh = 1;
    settings.ticketsToPlay = 1;
    settings.freePlaysCountdownSeconds = 0;
    if (tickets.isObject()) {
        ReadUInt(tickets, "newUserTickets", settings.newUserTickets);
        ReadUInt(tickets, "freePlaysOnRefresh", settings.freePlaysOnRefresh);
        ReadUInt(tickets, "ticketsToPlay", settings.ticketsToPlay);
        ReadUInt(tickets, "freePlaysCountdownSeconds", settings.freePlaysCountdownSeconds);
    }
    const Json::Value& rewards = _block["rewardData"];
    // Slots already drawn are copies in m_rewardSlots and stay as they are until the next
    // RefreshRewards.
    settings.randomRewards.reset();
    settings.bonus.clear();
    if (rewards.isObject() && rewards.isMember("randomRewards"))
        settings.randomRewards = std::make_unique<RewardRandomiser<ICollectionRewardTier>>(rewards["randomRewards"]);
    if (rewards.isObject() && rewards.isMember("rewardBonus"))
        settings.bonus = ReadBonus(rewards["rewardBonus"]);
}

uint32_t LocalGuestBirdManager::GetTicketsToPlay() { return TheSettings().ticketsToPlay; }

uint32_t LocalGuestBirdManager::GetRefreshPeriodMinutes() { return TheSettings().refreshPeriodMinutes; }

const std::vector<uint32_t>& LocalGuestBirdManager::GetBirdOrders() { return TheSettings().birdOrders; }

void LocalGuestBirdManager::Initialise()
{
    // A second call changes nothing, so it cannot throw a running manager back to waiting.
    if (m_state == kStateCreated)
        m_state = kStateWaiting;
}

// Periods and free plays go by the player's local time; the event's own start and end go by
// EventService::CurrentTime.
uint32_t LocalGuestBirdManager::LocalNow() const { return uint32_t(Engine::Time::ToLocal(m_clock(), false)); }

uint32_t LocalGuestBirdManager::GetCurrentPeriod() const
{
    const Settings& settings = TheSettings();
    // With periods of 1440 minutes and an offset of 60, minute 14430 is 30 minutes into period 10
    // and so still gives 9, while minute 14500 is 100 minutes in and gives 10.
    const uint32_t minute = LocalNow() / 60 - kEpochMinutes;
    const double periods = double(minute) / double(settings.refreshPeriodMinutes);
    const double whole = std::floor(periods);
    const double into = double(settings.refreshPeriodMinutes) * (periods - whole);
    // Before the offset the previous period still runs.
    return uint32_t(whole) - (into < double(settings.startOffsetMinutes) ? 1 : 0);
}

uint32_t LocalGuestBirdManager::GetBirdForTime(uint32_t _localTime) const
{
    const Settings& settings = TheSettings();
    const uint32_t minute = (_localTime + settings.startOffsetMinutes * 60) / 60 - kEpochMinutes;
    const auto period = uint32_t(std::floor(double(minute) / double(settings.refreshPeriodMinutes)));
    return GetBirdOfPeriod(period);
}

uint32_t LocalGuestBirdManager::GetBirdOfPeriod(uint32_t _period)
{
    const std::vector<uint32_t>& birds = TheSettings().birdOrders;
    // The list repeats without end: with four birds, period 10 takes index 2. The result 0 means
    // no bird, whether the list is empty or the name was unknown.
    return birds.empty() ? 0 : birds[_period % birds.size()];
}

uint32_t LocalGuestBirdManager::GetEventEndTime() const
{
    const LocalEventProperties* event =
        m_localEventService != nullptr ? m_localEventService->GetEvent(kEventType) : nullptr;
    return event != nullptr ? event->GetEndTime() : 0;
}

uint32_t LocalGuestBirdManager::GetFreePlaysTime() const
{
    const LocalGuestBirdEventSaveData* record = Record();
    return record != nullptr ? record->free_plays_countdown_seconds : LocalGuestBirdEventSaveData::kNoCountdown;
}

// Looked up on each call, because there is no save data until a profile has been read; callers
// have to expect null.
LocalGuestBirdEventSaveData* LocalGuestBirdManager::Record()
{
    const EventService* events = EventService::Find();
    EventSaveDataService* saves = events != nullptr ? events->GetSaveData() : nullptr;
    return dynamic_cast<LocalGuestBirdEventSaveData*>(saves != nullptr ? saves->FindEventSaveData(kEventType)
                                                                        : nullptr);
}

bool LocalGuestBirdManager::IsEventRunning() const
{
    return m_localEventService != nullptr && m_localEventService->HasEvent(kEventType);
}

void LocalGuestBirdManager::Update()
{
    // m_state is left as it is: once the toggle is back on, kStateRunning finds no event and moves
    // on to kStateBetweenPeriods.
    if (!GetAppToggles().localGuestBirds) {
        if (IsEventRunning())
            m_localEventService->StopEvent(kEventType);
        return;
    }
    LocalGuestBirdEventSaveData* record = Record();
    switch (m_state) {
    case kStateWaiting:
        // The service pointer is kept from here on, and later states use it without a test of
        // their own.
        if (LocalEventService* local = LocalEventService::Find(); local != nullptr && TheSettings().read) {
            m_localEventService = local;
            SetState(kStateWaitingForPacks);
        }
        break;
    case kStateWaitingForPacks:
        // Set directly, as SetState has no entry work for this state.
        if (AreContentPacksInstalled())
            m_state = kStateWaitingForUnlock;
        break;
    case kStateWaitingForUnlock: {
        // When the service reaches kStateRunning it has already tried to resume saved runs, so a
        // run it picked up is found as running after set-up. The levels are compared in 64 bits,
        // so the type of either side cannot upset the result.
        const LocalEventProperties* kind = m_localEventService->GetEventProperties(kEventType);
        if (kind != nullptr && m_localEventService->GetState() == LocalEventService::kStateRunning &&
            IEventProfileCB::s_profile != nullptr &&
            int64_t(IEventProfileCB::s_profile->GetMainMapLevelReached()) >= int64_t(kind->GetLevelUnlocked()))
            SetState(kStateSetUp);
        break;
    }
    case kStateBetweenPeriods:
        if (IsEventRunning()) {
            SetState(kStateRunning);
        } else if (!m_localEventService->HasEndedEvents() && record != nullptr) {
            // Reached only with the ended queue empty: the kind has one event object, and a new
            // start would overwrite its times and state before its end was dealt with. event_index
            // keeps a period from starting twice; a StartPeriod that fails leaves it alone and is
            // tried again on the next frame.
            const uint32_t period = GetCurrentPeriod();
            if (uint32_t(record->event_index) < period)
                StartPeriod(period);
        }
        RefreshFreePlays();
        break;
    case kStateRunning:
        if (IsEventRunning()) {
            // A new draw once every slot was granted, while the info screen shows no reveal.
            // Without slots there is nothing to redraw, and the tokens stay.
            const bool idle = ScreenHooks::s_infoPanelIdle != nullptr && ScreenHooks::s_infoPanelIdle();
            if (idle && record != nullptr && !m_rewardSlots.empty() &&
                record->award_consumed >= int32_t(m_rewardSlots.size())) {
                // Brings the consumed count down before the next frame, so the test above does not
                // hold again at once.
                record->ClearProgress();
                RefreshRewards(uint32_t(record->event_index));
                if (IEventProfileCB::s_profile != nullptr)
                    IEventProfileCB::s_profile->SavePlayer();
            }
        } else {
            SetState(kStateBetweenPeriods);
        }
        RefreshFreePlays();
        break;
    default:
        break;
    }
}

void LocalGuestBirdManager::SetState(int32_t _state)
{
    if (_state == m_state)
        return;
    m_state = _state;
    // kStateBetweenPeriods and kStateRunning must not be numbered below kStateSetUp, or their
    // entry work would use the bird of period 0.
    const uint32_t period = _state >= kStateSetUp ? GetCurrentPeriod() : 0;
    switch (_state) {
    case kStateWaitingForPacks:
        RequestContentPacks();
        break;
    case kStateSetUp: {
        LocalGuestBirdEventSaveData* record = Record();
        IEventProfileCB* profile = IEventProfileCB::s_profile;
        const Settings& settings = TheSettings();
        if (record != nullptr) {
            // Tested before the epoch reset below puts event_index to 0, so a player whose index
            // is reset in this pass is not taken for a new one and given tickets.
            if (record->event_index == 0 && profile != nullptr && profile->GetGuestBirdTickets() <= 0 &&
                settings.newUserTickets > 0)
                profile->AddGuestBirdTickets(int32_t(settings.newUserTickets), "newUserTickets");
            // Raising the epoch in the settings lets each record start over once: with the index
            // at 0 the current period counts as not started, and the stored epoch stops a second
            // reset.
            if (record->last_event_id_reset < settings.refreshEventIDEpoch) {
                record->last_event_id_reset = settings.refreshEventIDEpoch;
                record->event_index = 0;
            }
        }
        // A StartPeriod that succeeds has already moved on to kStateRunning through a nested
        // SetState, so nothing may set the state after it.
        if (record != nullptr && period > uint32_t(record->event_index) && StartPeriod(period))
            break;
        SetState(kStateBetweenPeriods);
        break;
    }
    // The bird's packs are held between runs as well, so entering kStateRunning for the same bird
    // loads nothing again.
    case kStateBetweenPeriods: HoldBirdPacks(GetBirdOfPeriod(period)); break;
    case kStateRunning: {
        HoldBirdPacks(GetBirdOfPeriod(period));
        // The event registered without a bird, and its schedule is not valid until it has one. The
        // bird is set at each entry because the same object serves later periods with other birds.
        if (auto* event = dynamic_cast<LocalEventGuestBirdProperties*>(
                m_localEventService != nullptr ? m_localEventService->GetEvent(kEventType) : nullptr))
            event->SetGuestBird(GetBirdOfPeriod(period));
        // With the period as seed, entering this state again after a restart draws the same slots
        // from unchanged settings, so the award counts in the record still fit them.
        RefreshRewards(period);
        const LocalGuestBirdEventSaveData* record = Record();
        if (record != nullptr && ScreenHooks::s_setShownCounts != nullptr)
            ScreenHooks::s_setShownCounts(record->primary_collected, record->secondary_collected);
        break;
    }
    default:
        break;
    }
}

bool LocalGuestBirdManager::StartPeriod(uint32_t _period)
{
    const Settings& settings = TheSettings();
    const double length = double(settings.refreshPeriodMinutes) * 60.0;
    // Time since minute 0 counted in periods; its fraction times the length is the number of
    // seconds since the last period boundary. For periods of 86400 seconds, an offset of 3600, a
    // run of 82800 and a clock 7200 past the boundary, 82800 + 3600 - 7200 leaves 79200 seconds.
    const double since = double(LocalNow() - kEpochSeconds) / length;
    // Seconds left: the run's length from the period's start, less what has passed of it.
    const int64_t left = int64_t(settings.eventDuration) + int64_t(settings.startOffsetMinutes) * 60 -
                         int64_t(std::floor(length * (since - std::floor(since))));
    LocalGuestBirdEventSaveData* record = Record();
    // Returns before anything is written, so a run whose time is already over does not use up the
    // period.
    if (left < 1 || record == nullptr || m_localEventService == nullptr)
        return false;
    // Set before StartOrExtendEvent, because that call ends by saving the player.
    record->event_index = int32_t(_period);
    // The value left is at least 1 here, so it is not read as a request for the default length;
    // the cap is needed because an unsigned length plus the offset can exceed 32 signed bits.
    m_localEventService->StartOrExtendEvent(kEventType, int32_t(std::min<int64_t>(left, INT32_MAX)), 0);
    // Follows the start, since entering kStateRunning looks up the running event to give it its
    // bird.
    SetState(kStateRunning);
    return true;
}

void LocalGuestBirdManager::RefreshFreePlays()
{
    LocalGuestBirdEventSaveData* record = Record();
    IEventProfileCB* profile = IEventProfileCB::s_profile;
    if (record == nullptr || profile == nullptr)
        return;
    // Tickets of either kind end the countdown, so the wait begins anew each time the player runs
    // out of both.
    if (profile->GetGuestBirdTickets() > 0 || profile->GetGameTickets() > 0) {
        record->free_plays_countdown_seconds = LocalGuestBirdEventSaveData::kNoCountdown;
        return;
    }
    const uint32_t now = LocalNow();
    // The field holds the local time at which the plays fall due, not a length: at 5000 with a
    // countdown of 600 it becomes 5600. It is set on the first frame without tickets, and later
    // frames only compare with it.
    if (record->free_plays_countdown_seconds == LocalGuestBirdEventSaveData::kNoCountdown)
        record->free_plays_countdown_seconds = now + TheSettings().freePlaysCountdownSeconds;
    // The countdown stays until the tickets reset it on the next frame.
    if (now >= record->free_plays_countdown_seconds && TheSettings().freePlaysOnRefresh > 0)
        profile->AddGuestBirdTickets(int32_t(TheSettings().freePlaysOnRefresh), "refreshTickets");
}

bool LocalGuestBirdManager::AreContentPacksInstalled() const
{
    const DLCManager* packs = Packs();
    // Without the pack manager the packs count as not installed, so Update keeps waiting and asks
    // again on the next frame.
    if (packs == nullptr)
        return false;
    for (const Engine::String& name : ContentPackNames())
        if (!packs->IsPackIdInstalled(name.CStr()))
            return false;
    return true;
}

void LocalGuestBirdManager::RequestContentPacks()
{
    DLCManager* packs = Packs();
    if (packs == nullptr)
        return;
    // A pack already in the queue is not requested a second time.
    for (const Engine::String& name : ContentPackNames())
        if (!packs->IsPackQueued(name.CStr()))
            packs->EnablePack(name.CStr(), kPackPriority);
}

void LocalGuestBirdManager::HoldBirdPacks(uint32_t _bird)
{
    // Loaded before the last bird's go, so a pack both use stays as it is: screens on show
    // keep drawing from it. Entering a state again for the same bird changes nothing.
    if (_bird == m_heldBird)
        return;
    // A pack of both birds goes from one user to two and back to one, so neither the load hook nor
    // the unload hook is called for it.
    LoadBirdPacks(_bird);
    UnloadBirdPacks(m_heldBird);
    m_heldBird = _bird;
}

void LocalGuestBirdManager::LoadBirdPacks(uint32_t _bird)
{
    for (int32_t pack : GuestBirds::GetGuestBirdPacks(_bird)) {
        // The count is tested before the increment, which creates the entry. It is kept even when
        // no hook is set, so loads and unloads stay paired.
        if (PackUses().count(pack) == 0 && EventHooks::s_loadResourcePack != nullptr)
            EventHooks::s_loadResourcePack(pack);
        ++PackUses()[pack];
    }
}

void LocalGuestBirdManager::UnloadBirdPacks(uint32_t _bird)
{
    // Only a load of ours is let go, at its last user: another feature (the remote
    // guest-bird event) may hold the same pack.
    for (int32_t pack : GuestBirds::GetGuestBirdPacks(_bird)) {
        const auto found = PackUses().find(pack);
        // The decrement is part of the test: a pack that is not in the map is passed over, and one
        // with users left stays loaded.
        if (found == PackUses().end() || --found->second > 0)
            continue;
        // Erased, not left at 0, because LoadBirdPacks takes a missing entry as the sign that the
        // pack must be loaded.
        PackUses().erase(found);
        if (EventHooks::s_unloadResourcePackIfLoaded != nullptr)
            EventHooks::s_unloadResourcePackIfLoaded(pack);
    }
}

void LocalGuestBirdManager::ReleaseAllBirdPacks()
{
    // Each pack is let go once, however many users it still has.
    for (const auto& [pack, uses] : PackUses())
        if (EventHooks::s_unloadResourcePackIfLoaded != nullptr)
            EventHooks::s_unloadResourcePackIfLoaded(pack);
    PackUses().clear();
    // Without this, a later HoldBirdPacks for the same bird would return early and leave its packs
    // unloaded.
    m_heldBird = 0;
}

uint32_t LocalGuestBirdManager::GetRewardRequirement(uint32_t _slot) const
{
    // A slot that does not exist asks for the largest count, so no lower count can reach it.
    return _slot < m_rewardSlots.size() ? m_rewardSlots[_slot].requirement : 0xFFFFFFFFu;
}

void LocalGuestBirdManager::RefreshRewards(uint32_t _seed)
{
    const Settings& settings = TheSettings();
    // Slots and bonus are replaced before the test below, so without random rewards the manager
    // has no slots but still has its bonus.
    m_rewardSlots.clear();
    m_bonus = settings.bonus;
    if (settings.randomRewards == nullptr)
        return;
    // A generator of its own, so the draw never moves a level's random stream.
    Engine::RandomGenerator generator{int32_t(_seed)};
    std::vector<int32_t> chosen;
    settings.randomRewards->Randomise(
        chosen, [&generator](int32_t _sum) { return Engine::RandomRange(generator, 0, _sum); });
    for (size_t slot = 0; slot < chosen.size(); ++slot) {
        const ICollectionRewardTier* tier = settings.randomRewards->GetItem(size_t(chosen[slot]));
        if (tier == nullptr)
            continue;
        // The requirement goes with the position in the draw and the reward with the item drawn:
        // if items 4 and 1 are chosen, item 4 gets requirement 0 and item 1 gets requirement 1.
        m_rewardSlots.push_back({settings.randomRewards->GetRequirement(slot),
                                 {tier->GetRewardId(), int32_t(tier->GetAmount()), 0}});
    }
}

std::vector<PendingEventReward> LocalGuestBirdManager::CheckReachedRewards(LocalGuestBirdEventSaveData& _record) const
{
    std::vector<PendingEventReward> reached;
    // A record never reset holds -1: nothing consumed yet.
    for (uint32_t slot = uint32_t(std::max(_record.award_consumed, 0)); slot < m_rewardSlots.size(); ++slot) {
        // Slots reached but not consumed are returned again on each call. With requirements 10, 20
        // and 30, nothing consumed and 25 collected, the first two slots are returned and
        // award_reached becomes 2.
        if (_record.primary_collected < GetRewardRequirement(slot))
            continue;
        const Reward& tier = m_rewardSlots[slot].tier;
        reached.push_back({PendingEventReward::kLocalGuestBirdTier, tier.rewardName, tier.amount, tier.extra});
        // A count, not an index: ConsumeRewards grants each unconsumed slot below it, so the
        // requirements are expected to rise from slot to slot.
        _record.award_reached = int32_t(slot + 1);
    }
    if (_record.has_reached_bonus || _record.secondary_collected < kBonusFeathers)
        return reached;
    for (const Reward& item : m_bonus)
        reached.push_back({PendingEventReward::kLocalGuestBirdBundle, item.rewardName, item.amount, item.extra});
    // Unlike the slots, the bonus is returned by one call only; this flag stays in the record for
    // ConsumeRewards.
    _record.has_reached_bonus = true;
    return reached;
}

void LocalGuestBirdManager::ConsumeRewards()
{
    // Without a record there is nothing to consume, and nothing is granted or saved.
    if (LocalGuestBirdEventSaveData* record = Record())
        ConsumeRewards(*record);
}

void LocalGuestBirdManager::ConsumeRewards(LocalGuestBirdEventSaveData& _record)
{
    bool granted = false;
    // A record never reset holds -1: nothing granted yet.
    for (int32_t slot = std::max(_record.award_consumed, 0);
         slot < _record.award_reached && size_t(slot) < m_rewardSlots.size(); ++slot) {
        Grant(m_rewardSlots[size_t(slot)].tier);
        // Moved on after each grant, so another call starts at the next slot and grants nothing
        // twice. The loop also stops at the slots drawn, as the record may count more than the
        // present settings give.
        _record.award_consumed = slot + 1;
        granted = true;
    }
    // An empty bonus leaves has_consumed_bonus unset, so one that comes with later settings can
    // still be granted.
    if (!m_bonus.empty() && _record.has_reached_bonus && !_record.has_consumed_bonus) {
        for (const Reward& item : m_bonus)
            Grant(item);
        _record.has_consumed_bonus = true;
        granted = true;
    }
    // One save covers the slots and the bonus together, and a call that granted nothing does not
    // write the profile.
    if (granted && IEventProfileCB::s_profile != nullptr)
        IEventProfileCB::s_profile->SavePlayer();
}

} // namespace Kelvane::Fizzgrove
