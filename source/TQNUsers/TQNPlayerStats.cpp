/*
 * Applies the changes play makes to a loaded player: stats, achievements, tutorials, quest claims,
 * queued event rewards, tower videos and daily counters. A change is stored first and announced by
 * signal afterwards, so listeners find the new value. Daily video counts pass through one helper
 * that clears them when their stored day is not today. The profile reader adds pending rewards,
 * pending levels and level bonuses through the methods here, so their rules hold for loaded data
 * as well. No method here calls Save; storing the result is left to others.
 */
#include "crosslane/Hivelet/HiveletTimeService.h"
#include "crosslane/ServiceManager.h"
#include "engine/Application/Application.h"
#include "engine/Core/Assert.h"
#include "engine/Core/Random.h"
#include "engine/Core/Time.h"
#include "source/DailyChallenges/DailyChallengesSettings.h"
#include "source/Questbook/Questbook.h"
#include "source/SpecialEvent/EventChallengeTowerProperties.h"
#include "source/SpecialEvent/EventService.h"
#include "source/TQNUsers/Achievements.h"
#include "source/TQNUsers/GameServicesManager.h"
#include "source/TQNUsers/IPlayerAnalyticsCB.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/map/model/MapProgress.h"
#include "source/map/model/WorldDataModel.h"
#include "source/map/model/WorldProgress.h"

#include <algorithm>

