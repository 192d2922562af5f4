/*
 * Checks how a profile is combined with its cloud copy, and how the round of fetch, merge and
 * store around that runs. Two players start from one stored state and are changed apart; the
 * second is then serialised to play the cloud's part in the first one's merge. The cloud's answers
 * are given by calling the Receive methods directly, so the test decides their order. Gains that
 * must count on top of a cloud copy live in a transaction log until ReceiveCloudStored marks them
 * processed.
 */
#include "crosslane/Hivelet/HiveletStorage.h"
#include "crosslane/ServiceManager.h"
#include "source/TQNUsers/tests/ProfileTesting.h"
#include "source/state/ConnectionManager.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace Kelvane::Fizzgrove {
namespace {

using Testing::FillEverything;
using Testing::Text;

// A profile stored in the cloud, and the same profile advanced on two devices.
struct ProfileMerges : Testing::ProfileFixture {
    ProfileMerges()
    {
        FillEverything(*local);
        // Both devices start from the stored copy: its transactions are processed and gone.
        local->MarkTransactionsProcessed();
        // Transactions left in the log would be added by a merge to counts that already include
        // them, and the sums expected in the tests would be too high.
        local->RemoveProcessedTransactions();
        Json::Value base;
        local->Serialise(base);
        other->Deserialise(base);
    }

    Json::Value CloudCopy() const
    {
        Json::Value copy;
        other->Serialise(copy);
        return copy;
    }

