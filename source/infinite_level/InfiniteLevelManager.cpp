/*
 * Runs the endless level mode, both between levels and during a run. ReloadData reads the mode's
 * data and then draws the daily and weekly reward tiers from calendar seeds, so the reward methods
 * depend on both steps. Update pays out weekly ranks that have arrived and, once its gates pass,
 * starts the rollover by handing this object to the save record's UpdateDayAndWeek, which tells it
 * the steps that belong to the mode. Daily reward progress lives in that record as two markers,
 * one moved when a tier is reached and one when it is granted. StartLevelRun builds the segment
 * generator, and the run's queries go through it until DestroyLevelBuilder drops it.
 */
#include "source/infinite_level/InfiniteLevelManager.h"

#include "crosslane/ConnectivityService.h"
#include "crosslane/Hivelet/HiveletTimeService.h"
#include "crosslane/ServiceManager.h"
#include "engine/Application/Application.h"
#include "engine/Core/Log.h"
#include "engine/Core/Random.h"
#include "engine/Core/Time.h"
#include "engine/IO/FileUtils.h"
#include "source/SpecialEvent/CollectionRewardTier.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/infinite_level/InfiniteLevelDataManager.h"
#include "source/infinite_level/InfiniteLevelUtils.h"
#include "source/infinite_level/LeaderboardNameGeneration.h"
#include "source/map/ProgressLogic.h"
#include "source/map/model/ArchiveManager.h"
#include "source/map/model/MapDLCManager.h"
#include "source/network/Analytics/ClientSideAnalytics.h"
#include "source/network/InAppPurchase/Shop/RewardBundle.h"
#include "engine/Core/FrameClock.h"
#include "source/maphud/Hud.h"
#include "source/network/Leaderboards/HiveletLeaderBoardManager.h"
#include "source/state/AppToggles.h"

#include <json/json.h>

#include <algorithm>
#include <type_traits>

