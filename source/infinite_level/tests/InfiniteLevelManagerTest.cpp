/*
 * Exercises the manager together with its save record and the shared data: reward draws and
 * grants, day and week rollover, run segments and the gate to the mode. Before each test the
 * fixture resets the player, reads a small table and draws the daily and weekly rewards, so every
 * test starts from known slots. The manager is a fresh member each time, but the player and the
 * data are reached through singletons. Data read by one test therefore stays loaded until
 * something reads again, and tests that change it or a toggle have to leave a usable state behind.
 */
#include "assets/tests/BundleApplication.h"
#include "engine/Core/Random.h"
#include "engine/IO/FileUtils.h"
#include "source/TQNUsers/Save/InfiniteLevelSaveData.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/infinite_level/BrindleGate.h"
#include "source/infinite_level/InfiniteLevelDataManager.h"
#include "source/infinite_level/InfiniteLevelManager.h"
#include "source/infinite_level/InfiniteLevelUtils.h"
#include "source/infinite_level/LeaderboardNameGeneration.h"
#include "source/infinite_level/tests/KeptFolders.h"
#include "source/map/ProgressLogic.h"
#include "source/network/Leaderboards/HiveletLeaderBoardManager.h"
#include "source/state/AppToggles.h"

#include "testsupport/JsonTesting.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <set>

namespace Kelvane::Fizzgrove {
namespace {

using Testing::Parse;
namespace Utils = InfiniteLevelUtils;

// Each reward only in its own slot, so the draw is fixed: daily slots of 100, 200 and 300
// bubbles giving 10, 20 and 30 gold; weekly rank limits 1, 3 and 10.
constexpr const char* kSlotData = R"({"RewardTierData": {
    "dailRandomRewards": {"requirements": [100, 200, 300], "rewardTiers": [
        {"rewardID": "gold", "rewardAmount": 10, "weights": [1, 0, 0]},
        {"rewardID": "gold", "rewardAmount": 20, "weights": [0, 1, 0]},
        {"rewardID": "gold", "rewardAmount": 30, "weights": [0, 0, 1]}]},
    "weeklyRandomRewards": {"requirements": [1, 3, 10], "rewardTiers": [
        {"rewardID": ["gold", "fireball"], "rewardAmount": [300, 1], "weights": [1, 0, 0]},
        {"rewardID": ["gold", "fireball"], "rewardAmount": [200, 1], "weights": [0, 1, 0]},
        {"rewardID": ["gold", "fireball"], "rewardAmount": [100, 1], "weights": [0, 0, 1]}]}},
    "TicketData": {"freeTickets": 1},
    "LevelConstructionData": {"difficultyOrder": ["EASY", "HARD", "EASY"]}})";

class InfiniteLevelManagerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_NE(Content::Testing::TestApplication(), nullptr); }
    void SetUp() override
    {
        ProgressLogic::GetInstance().ResetPlayer();
        // The read comes before both refreshes because a refresh draws from the tiers loaded at
        // that moment. Each slot has one tier with a weight above zero, so the draw is tiers 0, 1,
        // 2 whatever number is passed as the day or week.
        Data().Read(Parse(kSlotData), Json::Value());
        m_manager.RefreshRewards(Utils::eRecurrence_Daily, 1);
        m_manager.RefreshRewards(Utils::eRecurrence_Weekly, 1);
    }
    void TearDown() override { ProgressLogic::GetInstance().ResetPlayer(); }
    static InfiniteLevelDataManager& Data() { return InfiniteLevelDataManager::GetInstance(); }
    static TQNPlayer& Player() { return *ProgressLogic::GetInstance().GetPlayer(); }
    static InfiniteLevelSaveData& Record() { return Player().GetInfiniteLevelSaveData(); }

    InfiniteLevelManager m_manager;
};

