#pragma once
#include "engine/Core/Class.h"
#include "engine/Core/String.h"
#include "engine/Signals/Signal.h"
#include "engine/Signals/SignalListener.h"
#include "source/DailyChallenges/DailyChallengesSaveData.h"
#include "source/SpecialEvent/EventSaveDataService.h"
#include "source/TQNUsers/Achievements.h"
#include "source/TQNUsers/CharacterStats.h"
#include "source/TQNUsers/ConsentRecords.h"
#include "source/TQNUsers/DailyBonusModel.h"
#include "source/TQNUsers/GiftingPreferences.h"
#include "source/TQNUsers/LivesInventoryComponent.h"
#include "source/TQNUsers/Save/PendingEventReward.h"
#include "source/TQNUsers/Powerups.h"
#include "source/TQNUsers/Save/InfiniteLevelSaveData.h"
#include "source/TQNUsers/Save/SaveJson.h"
#include "source/map/model/WorldProgress.h"
#include "source/sales/SalesSaveData.h"

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace Kelvane::Crosslane_Legacy::Hivelet {
class HiveletStorage;
struct StorageErrorResult;
struct StorageKeyResult;
struct StorageValueResult;
} // namespace Kelvane::Crosslane_Legacy::Hivelet

namespace Kelvane::Fizzgrove {

// The storage key of the profile's cloud copy.
inline const Engine::String ProfileCloudKey = "[my]/[client]/pksf";

class WorldDataModel;
class EventProperties;
class EventChallengeTowerProperties;

// The player profile: everything the game remembers about the player, as save
// records, saved as one JSON object in a scrambled save file ("localplayer.enc"
// for the device player, "onlineplayer<backend id>.enc" for a signed-in one) and
// merged with the cloud copy. ProgressLogic owns the one profile; everything runs
// on the main thread. Sections of the implementation: TQNPlayer.cpp (currencies,
// lives, power-ups), TQNPlayerStats.cpp (statistics, achievements, tutorials,
// quests, events, other fields), TQNPlayerSave.cpp (files, JSON, cloud copy).
class TQNPlayer : public Engine::Object, public Crosslane_Legacy::SignalListener {
    KELVANE_CLASS(TQNPlayer, Engine::Object)

public:
    // 2 read and parsed, 0 when no save could be read, 5 before any load.
    enum eLoadState : int32_t { kLoadFailed = 0, kLoaded = 2, kNotLoaded = 5 };
    // What achievement progress was stored, on the achievement channel.
    enum eAchievement : int32_t {
        kAchievementUnlocked = 1,
        kPigsCounted = 2,
        kBlocksDestroyed = 3,
    };

    // A remote level-balance record: extra shots and seconds for a level.
    struct LevelBonus {
        int32_t level = 0;
        int32_t bubbles = 0;
        int32_t time = 0;
        bool operator==(const LevelBonus& _other) const
        {
            return level == _other.level && bubbles == _other.bubbles && time == _other.time;
        }
    };

    static constexpr uint32_t kColourCount = 9;
    static constexpr size_t kSessionTutorialCapacity = 67;

    // A fresh profile over the world (which outlives it); not loaded yet.
    explicit TQNPlayer(const WorldDataModel& _world);
    ~TQNPlayer() override;

    // --- Identity, files, load and save -------------------------------------
    // Empty selects the device profile file, another id that backend player's.
    void SetKelvaneId(const Engine::String& _id) { m_kelvaneId = _id; }
    const Engine::String& GetKelvaneId() const { return m_kelvaneId; }
    Engine::String GetSaveFileName() const;
    int32_t GetLoadState() const { return m_loadState; }
    // The save file reads back as a whole profile.
    bool SaveFileReadsBack() const;
    // The save file or its backup is on disk, readable or not.
    bool HasSaveFile() const;
    // Reads the save file (or its backup) into the profile; without a readable
    // one the profile starts fresh with full lives (load state 0). Every quest of the
    // main quest book that is complete then counts as completed, its reward paid.
    void Load() { LoadFrom(GetSaveFileName()); }
    // Load from another profile's save file; the profile's own file still takes its saves.
    void LoadFrom(const Engine::String& _file);
    // Writes the whole profile and logs what it holds ("profile saved: stars= gold= lives= boosts="); false
    // when the file could not be written.
    bool Save() const;
    // What a spend or gain changes: the balances, lives and boosts held.
    struct Wallet {
        int32_t gold = 0;
        int32_t infiniteLevelTickets = 0;
        int32_t guestBirdTickets = 0;
        int32_t gameTickets = 0;
        int32_t lives = 0;
        uint64_t unlimitedLivesEnd = 0;
        std::map<int32_t, uint32_t> boosts;
        bool operator==(const Wallet&) const = default;
    };
    Wallet GetWallet() const;
    // The wallet differs from the one last loaded or saved, and from one whose save
    // failed (a full disk is not written to again every frame).
    bool IsWalletSaveDue() const;
    // Back to a new profile.
    void Reset();
    // The profile as JSON, and read back from it (Reset first).
    void Serialise(Json::Value& _json) const;
    void Deserialise(const Json::Value& _json);