namespace Kelvane::Fizzgrove {

namespace {

constexpr const char* kScheduleFile = "infinite_level.itx";
constexpr const char* kDailyRewardSource = "infinite_level_reward";
constexpr const char* kFreeTicketSource = "daily_free_ticket";

// Tests the stored type because isInt() alone also accepts a whole real such as 5.0. An unsigned
// value passes only when it fits an int.
bool IsInt(const Json::Value& _value)
{
    return _value.type() == Json::intValue || (_value.type() == Json::uintValue && _value.isInt());
}

// The profile, when one has been made: the mode never makes one by asking.
TQNPlayer* LocalPlayer()
{
    ProgressLogic& progress = ProgressLogic::GetInstance();
    return progress.HasPlayer() ? progress.GetPlayer() : nullptr;
}

uint32_t LocalNow()
{
    return Engine::Time::LocalNow(false);
}

// GetChosenTiers returns a reference, so its empty answer needs an object that outlives the call.
const std::vector<int32_t> kNoTiers;
// Shown by name: the screens sit above the mode.
constexpr const char* kTourEndScreen = "InfiniteLevelCompleteScreen";

} // namespace

std::function<bool()> InfiniteLevelManager::s_rolloverAllowed;

// Both members take the singleton directly: m_leaderboard is declared before m_dataManager and so
// is initialised first, when the m_dataManager reference is not bound yet.
InfiniteLevelManager::InfiniteLevelManager()
    : m_leaderboard(InfiniteLevelDataManager::GetInstance()), m_dataManager(InfiniteLevelDataManager::GetInstance())
{
    // The leaderboard gets a lookup instead of a pointer to the record, so the absence of a
    // profile shows up as null at the time of asking.
    m_leaderboard.SetRecordSource([]() -> InfiniteLevelSaveData* {
        TQNPlayer* player = LocalPlayer();
        return player != nullptr ? &player->GetInfiniteLevelSaveData() : nullptr;
    });
    // The profile hands out the reached daily tiers through the running application's mode.
    TQNPlayer::s_consumeInfiniteLevelRewards = [](InfiniteLevelSaveData& _record) {
        // The hook is static and captures nothing. It finds the component anew at each call and
        // does nothing when no application is running or the application has no such component.
        Engine::Application* application = Engine::Application::s_current;
        if (auto* endless = application != nullptr ? application->GetComponent<InfiniteLevelManager>() : nullptr)
            endless->ConsumeDailyRewards(_record);
    };
    TQNPlayer::s_refreshInfiniteLevel = [] {
        Engine::Application* application = Engine::Application::s_current;
        if (auto* endless = application != nullptr ? application->GetComponent<InfiniteLevelManager>() : nullptr) {
            endless->RefreshRewards(InfiniteLevelUtils::eRecurrence_Daily);
            endless->RefreshRewards(InfiniteLevelUtils::eRecurrence_Weekly);
        }
    };
}

InfiniteLevelManager::~InfiniteLevelManager() = default;

void InfiniteLevelManager::Initialise()
{
    // The profile's merge asks the mode's clock for the current day and week.
    InfiniteLevelSaveData::s_currentPeriod = [] {
        const uint32_t now = InfiniteLevelUtils::GetCurrentTime();
        return InfiniteLevelSaveData::Period{GetCurrentWeek(), int32_t(Engine::Time::GetDate(now).m_dayOfYear)};
    };
    ReloadData();
    LeaderboardNameGeneration::Load();
}

// The data must be read before the draws, because RefreshRewards picks from the tier lists that
// ReadJSON supplies.
void InfiniteLevelManager::ReloadData()
{
    m_dataManager.ReadJSON();
    RefreshRewards(InfiniteLevelUtils::eRecurrence_Daily);
    RefreshRewards(InfiniteLevelUtils::eRecurrence_Weekly);
}

// Any value other than weekly takes the day's seed here; an unknown one is then logged and refused
// by the overload below.
void InfiniteLevelManager::RefreshRewards(int32_t _recurrence)
{
    if (_recurrence == InfiniteLevelUtils::eRecurrence_Weekly)
        RefreshRewards(_recurrence, Engine::Time::GetWeekOfYear());
    else
        RefreshRewards(_recurrence, Engine::Time::GetDate(LocalNow()).m_dayOfYear);
}

// Draws from a generator made only for this call, so the result depends on the seed and the tier
// data and not on random numbers used elsewhere.
void InfiniteLevelManager::RefreshRewards(int32_t _recurrence, int32_t _seed)
{
    if (_recurrence != InfiniteLevelUtils::eRecurrence_Daily && _recurrence != InfiniteLevelUtils::eRecurrence_Weekly) {
        Engine::LogError("InfiniteLevelDataManager::GetRewardTier Unknown eInfiniteLevelRecurrence type!");
        return;
    }
    // Looked up only after the recurrence check, since operator[] would add an entry for an
    // unknown key.
    std::vector<int32_t>& chosen = m_chosenRewardTiers[_recurrence];
    // Cleared even when the data holds no tier list, so picks from an earlier draw do not linger.
    chosen.clear();
    // The engine's generator and its own uniform draw: the same tiers on every device.
    Engine::RandomGenerator random(_seed);
    // The generator is captured by reference so that successive draws advance one sequence; a copy
    // would start over from the seed.
    const auto draw = [&random](int32_t _n) { return Engine::RandomRange(random, 0, _n); };
    const InfiniteLevelDataManager::RewardTierData& tiers = m_dataManager.GetRewardTierData();
    if (_recurrence == InfiniteLevelUtils::eRecurrence_Daily && tiers.dailRandomRewards)
        tiers.dailRandomRewards->Randomise(chosen, draw);
    else if (_recurrence == InfiniteLevelUtils::eRecurrence_Weekly && tiers.weeklyRandomRewards)
        tiers.weeklyRandomRewards->Randomise(chosen, draw);
}

// Empty until the recurrence has been drawn. The reference shows the live list, which the next
// RefreshRewards clears and refills, so copy it if it must outlast a redraw.
const std::vector<int32_t>& InfiniteLevelManager::GetChosenTiers(int32_t _recurrence) const
{
    const auto at = m_chosenRewardTiers.find(_recurrence);
    return at != m_chosenRewardTiers.end() ? at->second : kNoTiers;
}

uint32_t InfiniteLevelManager::GetRewardRequirement(int32_t _recurrence, int32_t _slot) const
{
    return m_dataManager.GetRewardRequirement(_recurrence, _slot);
}

std::vector<std::vector<RewardUIData>> InfiniteLevelManager::GetRewardTierUI(int32_t _recurrence) const
{
    return m_dataManager.GetRewardTier(_recurrence, GetChosenTiers(_recurrence));
}

// Starts at the first slot not reached yet. With requirements 10, 20 and 30, a day count of 25 and
// award_Reached at -1, slots 0 and 1 are returned and award_Reached becomes 2. A second call with
// the same count starts at slot 2 and returns nothing.
std::vector<PendingEventReward> InfiniteLevelManager::GrantReachedDailyTiers(InfiniteLevelSaveData& _record) const
{
    std::vector<PendingEventReward> reached;
    const auto& daily = m_dataManager.GetRewardTierData().dailRandomRewards;
    if (!daily)
        return reached;
    const std::vector<int32_t>& chosen = GetChosenTiers(InfiniteLevelUtils::eRecurrence_Daily);
    // -1 after a reset: no slot reached yet.
    for (int32_t slot = std::max<int32_t>(_record.award_Reached, 0); size_t(slot) < chosen.size(); ++slot) {
        // The requirement goes by the slot, while the item goes by the tier drawn for that slot;
        // the two indices are not interchangeable.
        const uint32_t requirement = GetRewardRequirement(InfiniteLevelUtils::eRecurrence_Daily, slot);
        const ICollectionRewardTier* tier = daily->GetItem(size_t(chosen[size_t(slot)]));
        if (_record.collected_for_day < requirement || tier == nullptr)
            continue;
        reached.push_back({PendingEventReward::kInfiniteLevelDaily, tier->GetRewardId(), int32_t(tier->GetAmount()),
                           int32_t(requirement)});
        // Holds one past the last reached slot, unlike award_consumed, which holds the last
        // granted slot itself.
        _record.award_Reached = int16_t(slot + 1);
    }
    return reached;
}

// Catches award_consumed up with the slots already reached. With award_Reached at 2 and
// award_consumed at -1, slots 0 and 1 are granted and award_consumed ends at 1. With award_Reached
// at -1 or 0 there is nothing to do.
void InfiniteLevelManager::ConsumeDailyRewards(InfiniteLevelSaveData& _record)
{
    const auto& daily = m_dataManager.GetRewardTierData().dailRandomRewards;
    const std::vector<int32_t>& chosen = GetChosenTiers(InfiniteLevelUtils::eRecurrence_Daily);
    // Called at every showing of the map: the profile is written only when a tier was handed out.
    if (_record.award_consumed >= _record.award_Reached - 1)
        return;
    while (_record.award_consumed < _record.award_Reached - 1) {
        // Moved before the tier lookup, so a slot without a tier is still passed and the loop
        // ends.
        ++_record.award_consumed;
        const size_t slot = size_t(_record.award_consumed);
        ICollectionRewardTier* tier = daily && slot < chosen.size() ? daily->GetItem(size_t(chosen[slot])) : nullptr;
        if (tier != nullptr)
            tier->Grant(kDailyRewardSource);
    }
    // One save after the loop covers all the grants together with the moved marker.
    SavePlayer();
}

// The first covering slot wins, so the limits need to rise with the slot for the best ranks to get
// the first one. With limits 1, 3 and 10, rank 0 gives slot 0, rank 2 gives slot 1 and rank 10
// gives -1.
int32_t InfiniteLevelManager::GetWeeklyTierForRank(int32_t _rank) const
{
    const size_t count = GetChosenTierCount(InfiniteLevelUtils::eRecurrence_Weekly);
    for (size_t slot = 0; slot < count; ++slot) {
        // Requirements are 1-based rank limits.
        if (GetRewardRequirement(InfiniteLevelUtils::eRecurrence_Weekly, int32_t(slot)) - 1u >= uint32_t(_rank))
            return int32_t(slot);
    }
    return -1;
}

// Does not save; the caller does so afterwards, as Update does.
void InfiniteLevelManager::GrantWeeklyReward(int32_t _rank, TQNPlayer& _player)
{
    const int32_t slot = GetWeeklyTierForRank(_rank);
    const auto& weekly = m_dataManager.GetRewardTierData().weeklyRandomRewards;
    RewardBundle* bundle = slot >= 0 && weekly ? weekly->GetItem(size_t(slot)) : nullptr;
    if (bundle == nullptr)
        return;
    // The bundle is granted in one call; the loop then queues a pending entry and sends an
    // analytics event for each of its items.
    bundle->Grant();
    for (uint32_t i = 0; i < bundle->GetCount(); ++i) {
        const ICollectionRewardTier* reward = bundle->GetItem(i);
        _player.AddPendingEventReward(PendingEventReward::kInfiniteLevelWeekly, reward->GetRewardId(),
                                      int32_t(reward->GetAmount()), _rank);
        ClientSideAnalytics::GetInstance().SendEvent(
            "infinite_level_reward_claimed",
            {{"item_rewarded", reward->GetRewardId().CStr()}, {"item_quantity", std::to_string(reward->GetAmount())}});
    }
}

// Without a profile the answer is false and both output values stay untouched.
bool InfiniteLevelManager::HasDayOrWeekChanged(int16_t& _day, int32_t& _week) const
{
    TQNPlayer* player = LocalPlayer();
    if (player == nullptr)
        return false;
    return HasDayOrWeekChangedAt(InfiniteLevelUtils::GetCurrentTime(), player->GetInfiniteLevelSaveData(), _day, _week);
}

// Writes _day and _week whatever the result. The test is for difference, not for a later value, so
// a clock moved backwards also counts as a change, as does a new record whose day and week are -1.
bool InfiniteLevelManager::HasDayOrWeekChangedAt(uint32_t _time, const InfiniteLevelSaveData& _record, int16_t& _day,
                                                 int32_t& _week)
{
    const InfiniteLevelDataManager::WeeklyFeatureData& weekly =
        InfiniteLevelDataManager::GetInstance().GetWeeklyFeatureData();
    _day = int16_t(Engine::Time::GetDate(_time).m_dayOfYear);
    _week = int32_t(InfiniteLevelUtils::GetWeekAt(_time, weekly.startDay, weekly.resetPeriodMinutes));
    return _week != _record.week || _day != _record.day;
}

uint32_t InfiniteLevelManager::GetCurrentWeek()
{
    const InfiniteLevelDataManager::WeeklyFeatureData& weekly =
        InfiniteLevelDataManager::GetInstance().GetWeeklyFeatureData();
    return InfiniteLevelUtils::GetWeekAt(InfiniteLevelUtils::GetCurrentTime(), weekly.startDay, weekly.resetPeriodMinutes);
}

uint32_t InfiniteLevelManager::GetNextResetTime()
{
    const InfiniteLevelDataManager::WeeklyFeatureData& weekly =
        InfiniteLevelDataManager::GetInstance().GetWeeklyFeatureData();
    return InfiniteLevelUtils::GetNextResetAt(InfiniteLevelUtils::GetCurrentTime(), weekly.isEnabled, weekly.startDay,
                                              weekly.resetPeriodMinutes);
}

void InfiniteLevelManager::ResetDailyBots()
{
    std::vector<LeaderboardEntry>& rows =
        HiveletLeaderBoardManager::GetInstance().EnsureNamedEntry(InfiniteLevelUtils::kCurrentBoard).GetEntries();
    // Emptied first so that repeated refills keep the board at kPracticeRows rows. The seeds are
    // the same each time, while the leading number is drawn afresh.
    rows.clear();
    for (int32_t seed = 1; seed <= kPracticeRows; ++seed)
        rows.push_back({uint32_t(Engine::RandomRange(1, 101)), "", "1", seed});
}

// The comparison is strict: a clock that reads the same as the stored timestamp, or was set back
// before it, holds the rollover until it has moved past.
bool InfiniteLevelManager::IsBrindleTimeReached(const InfiniteLevelSaveData& _record)
{
    return GetAppToggles().brindle && InfiniteLevelDataManager::GetInstance().IsAvailable()
           && _record.iteration_timestamp < LocalNow();
}

void InfiniteLevelManager::Update()
{
    // Runs before the results are collected and before any early return, so the leaderboard keeps
    // working when no rollover is possible.
    m_leaderboard.Update(Engine::GetFrameDelta());
    TQNPlayer* player = LocalPlayer();
    // The week's final rank: its reward; a week the player did not take part in ends the
    // tour on its own screen.
    while (m_leaderboard.HasRankResults()) {
        const int32_t rank = m_leaderboard.PopRankResult();
        if (rank < 0) {
            Hud::GetInstance().ShowScreenByClassName(kTourEndScreen);
        } else if (player != nullptr) {
            GrantWeeklyReward(rank, *player);
            // GrantWeeklyReward leaves the profile unsaved, so each granted rank is saved here.
            SavePlayer();
        }
    }
    if (player == nullptr || !IsBrindleTimeReached(player->GetInfiniteLevelSaveData()))
        return;
    // The empty check comes first, because calling an empty std::function throws.
    if (!s_rolloverAllowed || !s_rolloverAllowed())
        return;
    // Online, the change waits for the server's time; offline it follows the device clock.
    const Crosslane_Legacy::ServiceManager* services = Crosslane_Legacy::ServiceManager::GetInstance();
    const auto* link = services != nullptr ? services->GetService<Crosslane_Legacy::ConnectivityService>() : nullptr;
    // Past this point services is known to be non-null too, since link could only come from it;
    // the lookup below relies on that.
    if (link == nullptr)
        return;
    if (link->IsConnected()) {
        const auto* time = services->GetService<Crosslane_Legacy::Hivelet::HiveletTimeService>();
        // Nothing is recorded when the time is not synced yet, so the same checks simply run again
        // at the next Update.
        if (time == nullptr || !time->IsSynced())
            return;
    }
    int16_t day = 0;
    int32_t week = 0;
    // Passing this object lets the record run the steps that belong to the mode through the
    // IInfiniteLevelRolloverCB methods.
    if (HasDayOrWeekChanged(day, week))
        player->GetInfiniteLevelSaveData().UpdateDayAndWeek(day, week, LocalNow(), *this);
}

// Reads the week, count and board identifier as those of the ended period, so it has to be called
// before the record takes its new values.
void InfiniteLevelManager::OnWeekChanged()
{
    TQNPlayer* player = LocalPlayer();
    if (!IsWeeklyFeatureEnabled() || player == nullptr)
        return;
    InfiniteLevelSaveData& record = player->GetInfiniteLevelSaveData();
    // No period yet: the current board.
    if (record.week == -1) {
        m_leaderboard.RequestLeaderboard("");
        return;
    }
    // The ended period's claim, when the player scored on its board.
    if (record.collected_for_week != 0 && !record.weekly_leaderboard_identifier.IsEmpty()) {
        // This only files the claim; the reward itself is granted in Update when a rank result
        // arrives.
        m_leaderboard.AddRewardRequest(record.weekly_leaderboard_identifier, record);
        Hud::GetInstance().ShowScreenByClassName(kTourEndScreen);
    }
}

// The upper bound stays 1 when the profile, the map or the area is missing, and an area id below 1
// is raised to 1, so the range is never empty.
int32_t InfiniteLevelManager::PickBackground()
{
    int32_t areas = 1;
    const TQNPlayer* player = LocalPlayer();
    const MapDescription* map = ProgressLogic::GetInstance().GetWorldDataModel().GetMap(kMainMapId);
    if (player != nullptr && map != nullptr) {
        if (const MapDescriptionArea* area = map->GetAreaOfLevel(player->GetWorldProgress().GetLevelReached(kMainMapId)))
            areas = std::max<int32_t>(int32_t(area->GetAreaId()), 1);
    }
    return InfiniteLevelUtils::GetRandomInRange(1, areas);
}

int32_t InfiniteLevelManager::GetBackgroundIdentifier(InfiniteLevelSaveData& _record)
{
    auto* services = Crosslane_Legacy::ServiceManager::GetInstance();
    const auto* packs = services != nullptr ? services->GetService<MapDLCManager>() : nullptr;
    const auto* archives = services != nullptr ? services->GetService<ArchiveManager>() : nullptr;
    // Asked by the name the map's pack list gives the area.
    const DLCAssetInfo* pack
        = packs != nullptr ? packs->FindPackId(MapDLCManager::GetAreaPackName(_record.background_identifier)) : nullptr;
    // Any missing link, be it a service, the pack or its mount, falls back to 1. The record is
    // overwritten, so the earlier background does not return once its pack is mounted.
    if (pack == nullptr || archives == nullptr || !archives->IsMounted(*pack))
        _record.background_identifier = 1;
    return _record.background_identifier;
}

// The practice rows and the new draw need no profile, so they come before the null check; only the
// tickets depend on the player.
void InfiniteLevelManager::OnDayChanged()
{
    if (!IsWeeklyFeatureEnabled())
        ResetDailyBots();
    RefreshRewards(InfiniteLevelUtils::eRecurrence_Daily);
    TQNPlayer* player = LocalPlayer();
    if (player == nullptr)
        return;
    // Topped up to the free count, never reduced.
    const int32_t missing = m_dataManager.GetTicketData().freeTickets - player->GetInfiniteLevelTickets();
    // With 3 free tickets, a player holding 1 gets 2 more, while one holding 5 gives -2 and is
    // left alone.
    if (missing >= 1)
        player->AddInfiniteLevelTickets(missing, kFreeTicketSource);
}

void InfiniteLevelManager::SavePlayer()
{
    ProgressLogic::GetInstance().SavePlayer();
}

// Replaces any previous generator and its paths. The generator is given the address of the data
// manager's level data, which must stay valid for as long as the generator is used.
void InfiniteLevelManager::CreateLevelBuilder()
{
    // Each run draws its segments from the run's seed, so a replayed level plays the same.
    m_levelBuilder = std::make_unique<InfiniteLevelGenerator>(&m_dataManager.GetLevelData(), int32_t(Engine::GetRandomSeed()));
    const std::deque<std::string> paths = m_levelBuilder->BuildSegmentList();
    m_segmentPaths.assign(paths.begin(), paths.end());
}

void InfiniteLevelManager::DestroyLevelBuilder()
{
    m_levelBuilder.reset();
    // Cleared along with the generator so that GetSegmentPaths is empty outside a run.
    m_segmentPaths.clear();
}

// Outside a run there is no generator, so this and the other generator queries answer with a
// neutral value instead of failing.
float InfiniteLevelManager::UpdateBucketLevel(uint32_t _value)
{
    return m_levelBuilder ? m_levelBuilder->UpdateBucket(_value) : 0.0f;
}

int32_t InfiniteLevelManager::GetNextBucketThreshold() const
{
    return m_levelBuilder ? int32_t(m_levelBuilder->GetNextBucketCount()) : 0;
}

// Comes straight from the mode's data and not from the generator, so it is the same inside and
// outside a run.
int32_t InfiniteLevelManager::GetAmountToFire() const
{
    return m_dataManager.GetLevelData().amountToFire;
}

uint32_t InfiniteLevelManager::PickBubbleType()
{
    return m_levelBuilder ? m_levelBuilder->PickBubbleToFire() : 0;
}

int32_t InfiniteLevelManager::TakeProgressToast(uint32_t _value)
{
    // The fallback is -1 because 0 is a valid tier index.
    return m_levelBuilder ? m_levelBuilder->TakeToastTier(_value) : -1;
}

bool InfiniteLevelManager::IsWeeklyFeatureEnabled() const
{
    return m_dataManager.IsWeeklyFeatureEnabled();
}

bool InfiniteLevelManager::IsRealWeeklyLeaderboardShown() const
{
    return m_dataManager.IsRealWeeklyLeaderboardShown();
}

// Restarts the counters but leaves m_shotCount alone, so a count set beforehand still applies. The
// result of LoadSchedule is ignored, because a run can start with the schedule values already
// held.
void InfiniteLevelManager::StartLevelRun()
{
    m_progress = 0;
    m_placedSegments = 0;
    LoadSchedule(kScheduleFile);
    CreateLevelBuilder();
}

int32_t InfiniteLevelManager::NextSegmentIndex()
{
    // Counted before the generator is asked, so a call that falls back to page 0 still counts as a
    // placed segment.
    ++m_placedSegments;
    const int32_t index = m_levelBuilder ? m_levelBuilder->NextSegment() : -1;
    return std::max(index, 0);
}

// Each key is handled on its own, so one unusable key does not stop the others. What is kept is
// the member's present value: the initial one at first, later that of an earlier successful read.
bool InfiniteLevelManager::LoadSchedule(const std::string& _path)
{
    Json::Value root;
    if (!Engine::FileUtils::LoadJsonFile(_path, root) || !root.isObject()) {
        Engine::LogError((_path + ": missing or not a JSON object; the endless schedule keeps its defaults").c_str());
        return false;
    }
    const auto problem = [&](const char* _key) {
        Engine::LogError((_path + ": \"" + _key + "\" is not usable; its default is kept").c_str());
    };
    const auto readCount = [&](const char* _key, auto& _into) {
        // Indexing a missing key yields null, so an absent key and an explicit null are both
        // passed over without a log entry.
        const Json::Value& value = root[_key];
        if (value.isNull())
            return;
        // The sign is checked before the cast, since -1 put into an unsigned member would become
        // 4294967295.
        if (IsInt(value) && value.asInt() >= 0)
            _into = std::remove_reference_t<decltype(_into)>(value.asInt());
        else
            problem(_key);
    };
    readCount("ai_turn_threshold", m_aiTurnThreshold);
    readCount("launch_divisor", m_launchDivisor);
    readCount("launch_multiplier", m_launchMultiplier);
    const Json::Value& codes = root["launch_bubble_codes"];
    if (!codes.isNull()) {
        // Collected in a separate list so that the codes in use survive when nothing usable is
        // found. Unusable entries are dropped without a log entry: [10, "x", -3, 9] gives 10 and
        // 9.
        std::vector<int32_t> read;
        if (codes.isArray()) {
            for (const Json::Value& code : codes) {
                if (IsInt(code) && code.asInt() > 0)
                    read.push_back(code.asInt());
            }
        }
        // An empty list would leave nothing to draw from.
        if (read.empty())
            problem("launch_bubble_codes");
        else
            m_launchBubbleCodes = std::move(read);
    }
    // True means that the file held an object, even when some of its keys were refused.
    return true;
}

// The list is never empty, as it starts with one code and is replaced only by a non-empty list.
// Repeating a code in the file raises its chance of being drawn.
int32_t InfiniteLevelManager::PickLaunchBubbleCode() const
{
    return m_launchBubbleCodes[size_t(Engine::RandomRange(0, int32_t(m_launchBubbleCodes.size())))];
}

} // namespace Kelvane::Fizzgrove