// award_Reached works as the next slot to look at, with -1 for none reached since the reset. From
// -1 with 250 bubbles, slots 0 and 1 (100 and 200) are queued and it becomes 2; from 1 with 300,
// only 200 and 300 are queued and it becomes 3. With 99 bubbles it stays -1 and does not move to
// 0.
TEST_F(InfiniteLevelManagerTest, ReachedDailyTiersAreQueuedFromTheLastReachedAndGrantedOnce)
{
    struct Case {
        const char* name;
        int16_t reachedBefore;
        uint32_t collected;
        std::vector<int32_t> extras;
        int16_t reachedAfter;
    };
    const Case cases[] = {
        {"after a reset", -1, 250, {100, 200}, 2},
        {"none reached", -1, 99, {}, -1},
        {"the first already reached", 1, 300, {200, 300}, 3},
        {"all reached", 3, 1000, {}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InfiniteLevelSaveData record;
        record.award_Reached = c.reachedBefore;
        record.collected_for_day = c.collected;
        std::vector<int32_t> extras;
        for (const PendingEventReward& reward : m_manager.GrantReachedDailyTiers(record)) {
            EXPECT_EQ(reward.type, PendingEventReward::kInfiniteLevelDaily);
            EXPECT_EQ(reward.rewardName, "gold");
            // The extra field carries the slot's requirement, and the table pays a tenth of it:
            // 100 gives 10, 300 gives 30. This ties each amount to its own slot.
            EXPECT_EQ(reward.amount, reward.extra / 10);
            extras.push_back(reward.extra);
        }
        EXPECT_EQ(extras, c.extras);
        EXPECT_EQ(record.award_Reached, c.reachedAfter);
    }

    // The second half uses the player's own record, since consuming pays into that player.
    InfiniteLevelSaveData& record = Record();
    record.Reset();
    record.collected_for_day = 250;
    m_manager.GrantReachedDailyTiers(record);
    // Gold is read after the tiers are queued and before they are consumed, so the difference of
    // 30 (10 for slot 0 plus 20 for slot 1) comes from ConsumeDailyRewards alone. award_consumed
    // ends at 1, the index of the last paid slot, while award_Reached stands one further at 2.
    const int32_t gold = Player().GetGold();
    m_manager.ConsumeDailyRewards(record);
    EXPECT_EQ(Player().GetGold() - gold, 30);
    EXPECT_EQ(record.award_consumed, 1);
    m_manager.ConsumeDailyRewards(record);
    EXPECT_EQ(Player().GetGold() - gold, 30) << "granted once";
}

// Ranks count from zero and a slot covers those below its limit. With limits 1, 3 and 10, rank 0
// takes slot 0, ranks 1 and 2 take slot 1, ranks 3 to 9 take slot 2, and rank 10 gives -1.
TEST_F(InfiniteLevelManagerTest, WeeklyRanksMapToTheFirstSlotWhoseLimitCoversThem)
{
    // The table below assumes slot and tier indexes agree, so the test stops here if the draw is
    // anything else.
    ASSERT_EQ(m_manager.GetChosenTiers(Utils::eRecurrence_Weekly), (std::vector<int32_t>{0, 1, 2}));
    const std::vector<std::pair<std::vector<int32_t>, int32_t>> table = {
        {{0}, 0}, {{1, 2}, 1}, {{3, 4, 9}, 2}, {{10, 50}, -1}};
    for (const auto& [ranks, slot] : table) {
        for (const int32_t rank : ranks)
            EXPECT_EQ(m_manager.GetWeeklyTierForRank(rank), slot) << "rank " << rank;
    }

    const int32_t gold = Player().GetGold();
    // Rank 2 falls in slot 1, which pays 200 gold at once and also queues a weekly event. Its
    // extra is 2, matching the rank passed and not the slot index.
    m_manager.GrantWeeklyReward(2, Player());
    EXPECT_EQ(Player().GetGold() - gold, 200);
    const PendingEventReward* first = Player().GetFirstPendingEventReward();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->type, PendingEventReward::kInfiniteLevelWeekly);
    EXPECT_EQ(first->extra, 2);
    m_manager.GrantWeeklyReward(10, Player());
    EXPECT_EQ(Player().GetGold() - gold, 200) << "no slot covers rank 10";
}