    // --- The cloud copy ------------------------------------------------------
    // Folds a cloud copy of the profile in, record by record, then the checks a
    // merge runs; merging one copy twice changes nothing the second time.
    void MergeCloudCopy(const Json::Value& _copy);
    // Asks for a synchronisation round (fetch, merge, store) through the kit's
    // storage service; while one is pending further requests are only counted,
    // and run as one more round when it ends. Nothing is asked while the player
    // is not signed in.
    void RequestCloudSync();
    bool IsCloudSyncPending() const { return m_cloudSyncPending; }
    uint32_t GetCloudSyncRequestCount() const { return m_cloudSyncRequests; }
    // The round's outcomes, from the storage service: a copy received (merged,
    // then onCloudLoaded), none to receive (code 1: the local data stand), the
    // merged profile stored (its transactions processed, then onCloudStored).
    void ReceiveCloudCopy(const std::string& _text);
    void ReceiveCloudLoadFailure(int32_t _code);
    void ReceiveCloudStored();
    // Every transaction log marked processed, or its processed entries dropped.
    void MarkTransactionsProcessed();
    void RemoveProcessedTransactions();

    // --- Gold ----------------------------------------------------------------
    int32_t GetGold() const { return m_gold.Get(); }
    CurrencyComponent& GetGoldCurrency() { return m_gold; }
    const TransactionComponent& GetTokenTransactions() const { return m_tokenTransactions; }
    bool HasGold(int32_t _amount) const { return m_gold.Get() >= _amount; }
    // Adds gold, logging a gain when asked, and reports "currency_gain".
    void AddTokens(const Engine::String& _source, int32_t _amount, bool _recordTransaction);
    // False, changing nothing, when the gold is short; otherwise reports the spend (to
    // the game's and the social network's analytics) and takes the gold from both copies
    // with a logged spend. Without _reportUse the caller sends "currency_use" itself, once
    // it knows what the gold bought.
    bool SpendGold(const Engine::String& _source, const Engine::String& _itemName, int32_t _amount,
                   bool _reportUse = true);
    // Takes gold from both copies and logs the spend; the caller checked HasGold.
    void TakeGold(int32_t _amount);
    // Tells the social network's analytics of gold spent (its "spent credits" event).
    static void ReportGoldSpentToSocial(int32_t _amount);
    // One power-up bought at its boost price: false when the gold is short.
    bool BuyPowerup(int32_t _powerUpId);
    bool CanAffordPowerup(int32_t _powerUpId) const;

    // --- Tickets -------------------------------------------------------------
    int32_t GetInfiniteLevelTickets() const { return m_infiniteLevelTickets.Get(); }
    void AddInfiniteLevelTickets(int32_t _amount, const Engine::String& _source);
    // False when fewer are held; the spend is reported only when it happens.
    bool SpendInfiniteLevelTickets(int32_t _amount);
    int32_t GetGuestBirdTickets() const { return m_guestBirdTickets.Get(); }
    void AddGuestBirdTickets(int32_t _count, const Engine::String& _source);
    bool SpendGuestBirdTickets(int32_t _count);
    int32_t GetGameTickets() const { return m_gameTickets.Get(); }
    void AddGameTickets(int32_t _count);
    bool SpendGameTickets(int32_t _count);
    // The shown copies of the counted balances back in step with the real ones.
    void SyncDisplayedCounts();

