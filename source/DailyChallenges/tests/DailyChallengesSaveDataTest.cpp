/*
 * Exercises the daily challenges record: how quests and rewards are drawn, how a day starts, how
 * rewards are granted, and how two saved copies merge. The fixture ties the parts together: its
 * evaluator answers the daily statistics from the fixture's own record, so totals added to the
 * record are what the quests' conditions see. Draws depend on std::rand, so tests either leave one
 * candidate or run many seeds and check what must hold for each of them. Flags, totals and
 * timestamps carry over between steps within a test, which makes the order of its calls matter.
 */
#include "source/DailyChallenges/DailyChallengesSaveData.h"

#include "engine/Application/tests/WindowlessApplication.h"
#include "engine/Core/Time.h"
#include "source/Questbook/Evaluator.h"
#include "source/Questbook/Questbook.h"
#include "source/SpecialEvent/CollectionRewardTier.h"
#include "source/SpecialEvent/LocalEventService.h"
#include "source/SpecialEvent/tests/RecordingProfile.h"
#include "testsupport/JsonTesting.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <set>

namespace Kelvane::Fizzgrove {
namespace {

using Testing::Parse;
using Testing::Text;

using Questbook::QuestbookObject;

// An application whose evaluator reads the daily statistics "Daily_<id>" of one
// record, as the game's registered statistics do.
struct DailyChallenges : ::testing::Test {
    DailyChallenges()
    {
        auto* evaluator = new Questbook::Evaluator();
        for (uint32_t id = 1; id <= 63; ++id)
            evaluator->RegisterNumericFunction(("Daily_" + std::to_string(id)).c_str(),
                                               [this, id](const Questbook::Params&) {
                                                   // Reads the record when the evaluator calls it, not
                                                   // when it is registered, so totals added later in a
                                                   // test are seen.
                                                   return int32_t(record.GetDailyCount(id));
                                               });
        application.AddComponent(evaluator);
        // Each test starts from the same seed, whichever tests ran before it.
        std::srand(7);
    }