TEST_F(InfiniteLevelManagerTest, PlayersOfOneDayDrawTheSameTiers)
{
    // Unlike the fixture's table, every tier here can land in every slot, so the result really
    // depends on the seed. Slot 0, for example, weighs the five tiers 3, 1, 2, 5 and 1.
    Data().Read(Parse(R"({"RewardTierData": {"dailRandomRewards": {"requirements": [1, 2, 3], "rewardTiers": [
        {"rewardID": "gold", "rewardAmount": 1, "weights": [3, 1, 2]}, {"rewardID": "gold", "rewardAmount": 2, "weights": [1, 4, 1]},
        {"rewardID": "gold", "rewardAmount": 3, "weights": [2, 2, 5]}, {"rewardID": "gold", "rewardAmount": 4, "weights": [5, 1, 1]},
        {"rewardID": "gold", "rewardAmount": 5, "weights": [1, 3, 3]}]}}})"),
                Json::Value());
    std::set<std::vector<int32_t>> draws;
    for (int32_t day = 0; day < 30; ++day) {
        // The second manager is new on each day while m_manager has already drawn all the earlier
        // ones. Equal tiers show that a draw depends on the day alone and not on what the manager
        // drew before.
        InfiniteLevelManager other;
        m_manager.RefreshRewards(Utils::eRecurrence_Daily, day);
        other.RefreshRewards(Utils::eRecurrence_Daily, day);
        EXPECT_EQ(m_manager.GetChosenTiers(Utils::eRecurrence_Daily), other.GetChosenTiers(Utils::eRecurrence_Daily));
        EXPECT_EQ(m_manager.GetChosenTierCount(Utils::eRecurrence_Daily), 3u);
        draws.insert(m_manager.GetChosenTiers(Utils::eRecurrence_Daily));
    }
    EXPECT_GT(draws.size(), 1u) << "the days draw differently";
}

// Counts the steps the record asks of the mode.
struct RolloverLog : IInfiniteLevelRolloverCB {
    // Must be set before the log is handed to UpdateDayAndWeek, because OnWeekChanged reads
    // through it.
    InfiniteLevelSaveData* record = nullptr;
    uint32_t weekSeenAtEnd = 0;
    int32_t weekChanges = 0;
    int32_t dayChanges = 0;
    int32_t saves = 0;
    void OnWeekChanged() override
    {
        ++weekChanges;
        // Copies the weekly count at the moment of the call, which shows whether the callback runs
        // before or after the record clears it.
        weekSeenAtEnd = record->collected_for_week;
    }
    int32_t PickBackground() override { return 3; }
    void OnDayChanged() override { ++dayChanges; }
    void SavePlayer() override { ++saves; }
};

TEST_F(InfiniteLevelManagerTest, ADayChangeResetsTheDayAndAWeekChangeTheWeekUnlessTheClockWentBack)
{
    InfiniteLevelSaveData record;
    record.day = 5;
    record.week = 10;
    record.collected_for_day = 40;
    record.collected_for_week = 90;
    record.award_Reached = 2;
    record.weekly_leaderboard_identifier = "w10";
    RolloverLog log;
    log.record = &record;

    // Only the day moves, from 5 to 6: the daily count and reached tiers are cleared, a new
    // background is picked, and the weekly count of 90 stays.
    EXPECT_TRUE(record.UpdateDayAndWeek(6, 10, 5000, log));
    EXPECT_EQ(record.collected_for_day, 0u);
    EXPECT_EQ(record.award_Reached, -1);
    EXPECT_EQ(record.collected_for_week, 90u);
    EXPECT_EQ(record.background_identifier, 3);
    EXPECT_EQ(record.iteration_timestamp, 5000u);
    EXPECT_EQ(log.weekChanges, 0);

    record.collected_for_day = 7;
    // Only the week moves, from 10 to 11. The callback has to run before the weekly count and
    // board identifier are cleared, since OnWeekChanged needs both to claim the ended board. The 7
    // bubbles of the current day survive.
    EXPECT_TRUE(record.UpdateDayAndWeek(6, 11, 6000, log));
    EXPECT_EQ(log.weekSeenAtEnd, 90u) << "the week's end sees the ended period";
    EXPECT_EQ(record.collected_for_week, 0u);
    EXPECT_EQ(record.weekly_leaderboard_identifier, "");
    EXPECT_EQ(record.collected_for_day, 7u);
    EXPECT_EQ(log.dayChanges, 1);

    // The last accepted time was 6000, so 5999 is refused even though day and week both differ,
    // and the record keeps day 6. Saves stay at 2, one for each accepted change.
    EXPECT_FALSE(record.UpdateDayAndWeek(7, 12, 5999, log)) << "the clock went back";
    EXPECT_EQ(record.day, 6);
    EXPECT_FALSE(record.UpdateDayAndWeek(6, 11, 7000, log)) << "nothing changed";
    EXPECT_EQ(log.saves, 2);

    int16_t day = 0;
    int32_t week = 0;
    record.day = 100;
    // The time lies 20800 and a half days after the Unix epoch, noon in UTC, and 346 is that
    // moment's day of the year counted from zero. The record's day of 100 differs, so a change is
    // reported.
    EXPECT_TRUE(InfiniteLevelManager::HasDayOrWeekChangedAt(1797163200, record, day, week));
    EXPECT_EQ(day, 346);
}

