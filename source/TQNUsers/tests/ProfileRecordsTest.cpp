/*
 * Exercises the records a profile keeps: gold, tickets, lives, powerups, achievements, tutorials,
 * queued rewards and daily counters. Most tests change a player through its public methods, then
 * read the balance, the transaction log and the analytics events together, since a refused action
 * must leave them untouched. Saving and loading into a second player stands for a restart. Time
 * and settings come from replaceable clocks and registered services; these, like the powerup cap,
 * are shared by the whole process, so a test that sets them also puts them back.
 */
#include "source/TQNUsers/tests/ProfileTesting.h"

#include "crosslane/Analytics/FacebookAnalyticsService.h"
#include "crosslane/Hivelet/HiveletTimeService.h"
#include "crosslane/RemoteSettingsService.h"
#include "crosslane/ServiceManager.h"
#include "engine/Core/Time.h"
#include "engine/Application/Application.h"
#include "source/Questbook/Types.h"
#include "source/SpecialEvent/LocalEventService.h"
#include "source/TQNUsers/MapProgressData.h"
#include "platform/services/AppEvents.h"
#include "source/network/Analytics/ClientSideAnalytics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

namespace Kelvane::Fizzgrove {
namespace {

using Testing::Parse;

// The names of the analytics events the profile sends while it lives.
struct AnalyticsLog {
    // The sender is a singleton that outlives this log, so the destructor has to disconnect the
    // same object and method pair.
    AnalyticsLog() { ClientSideAnalytics::GetInstance().eventSent.Connect({this, &AnalyticsLog::OnEvent}); }
    ~AnalyticsLog() { ClientSideAnalytics::GetInstance().eventSent.Disconnect({this, &AnalyticsLog::OnEvent}); }
    void OnEvent(const std::string& _name, const ClientSideAnalytics::Parameters&) { names.push_back(_name); }
    std::vector<std::string> names;
};

struct ProfileRecords : Testing::ProfileFixture {
    std::unique_ptr<TQNPlayer> player = NewPlayer();
    // Declared after the player, so it starts listening once the player is built and stops before
    // the player is destroyed; events sent during construction are not in the list.
    AnalyticsLog analytics;
};

TEST_F(ProfileRecords, GoldCopiesAgreeAndAShortSpendChangesNothing)
{
    CurrencyComponent& gold = player->GetGoldCurrency();
    // The balance is held twice, as the real amount and as the displayed one. Calling this after
    // each change catches a path that updates just one of them.
    auto agree = [&] { EXPECT_EQ(gold.Get(), gold.GetDisplayed()); };
    player->AddTokens("rated_app_reward", 100, true);
    agree();
    EXPECT_TRUE(player->SpendGold("map", "gate_unlock", 30));
    agree();
    EXPECT_EQ(player->GetGold(), 70);
    // The second argument is the price: 70 - 10 leaves 60, and the fireball's 9 then leaves 51.
    player->GetLivesInventory().BuyLivesWithGold(5, 10);
    agree();
    EXPECT_TRUE(player->BuyPowerup(6));
    agree();
    EXPECT_EQ(player->GetGold(), 51) << "a fireball costs 9";
    EXPECT_EQ(player->GetPowerups().GetPowerupCount(6), 1u);
    EXPECT_EQ(player->GetDailyStat(DailyChallengesSaveData::kDaily_GoldSpent), 49);

    // Log size and event count are noted before the refused spends, so a partial effect would show
    // even if the balance came out right.
    const size_t transactions = player->GetTokenTransactions().GetTransactions().size();
    const size_t events = analytics.names.size();
    // One more than the 51 held. The negative amount on the next line is refused too; taken as a
    // spend it would raise the balance.
    EXPECT_FALSE(player->SpendGold("map", "gate_unlock", 52));
    EXPECT_FALSE(player->SpendGold("map", "gate_unlock", -5));
    EXPECT_FALSE(player->GetLivesInventory().BuyLivesWithGold(5, 52));
    EXPECT_FALSE(player->CanAffordPowerup(1));
    EXPECT_FALSE(player->BuyPowerup(1));
    agree();
    EXPECT_EQ(player->GetGold(), 51);
    EXPECT_EQ(player->GetTokenTransactions().GetTransactions().size(), transactions);
    EXPECT_EQ(analytics.names.size(), events) << "nothing reported for a spend that did not happen";
    EXPECT_EQ(player->GetDailyStat(DailyChallengesSaveData::kDaily_GoldSpent), 49);
    // gain 100, spend 30, spend 10 (lives), spend 9 (fireball)
    std::vector<int64_t> changes;
    // The log has signed changes in the order they happened, and their sum, 100 - 30 - 10 - 9, is
    // the balance of 51.
    for (const Transaction& transaction : player->GetTokenTransactions().GetTransactions())
        changes.push_back(transaction.GetChange());
    EXPECT_EQ(changes, (std::vector<int64_t>{100, -30, -10, -9}));
}

// Whichever screen spends the gold (the continue offer, a challenge skip, the lives refill),
// the social network's analytics hear of it, and only of a spend that happened.
TEST_F(ProfileRecords, EveryGoldSpendIsToldToTheSocialNetwork)
{
    Platform::AppEvents events((folders.Documents() / "app_events.jsonl").string());
    auto* registry = Crosslane_Legacy::ServiceManager::GetInstance();
    registry->AddService(new Crosslane_Legacy::Analytics::FacebookAnalyticsServiceIos(events));
    // Of these 50, the first spend takes 20. The 40 is then refused against 30, the lives take the
    // remaining 30, and the last purchase finds 0. Two lines in the file therefore mean that
    // neither refusal was reported.
    player->AddTokens("test", 50, false);
    EXPECT_TRUE(player->SpendGold("skip_quest", "skip_quest", 20));
    EXPECT_FALSE(player->SpendGold("skip_quest", "skip_quest", 40));
    EXPECT_TRUE(player->GetLivesInventory().BuyLivesWithGold(5, 30));
    EXPECT_FALSE(player->GetLivesInventory().BuyLivesWithGold(5, 30));
    Crosslane_Legacy::ServiceManager::DestroyInstance();
    std::ifstream sent(events.GetPath());
    std::vector<std::string> lines;
    for (std::string line; std::getline(sent, line);)
        lines.push_back(line);
    EXPECT_EQ(lines, (std::vector<std::string>{
                         R"({"name":"fb_mobile_spent_credits","parameters":{"fb_content_type":"gold"},"value":20.0})",
                         R"({"name":"fb_mobile_spent_credits","parameters":{"fb_content_type":"gold"},"value":30.0})"}));
}

TEST_F(ProfileRecords, AClaimedQuestGrantsAndReportsOnce)
{
    Questbook::QuestbookObject quest;
    quest.Deserialise(Parse(R"({"Name": "CompleteLevel4", "Hash": 77, "Difficulty": "Easy",
        "AvailableReward": {"Type": "gold", "Value": 25}})"));
    EXPECT_TRUE(player->ClaimQuestReward(quest));
    // The second claim is refused because the quest, known by its hash 77, is already completed,
    // so the 25 gold is paid once.
    EXPECT_FALSE(player->ClaimQuestReward(quest));
    EXPECT_EQ(player->GetGold(), 25);
    EXPECT_TRUE(player->HasCompletedQuest(77));
    // Counts one name instead of comparing the whole list, because granting the reward may send
    // events of its own.
    EXPECT_EQ(std::count(analytics.names.begin(), analytics.names.end(), "quest_complete"), 1);
}

// Opens no window; the test uses it just to hold the event service as a component.
struct RewardApplication : Engine::Application {
    RewardApplication() : Application("profile rewards test") {}
    Engine::Window* CreateWindow() override { return nullptr; }
};

// A daily bonus day or quest paying double points runs that local event, or runs it longer.
TEST_F(ProfileRecords, ADoublePointsRewardStartsThenExtendsItsEvent)
{
    RewardApplication application;
    auto* local = new LocalEventService();
    application.AddComponent(local);
    // The event's own duration is 1800 seconds, but a reward brings its own length, so the first
    // grant below must run 600 and not 1800.
    local->ReadSettings(Parse(R"([{"event_type": "Double_Points", "event_name": "double", "durationSeconds": 1800}])"));
    player->GrantReward("Double_Points", 600, "quest_complete_reward");
    const LocalEventProperties* event = local->GetEvent("Double_Points");
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->GetEndTime() - event->GetStartTime(), 600u);
    // The same event object is read again: the second grant moves its end from 600 to 1200 seconds
    // after an unchanged start, where a restart would leave 600.
    player->GrantReward("Double_Points", 600, "quest_complete_reward");
    EXPECT_EQ(event->GetEndTime() - event->GetStartTime(), 1200u);
}

TEST_F(ProfileRecords, TicketsAreSpentOnlyWhenHeldAndReportedOnlyThen)
{
    player->AddInfiniteLevelTickets(2, "quest_complete_reward");
    EXPECT_EQ(analytics.names, (std::vector<std::string>{"currency_gain"}));
    // Asking for 3 with 2 held takes nothing, not even the 2 available, so the next spend of 2
    // still succeeds.
    EXPECT_FALSE(player->SpendInfiniteLevelTickets(3));
    EXPECT_EQ(analytics.names.size(), 1u) << "no currency_use for a spend that failed";
    EXPECT_TRUE(player->SpendInfiniteLevelTickets(2));
    EXPECT_EQ(analytics.names.back(), "currency_use");
    EXPECT_EQ(player->GetInfiniteLevelTickets(), 0);

    player->AddGuestBirdTickets(1, "event_reward");
    EXPECT_FALSE(player->SpendGuestBirdTickets(2));
    EXPECT_TRUE(player->SpendGuestBirdTickets(1));
    EXPECT_FALSE(player->SpendGameTickets(1));
    player->AddGameTickets(1);
    EXPECT_TRUE(player->SpendGameTickets(1));
    Json::Value json;
    player->Serialise(json);
    // One gain and one successful spend. The refused spend of 2 leaves no entry.
    EXPECT_EQ(json["guestBirdTicketTransactions"]["transactions"].size(), 2u);
    EXPECT_EQ(json["guestBirdTicketTransactions"]["transactions"][0]["id"].asString(), "event_reward");
}

// The lives' clock, standing where the test sets it.
struct LivesClock {
    // In seconds, and shared by all tests that use this clock. The constructor does not reset it,
    // so a test that moves it leaves it moved, and expectations have to be relative to Now().
    static inline uint32_t s_now = 1700000000;
    static uint32_t Now() { return s_now; }