    // A quest of the name and hash counting daily statistic _statId (0: a boolean condition).
    QuestbookObject* Quest(const char* _name, uint32_t _hash, uint32_t _statId, const char* _difficulty = "Easy")
    {
        // A _statId of 28 gives one number function "Daily_28" with a requirement of 5. With 0 the
        // quest has no daily statistic at all, the case that AssignNewQuest must store as
        // statistic 0.
        std::string functions = _statId == 0
            ? R"([{"Name": "IsConnectedToFacebook", "Type": "boolean"}])"
            : R"([{"Name": "Daily_)" + std::to_string(_statId) + R"(", "Type": "number", "Requirement": {"Value": 5}}])";
        auto quest = std::make_unique<QuestbookObject>();
        quest->Deserialise(Parse(std::string(R"({"Name": ")") + _name + R"(", "Hash": )" + std::to_string(_hash)
                                 + R"(, "Difficulty": ")" + _difficulty + R"(", "Functions": )" + functions
                                 + R"(, "AvailableReward": {"Type": "gold", "Value": 10}})"));
        quests.push_back(std::move(quest));
        // The fixture owns the quest. The pointer stays good while more are added, since a growing
        // vector moves the unique_ptrs and not the quests they hold.
        return quests.back().get();
    }

    Engine::Testing::WindowlessApplication application{"daily challenges test"};
    DailyChallengesSaveData record;
    std::vector<std::unique_ptr<QuestbookObject>> quests;
};

TEST(DailyStatCategories, FollowTheFixedTable)
{
    // The pairs test both ends of each run, such as 4 and 15 for category 4 and 16 and 27 for
    // category 5. From 55 on the ids no longer follow runs: 55, 57 and 61 are in category 4, while
    // 56, 58 and 62 are in 5. Ids outside 1 to 63 give category 0.
    const std::pair<int32_t, int32_t> cases[] = {{1, 1},  {2, 2},  {3, 3},  {4, 4},  {15, 4}, {16, 5}, {27, 5},
                                                 {28, 6}, {39, 6}, {40, 7}, {46, 7}, {47, 8}, {53, 8}, {54, 9},
                                                 {55, 4}, {56, 5}, {57, 4}, {58, 5}, {61, 4}, {62, 5}, {63, 9},
                                                 {0, 0},  {64, 0}, {-1, 0}};
    for (const auto& [id, category] : cases)
        EXPECT_EQ(DailyChallengesSaveData::GetStatCategory(id), category) << id;
}

TEST_F(DailyChallenges, FindQuestByNameTakesTheFirstMatch)
{
    QuestbookObject* first = Quest("pop", 1, 28);
    QuestbookObject* second = Quest("pop", 2, 29);
    // The quest named "other" comes first, so the search has to pass over a mismatch and then stop
    // at the first "pop" rather than run on to the second.
    EXPECT_EQ(DailyChallengesSaveData::FindQuestByName("pop", {Quest("other", 3, 1), first, second}), first);
    EXPECT_EQ(DailyChallengesSaveData::FindQuestByName("pop", {}), nullptr);
    EXPECT_EQ(DailyChallengesSaveData::FindQuestByName("none", {first}), nullptr);
}

TEST_F(DailyChallenges, AssignNewQuestFindsTheStatisticAndReplacesAllButTheSkipTime)
{
    // Today's total of 9 and all six flag bits are set beforehand, so the checks below can tell
    // values that were reset from values that were never set.
    record.AddDailyStat(28, 9);
    record.SetFlag(0x3F);
    // Taken before the call, so the comparison holds even if the clock moves on to the next second
    // in between.
    const uint32_t before = Engine::Time::Now();
    // One candidate and no categories to avoid leave the draw a single outcome.
    record.AssignNewQuest("Medium", {Quest("pop", 11, 28)}, {});
    const auto* data = record.GetQuestData("Medium");
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->m_hash, 11u);
    EXPECT_EQ(data->m_statId, 28u);
    EXPECT_GE(data->m_startTimeStamp, before);
    EXPECT_FALSE(data->m_hasCollectedReward);
    EXPECT_EQ(record.GetDailyCount(28), 0u) << "today's count of the new statistic starts again";
    // 0x3F is 111111 in binary and 0x2D is 101101, so bits 1 and 4 went. Each difficulty has one
    // bit in the low three and one in the high three.
    EXPECT_EQ(record.GetFlags(), 0x2Du) << "the two Medium bits are cleared";
    EXPECT_EQ(record.GetLastDailyStat(), 28) << "the read above";

    // A drawn reward: one kind of the list, its amount 1 without settings.
    EXPECT_FALSE(data->m_reward.GetStringValue().IsEmpty());
    EXPECT_EQ(data->m_reward.GetValue(), 1);

    record.SetFlag(0x3F);
    record.SkipChallenge("Medium", nullptr); // no daily book: nothing
    EXPECT_EQ(record.GetSkipsUsed(), 0u);
    Questbook::QuestbookDaily book;
    book.Deserialise(Parse(R"([{"Name": "bounce", "Hash": 12, "Difficulty": "Medium", "Functions":
        [{"Name": "IsConnectedToFacebook", "Type": "boolean"}]}])"));
    // With a book that holds a Medium quest the skip is counted and its time is stored. The call
    // with a null book above must change neither.
    record.SkipChallenge("Medium", &book);
    EXPECT_EQ(record.GetSkipsUsed(), 1u);
    const uint32_t skipped = data->m_skipTimeStamp;
    EXPECT_GE(skipped, before);
    record.AssignNewQuest("Medium", {Quest("bounce", 13, 0)}, {});
    // The pointer fetched before the skip already shows the new quest, so the entry is rewritten
    // in place and not replaced by another object.
    EXPECT_EQ(data->m_hash, 13u);
    EXPECT_EQ(data->m_statId, 0u) << "a quest without a daily statistic";
    // The skip time must outlive the new quest, unlike the hash, the statistic and the flags.
    EXPECT_EQ(data->m_skipTimeStamp, skipped);
    EXPECT_EQ(record.GetDailyCount(0), 0u);