TEST_F(InfiniteLevelManagerTest, ANewDayTopsUpTheFreeTicketsAndRefillsThePracticeBoard)
{
    for (const auto& [held, added] : {std::pair{3, 0}, {0, 1}}) {
        ProgressLogic::GetInstance().ResetPlayer();
        // Tickets are only added, so passing the difference sets the exact number held. The table
        // grants 1 free ticket as a level to fill up to: 3 held stays 3, and 0 held becomes 1.
        Player().AddInfiniteLevelTickets(held - Player().GetInfiniteLevelTickets(), "test");
        m_manager.OnDayChanged();
        EXPECT_EQ(Player().GetInfiniteLevelTickets(), held + added) << held << " held";
    }
    const LeaderboardResult* board = HiveletLeaderBoardManager::GetInstance().GetNamedEntry(Utils::kCurrentBoard);
    ASSERT_NE(board, nullptr);
    ASSERT_EQ(board->GetEntries().size(), size_t(InfiniteLevelManager::kPracticeRows));
    for (size_t i = 0; i < board->GetEntries().size(); ++i) {
        const LeaderboardEntry& row = board->GetEntries()[i];
        // Seeds start at 1, which leaves 0 for the player's own row on the ranked board.
        EXPECT_EQ(row.nameSeed, int32_t(i) + 1);
        EXPECT_TRUE(row.score >= 1 && row.score <= 100) << row.score;
        EXPECT_EQ(row.image, "1");
    }
    // A second day replaces the rows instead of appending, so the count holds. The board pointer
    // from before is read again here, which relies on the named entry staying in place.
    m_manager.OnDayChanged();
    EXPECT_EQ(board->GetEntries().size(), size_t(InfiniteLevelManager::kPracticeRows));
}