    // Both players are built before the constructor's body runs, so the body can fill one and copy
    // it into the other.
    std::unique_ptr<TQNPlayer> local = NewPlayer();
    std::unique_ptr<TQNPlayer> other = NewPlayer();
};

TEST_F(ProfileMerges, EachRecordMergesByItsRuleAndTransactionsCountOnce)
{
    // This device: gold and fireballs gained, a level further, a tutorial.
    local->AddTokens("in_app_purchase", 500, true);
    local->GetPowerups().AddPowerup("shop", 6, 3, true);
    local->GetWorldProgress().SetLevelLocked(1, 34, false);
    local->MarkTutorialComplete(40);
    // Read before the gift, so it is the count both devices started from, and the merged total can
    // be written against it.
    const int32_t lives = local->GetLivesInventory().GetLives();
    local->GetLivesInventory().ReceiveLives(2);
    // The other device: three lives more, stars, pigs, an event tier, a day's count.
    other->GetLivesInventory().GetLivesCurrency().Set(lives + 3);
    other->GetPowerups().ConsumePowerup(6, true);
    other->GetPowerups().ConsumePowerup(6, true);
    other->GetWorldProgress().SetStars(1, 5, 3);
    other->GetWorldProgress().SetLevelLocked(1, 35, false);
    // The merged count of 5 is the stored copy's one pig plus these four, and passing the third
    // pig is what completes "011" on this device only.
    for (int i = 0; i < 4; ++i)
        other->CountPoppedPig();
    other->GetEventSaveDataService().AddRewardTierCollected("Collection_Mini", 2);
    other->AddDailyStat(DailyChallengesSaveData::kDaily_BounceShots, 6);
    other->SetNumAdsWatched(9);
    other->GetCharacterStats(3).AddLevelsComplete(50);
    // A snapshot: the same value is merged twice below, so a difference after the second merge can
    // come from the merge alone.
    const Json::Value cloud = CloudCopy();

    // Taken after this device's gain of 3. With b fireballs in the stored copy this is b + 3 and
    // the cloud holds b - 2, so the merge must give b - 2 + 3 = b + 1, which is fireballsBefore -
    // 2.
    const int32_t fireballsBefore = int32_t(local->GetPowerups().GetPowerupCount(6));
    local->MergeCloudCopy(cloud);
    const std::string once = Saved(*local);
    local->MergeCloudCopy(cloud);
    EXPECT_EQ(Saved(*local), once) << "merging the same copy again changes nothing";

    EXPECT_EQ(local->GetGold(), 1800) << "gold keeps the larger balance";
    // The cloud's 2 fewer, plus this device's 3 more not yet stored: once.
    EXPECT_EQ(int32_t(local->GetPowerups().GetPowerupCount(6)), fireballsBefore - 3 - 2 + 3);
    EXPECT_EQ(local->GetLivesInventory().GetLives(), lives + 3 + 2) << "the gift joins the cloud's lives, once";
    EXPECT_EQ(local->GetWorldProgress().GetStars(1, 5), 3u);
    EXPECT_FALSE(local->GetWorldProgress().IsLevelLocked(1, 34));
    EXPECT_FALSE(local->GetWorldProgress().IsLevelLocked(1, 35));
    EXPECT_EQ(local->GetPigCount(), 5);
    EXPECT_TRUE(local->GetAchievements().IsComplete("011")) << "achievements of either copy";
    EXPECT_EQ(local->GetEventSaveDataService().GetRewardTiersCollected("Collection_Mini"),
              (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(local->GetDailyStat(DailyChallengesSaveData::kDaily_BounceShots), 6);
    EXPECT_EQ(local->GetDailyStat(DailyChallengesSaveData::kDaily_BubblesPopped), 9);
    EXPECT_EQ(local->GetNumAdsWatched(), 9);
    // The stored copy's 4 levels and the other device's 50; this device added none.
    EXPECT_EQ(local->GetCharacterStats(3).GetLevelsComplete(), 54u);
    EXPECT_TRUE(local->HasCompletedTutorial(40));
    EXPECT_TRUE(local->HasCompletedTutorial(12));

    // Once a stored copy holds this device's transactions, they no longer count on top.
    local->ReceiveCloudStored();
    Json::Value stored;
    local->Serialise(stored);
    local->RemoveProcessedTransactions();
    local->MergeCloudCopy(stored);
    EXPECT_EQ(int32_t(local->GetPowerups().GetPowerupCount(6)), fireballsBefore - 2);
    EXPECT_EQ(local->GetLivesInventory().GetLives(), lives + 3 + 2);
}

TEST_F(ProfileMerges, TheLongerUnlimitedLivesPeriodAndTheLaterTermsWin)
{
    LivesInventoryComponent& theirs = other->GetLivesInventory();
    theirs.AddUnlimitedLivesTime("test", 7200);
    other->GetGDPRSaveData().lastTermsAcknowledgement = 5;
    other->GetRateAppData().RecordShown(1, 2);
    // An absolute end time, so the comparison after the merge does not depend on how long the test
    // takes.
    const uint64_t end = theirs.GetUnlimitedLivesEndTimestamp();
    local->MergeCloudCopy(CloudCopy());
    EXPECT_EQ(local->GetLivesInventory().GetUnlimitedLivesEndTimestamp(), end);
    EXPECT_EQ(local->GetGDPRSaveData().lastTermsAcknowledgement, 5u);
    EXPECT_EQ(local->GetRateAppData().shownCount, 1u) << "the rate record stays this device's";
}

TEST_F(ProfileMerges, ALoadAndAMergeEachLetTheEventManagersReadTheProfileAgain)
{
    // Gives the Load below a save file to read.
    ASSERT_TRUE(local->Save());
    int refreshes = 0;
    // The hook is static and captures a local counter by reference, so it has to be cleared before
    // the test returns, or a later load would write to a counter that is gone.
    TQNPlayer::s_refreshInfiniteLevel = [&refreshes] { ++refreshes; };
    local->Load();
    EXPECT_EQ(refreshes, 1);
    local->MergeCloudCopy(CloudCopy());
    EXPECT_EQ(refreshes, 2);
    TQNPlayer::s_refreshInfiniteLevel = nullptr;
}

TEST_F(ProfileMerges, ACloudRoundFetchesMergesAndStoresOnceAtATime)
{
    std::vector<std::string> events;
    // Writes the three signals into one list, so the final check covers their order as well as
    // their number.
    struct Recorder {
        std::vector<std::string>& events;
        void Loaded() { events.push_back("loaded"); }
        void Failed(int32_t _code) { events.push_back("failed " + std::to_string(_code)); }
        void Stored() { events.push_back("stored"); }
    } recorder{events};
    local->onCloudLoaded.Connect({&recorder, &Recorder::Loaded});
    local->onCloudLoadFailed.Connect({&recorder, &Recorder::Failed});
    local->onCloudStored.Connect({&recorder, &Recorder::Stored});

    // The first request opens a round. The two that follow find it open and raise the counter to 2
    // without starting anything.
    local->RequestCloudSync();
    EXPECT_TRUE(local->IsCloudSyncPending());
    local->RequestCloudSync();
    local->RequestCloudSync();
    EXPECT_EQ(local->GetCloudSyncRequestCount(), 2u) << "later requests only count";

    // Gold is not summed from the log: the other copy's gain of 5000 beats this device's 10, and
    // the result equals the other balance, not that balance plus 10.
    other->AddTokens("test", 5000, true);
    local->AddTokens("test", 10, true);
    Json::Value copy = CloudCopy();
    local->ReceiveCloudCopy(Text(copy));
    EXPECT_EQ(local->GetGold(), other->GetGold());
    // Ends the first round. The two counted requests collapse into a single new round, which is
    // why the profile is still pending while the counter is back at 0.
    local->ReceiveCloudStored();
    EXPECT_TRUE(local->GetTokenTransactions().GetTransactions().back().isProcessed);
    EXPECT_TRUE(local->IsCloudSyncPending()) << "the counted requests start another round";
    EXPECT_EQ(local->GetCloudSyncRequestCount(), 0u);

    // The second round: the failed load is reported with its code, the store after it is still
    // announced, and with no request counted nothing follows.
    local->ReceiveCloudLoadFailure(1);
    local->ReceiveCloudStored();
    EXPECT_FALSE(local->IsCloudSyncPending());
    local->RequestCloudSync();
    // Text that cannot be parsed ends the round without a store and is reported as a failure with
    // code 0.
    local->ReceiveCloudCopy("{ not json");
    EXPECT_FALSE(local->IsCloudSyncPending());
    EXPECT_EQ(events, (std::vector<std::string>{"loaded", "stored", "failed 1", "stored", "failed 0"}));
}

// The kit's storage as the profile sees it: the keys it was asked to read.
struct FetchRecorder : Crosslane_Legacy::Hivelet::HiveletStorage {
    void Initialise() override {}
    void Destroy() override {}
    // Accepts the request but delivers no answer, so the round stays open and a second fetch would
    // show up in the list.
    bool Get(int32_t, const std::string& _key) override
    {
        fetched.push_back(_key);
        return true;
    }
    bool Set(int32_t, const std::string&, const std::string&, int32_t, const ConflictResolver&) override
    {
        return true;
    }
    std::vector<std::string> fetched;
};

TEST_F(ProfileMerges, ARoundAskedWhileSignedOutGoesOutOnceSignedIn)
{
    local->RequestCloudSync();
    auto* storage = new FetchRecorder();
    Crosslane_Legacy::ServiceManager::GetInstance()->AddService(storage);
    ConnectionManager::GetInstance().SetState(ConnectionManager::eConnection_Connected);

    // The request made while signed out must not leave this one merely counted: it has to reach
    // the storage.
    local->RequestCloudSync();
    EXPECT_EQ(storage->fetched, std::vector<std::string>{ProfileCloudKey.CStr()}) << "the sign-in's request fetches";
    local->RequestCloudSync();
    EXPECT_EQ(storage->fetched.size(), 1u) << "one fetch at a time";

    ConnectionManager::GetInstance().SetState(ConnectionManager::eConnection_Disconnected);
    // The players are released before the services are destroyed, so neither profile outlives the
    // storage registered here.
    local.reset();
    other.reset();
    Crosslane_Legacy::ServiceManager::DestroyInstance();
}

TEST_F(ProfileMerges, AStoredCopyMarksTheTransactionsProcessedOnlyOnceTheSaveFileHoldsThem)
{
    // A folder where the save file goes: it can be neither written nor read back.
    const std::filesystem::path file = folders.Documents() / "localplayer.enc";
    std::filesystem::create_directories(file);
    local->AddTokens("test", 10, true);
    // The save fails during this round, so the transaction stays open although the cloud has
    // confirmed its copy. Marked now, it could be lost from the log while the file on disk still
    // lacked it.
    local->RequestCloudSync();
    local->ReceiveCloudStored();
    EXPECT_FALSE(local->GetTokenTransactions().GetTransactions().back().isProcessed)
        << "kept for the next copy";

    // Removes the empty folder, so the next round can write the file under that name.
    std::filesystem::remove(file);
    local->RequestCloudSync();
    local->ReceiveCloudStored();
    EXPECT_TRUE(local->GetTokenTransactions().GetTransactions().back().isProcessed);
    // A fresh player reads the mark from disk, which shows the file was written after the marking
    // and not just before it.
    auto reloaded = NewPlayer();
    reloaded->Load();
    EXPECT_TRUE(reloaded->GetTokenTransactions().GetTransactions().back().isProcessed) << "and saved so";
}

} // namespace
} // namespace Kelvane::Fizzgrove