    // Only known difficulties have an entry; another name must not create one.
    record.AssignNewQuest("Unknown", {Quest("x", 14, 1)}, {});
    EXPECT_EQ(record.GetQuestData("Unknown"), nullptr);
}

TEST_F(DailyChallenges, PickQuestAvoidsCategoriesUntilTheLastCandidate)
{
    // 20 and 56 are both power pops (category 5): while 5 is avoided, the levels
    // quest (category 4) is picked whenever it is still there.
    QuestbookObject* pops = Quest("pops", 1, 20);
    QuestbookObject* zephra = Quest("zephra", 2, 56);
    QuestbookObject* levels = Quest("levels", 3, 4);
    // Thirty seeds vary the draw, so a pick that ignored the avoided category would be very
    // unlikely to land on the levels quest each time.
    for (int seed = 0; seed < 30; ++seed) {
        std::srand(unsigned(seed));
        EXPECT_EQ(record.PickQuest({pops, zephra, levels}, {5}, "Easy"), levels);
        // Both candidates are in the avoided category, so the pick must still return one of them
        // rather than null.
        EXPECT_NE(record.PickQuest({pops, zephra}, {5}, "Easy"), nullptr) << "the last one is taken anyway";
    }
}

TEST_F(DailyChallenges, RewardsFollowTheRemoteWeightsAndAmounts)
{
    // A weight of 0 takes a kind out of the draw, while kinds not listed here can still come up.
    // With 400 seeds, gold at weight 5 is expected to turn up at least once.
    const Json::Value weights = Parse(R"({"gold": 5, "fireball": 0})");
    std::set<std::string> drawn;
    for (int seed = 0; seed < 400; ++seed) {
        std::srand(unsigned(seed));
        drawn.insert(DailyChallengesSaveData::PickRewardType(weights, "").CStr());
        // The second argument names a kind to leave out, and it must hold without any settings
        // too.
        EXPECT_NE(DailyChallengesSaveData::PickRewardType(Json::Value(), "gold"), "gold");
    }
    EXPECT_FALSE(drawn.contains("fireball"));
    EXPECT_TRUE(drawn.contains("gold"));
    EXPECT_EQ(DailyChallengesSaveData::PickRewardType(Parse(R"({"gold": 0, "rainbowBubble": 0, "fireball": 0,
        "colourCrush": 0, "eagleEye": 0, "unlimitedLives": 0, "infiniteLevelTicket": 0, "Double_Points": 0,
        "Triple_Swap": 0})"), ""), "");

    // Difficulty and type must both match, and a negative amount is not used. Hard gold therefore
    // gives 300, neither -5 nor the 7 that belongs to Easy.
    record.SetSettings(Parse(R"({"rewards": [{"difficulty": "Hard", "type": "gold", "value": 300},
        {"difficulty": "Hard", "type": "gold", "value": -5}, {"difficulty": "Easy", "type": "gold", "value": 7}]})"));
    Questbook::Reward reward;
    record.PickRewardValue("gold", "Hard", reward);
    EXPECT_EQ(reward.GetValue(), 300);
    EXPECT_EQ(reward.GetStringValue(), "gold");
    // The list has no entry for fireballs, so the amount falls back to 1.
    record.PickRewardValue("fireball", "Hard", reward);
    EXPECT_EQ(reward.GetValue(), 1);
}

TEST_F(DailyChallenges, DailyQuestsSplitByDifficultyFoundByHashAndClearedByFlagPair)
{
    Questbook::QuestbookDaily book;
    book.Deserialise(Parse(R"([
        {"Name": "a", "Hash": 1, "Difficulty": "Easy"},
        {"Name": "b", "Hash": 2, "Difficulty": "Hard"},
        {"Name": "c", "Hash": 3, "Difficulty": "Easy",
         "QuestRequirements": [{"Type": 1, "QuestName": "never written"}]},
        {"Name": "d", "Hash": 4, "Difficulty": "Free"},
        {"Name": "e", "Hash": 5, "Difficulty": "Medium"}])"));
    // The easy list starts with one null entry. A sort that appended without clearing would leave
    // three entries instead of two.
    DailyChallengesSaveData::Candidates easy{nullptr}, medium, hard;
    DailyChallengesSaveData::SortDailyQuestsByDifficulty(&book, easy, medium, hard, false);
    EXPECT_EQ(easy.size(), 2u) << "the lists start empty, another difficulty is dropped";
    EXPECT_EQ(medium.size(), 1u);
    ASSERT_EQ(hard.size(), 1u);
    EXPECT_EQ(hard[0]->GetHash(), 2u);
    // The last argument turns the requirement check on. Quest "c" depends on a quest the book
    // doesn't hold, so only "a" remains. The lists are the ones already filled above, so this call
    // has to clear them as well.
    DailyChallengesSaveData::SortDailyQuestsByDifficulty(&book, easy, medium, hard, true);
    ASSERT_EQ(easy.size(), 1u) << "a quest whose requirement is not met is left out";
    EXPECT_EQ(easy[0]->GetHash(), 1u);

    QuestbookObject* found = nullptr;
    EXPECT_TRUE(DailyChallengesSaveData::FindDailyQuestByHash(&book, 5, found));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->GetName(), "e");
    // The pointer still holds quest "e" from the search before, so the null check below proves
    // that a failed search resets it.
    EXPECT_FALSE(DailyChallengesSaveData::FindDailyQuestByHash(&book, 99, found));
    EXPECT_EQ(found, nullptr);
    EXPECT_FALSE(DailyChallengesSaveData::FindDailyQuestByHash(nullptr, 5, found));