namespace Kelvane::Fizzgrove {

namespace {

constexpr uint32_t kSecondsPerDay = 86400;

// The kit's server time once it is known, so that moving the device's clock does
// not open a new day; the device's clock before that.
uint32_t ServerNow()
{
    using Crosslane_Legacy::Hivelet::HiveletTimeService;
    if (const auto* time = Crosslane_Legacy::ServiceManager::GetInstance()->GetService<HiveletTimeService>())
        return time->GetServerTime();
    return uint32_t(Engine::Time::Now());
}
// Key under which m_achievementLeaderboards keeps the count of popped pigs.
constexpr uint32_t kPigsKey = 2;

template <typename T>
bool Contains(const std::vector<T>& _list, T _value)
{
    return std::find(_list.begin(), _list.end(), _value) != _list.end();
}

template <typename T>
void AddOnce(std::vector<T>& _list, T _value)
{
    if (!Contains(_list, _value))
        _list.push_back(_value);
}

// Null when there is no application or it has no daily quest book. ClaimDailyQuest then reports an
// empty quest name; the two challenge calls pass the pointer on as it is.
const Questbook::Questbook* DailyQuestBook()
{
    const Engine::Application* application = Engine::Application::s_current;
    return application ? application->GetComponent<Questbook::QuestbookDaily>() : nullptr;
}

// "quest_complete" for a claimed quest.
void SendQuestComplete(const Engine::String& _name, const Engine::String& _type, const Engine::String& _rewardType,
                       int32_t _quantity, uint32_t _secondsTaken)
{
    if (IPlayerAnalyticsCB* analytics = IPlayerAnalyticsCB::Get())
        analytics->SendEvent("quest_complete", {{"quest_name", _name.CStr()},
                                                {"quest_type", _type.CStr()},
                                                {"quest_reward_type", _rewardType.CStr()},
                                                {"quest_reward_quantity", std::to_string(_quantity)},
                                                {"quest_time_taken", std::to_string(_secondsTaken)}});
}

// A challenge's reward is drawn with the weights and amounts the feature's remote block gives.
void UseServedRewards(DailyChallengesSaveData& _challenges)
{
    // Without settings the challenges keep the ones they already have.
    if (const DailyChallengesSettings* settings = DailyChallengesSettings::Find())
        _challenges.SetSettings(settings->GetBlock());
}

} // namespace

void TQNPlayer::NotifyStatChanged(int32_t _statId)
{
    statChanged.Emit(_statId);
}

// Creates the stat at 0 on first use. It does not emit statChanged, so a caller whose listeners
// must know calls NotifyStatChanged as well.
void TQNPlayer::IncrementStat(int32_t _statId, int32_t _delta)
{
    int32_t& stat = m_stats[_statId];
    stat = SaveJson::AddSaturating(stat, _delta);
}

int32_t TQNPlayer::GetStat(int32_t _statId) const
{
    // Searched with find, so asking about an unknown stat adds no entry that would then be saved.
    const auto found = m_stats.find(_statId);
    return found == m_stats.end() ? 0 : found->second;
}

void TQNPlayer::AddDailyStat(DailyChallengesSaveData::eChallenge _id, int32_t _amount)
{
    // A negative amount counts as 0; cast as it is, -1 would add 4294967295.
    m_dailyChallenges.AddDailyStat(uint32_t(_id), uint32_t(std::max(_amount, 0)));
    m_dailyStatSignal.Emit(_id);
}

int32_t TQNPlayer::GetDailyStat(DailyChallengesSaveData::eChallenge _id) const
{
    return int32_t(m_dailyChallenges.GetDailyTotal(uint32_t(_id)));
}

uint32_t TQNPlayer::GetBubblesPoppedByColour(uint32_t _colour) const
{
    // An unknown colour reads as 0, and the setter below ignores it, so neither goes outside the
    // array.
    return _colour < kColourCount ? m_bubblesPoppedByColour[_colour] : 0;
}

void TQNPlayer::SetBubblesPoppedByColour(uint32_t _colour, uint32_t _count)
{
    if (_colour < kColourCount)
        m_bubblesPoppedByColour[_colour] = _count;
}

void TQNPlayer::CountPoppedPig()
{
    const int64_t old = m_achievementLeaderboards.GetValue(kPigsKey);
    m_achievementLeaderboards.SetValue(kPigsKey, old + 1);
    m_achievementSignal.Emit(kPigsCounted);
    // old is the count before this pig: the third pig (old is 2) unlocks "011" and the thousandth
    // (old is 999) unlocks "013".
    if (old >= 999)
        UnlockAchievement("013");
    else if (old >= 2)
        UnlockAchievement("011");
    AddDailyStat(DailyChallengesSaveData::kDaily_PigsDropped, 1);
}

void TQNPlayer::OnBlockDestroyed()
{
    m_totalNumberBlocksDestroyed = SaveJson::AddSaturating(m_totalNumberBlocksDestroyed, 1);
    m_achievementSignal.Emit(kBlocksDestroyed);
    // Tested with >= because a merge can lift the total past 1000 in one step; the next block
    // destroyed then still unlocks it.
    if (m_totalNumberBlocksDestroyed >= 1000)
        UnlockAchievement("014");
}

void TQNPlayer::Refresh()
{
    // Derived from the world progress and never saved, so it has to be counted again after a load
    // or merge.
    m_goldenFeathers = m_worldProgress.CountSpecialBirdLevels(kMainMapId);
}

CharacterStats& TQNPlayer::GetCharacterStats(int32_t _characterType)
{
    // A type out of range is moved to the nearest valid one: -3 gives the first character. The
    // access stays inside the array, but the count then goes to that character.
    return m_characterStats[size_t(std::clamp(_characterType, 0, CharacterStats::kCharacterCount - 1))];
}

void TQNPlayer::AddLevelsComplete(int32_t _characterType, uint32_t _count)
{
    GetCharacterStats(_characterType).AddLevelsComplete(_count);
    NotifyStatChanged(CharacterStats::GetLevelsCompleteStatId(_characterType));
}

void TQNPlayer::AddPopsActivated(int32_t _characterType, uint32_t _count)
{
    GetCharacterStats(_characterType).AddPopsActivated(_count);
    NotifyStatChanged(CharacterStats::GetPowerPopsStatId(_characterType));
}

// The signal, the report and the analytics event follow just when Complete returns true, so
// callers can repeat the call for each further pig or block.
void TQNPlayer::UnlockAchievement(const Engine::String& _id)
{
    if (_id.IsEmpty() || !m_achievements.Complete(_id))
        return;
    m_achievementSignal.Emit(kAchievementUnlocked);
    GameServicesManager::GetInstance().ReportAchievement(_id);
    // Achievements carry no reward of their own.
    if (IPlayerAnalyticsCB* analytics = IPlayerAnalyticsCB::Get())
        analytics->AchievementComplete(AchievementTable::GetName(_id), "", 0);
}

// Recorded twice: m_tutorials is saved with the profile, m_sessionTutorials lasts for this run.
// After a restart HasCompletedTutorial is still true while HasSeenTutorial is false again.
void TQNPlayer::MarkTutorialComplete(int32_t _id)
{
    AddOnce(m_tutorials, _id);
    AddOnce(m_sessionTutorials, _id);
}

bool TQNPlayer::HasCompletedTutorial(int32_t _id) const
{
    return Contains(m_tutorials, _id);
}

bool TQNPlayer::HasSeenTutorial(int32_t _id) const
{
    return Contains(m_sessionTutorials, _id);
}

void TQNPlayer::MarkOneTimeTutorialSeen(int32_t _id)
{
    // Tutorials 32 and 54 count as one: marking either records both.
    if (_id == 32 || _id == 54) {
        AddOnce(m_oneTimeTutorials, 32);
        AddOnce(m_oneTimeTutorials, 54);
        return;
    }
    AddOnce(m_oneTimeTutorials, _id);
}

bool TQNPlayer::IsOneTimeTutorialSeen(int32_t _id) const
{
    // Both must be present, so a save that holds just 32 reports 32 and 54 alike as unseen.
    if (_id == 32 || _id == 54)
        return Contains(m_oneTimeTutorials, 32) && Contains(m_oneTimeTutorials, 54);
    return Contains(m_oneTimeTutorials, _id);
}

bool TQNPlayer::ClaimQuestReward(const Questbook::QuestbookObject& _quest)
{
    // Insertion tests and marks in one step, so a second claim pays nothing. Whether the quest is
    // complete is not tested here; the caller must know that.
    if (!m_completedQuests.insert(_quest.GetHash()).second)
        return false;
    const Questbook::Reward& reward = _quest.GetReward() ? *_quest.GetReward() : Questbook::Reward::Empty;
    GrantReward(reward.GetType(), reward.GetValue(), "quest_complete_reward");
    // A quest of the main book keeps no start time: no time taken to report.
    SendQuestComplete(_quest.GetName(), _quest.GetDifficulty(), reward.GetType(), reward.GetValue(), 0);
    return true;
}

bool TQNPlayer::ClaimDailyQuest(const Engine::String& _name)
{
    const DailyChallengesSaveData::QuestData* data = m_dailyChallenges.GetQuestData(_name);
    // Marked as collected before the reward is granted, and a refused mark ends the claim. data is
    // still read below, so marking must leave the entry where it is.
    if (!data || !m_dailyChallenges.MarkRewardCollected(_name))
        return false;
    DailyChallengesSaveData::GrantChallengeReward(data->m_reward);
    const Questbook::Questbook* book = DailyQuestBook();
    const Questbook::QuestbookObject* quest = book ? book->FindQuestByHash(data->m_hash) : nullptr;
    // The _name given here goes out as the quest type, while the quest's own name comes from the
    // book through its hash. The time taken is in seconds: started at 1000 and claimed at 1600
    // gives 600.
    SendQuestComplete(quest ? quest->GetName() : Engine::String(), _name, data->m_reward.GetStringValue(),
                      data->m_reward.GetValue(), Engine::Time::Now() - data->m_startTimeStamp);
    return true;
}

void TQNPlayer::SkipDailyChallenge(const Engine::String& _difficulty)
{
    UseServedRewards(m_dailyChallenges);
    m_dailyChallenges.SkipChallenge(_difficulty, DailyQuestBook());
}

void TQNPlayer::CheckDailyChallengesNewDay()
{
    UseServedRewards(m_dailyChallenges);
    // Integer division turns local seconds into a day number, 200000 / 86400 = 2, so the day
    // changes at local midnight.
    m_dailyChallenges.StartDay(Engine::Time::LocalNow(false) / kSecondsPerDay, DailyQuestBook());
}

void TQNPlayer::OnCollectionProgressAdded(uint32_t _count)
{
    AddDailyStat(DailyChallengesSaveData::kDaily_ItemsCollected, int32_t(_count));
}

void TQNPlayer::AddPendingEventReward(int32_t _type, const Engine::String& _rewardName, int32_t _amount,
                                      int32_t _extra)
{
    // Amounts below 1 never enter the queue, whether they come from play or from a save.
    if (_amount >= 1)
        m_pendingEventRewards.push_back(PendingEventReward{_type, _rewardName, _amount, _extra});
}

const PendingEventReward* TQNPlayer::GetFirstPendingEventReward() const
{
    return m_pendingEventRewards.empty() ? nullptr : &m_pendingEventRewards.front();
}

PendingEventReward TQNPlayer::PopPendingEventReward()
{
    KELVANE_ASSERT(!m_pendingEventRewards.empty(), "TQNUsers/TQNPlayer");
    // Copied first, because pop_front destroys the element. The queue must not be empty;
    // GetFirstPendingEventReward returns null when it is.
    PendingEventReward first = m_pendingEventRewards.front();
    m_pendingEventRewards.pop_front();
    return first;
}

// Clears the tower map's progress while the event runs, unless all its grand prizes are collected:
// with 3 prizes, 2 collected leads to a reset and 3 does not. _force skips the prize test but not
// the test for a running event.
void TQNPlayer::CheckChallengeTowerReset(bool _force)
{
    constexpr const char* kTowerEvent = "Challenge_Tower";
    const EventService* events = EventService::Find();
    if (events == nullptr || !events->IsEventRunning(kTowerEvent))
        return;
    // A tower event built without its own properties has the one prize.
    const auto* tower = GetCurrentEventAs<EventChallengeTowerProperties>(kTowerEvent);
    const size_t prizes = tower != nullptr ? tower->GetGrandPrizeCount() : 1;
    if (!_force && m_eventSaveData.GetRewardTiersCollected(kTowerEvent).size() == prizes)
        return;
    if (MapProgress* map = m_worldProgress.GetMapProgress(kChallengeTowerMapId))
        map->Reset();
    RequestCloudSync();
}

uint32_t TQNPlayer::GetTowerVideoCount(uint32_t _floor) const
{
    // Floors count from 1 and sit at index _floor - 1. Floor 0 and floors beyond the list have no
    // videos.
    return _floor >= 1 && _floor <= m_towerVideoCounts.size() ? m_towerVideoCounts[_floor - 1] : 0;
}

uint32_t TQNPlayer::GetTowerVideoTotal() const
{
    uint32_t total = 0;
    for (uint32_t count : m_towerVideoCounts)
        total += count;
    return total;
}

void TQNPlayer::AddTowerVideo(uint32_t _floor)
{
    if (_floor == 0)
        return;
    // The list grows to the highest floor used: a first video on floor 3 gives {0, 0, 1}.
    if (m_towerVideoCounts.size() < _floor)
        m_towerVideoCounts.resize(_floor, 0);
    m_towerVideoCounts[_floor - 1] = SaveJson::AddSaturating(m_towerVideoCounts[_floor - 1], 1);
}

void TQNPlayer::RollDay(uint32_t& _day, int32_t& _count, uint32_t _now)
{
    // Rounds down to the start of the day: 200000 - 27200 = 172800. Any other stored day clears
    // the count, a later one included.
    const uint32_t today = _now - _now % kSecondsPerDay;
    if (_day != today) {
        _day = today;
        _count = 0;
    }
}

void TQNPlayer::ResetDailyVideoCount()
{
    RollDay(m_playOnVideoOffersTimestamp, m_playOnVideoOffersWatched, ServerNow());
}

uint32_t TQNPlayer::GetLivesAdsWatchedToday()
{
    // Lives ads go by the device's clock, whereas the play-on videos go by ServerNow. The roll
    // comes before the read so that yesterday's count is not returned.
    RollDay(m_livesAdsDay, m_livesAdsWatchedToday, Engine::Time::Now());
    return uint32_t(m_livesAdsWatchedToday);
}

void TQNPlayer::CountLivesAdWatched()
{
    // Rolled first, so the ad counts towards today and is not wiped by the next query.
    RollDay(m_livesAdsDay, m_livesAdsWatchedToday, Engine::Time::Now());
    m_livesAdsWatchedToday = SaveJson::AddSaturating(m_livesAdsWatchedToday, 1);
}

void TQNPlayer::AddVideoContinueToday()
{
    ResetDailyVideoCount();
    m_playOnVideoOffersWatched = SaveJson::AddSaturating(m_playOnVideoOffersWatched, 1);
}

int32_t TQNPlayer::GetVideoContinuesToday()
{
    ResetDailyVideoCount();
    return m_playOnVideoOffersWatched;
}

int32_t TQNPlayer::GetUserSampleNumber()
{
    // The 0 left by Reset falls outside the range, so a new profile draws its number on the first
    // call; after that it stays and is saved.
    if (m_userSampleNumber < 1 || m_userSampleNumber > 100)
        m_userSampleNumber = Engine::RandomRange(1, 101);
    return m_userSampleNumber;
}

void TQNPlayer::AddPendingLevel(uint32_t _level)
{
    AddOnce(m_pendingLevels, _level);
}

void TQNPlayer::ClearPendingLevel(uint32_t _level)
{
    std::erase(m_pendingLevels, _level);
}

// Keeps at most one entry per level: a second bonus for a level replaces the first.
void TQNPlayer::SetLevelBonus(const LevelBonus& _bonus)
{
    for (LevelBonus& bonus : m_levelBonuses) {
        if (bonus.level == _bonus.level) {
            bonus = _bonus;
            return;
        }
    }
    m_levelBonuses.push_back(_bonus);
}

TQNPlayer::LevelBonus TQNPlayer::GetLevelBonus(int32_t _level) const
{
    for (const LevelBonus& bonus : m_levelBonuses)
        if (bonus.level == _level)
            return bonus;
    // A level without an entry gets a zero bonus that still carries its own number.
    return LevelBonus{_level, 0, 0};
}

uint32_t TQNPlayer::GetLevelReachedOnCurrentMap() const
{
    return m_worldProgress.GetLevelReached(m_worldProgress.GetCurrentMapId());
}

} // namespace Kelvane::Fizzgrove