    LivesClock() { LivesInventoryComponent::SetClock(&Now); }
    ~LivesClock() { LivesInventoryComponent::SetClock(nullptr); }
    // A copy's destructor would take the clock away while the original still relied on it.
    LivesClock(const LivesClock&) = delete;
    LivesClock& operator=(const LivesClock&) = delete;
};

TEST_F(ProfileRecords, LivesRechargeAndUnlimitedPeriods)
{
    // A second that passed between two readings of the wall clock would move every figure.
    const LivesClock clock;
    LivesInventoryComponent& lives = player->GetLivesInventory();
    // Loss times are in milliseconds while the clock counts seconds. The widening comes before the
    // multiplication, as 1700000000 * 1000 does not fit in 32 bits.
    const uint64_t now = uint64_t(LivesClock::Now()) * 1000;
    lives.RefillLives();
    EXPECT_TRUE(lives.UseLives(1));
    EXPECT_EQ(lives.GetLives(), 4);
    // GetTimeToNextLife also credits the lives that have come due, so in these cases it is called
    // before GetLives. Here no time has passed and the full 30 minutes remain.
    EXPECT_EQ(player->GetTimeToNextLife(), 1800000u);

    lives.GetLivesCurrency().Set(3);
    // 65 minutes hold two whole intervals of 30, so 3 lives become 5. At the full count the
    // remaining 5 minutes are dropped and the loss time is cleared to 0.
    lives.SetLostLifeTimeStamp(now - 65 * 60000);
    EXPECT_EQ(player->GetTimeToNextLife(), 0u);
    EXPECT_EQ(lives.GetLives(), 5);
    EXPECT_EQ(lives.GetLostLifeTimeStamp(), 0u);

    lives.GetLivesCurrency().Set(2);
    // 40 minutes give one life, 2 to 3, and the 10 minutes left over count towards the next: 30 -
    // 10 = 20 minutes, or 1200000 milliseconds.
    lives.SetLostLifeTimeStamp(now - 40 * 60000);
    EXPECT_EQ(player->GetTimeToNextLife(), 1200000u);
    EXPECT_EQ(lives.GetLives(), 3);

    // More than the full 5 is allowed: nothing recharges, and the surplus is not trimmed.
    lives.GetLivesCurrency().Set(7);
    EXPECT_EQ(player->GetTimeToNextLife(), 0u);
    EXPECT_EQ(lives.GetLives(), 7);

    // AddLives keeps no log; lives received do.
    lives.AddLives(1);
    lives.ReceiveLives(2);
    // The refill, the used life and the direct sets earlier in this test left no entry either.
    ASSERT_EQ(lives.GetTransactions().GetTransactions().size(), 1u);
    EXPECT_EQ(lives.GetTransactions().GetTransactions()[0].amount, 2);

    lives.GetLivesCurrency().Set(0);
    EXPECT_FALSE(player->HasLivesToPlay());
    // Unlike the loss time, the end of an unlimited period is kept in seconds, which is why 50
    // more seconds move it by exactly 50.
    lives.AddUnlimitedLivesTime("test", 100);
    const uint64_t end = lives.GetUnlimitedLivesEndTimestamp();
    lives.AddUnlimitedLivesTime("test", 50);
    EXPECT_EQ(lives.GetUnlimitedLivesEndTimestamp(), end + 50) << "a second grant lengthens the period";
    EXPECT_TRUE(player->HasLivesToPlay());
    // During an unlimited period using a life succeeds without taking one, even with none held, so
    // the count stays at 0 and does not go negative.
    EXPECT_TRUE(lives.UseLives(1));
    EXPECT_EQ(lives.GetLives(), 0);

    // A period that ended while the game was closed ends at load with full lives.
    Json::Value json;
    player->Serialise(json);
    // One second in the past is enough for the period to be over when the record is read.
    json["unlimitedLivesEndTimestamp"] = Json::UInt64(LivesClock::Now() - 1);
    player->Deserialise(json);
    EXPECT_FALSE(lives.IsUnlimitedLivesActive());
    EXPECT_EQ(lives.GetLives(), 5);
}

// The lives' clock as the test sets it, and a settings service holding only the given settings.
struct LivesSettings : Testing::ProfileFixture, LivesClock {
    // Runs before the clock and fixture bases are torn down, so the settings of one test do not
    // reach the next.
    ~LivesSettings() override { Crosslane_Legacy::ServiceManager::DestroyInstance(); }