    record.SetFlag(0x3F);
    record.ClearQuestFlags("Medium");
    EXPECT_EQ(record.GetFlags(), 0x2Du);
    // An unknown difficulty has no bits, so the flags must stay at 0x2D.
    record.ClearQuestFlags("Other");
    EXPECT_EQ(record.GetFlags(), 0x2Du);
}

TEST_F(DailyChallenges, ALocalEventRewardWithoutAnAmountRunsForItsConfiguredTime)
{
    // Only Easy has an amount. Hard has to fall back to the local event's own duration, which is 0
    // until a service knows the event.
    record.SetSettings(Parse(R"({"rewards": [{"difficulty": "Easy", "type": "Triple_Swap", "value": 600}]})"));
    Questbook::Reward reward;
    record.PickRewardValue("Triple_Swap", "Hard", reward);
    EXPECT_EQ(reward.GetValue(), 0) << "no local event service: not configured";
    auto* local = new LocalEventService();
    application.AddComponent(local);
    local->ReadSettings(Parse(R"([{"event_type": "Triple_Swap", "event_name": "swap", "durationSeconds": 1800}])"));
    record.PickRewardValue("Triple_Swap", "Hard", reward);
    EXPECT_EQ(reward.GetValue(), 1800);
    record.PickRewardValue("Triple_Swap", "Easy", reward);
    EXPECT_EQ(reward.GetValue(), 600) << "a configured amount wins";

    // Granted, the reward starts the local event for its seconds, then extends it.
    Testing::RecordingProfile profile;
    // The reward still carries the 600 from the Easy pick, so each grant is worth 600 seconds.
    ASSERT_TRUE(DailyChallengesSaveData::GrantChallengeReward(reward));
    ASSERT_NE(local->GetEvent("Triple_Swap"), nullptr);
    const uint32_t end = local->GetEvent("Triple_Swap")->GetEndTime();
    EXPECT_TRUE(DailyChallengesSaveData::GrantChallengeReward(reward));
    // The second grant adds to the stored end time rather than counting from now, which makes the
    // difference exactly 600 however long the test takes.
    EXPECT_EQ(local->GetEvent("Triple_Swap")->GetEndTime(), end + 600);

    struct Case {
        const char* type;
        int32_t amount;
        std::vector<std::string> calls;
    };
    // Each known type makes one call with its amount and then saves. An unknown type such as "gem"
    // must neither touch the profile nor save.
    const Case cases[] = {
        {"gold", 40, {"gold 40", "save"}},
        {"fireball", 2, {"powerup6 2", "save"}},
        {"infiniteLevelTicket", 3, {"endlessTickets 3", "save"}},
        {"unlimitedLives", 3600, {"unlimited 3600", "save"}},
        {"gem", 5, {}},
        {"", 5, {}},
    };
    for (const Case& c : cases) {
        profile.calls.clear();
        Questbook::Reward granted;
        granted.SetStringValue(c.type);
        granted.SetValue(c.amount);
        // The result has to agree with the recorded calls: true exactly when something was given.
        EXPECT_EQ(DailyChallengesSaveData::GrantChallengeReward(granted), !c.calls.empty()) << c.type;
        EXPECT_EQ(profile.calls, c.calls) << c.type;
    }

    // A power-up reward gives no more than the power-up reward cap.
    PowerupItemRewardTier::ReadMaximumRewardedPowerups(Parse(R"({"maximumRewardedPowerups": 2})"));
    profile.calls.clear();
    Questbook::Reward fireballs;
    fireballs.SetStringValue("fireball");
    // Five fireballs against a cap of 2 must reach the profile as 2.
    fireballs.SetValue(5);
    EXPECT_TRUE(DailyChallengesSaveData::GrantChallengeReward(fireballs));
    // The cap is static and outlives this test, so it is raised to the largest 32-bit value again;
    // otherwise later tests would have their power-ups cut to 2.
    PowerupItemRewardTier::ReadMaximumRewardedPowerups(Parse(R"({"maximumRewardedPowerups": 4294967295})"));
    EXPECT_EQ(profile.calls, (std::vector<std::string>{"powerup6 2", "save"}));
}