    // --- Lives and power-ups -------------------------------------------------
    LivesInventoryComponent& GetLivesInventory() { return m_lives; }
    const LivesInventoryComponent& GetLivesInventory() const { return m_lives; }
    bool HasLivesToPlay() const;
    // Milliseconds to the next life after crediting those due; 0 at five or more.
    uint64_t GetTimeToNextLife();
    // While on, each change of the remote settings reaches the records that follow
    // them (the lives' recharge interval) without a reload.
    void ListenToRemoteSettings(bool _on);
    Powerups& GetPowerups() { return m_powerups; }
    const Powerups& GetPowerups() const { return m_powerups; }
    // Grants a reward by its kind ("gold", "rainbowBubble", "fireball", "colourCrush",
    // "eagleEye", "infiniteLevelTicket", "unlimitedLives"); other kinds grant nothing here.
    void GrantReward(const Engine::String& _type, int32_t _amount, const Engine::String& _source);

    // --- Statistics and achievements ----------------------------------------
    void NotifyStatChanged(int32_t _statId);
    void IncrementStat(int32_t _statId, int32_t _delta);
    int32_t GetStat(int32_t _statId) const;
    // Adds to today's total of a daily statistic, then emits m_dailyStatSignal with the id.
    void AddDailyStat(DailyChallengesSaveData::eChallenge _id, int32_t _amount);
    // Today's total of a daily statistic; 0 when none was added.
    int32_t GetDailyStat(DailyChallengesSaveData::eChallenge _id) const;
    uint32_t GetBubblesPoppedByColour(uint32_t _colour) const;
    void SetBubblesPoppedByColour(uint32_t _colour, uint32_t _count);
    void CountPoppedPig();
    int64_t GetPigCount() const { return m_achievementLeaderboards.GetValue(2); }
    void OnBlockDestroyed();
    uint32_t GetTotalNumberBlocksDestroyed() const { return m_totalNumberBlocksDestroyed; }
    void AddItemsCollected(uint32_t _count) { m_totalItemsCollected += _count; }
    uint32_t GetItemsCollected() const { return m_totalItemsCollected; }
    uint32_t GetGoldenFeatherCount() const { return m_goldenFeathers; }
    // The golden feathers recounted from the world progress.
    void Refresh();
    CharacterStats& GetCharacterStats(int32_t _characterType);
    void AddLevelsComplete(int32_t _characterType, uint32_t _count);
    void AddPopsActivated(int32_t _characterType, uint32_t _count);
    // Completes the achievement and, when new, reports it; an empty id does nothing.
    void UnlockAchievement(const Engine::String& _id);
    const Achievements& GetAchievements() const { return m_achievements; }
    AchievementLeaderboards& GetAchievementLeaderboards() { return m_achievementLeaderboards; }
    const AchievementLeaderboards& GetAchievementLeaderboards() const { return m_achievementLeaderboards; }

    // --- Tutorials -----------------------------------------------------------
    // Into the saved list and the list of this visit, each once.
    void MarkTutorialComplete(int32_t _id);
    bool HasCompletedTutorial(int32_t _id) const;
    // Whether shown since the visit began (the list ClearSessionTutorials empties).
    bool HasSeenTutorial(int32_t _id) const;
    void ClearSessionTutorials() { m_sessionTutorials.clear(); }
    // 32 and 54 are one tutorial: marking one marks both, both are needed to count.
    void MarkOneTimeTutorialSeen(int32_t _id);
    bool IsOneTimeTutorialSeen(int32_t _id) const;

    // --- Quests, daily bonus and daily challenges ----------------------------
    bool HasCompletedQuest(uint32_t _questHash) const { return m_completedQuests.contains(_questHash); }
    // Records the quest's reward collected and grants it; false when it was.
    bool ClaimQuestReward(const Questbook::QuestbookObject& _quest);
    DailyBonusModel& GetDailyBonus() { return m_dailyBonus; }
    DailyChallengesSaveData& GetDailyChallenges() { return m_dailyChallenges; }
    // Grants the challenge's reward once and reports the quest completed.
    bool ClaimDailyQuest(const Engine::String& _name);
    void SkipDailyChallenge(const Engine::String& _difficulty);
    // A new day's challenges when the calendar day changed (a new session calls it).
    void CheckDailyChallengesNewDay();