    static void UseSettings(const std::string& _settings)
    {
        // The old registry goes first, so the service added below is the one that is found.
        Crosslane_Legacy::ServiceManager::DestroyInstance();
        auto* service = new Crosslane_Legacy::RemoteSettingsService("none.default", "none.dat");
        Crosslane_Legacy::ServiceManager::GetInstance()->AddService(service);
        service->ApplyABSettings(Parse(R"({"settingsList": [)" + _settings + "]}"));
    }
};

TEST_F(LivesSettings, TheRechargeIntervalComesFromTheSettingsWhenTheRecordIsRead)
{
    auto player = NewPlayer();
    LivesInventoryComponent& lives = player->GetLivesInventory();
    // Pairs of the setting in seconds, as JSON text, and the interval expected in milliseconds.
    // Zero, a negative, a string, a fraction and 4294967296, one more than 32 unsigned bits can
    // hold, fall back to the default of 1800 seconds.
    const std::pair<const char*, uint64_t> cases[] = {
        {"900", 900000}, {"0", 1800000}, {"-5", 1800000}, {"\"x\"", 1800000}, {"12.5", 1800000},
        {"4294967296", 1800000}};
    for (const auto& [value, interval] : cases) {
        UseSettings(std::string(R"({"game": {"life_recharge": )") + value + "}}");
        // The interval is taken up when the record is read, so the settings have to be in place
        // before this call. Starting from 5 lives, the use below begins a fresh recharge that
        // shows the whole interval.
        player->Deserialise(Parse(R"({"lives": {"value": 5}})"));
        ASSERT_TRUE(lives.UseLives(1));
        EXPECT_EQ(player->GetTimeToNextLife(), interval) << value;
    }

    // Saved, read by a new run and merged with a cloud copy, the record keeps its
    // count and its running recharge under the interval of the settings.
    UseSettings(R"({"game": {"life_recharge": 900}})");
    player->Deserialise(Parse(R"({"lives": {"value": 5}})"));
    ASSERT_TRUE(lives.UseLives(1));
    // 100 of the 900 seconds pass before the save, so the restarted player must show 800000
    // milliseconds, not a new full interval.
    s_now += 100;
    ASSERT_TRUE(player->Save());
    auto restarted = NewPlayer();
    restarted->Load();
    LivesInventoryComponent& loaded = restarted->GetLivesInventory();
    EXPECT_EQ(loaded.GetLives(), 4);
    EXPECT_EQ(restarted->GetTimeToNextLife(), 800000u);
    // The cloud's 3 lives do not replace the 4 held, and the merge must leave the interval at 900
    // seconds instead of returning it to the default.
    restarted->MergeCloudCopy(Parse(R"({"lives": {"value": 3}, "lostLifeTimeStamp": 5})"));
    EXPECT_EQ(loaded.GetLives(), 4);
    EXPECT_EQ(loaded.GetRechargeInterval(), 900000u);
    // 100 + 800 seconds complete the interval that began before the save, and the fifth life
    // arrives.
    s_now += 800;
    EXPECT_EQ(restarted->GetTimeToNextLife(), 0u);
    EXPECT_EQ(loaded.GetLives(), 5);
}

TEST_F(LivesSettings, AClockSetBackRestartsTheIntervalInsteadOfWaitingItOut)
{
    auto player = NewPlayer();
    LivesInventoryComponent& lives = player->GetLivesInventory();
    lives.RefillLives();
    ASSERT_TRUE(lives.UseLives(2));
    // The loss time now lies a day ahead of the clock. Waiting for it would take 24 hours and 30
    // minutes, so the interval starts again from the new time.
    s_now -= 24 * 3600;
    EXPECT_EQ(player->GetTimeToNextLife(), 1800000u);
    EXPECT_EQ(lives.GetLives(), 3) << "no life for going back";
    // One interval after the restart brings one life, 3 to 4, and the next interval begins at its
    // full length.
    s_now += 1800;
    EXPECT_EQ(player->GetTimeToNextLife(), 1800000u);
    EXPECT_EQ(lives.GetLives(), 4);
    // Far more than one interval passes, but the recharge stops at 5.
    s_now += 24 * 3600;
    EXPECT_EQ(player->GetTimeToNextLife(), 0u);
    EXPECT_EQ(lives.GetLives(), 5);
}

TEST_F(ProfileRecords, ABundleGrantsEachPackAndOnlyLoggedKindsReplayOnceAfterACrash)
{
    BoostBundle bundle;
    bundle.AddPack(11, 1);
    bundle.AddPack(6, 2);
    EXPECT_TRUE(player->GetPowerups().AddPowerupsFromBundle(bundle, "shop", true));
    EXPECT_EQ(player->GetPowerups().GetPowerupCount(6), 2u);
    EXPECT_EQ(player->GetPowerups().GetPowerupCount(11), 1u);
    ASSERT_EQ(player->GetPowerups().GetLog(6)->GetTransactions().size(), 1u);
    // The pack of 2 is logged as one gain of 2, not as two gains of 1; that entry is what the
    // merges below replay.
    EXPECT_EQ(player->GetPowerups().GetLog(6)->GetTransactions()[0], Transaction(2, Transaction::kGain));
    EXPECT_EQ(analytics.names, (std::vector<std::string>{"item_gain", "item_gain"}));

    // The run ends before the cloud copy took the grant: the next run's merges of
    // that older copy count the fireballs once.
    ASSERT_TRUE(player->Save());
    auto restarted = NewPlayer();
    restarted->Load();
    for (int merge = 0; merge < 2; ++merge) {
        // The older copy has 1 fireball and the log adds 2, which makes 3 on both passes because
        // the base is taken from the copy each time. Kind 11 has no log and is missing from the
        // copy, so its own count of 1 has to survive.
        restarted->MergeCloudCopy(Parse(R"({"AvailableBoosts": {"6": 1}})"));
        EXPECT_EQ(restarted->GetPowerups().GetPowerupCount(6), 3u) << "merge " << merge;
        EXPECT_EQ(restarted->GetPowerups().GetPowerupCount(11), 1u) << "merge " << merge;
    }
}

TEST_F(ProfileRecords, PowerupCapLimitsOrReportsAndReplayLogsTheCut)
{
    Powerups& powerups = player->GetPowerups();
    // Of the cap's two numbers, the first is the count that must be exceeded and the second is
    // what remains after the cut. Under "active", 51 becomes 30, while kind 12 with exactly 50 is
    // left alone. The other categories do not change the count.
    const std::pair<Powerups::Cap, uint32_t> cases[] = {
        {Powerups::Cap(), 51}, {{50, 30, "active"}, 30}, {{50, 30, "passive"}, 51}, {{50, 30, "other"}, 51}};
    for (const auto& [cap, expected] : cases) {
        // GetCap returns a reference to a value shared by all Powerups, so it is set before the
        // record is read and restored at the end of this test.
        Powerups::GetCap() = cap;
        powerups.Deserialise(Parse(R"({"AvailableBoosts": {"7": 51, "12": 50}})"));
        EXPECT_EQ(powerups.GetPowerupCount(7), expected) << cap.category.CStr();
        EXPECT_EQ(powerups.GetPowerupCount(12), 50u);
    }
    Powerups::GetCap() = {50, 30, "active"};
    // Drops the counts left by the cases above, so the log starts empty and its size can be
    // checked exactly.
    powerups.Reset();
    powerups.AddPowerup("", 7, 60, true);
    // After this merge the log holds the gain of 60 and a spend of 30 for the cut. Replayed on the
    // cloud's 0 they give 30.
    powerups.Merge(Parse(R"({"AvailableBoosts": {"7": 0}})"));
    EXPECT_EQ(powerups.GetPowerupCount(7), 30u);
    ASSERT_EQ(powerups.GetLog(7)->GetTransactions().size(), 2u);
    EXPECT_EQ(powerups.GetLog(7)->GetTransactions()[1], Transaction(30, Transaction::kSpend));
    // Because the cut is in the log, the same replay again ends at 30, under the threshold of 50,
    // and no second cut is logged.
    powerups.Merge(Parse(R"({"AvailableBoosts": {"7": 0}})"));
    EXPECT_EQ(powerups.GetPowerupCount(7), 30u);
    EXPECT_EQ(powerups.GetLog(7)->GetTransactions().size(), 2u);
    Powerups::GetCap() = Powerups::Cap();

    EXPECT_FALSE(powerups.ConsumePowerup(5, true)) << "none held";
    EXPECT_EQ(powerups.GetLog(11), nullptr) << "only kinds 5 to 8 keep a log";
    // A kind without a log can still be added and used; it is just not replayed in a merge.
    powerups.AddPowerup("", 11, 2, true);
    EXPECT_TRUE(powerups.ConsumePowerup(11, true));
}

TEST_F(ProfileRecords, AchievementsUnlockOnceAndReadByName)
{
    for (int pig = 0; pig < 3; ++pig)
        player->CountPoppedPig();
    EXPECT_TRUE(player->GetAchievements().IsComplete("011")) << "the third pig";
    EXPECT_FALSE(player->GetAchievements().IsComplete("013"));
    // Value 2 is the pig count itself, so setting it to 999 makes the next pig the thousandth
    // without a long loop.
    player->GetAchievementLeaderboards().SetValue(2, 999);
    player->CountPoppedPig();
    EXPECT_TRUE(player->GetAchievements().IsComplete("013"));
    EXPECT_EQ(player->GetPigCount(), 1000);
    // The day's count has the four pigs really popped and ignores the value that was set by hand.
    EXPECT_EQ(player->GetDailyStat(DailyChallengesSaveData::kDaily_PigsDropped), 4);
    for (int block = 0; block < 1000; ++block)
        player->OnBlockDestroyed();
    EXPECT_TRUE(player->GetAchievements().IsComplete("014"));
    const size_t completed = player->GetAchievements().GetCompleted().size();
    // Neither an achievement already complete nor an empty id may lengthen the list.
    player->UnlockAchievement("014");
    player->UnlockAchievement("");
    EXPECT_EQ(player->GetAchievements().GetCompleted().size(), completed);

    Achievements achievements;
    // The saved form uses names, and merging turns them into ids. A name counts as complete even
    // when its value is false, a null adds nothing, and an unknown name is skipped. The ids come
    // out as "51" then "007", which is not the order of the text.
    achievements.Merge(Parse(R"({"CompleteTwo": true, "NoSuchAchievement": true, "3StarTwentyThree": false,
        "Smash": null})"));
    EXPECT_EQ(achievements.GetCompleted(), (std::vector<Engine::String>{"51", "007"}));
    EXPECT_EQ(AchievementTable::GetName("51"), "3StarTwentyThree");
    AchievementLeaderboards values;
    // A value that is not a number reads as 0, as the "stars" check at the end shows.
    values.Deserialise(Parse(R"({"karro_feathers": 7, "stars": "x"})"));
    // The larger value wins for each key, so 7 stays against 3, and a key held by just one side is
    // taken over as 4.
    values.Merge(Parse(R"({"karro_feathers": 3, "flitz_feathers": 4})"));
    EXPECT_EQ(values.GetValue(3), 7);
    EXPECT_EQ(values.GetValue(5), 4);
    EXPECT_EQ(values.GetValue(1), 0);
}

// The service's views show what a player reads, never the ids the service is sent.
TEST(AchievementTitles, EveryIdTheServiceIsSentHasAPlayersTitle)
{
    // A title passes when it is not empty, differs from the id and has at least one character that
    // is not a digit, so an id with other digits added does not count as a title.
    const auto readable = [](const Engine::String& _title, const Engine::String& _id) {
        return !_title.IsEmpty() && _title != _id && std::string(_title.CStr()).find_first_not_of("0123456789") != std::string::npos;
    };
    // Some stages have no id of one kind or the other; those come back empty and are skipped.
    for (int32_t index = 1; index <= 30; ++index)
        for (const Engine::String& id : {AchievementTable::GetThreeStarId(index), AchievementTable::GetCompletionId(index)})
            if (!id.IsEmpty())
                EXPECT_TRUE(readable(AchievementTable::GetTitle(id), id)) << id.CStr();
    for (const char* id : {"011", "012", "013", "014", "015"})
        EXPECT_TRUE(readable(AchievementTable::GetTitle(id), id)) << id;
    EXPECT_EQ(AchievementTable::GetTitle("17"), "Three stars: stage 6");
    EXPECT_EQ(AchievementTable::GetTitle("007"), "Stage 2 complete");
    for (int32_t key = 1; key <= 5; ++key) {
        const Engine::String id = AchievementLeaderboards::GetLeaderboardId(key);
        EXPECT_TRUE(readable(AchievementLeaderboards::GetLeaderboardTitle(id), id)) << id.CStr();
    }
    EXPECT_EQ(AchievementLeaderboards::GetLeaderboardTitle("0001"), "Stars");
}

TEST_F(ProfileRecords, ALoadCatchesUpOnTheAreasCompleted)
{
    WorldProgress& world = player->GetWorldProgress();
    // Levels and stars are written straight into the world progress, and the awards are looked for
    // on a second player that has done nothing but read the record.
    for (uint32_t level = 1; level <= 32; ++level) {
        world.SetLevelLocked(1, level, false);
        world.SetStars(1, level, 3);
    }
    world.SetCurrentLevel(1, 32);
    Json::Value json;
    player->Serialise(json);
    auto loaded = NewPlayer();
    loaded->Deserialise(json);
    for (const char* id : {"006", "007", "001", "002"})
        EXPECT_TRUE(loaded->GetAchievements().IsComplete(id)) << id;
    EXPECT_FALSE(loaded->GetAchievements().IsComplete("008")) << "area 2 is not finished";
}

TEST_F(ProfileRecords, TutorialsOfThisVisitAreTheOnesHasSeenTutorialKnows)
{
    // Completing a tutorial enters it in two lists, that of the visit and the permanent one.
    // Marked twice, it must still vanish from the visit's list with one clear.
    player->MarkTutorialComplete(5);
    player->MarkTutorialComplete(5);
    EXPECT_TRUE(player->HasSeenTutorial(5));
    EXPECT_TRUE(player->HasCompletedTutorial(5));
    player->ClearSessionTutorials();
    EXPECT_FALSE(player->HasSeenTutorial(5));
    EXPECT_TRUE(player->HasCompletedTutorial(5));

    // Marking 54 makes 32 read as seen too, while 53, next to it, stays unseen.
    player->MarkOneTimeTutorialSeen(54);
    EXPECT_TRUE(player->IsOneTimeTutorialSeen(32));
    player->MarkOneTimeTutorialSeen(61);
    EXPECT_TRUE(player->IsOneTimeTutorialSeen(61));
    EXPECT_FALSE(player->IsOneTimeTutorialSeen(53));

    player->MarkTutorialComplete(9);
    ASSERT_TRUE(player->Save());
    auto loaded = NewPlayer();
    loaded->Load();
    EXPECT_FALSE(loaded->HasSeenTutorial(9)) << "the visit's list is not saved";
    EXPECT_TRUE(loaded->HasCompletedTutorial(9));
    EXPECT_TRUE(loaded->IsOneTimeTutorialSeen(54));
}

TEST_F(ProfileRecords, PendingEventRewardsQueueInOrderAndNeedAnAmount)
{
    EXPECT_EQ(player->GetFirstPendingEventReward(), nullptr);
    // A reward with amount 0 is refused, so it cannot sit at the front and block the ones behind
    // it.
    player->AddPendingEventReward(PendingEventReward::kInfiniteLevelDaily, "gold", 0, 1);
    EXPECT_FALSE(player->HasPendingEventRewards());
    player->AddPendingEventReward(PendingEventReward::kInfiniteLevelWeekly, "fireball", 3, 2);
    player->AddPendingEventReward(PendingEventReward::kHappyHour, "gold", 50, 0);
    ASSERT_TRUE(player->Save());
    auto loaded = NewPlayer();
    loaded->Load();
    EXPECT_EQ(loaded->GetFirstPendingEventReward()->extra, 2);
    // Pop and Take both remove the front entry, so after one call of each the two queued rewards
    // are gone, first in, first out, across the save.
    EXPECT_EQ(loaded->PopPendingEventReward(), (PendingEventReward{2, "fireball", 3, 2}));
    EXPECT_EQ(loaded->TakePendingEventReward().rewardName, "gold");
    EXPECT_FALSE(loaded->HasPendingEventRewards());
}

// A synchronised server clock set by the test.
struct ServerClock : Crosslane_Legacy::Hivelet::HiveletTimeService {
    // Reports itself as synchronised and replaces the network calls with empty ones, so the time
    // given here is the time the profile sees until the service is replaced.
    explicit ServerClock(uint32_t _now) : HiveletTimeService(false) { SetServerTime(_now); }
    void RequestTime() override {}
    void Start() override {}
    void Stop() override {}
    bool IsNetworkTimeSynced() override { return true; }
    void FetchNetworkTime() override {}
    uint64_t GetNetworkTime() override { return GetServerTime(); }
};

TEST_F(ProfileRecords, TheDaysVideoContinuesFollowTheServersUtcDay)
{
    constexpr uint32_t kDay = 86400;
    // Read once, so the server's time and the expected midnight derive from the same moment.
    const uint32_t deviceNow = uint32_t(Engine::Time::Now());
    // A server two days behind the device: its day holds, whatever the device says.
    auto* clock = new ServerClock(deviceNow - 2 * kDay);
    Crosslane_Legacy::ServiceManager::GetInstance()->AddService(clock);
    player->AddVideoContinueToday();
    EXPECT_EQ(player->GetVideoContinuesToday(), 1);
    Json::Value json;
    player->Serialise(json);
    // Integer division drops the part of the day already passed: 200000 / 86400 * 86400 is 172800,
    // the start of the third day.
    const uint32_t serverMidnight = (deviceNow - 2 * kDay) / kDay * kDay;
    EXPECT_EQ(json["playOnVideoOffersTimestamp"].asUInt(), serverMidnight);
    // The server's next UTC midnight opens a new day.
    Crosslane_Legacy::ServiceManager::DestroyInstance();
    Crosslane_Legacy::ServiceManager::GetInstance()->AddService(new ServerClock(serverMidnight + kDay));
    EXPECT_EQ(player->GetVideoContinuesToday(), 0);
    Crosslane_Legacy::ServiceManager::DestroyInstance();
}

TEST_F(ProfileRecords, DayCountedAndOtherSmallRecords)
{
    player->CountLivesAdWatched();
    player->CountLivesAdWatched();
    EXPECT_EQ(player->GetLivesAdsWatchedToday(), 2u);
    Json::Value json;
    player->Serialise(json);
    // Ageing the stored day stands for a night passing; the count of 2 is still in the record but
    // no longer belongs to today.
    json["livesAdsDay"] = 86400; // an earlier day
    player->Deserialise(json);
    EXPECT_EQ(player->GetLivesAdsWatchedToday(), 0u);

    player->SetLevelBonus({4, 2, 0});
    // A bonus for the same level replaces the earlier one, and a level without a record reads as
    // zeros under its own number.
    player->SetLevelBonus({4, 5, 10});
    EXPECT_EQ(player->GetLevelBonus(4), (TQNPlayer::LevelBonus{4, 5, 10}));
    EXPECT_EQ(player->GetLevelBonus(9), (TQNPlayer::LevelBonus{9, 0, 0}));
    EXPECT_FALSE((TQNPlayer::LevelBonus{4, 5, 10} == TQNPlayer::LevelBonus{4, 5, 11}));

    // Counts are kept per number, 2 for the first and 1 for the other, and the total of 3 is their
    // sum.
    player->AddTowerVideo(2);
    player->AddTowerVideo(2);
    player->AddTowerVideo(1);
    EXPECT_EQ(player->GetTowerVideoCount(2), 2u);
    EXPECT_EQ(player->GetTowerVideoTotal(), 3u);
    player->ResetTowerContinueCounts();
    EXPECT_EQ(player->GetTowerVideoTotal(), 0u);

    // The number lies between 1 and 100 and is the same at the second reading, so a player does
    // not change group between calls.
    const int32_t sample = player->GetUserSampleNumber();
    EXPECT_GE(sample, 1);
    EXPECT_LE(sample, 100);
    EXPECT_EQ(player->GetUserSampleNumber(), sample);

    GiftingPreferences& gifting = player->GetGiftingPreferences();
    EXPECT_TRUE(GiftingPreferences::Insert(gifting.lifeRequestTimes, "f", 100));
    EXPECT_FALSE(GiftingPreferences::Insert(gifting.lifeRequestTimes, "f", 200)) << "the first time is kept";
    EXPECT_EQ(GiftingPreferences::Find(gifting.lifeRequestTimes, "f"), 100u);

    // The character statistics announce their stat ids.
    std::vector<int32_t> stats;
    struct Listener {
        std::vector<int32_t>& stats;
        void On(int32_t _id) { stats.push_back(_id); }
    } listener{stats};
    // Connected here, after the changes above, so their announcements are not in the list.
    player->statChanged.Connect({&listener, &Listener::On});
    player->AddLevelsComplete(1, 1);
    player->AddPopsActivated(5, 2);
    player->AddLevelsComplete(18, 1);
    player->GetWorldProgress().SetStars(1, 3, 1);
    // Four calls produce six ids, so one change may announce more than one statistic; the order is
    // part of the check.
    EXPECT_EQ(stats, (std::vector<int32_t>{25, 44, 44, 0, 4, 6}));
    // Stars on level 3 alone do not move the level reached.
    EXPECT_EQ(player->GetLevelReachedOnCurrentMap(), 1u);
}

TEST(MapProgressDataRecords, ANewRecordHoldsTheLayoutsDefaults)
{
    // The creation time is taken from the clock when the record is built, so it is checked between
    // a reading before and one after instead of against a fixed value.
    const uint32_t before = Engine::Time::Now();
    const MapProgressData data;
    EXPECT_TRUE(data.options.adsOn);
    EXPECT_FALSE(data.options.didAgreeLogin);
    EXPECT_GE(uint32_t(data.options.userCreatedTimeStamp), before);
    EXPECT_LE(uint32_t(data.options.userCreatedTimeStamp), uint32_t(Engine::Time::Now()));
    EXPECT_TRUE(data.gifting.enabled);
    EXPECT_EQ(data.word, 1u);
    EXPECT_EQ(data.words[0] + data.words[1] + data.words[2], 0u);
    EXPECT_EQ(data.rubicData.rubicDataHistoric.TotalLevelSkipPurchased, 0);
    EXPECT_EQ(data.rubicData.WeightedDaysBetweenStarts, 0.0f);
    EXPECT_TRUE(data.gifting.gifts.empty() && data.gifting.userIdToGiftTime.empty() && data.mapProgress.empty());
    EXPECT_TRUE(data.options.tutorials.empty());
}

} // namespace
} // namespace Kelvane::Fizzgrove