TEST_F(DailyChallenges, ANewDayDrawsThreeChallengesOnce)
{
    Questbook::QuestbookDaily book;
    // The same day starts successfully below, so a start that draws nothing must not use up the
    // day.
    EXPECT_FALSE(record.StartDay(100, &book)) << "an empty book draws nothing";
    // One quest for each difficulty, with statistics in three different categories (1, 4 and 6),
    // leaves the draw no choice, so the hashes can be checked exactly.
    book.Deserialise(Parse(R"([
        {"Name": "e", "Hash": 1, "Difficulty": "Easy", "Functions": [{"Name": "Daily_1", "Type": "number"}]},
        {"Name": "m", "Hash": 2, "Difficulty": "Medium", "Functions": [{"Name": "Daily_4", "Type": "number"}]},
        {"Name": "h", "Hash": 3, "Difficulty": "Hard", "Functions": [{"Name": "Daily_28", "Type": "number"}],
         "AvailableReward": {"Type": "gold", "Value": 1}}])"));
    record.AddDailyStat(40, 3);
    ASSERT_TRUE(record.StartDay(100, &book));
    EXPECT_EQ(record.GetQuestData("Easy")->m_hash, 1u);
    EXPECT_EQ(record.GetQuestData("Medium")->m_statId, 4u);
    EXPECT_EQ(record.GetQuestData("Hard")->m_statId, 28u);
    // The low bit of each of the three difficulties is set by the start, while the high bits stay
    // clear.
    EXPECT_EQ(record.GetFlags(), 0x07u);
    EXPECT_EQ(record.GetDailyCount(40), 0u) << "yesterday's totals are gone";
    EXPECT_EQ(record.GetDay(), 100u);
    record.AddDailyStat(4, 2);
    // A second start on the same day must return false and leave the running total of 2 alone.
    EXPECT_FALSE(record.StartDay(100, &book));
    EXPECT_EQ(record.GetDailyCount(4), 2u);
}