    // --- Events --------------------------------------------------------------
    EventSaveDataService& GetEventSaveDataService() { return m_eventSaveData; }
    InfiniteLevelSaveData& GetInfiniteLevelSaveData() { return m_infiniteLevelData; }
    // Appends the reward when the amount is at least 1.
    void AddPendingEventReward(int32_t _type, const Engine::String& _rewardName, int32_t _amount, int32_t _extra);
    bool HasPendingEventRewards() const { return !m_pendingEventRewards.empty(); }
    // Null when there is none.
    const PendingEventReward* GetFirstPendingEventReward() const;
    // The oldest reward, removed; the list must not be empty.
    PendingEventReward PopPendingEventReward();
    PendingEventReward TakePendingEventReward() { return PopPendingEventReward(); }
    // Grants the event rewards reached and not granted yet: the endless mode's daily tiers,
    // the local guest bird's slots and bonus, the win streak's slots. The map runs it each
    // time it starts showing.
    void ConsumeEventRewards();
    // The endless mode's manager, above the profile, grants its daily tiers; set while it exists.
    static std::function<void(InfiniteLevelSaveData&)> s_consumeInfiniteLevelRewards;
    // The event managers re-read the current event and this profile: so far the endless
    // mode's, which draws the day's and the week's tiers again (the guest-bird and
    // happy-hour managers read no event yet). A load or a merge of the profile runs it.
    void RefreshEventManagers();
    // The endless mode's manager, above the profile, refreshes through this; set while it exists.
    static std::function<void()> s_refreshInfiniteLevel;
    // Grants what _event owes and has not been granted: a super fireball or rainbow
    // giveaway and unlimited lives for the time left, each once per event, and the
    // collection, level-blast and wanted-pigs tiers reached. Each is recorded in the event's
    // save record and queued to be shown (type 0: the reward screen of the current event's
    // kind); the profile is saved when anything was granted. Returns what was granted.
    // A challenge tower's grand prize (2 in hard mode, else 1) is granted once, when the
    // event is Active, the player has reached its level and the tower's last level is won.
    std::vector<PendingEventReward> GrantEventRewards(const EventProperties& _event);
    // The tower's last level is won and the current mode's prize is not collected yet.
    bool IsChallengeTowerWon(const EventChallengeTowerProperties& _tower);
    // Videos watched per challenge-tower floor (from 1), their sum, and a reset.
    uint32_t GetTowerVideoCount(uint32_t _floor) const;
    uint32_t GetTowerVideoTotal() const;
    void AddTowerVideo(uint32_t _floor);
    void ResetTowerContinueCounts() { m_towerVideoCounts.clear(); }
    // While "Challenge_Tower" runs, the tower (map 9's progress) starts again and a cloud
    // sync is asked for; without _force, not once every grand prize of the event is collected.
    void CheckChallengeTowerReset(bool _force);

    // --- Adverts -------------------------------------------------------------
    int32_t GetNumAdsWatched() const { return m_numAdsWatched; }
    void SetNumAdsWatched(int32_t _count) { m_numAdsWatched = _count; }
    void IncrementNumAdsWatched() { m_numAdsWatched = SaveJson::AddSaturating(m_numAdsWatched, 1); }
    uint32_t GetLivesAdsWatchedToday();
    void CountLivesAdWatched();
    // One more video continue today (a new day starts the count again).
    void AddVideoContinueToday();
    // Video continues watched on the current UTC day of the server's time.
    int32_t GetVideoContinuesToday();
    uint32_t GetFreeLivesHubTimestamp() const { return m_freeLivesHubTimestamp; }
    void SetFreeLivesHubTimestamp(uint32_t _seconds) { m_freeLivesHubTimestamp = _seconds; }

    // --- Session and analytics fields ---------------------------------------
    int32_t GetSessionCount() const { return m_sessionCount; }
    void IncrementSessionCount() { m_sessionCount = SaveJson::AddSaturating(m_sessionCount, 1); }
    uint32_t sessionStartTime = 0;
    uint32_t sessionEndTime = 0;
    uint32_t timeSincePreviousSession = 0;
    int32_t NumberOfPurchaseMade = 0;
    uint32_t dailyStartupTimeStamp = 0;
    // 1-100, drawn once for the profile.
    int32_t GetUserSampleNumber();