TEST_F(InfiniteLevelManagerTest, TheWeeksEndClaimsTheEndedBoardOnlyWhenTheWeeklyFeatureIsOnAndThePlayerScored)
{
    struct Case {
        const char* name;
        bool weekly;
        int32_t week;
        uint32_t collected;
        const char* claim;
    };
    const Case cases[] = {
        {"scored on the board", true, 7, 40, "week_7"},
        {"nothing scored", true, 7, 0, ""},
        {"no period yet", true, -1, 40, ""},
        {"the feature off", false, 7, 40, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears any claim left by the case before, which would otherwise hide a missing or
        // unwanted one.
        ProgressLogic::GetInstance().ResetPlayer();
        Data().Read(Parse(std::string(R"({"WeeklyFeatureData": {"isEnabled": )") + (c.weekly ? "true" : "false") + "}}"),
                    Json::Value());
        Record().week = c.week;
        Record().collected_for_week = c.collected;
        Record().weekly_leaderboard_identifier = "week_7";
        m_manager.OnWeekChanged();
        EXPECT_EQ(Record().GetRewardRequestId(), c.claim);
    }
    // TearDown resets the player but not the data, so the feature is switched off here whatever
    // case ran last.
    Data().Read(Parse(R"({"WeeklyFeatureData": {"isEnabled": false}})"), Json::Value());
}

TEST_F(InfiniteLevelManagerTest, ARunPlaysTheGeneratorsSegmentsAndReplaysThemForItsSeed)
{
    Engine::SeedRandom(42);
    m_manager.StartLevelRun();
    // A copy, because EndLevelRun empties the manager's list and the replay below is compared with
    // this one. Two distinct difficulties of 8 pages each give the 16 paths.
    const std::vector<std::string> paths = m_manager.GetSegmentPaths();
    ASSERT_EQ(paths.size(), 16u);
    for (const std::string& path : paths)
        EXPECT_TRUE(Engine::FileUtils::FileExists(path)) << path;
    // EASY is group 1 (pages 0-7), HARD group 2 (pages 8-15), in the order's turn.
    for (int32_t i = 0; i < 9; ++i) {
        const int32_t page = m_manager.NextSegmentIndex();
        // The order EASY, HARD, EASY repeats every three segments, so segments 1, 4 and 7 are HARD
        // and draw from pages 8 to 15; the others draw from 0 to 7.
        const int32_t lowest = i % 3 == 1 ? 8 : 0;
        EXPECT_TRUE(page >= lowest && page < lowest + 8) << "segment " << i << " page " << page;
    }
    EXPECT_EQ(m_manager.GetPlacedSegmentCount(), 9u);
    m_manager.EndLevelRun();
    EXPECT_TRUE(m_manager.GetSegmentPaths().empty());
    EXPECT_EQ(m_manager.NextSegmentIndex(), 0) << "outside a run: the level's own page";

    Engine::SeedRandom(42);
    m_manager.StartLevelRun();
    EXPECT_EQ(m_manager.GetSegmentPaths(), paths);
    m_manager.EndLevelRun();
}

TEST_F(InfiniteLevelManagerTest, TheBundledDataIsReadAndAMissingFileTurnsTheModeOff)
{
    m_manager.Initialise();
    EXPECT_TRUE(Data().IsAvailable());
    EXPECT_FALSE(Data().GetLevelData().tierOrder.empty());
    EXPECT_EQ(m_manager.GetChosenTierCount(Utils::eRecurrence_Daily), 3u);
    EXPECT_EQ(m_manager.GetChosenTierCount(Utils::eRecurrence_Weekly), 3u);
    EXPECT_NE(LeaderboardNameGeneration::GenerateName(1), LeaderboardNameGeneration::kFallbackName);
    // The toggle is global to the process. The checks from here on are non-fatal, so the line that
    // turns it off again at the end is still reached when one fails.
    GetAppToggles().brindle = true;
    Record().iteration_timestamp = 0;
    EXPECT_TRUE(InfiniteLevelManager::IsBrindleTimeReached(Record()));
    EXPECT_FALSE(BrindleGate::IsUnlocked(Player())) << "the unlocking tutorial not seen yet";
    Player().MarkOneTimeTutorialSeen(BrindleGate::kUnlockedTutorial);
    EXPECT_TRUE(BrindleGate::IsUnlocked(Player()));
    // The largest 32-bit time lies ahead of the clock, so the time condition fails although the
    // tutorial has been seen.
    Record().iteration_timestamp = 0xFFFFFFFFu;
    EXPECT_FALSE(BrindleGate::IsUnlocked(Player())) << "a clock set back waits for the rollover time";
    // Back to a time already passed, so that the refusal after the failed read can only come from
    // the missing data.
    Record().iteration_timestamp = 0;
    {
        // KeptFolders records the program's folders before switching to empty temporary ones, as
        // its base classes are built in that order. The block's end restores them, which the
        // successful read below depends on.
        Testing::KeptFolders empty;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(Data().ReadJSON());
        EXPECT_NE(testing::internal::GetCapturedStderr().find("Couldn't load InfiniteLevel JSON"), std::string::npos);
    }
    EXPECT_FALSE(InfiniteLevelManager::IsBrindleTimeReached(Record())) << "the mode is off without its data";
    // Loads the bundled data again, since the failed read left the mode unavailable in the shared
    // manager.
    EXPECT_TRUE(Data().ReadJSON());
    GetAppToggles().brindle = false;
}

TEST_F(InfiniteLevelManagerTest, ABackgroundWithoutItsMountedAreaPackFallsBackToTheFirst)
{
    // No map content packs in this process: area 4's pack is neither listed nor mounted.
    Record().background_identifier = 4;
    EXPECT_EQ(InfiniteLevelManager::GetBackgroundIdentifier(Record()), 1);
    EXPECT_EQ(Record().background_identifier, 1) << "the record keeps the fallback";
}

TEST_F(InfiniteLevelManagerTest, ARunWithoutABoardPostsNothing)
{
    InfiniteLevelSaveData record;
    // Without a board to post to, the score of 30 is dropped and the record's pending post keeps a
    // score of 0.
    m_manager.GetLeaderboard().SubmitScore(30, "", record);
    EXPECT_EQ(record.GetScorePost().identifier, "");
    EXPECT_EQ(record.GetScorePost().score, 0u);
}

} // namespace
} // namespace Kelvane::Fizzgrove