TEST_F(DailyChallenges, JsonUsesTheRecordKeysAndMergesByDay)
{
    // The assignment has to come first, since it sets the total of statistic 28 back to 0 and
    // clears the Easy bits that the next two lines fill.
    record.AssignNewQuest("Easy", {Quest("pop", 11, 28)}, {});
    record.AddDailyStat(28, 4);
    record.MarkRewardCollected("Easy");
    Json::Value json;
    record.Serialise(json);
    for (const char* key : {"EventFlags", "DailyChallengeCollection", "Easy", "Medium", "Hard"})
        EXPECT_TRUE(json.isMember(key)) << key;
    for (const char* key : {"Hash", "StartTimeStamp", "SkipTimeStamp", "HasCollectedEasyReward", "Value",
                            "StringValue", "Type"})
        EXPECT_TRUE(json["Easy"].isMember(key)) << key;
    // The collected key carries the difficulty's name, so it differs from entry to entry, unlike
    // the other keys of an entry.
    EXPECT_TRUE(json["Hard"].isMember("HasCollectedHardReward"));
    EXPECT_EQ(json["DailyChallengeCollection"]["28"].asUInt(), 4u);

    DailyChallengesSaveData copy;
    copy.Deserialise(json);
    Json::Value again;
    copy.Serialise(again);
    // Comparing the whole JSON after a read and a second write shows that no field is lost or
    // changed on the way.
    EXPECT_EQ(again, json);

    // The same day: the larger totals, the collected flag kept; a later day wins whole.
    Json::Value cloud = json;
    cloud["DailyChallengeCollection"]["28"] = 2;
    cloud["DailyChallengeCollection"]["40"] = 6;
    cloud["Easy"]["HasCollectedEasyReward"] = false;
    copy.Merge(cloud);
    // Merging the same copy twice must change nothing more. The totals take the larger value, so
    // 28 stays at max(4, 2) = 4 and 40 at 6; adding them up would give 12 for 40.
    copy.Merge(cloud);
    EXPECT_EQ(copy.GetDailyCount(28), 4u);
    EXPECT_EQ(copy.GetDailyCount(40), 6u);
    EXPECT_TRUE(copy.IsQuestFlagSet("Easy"));
    // One day later the other copy replaces this one, even where it holds less: the total of 28
    // drops from 4 to 2 and the collected flag is lost.
    cloud["Day"] = copy.GetDay() + 1;
    copy.Merge(cloud);
    EXPECT_FALSE(copy.IsQuestFlagSet("Easy"));
    EXPECT_EQ(copy.GetDailyCount(28), 2u);
    // With an older day even a larger total, 99 against 2, must not get in.
    cloud["Day"] = 0;
    cloud["DailyChallengeCollection"]["28"] = 99;
    copy.Merge(cloud);
    EXPECT_EQ(copy.GetDailyCount(28), 2u) << "an older day is ignored";

    // Damaged input must leave a usable record: the flags are cut to their six bits, a negative
    // total reads as 0, the out-of-range id 99 counts nothing, and a key that is no number or an
    // entry that is no object does no harm.
    copy.Deserialise(Parse(R"({"EventFlags": 4294967295, "DailyChallengeCollection": {"x": 1, "99": 3, "5": -2},
        "Easy": 7})"));
    EXPECT_EQ(copy.GetFlags(), 0x3Fu);
    EXPECT_EQ(copy.GetDailyCount(5), 0u);
    EXPECT_EQ(copy.GetDailyCount(99), 0u);
}

} // namespace
} // namespace Kelvane::Fizzgrove