    // --- Social, offers and other fields -------------------------------------
    // Set on the first social sign-in, when its gold is paid.
    bool IsConnectedToFacebook() const { return m_connectedToFacebook; }
    void SetConnectedToFacebook(bool _connected) { m_connectedToFacebook = _connected; }
    GiftingPreferences& GetGiftingPreferences() { return m_giftingPreferences; }
    // Friends whose life request counts as answered until a time.
    GiftingPreferences::TimeMap& GetLifeRequestAnswers() { return m_lifeRequestAnswers; }
    void AddReportedMailboxId(const Engine::String& _id) { m_reportedMailboxIds.insert(_id); }
    void RemoveReportedMailboxId(const Engine::String& _id) { m_reportedMailboxIds.erase(_id); }
    bool IsMailboxIdReported(const Engine::String& _id) const { return m_reportedMailboxIds.contains(_id); }
    // Wallet vouchers credited to this profile whose consume the backend has not confirmed.
    std::set<Engine::String>& GetCreditedVouchers() { return m_creditedVouchers; }
    bool hasReceivedGoldForRatingApp = false;
    bool HasSamsungOfferBeenClaimed = false;
    bool use_crossbow_controls = false;
    bool IsMilestoneReported(uint32_t _level) const { return m_reportedMilestones.contains(_level); }
    void MarkMilestoneReported(uint32_t _level) { m_reportedMilestones.insert(_level); }
    void AddPendingLevel(uint32_t _level);
    void ClearPendingLevel(uint32_t _level);
    const std::vector<uint32_t>& GetPendingLevels() const { return m_pendingLevels; }
    void ClearLevelBonuses() { m_levelBonuses.clear(); }
    // Replaces a bonus of the same level.
    void SetLevelBonus(const LevelBonus& _bonus);
    // The level's bonus, or an empty one for the level.
    LevelBonus GetLevelBonus(int32_t _level) const;
    SalesSaveData& GetSalesSaveData() { return m_salesSaveData; }
    GDPRSaveData& GetGDPRSaveData() { return m_gdprSaveData; }
    RateAppData& GetRateAppData() { return m_rateAppData; }
    SendToFacebookComponent& GetSendToFacebook() { return m_sendToFacebook; }

    // --- World progress ------------------------------------------------------
    WorldProgress& GetWorldProgress() { return m_worldProgress; }
    const WorldProgress& GetWorldProgress() const { return m_worldProgress; }
    uint32_t GetLevelReachedOnCurrentMap() const;

    // --- Signals -------------------------------------------------------------
    Crosslane_Legacy::Signal1<int32_t> statChanged;
    // Emitted with the id on every AddDailyStat.
    Crosslane_Legacy::Signal<DailyChallengesSaveData::eChallenge> m_dailyStatSignal;
    // Emitted with the id each time achievement progress is stored.
    Crosslane_Legacy::Signal<eAchievement> m_achievementSignal;
    Crosslane_Legacy::Signal0 onCloudLoaded;
    // 1: there is no cloud copy and the local data stand.
    Crosslane_Legacy::Signal1<int32_t> onCloudLoadFailed;
    Crosslane_Legacy::Signal0 onCloudStored;

private:
    void ReadJson(const Json::Value& _json);
    // What a load, a conversion or a merge runs once the records are in.
    void AfterLoadOrMerge();
    // Adds every complete quest of the main quest book to the completed quests, paying
    // the reward of each one added.
    void AddCompleteQuests();
    // The kit's storage, listened to, while signed in; null otherwise.
    Crosslane_Legacy::Hivelet::HiveletStorage* CloudStorage();
    // Sends the pending round's fetch; false while signed out.
    bool SendCloudFetch();
    // The round's last step: the profile stored as the cloud copy.
    void StoreCloudCopy();
    // A round that failed: the requests counted meanwhile start the next.
    void EndCloudRound();
    void OnCloudGetSucceeded(const Crosslane_Legacy::Hivelet::StorageValueResult& _result);
    void OnCloudGetFailed(const Crosslane_Legacy::Hivelet::StorageErrorResult& _result);
    void OnCloudSetSucceeded(const Crosslane_Legacy::Hivelet::StorageKeyResult& _result);
    void OnCloudSetFailed(const Crosslane_Legacy::Hivelet::StorageErrorResult& _result);
    void OnCollectionProgressAdded(uint32_t _count);
    void OnWorldStatChanged(int32_t _statId) { NotifyStatChanged(_statId); }
    void OnRemoteSettingsChanged();
    // Resets a day-counted value when its day is not the UTC day of _now.
    static void RollDay(uint32_t& _day, int32_t& _count, uint32_t _now);
    // The video continue count starts again on a new UTC day of the server's time.
    void ResetDailyVideoCount();

    const WorldDataModel& m_world;
    Engine::String m_kelvaneId;
    int32_t m_loadState = kNotLoaded;
    // The wallet the save file holds, as last loaded or saved.
    mutable Wallet m_savedWallet;
    mutable std::optional<Wallet> m_failedWallet;
    bool m_cloudSyncPending = false;
    // The pending round's fetch went out (a round asked while signed out has not).
    bool m_cloudFetchSent = false;
    uint32_t m_cloudSyncRequests = 0;
    // Digests of the copy this device stored last and of the one on its way. A fetched
    // copy that is this device's own brings nothing new, and merging it would take back
    // what was spent since (balances merge to the larger), so it is not merged.
    std::string m_storedCloudCopy;
    std::string m_storingCloudCopy;

    CurrencyComponent m_gold;
    TransactionComponent m_tokenTransactions;
    CurrencyComponent m_infiniteLevelTickets;
    TransactionComponent m_infiniteLevelTicketTransactions;
    CurrencyComponent m_guestBirdTickets;
    TransactionComponent m_guestBirdTicketTransactions;
    CurrencyComponent m_gameTickets;
    TransactionComponent m_gameTicketTransactions;
    LivesInventoryComponent m_lives;
    Powerups m_powerups;

    std::map<int32_t, int32_t> m_stats;
    std::array<uint32_t, kColourCount> m_bubblesPoppedByColour{};
    uint32_t m_totalNumberBlocksDestroyed = 0;
    uint32_t m_totalItemsCollected = 0;
    uint32_t m_goldenFeathers = 0;
    std::array<CharacterStats, CharacterStats::kCharacterCount> m_characterStats;
    Achievements m_achievements;
    AchievementLeaderboards m_achievementLeaderboards;

    std::vector<int32_t> m_tutorials;
    std::vector<int32_t> m_oneTimeTutorials;
    std::vector<int32_t> m_sessionTutorials;

    std::set<uint32_t> m_completedQuests;
    DailyBonusModel m_dailyBonus;
    DailyChallengesSaveData m_dailyChallenges;

    EventSaveDataService m_eventSaveData;
    InfiniteLevelSaveData m_infiniteLevelData;
    std::deque<PendingEventReward> m_pendingEventRewards;
    std::vector<uint32_t> m_towerVideoCounts;

    int32_t m_numAdsWatched = 0;
    int32_t m_livesAdsWatchedToday = 0;
    uint32_t m_livesAdsDay = 0;
    int32_t m_playOnVideoOffersWatched = 0;
    uint32_t m_playOnVideoOffersTimestamp = 0;
    uint32_t m_freeLivesHubTimestamp = 0;

    int32_t m_sessionCount = 0;
    int32_t m_userSampleNumber = 0;

    bool m_connectedToFacebook = false;
    GiftingPreferences m_giftingPreferences;
    GiftingPreferences::TimeMap m_lifeRequestAnswers;
    std::set<Engine::String> m_reportedMailboxIds;
    std::set<Engine::String> m_creditedVouchers;
    std::set<uint32_t> m_reportedMilestones;
    std::vector<uint32_t> m_pendingLevels;
    std::vector<LevelBonus> m_levelBonuses;
    SalesSaveData m_salesSaveData;
    GDPRSaveData m_gdprSaveData;
    RateAppData m_rateAppData;
    SendToFacebookComponent m_sendToFacebook;

    WorldProgress m_worldProgress;
};

} // namespace Kelvane::Fizzgrove
