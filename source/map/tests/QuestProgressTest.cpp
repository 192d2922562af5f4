// Quests against a real profile: the game's statistics, quest completion and progress,
// the main book's chapters and the achievements of a won level.
#include "source/Questbook/ChapterData.h"
#include "source/Questbook/Evaluator.h"
#include "source/Questbook/IQuestGameState.h"
#include "source/Questbook/IconMap.h"
#include "source/Questbook/PropertyFactory.h"
#include "source/Questbook/Questbook.h"
#include "source/map/ProgressLogic.h"

#include "engine/Application/Application.h"
#include "engine/GameCenter/GameServicesComponent.h"
#include "engine/IO/tests/TempFolders.h"
#include "source/TQNUsers/GameServicesManager.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "testsupport/JsonTesting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace Kelvane::Fizzgrove {
namespace {

using Questbook::QuestbookObject;
using Testing::Parse;

// The smallest application that can carry components: CreateWindow has to be overridden, and
// returning null means that no window is made.
struct QuestApplication : Engine::Application {
    QuestApplication() : Application("quest progress test") {}
    Engine::Window* CreateWindow() override { return nullptr; }
};

// The progress logic's world and profile; no events run.
struct ProfileQuestState : Questbook::IQuestGameState {
    // Each answer is fetched from the singleton at the time of the call, so the state stays right
    // after ResetPlayer has replaced the profile in the middle of a test.
    const WorldDataModel* GetWorld() const override { return &ProgressLogic::GetInstance().GetWorldDataModel(); }
    WorldProgress* GetWorldProgress() const override
    {
        return &ProgressLogic::GetInstance().GetPlayer()->GetWorldProgress();
    }
    bool HasCompletedQuest(uint32_t _hash) const override
    {
        return ProgressLogic::GetInstance().GetPlayer()->HasCompletedQuest(_hash);
    }
    bool IsCandyActive() const override { return false; }
    bool IsGuestBirdEventRunning() const override { return false; }
    int32_t GetActiveGuestBird() const override { return 0; }
};

// Keeps achievements and scores in separate lists, so a test can compare all unlocks exactly and
// still pick single scores out of a full report. The percentage is ignored.
struct RecordingServices : Engine::GameServicesComponent {
    void Initialise() override {}
    void ShowAchievements() override {}
    void ShowLeaderboards() override {}
    void QueueAchievement(const Engine::String& _id, uint32_t) override { achievements.push_back(_id.CStr()); }
    void QueueScore(const Engine::String& _board, int64_t _value) override
    {
        scores.push_back(std::string(_board.CStr()) + "=" + std::to_string(_value));
    }
    std::vector<std::string> achievements;
    std::vector<std::string> scores;
};

// Map 1 as the game's: area 1 holds levels 1-30, areas 2-13 eight levels each from 31
// (area 2: 31-38, area 3: 39-46, area 12: 111-118). The application carries the quest
// components as the game's start-up makes them.
class QuestProgress : public ::testing::Test {
protected:
    // Thirty levels in area 1 and twelve areas of eight: 30 + 12 * 8 = 126.
    static constexpr uint32_t kLastLevel = 126;

    QuestProgress()
    {
        MapDescription* map = logic.GetWorldDataModel().GetMap(1);
        map->Clear();
        // The whole-number division sets the areas: 31 and 38 both give 2 + 0, 39 gives 2 + 1 = 3,
        // and 126 gives 2 + 95 / 8 = 13. The map belongs to the singleton's world, hence the Clear
        // before filling it and again in the destructor.
        for (uint32_t level = 1; level <= kLastLevel; ++level)
            map->AddLevel(level, level <= 30 ? 1 : 2 + (level - 31) / 8);
        map->LinkLevels();
        // The property types, the icons and the game's statistics are registered here, before a
        // test reads any quest, because reading and evaluating quests rely on them.
        auto* factory = new Questbook::PropertyFactory();
        application.AddComponent(factory);
        factory->Register(Questbook::kNumberType, &Questbook::PropertyFactory::CreateNumber);
        factory->Register(Questbook::kBooleanType, &Questbook::PropertyFactory::CreateBoolean);
        auto* icons = new Questbook::IconMap();
        application.AddComponent(icons);
        icons->RegisterIcons();
        evaluator = new Questbook::Evaluator();
        application.AddComponent(evaluator);
        evaluator->RegisterGameFunctions();
        book = new Questbook::Questbook();
        application.AddComponent(book);
        Questbook::IQuestGameState::Set(&state);
    }
    ~QuestProgress() override
    {
        // The global pointer refers to a member of this fixture, so it is cleared before that
        // member is destroyed.
        Questbook::IQuestGameState::Set(nullptr);
        GameServicesManager::GetInstance().Attach(nullptr);
        logic.ResetPlayer();
        logic.GetWorldDataModel().GetMap(1)->Clear();
    }

    TQNPlayer& Player() { return *logic.GetPlayer(); }
    WorldProgress& Progress() { return Player().GetWorldProgress(); }
    // Both ends are included: GiveStars(1, 15, 3) gives fifteen levels three stars each, 45 in
    // all.
    void GiveStars(uint32_t _first, uint32_t _last, uint32_t _stars)
    {
        for (uint32_t level = _first; level <= _last; ++level)
            Progress().SetStars(1, level, _stars);
    }
    // Unlocks levels and never locks one again, so calls within a test have to go upwards, as 9
    // and then 10 do for the rainbow quest.
    void Reach(uint32_t _level)
    {
        for (uint32_t level = 1; level <= _level; ++level)
            Progress().SetLevelLocked(1, level, false);
    }
    // A condition read from JSON, for its parameters.
    static std::unique_ptr<Questbook::AtomicFunction> Condition(const char* _json)
    {
        auto condition = std::make_unique<Questbook::AtomicFunction>();
        condition->Deserialise(Parse(_json));
        return condition;
    }
    int32_t Statistic(const char* _name, const char* _params = "[]")
    {
        // The name and parameters are put into a condition's JSON and read back, so the evaluator
        // gets its parameters in the form a quest would carry them. The condition is held in a
        // local because the parameters belong to it during the call.
        const auto condition = Condition(
            (std::string(R"({"Name": ")") + _name + R"(", "Type": "number", "Params": )" + _params + "}").c_str());
        return evaluator->EvaluateNumeric(condition->GetName(), condition->GetParams());
    }
    // The comparison test reads a new quest of the same name in every round and expects the latest
    // one to answer.
    void Read(const std::string& _json) { book->Deserialise(Parse(_json)); }

    Engine::Testing::TempFolders folders;
    ProgressLogic& logic = ProgressLogic::GetInstance();
    QuestApplication application;
    ProfileQuestState state;
    Questbook::Evaluator* evaluator = nullptr;
    Questbook::Questbook* book = nullptr;
};

TEST_F(QuestProgress, StatisticsReadTheProfileAndItsWorldProgress)
{
    GiveStars(1, 15, 3);
    GiveStars(16, 16, 2);
    GiveStars(40, 40, 1);
    GiveStars(kLastLevel, kLastLevel, 3);
    Reach(10);
    // Levels 3 and 50 both get the flag, yet the feather total expected below is 1; of the two,
    // only level 3 lies within the ten levels reached.
    Progress().AddSpecialBirdFlags(1, 3, 2);
    Progress().AddSpecialBirdFlags(1, 50, 2);
    Player().IncrementStat(16, 2);
    Player().AddLevelsComplete(3, 1);
    Player().AddPopsActivated(3, 2);
    Player().AddDailyStat(DailyChallengesSaveData::kDaily_LevelsComplete, 1);
    Player().CountPoppedPig();
    Player().CountPoppedPig();

    struct Case {
        const char* name;
        const char* params;
        int32_t value;
    };
    // The statistic numbers its areas differently from the map built above. Area 1 gives 45, the
    // stars of levels 1 to 15 without the 2 on level 16, and area 4 gives 1, the star of level 40,
    // which the map has in area 3. Level 999 is past the end and gives 3, the same as the stars on
    // the last level.
    const Case cases[] = {
        {"ThreeStarArea", R"([{"Name": "AreaNumber", "Type": "number", "ParamValue": {"Value": 1}}])", 45},
        {"ThreeStarArea", "[]", 2},
        {"ThreeStarArea", R"([{"Name": "AreaNumber", "Type": "number", "ParamValue": {"Value": 4}}])", 1},
        {"ThreeStarLevel", "[]", 0},
        {"ThreeStarLevel", R"([{"Name": "LevelNumber", "Type": "number", "ParamValue": {"Value": 16}}])", 2},
        {"ThreeStarLevel", R"([{"Name": "LevelNumber", "Type": "number", "ParamValue": {"Value": 999}}])", 3},
        {"NumStars", "[]", 45 + 2 + 1 + 3},
        {"SkeenFeatherTotal", "[]", 1},
        {"LevelReached", "[]", 10},
        {"NumSpecialPopsEarned", "[]", 2},
        {"NumBubblesSwapped", "[]", 0},
        {"OcrhelLevelsComplete", "[]", 1},
        {"OrchelPowerPopsActivated", "[]", 2},
        {"Daily_LevelsComplete", "[]", 1},
        {"NumPigsDropped", "[]", 2},
        {"NoSuchStatistic", "[]", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Statistic(c.name, c.params), c.value) << c.name << " " << c.params;
    // The second argument is the value asked for, not a fallback. There is no connection, so
    // asking for false holds, whereas an unregistered name does not hold even for false.
    EXPECT_TRUE(evaluator->EvaluateBoolean("IsConnectedToFacebook", false));
    EXPECT_FALSE(evaluator->EvaluateBoolean("NoSuchStatistic", false));
}

TEST_F(QuestProgress, NumericConditionsCompareByTheirCode)
{
    struct Case {
        uint32_t stars;
        int32_t required;
        int32_t code;
        bool complete;
    };
    // At equality codes 1, 3 and 5 hold, while 2, 4 and 8 do not. Code 3 fails at 29 of 30, code 2
    // holds at 31 against 30, code 4 at 30 against 31 and code 8 at 30 against 29. Codes 0, 6 and
    // 7 and the out-of-range -1 and 9 are false even for equal numbers.
    const Case cases[] = {
        {30, 30, 3, true},  {29, 30, 3, false}, {30, 30, 2, false}, {31, 30, 2, true},  {30, 30, 1, true},
        {30, 30, 5, true},  {30, 30, 4, false}, {30, 30, 8, false}, {30, 30, 6, false}, {30, 30, 7, false},
        {30, 30, 0, false}, {30, 31, 4, true},  {30, 29, 8, true},  {30, 30, -1, false}, {30, 30, 9, false},
    };
    for (const Case& c : cases) {
        // A fresh profile for each case, or the stars of the case before would be counted too.
        logic.ResetPlayer();
        // Whole levels of three stars come first and the next level takes the rest: 29 becomes
        // nine levels with 3 and level 10 with 2, while 30 leaves 0 for level 11.
        GiveStars(1, c.stars / 3, 3);
        GiveStars(c.stars / 3 + 1, c.stars / 3 + 1, c.stars % 3);
        Read(R"([{"Name": "Stars", "Hash": 1, "Functions": [{"Name": "NumStars", "Type": "number",
                  "FunctionOperator": )" + std::to_string(c.code) + R"(, "Requirement": {"Value": )" +
             std::to_string(c.required) + "}}]}]");
        EXPECT_EQ(book->IsQuestComplete("Stars"), c.complete)
            << c.stars << " stars, required " << c.required << ", code " << c.code;
    }
}

TEST_F(QuestProgress, CompletionNeedsThePrerequisitesAndEveryNumberOrBooleanCondition)
{
    // The daily book is a component of its own. Its quest is collected here so that AfterDaily can
    // fail only because of the book it names, not because the quest is still open.
    auto* daily = new Questbook::QuestbookDaily();
    application.AddComponent(daily);
    daily->Deserialise(Parse(R"([{"Name": "DailyOnly", "Hash": 77}])"));
    Player().ClaimQuestReward(*daily->FindQuest("DailyOnly"));
    // Requirements of type 1 name another quest and those of type 2 a game event. Collected quests
    // are looked up by hash, so the hashes have to differ, also from the 77 of the daily quest.
    Read(R"([
        {"Name": "Done", "Hash": 5},
        {"Name": "FreeLocked", "Hash": 1, "Difficulty": "Free",
         "QuestRequirements": [{"Type": 1, "QuestName": "Done"}]},
        {"Name": "AfterDaily", "Hash": 2, "QuestRequirements": [{"Type": 1, "QuestName": "DailyOnly"}]},
        {"Name": "Unregistered", "Hash": 3, "Functions": [{"Name": "Nothing", "Type": "number",
         "FunctionOperator": 5, "Requirement": {"Value": 10}}]},
        {"Name": "OtherKind", "Hash": 4, "Functions": [{"Name": "Nothing", "Type": "text"},
         {"Name": "IsConnectedToFacebook", "Type": "boolean", "Requirement": {"Value": false}}]},
        {"Name": "Level12", "Hash": 6, "QuestRequirements": [{"Type": 2,
         "GameEvent": {"Type": "LevelCompleted", "Value": 12}}]},
        {"Name": "Rainbow", "Hash": 7, "QuestRequirements": [{"Type": 2, "GameEvent": {"Type": "RainbowBubbleUnlocked"}}]},
        {"Name": "Candy", "Hash": 8, "QuestRequirements": [{"Type": 2, "GameEvent": {"Type": "CandyActive"}}]}])");
    const QuestbookObject& free = *book->FindQuest("FreeLocked");
    EXPECT_FALSE(free.IsComplete()) << "its prerequisite is not collected";
    // A free quest has no condition to measure and shows full progress even while it is locked; a
    // quest with neither conditions nor that difficulty shows 0, as None does in the next test.
    EXPECT_EQ(free.GetProgressFraction(), 1.0f);
    Player().ClaimQuestReward(*book->FindQuest("Done"));
    // The same object now answers differently without a new read, so the prerequisite is looked up
    // at each call.
    EXPECT_TRUE(free.IsComplete());

    EXPECT_FALSE(book->IsQuestComplete("AfterDaily")) << "only the main book's quests are prerequisites";
    EXPECT_FALSE(book->IsQuestComplete("Unregistered")) << "an unregistered statistic never holds";
    // The boolean condition asks for false and there is no connection, so it holds; the text
    // condition beside it has no say.
    EXPECT_TRUE(book->IsQuestComplete("OtherKind")) << "another kind of condition is passed over";
    EXPECT_FALSE(book->IsQuestComplete("Candy"));
    EXPECT_FALSE(book->IsQuestComplete("NoSuchQuest"));

    EXPECT_FALSE(book->IsQuestComplete("Level12"));
    Progress().SetBought(1, 12, true);
    EXPECT_TRUE(book->IsQuestComplete("Level12")) << "a bought level is completed";
    // The purchase is taken back first, so the check after it shows that a single star is enough
    // on its own.
    Progress().SetBought(1, 12, false);
    Progress().SetStars(1, 12, 1);
    EXPECT_TRUE(book->IsQuestComplete("Level12"));

    Reach(9);
    EXPECT_FALSE(book->IsQuestComplete("Rainbow"));
    // Level 10 is the threshold: reaching 9 is not enough.
    Reach(10);
    EXPECT_TRUE(book->IsQuestComplete("Rainbow"));
}

TEST_F(QuestProgress, ProgressFollowsTheFirstConditionWithinZeroAndOne)
{
    int32_t value = 45;
    // The function holds a reference to the local value, so the loop can change the statistic
    // without registering it again. It may be called only while this test body runs.
    evaluator->RegisterNumericFunction("Counter", [&value](const Questbook::Params&) { return value; });
    Read(R"([{"Name": "Count", "Hash": 1, "Functions": [{"Name": "Counter", "Type": "number",
              "FunctionOperator": 3, "Requirement": {"Value": 30}}]},
             {"Name": "Flag", "Hash": 2, "Functions": [{"Name": "IsConnectedToFacebook", "Type": "boolean",
              "Requirement": {"Value": true}}]},
             {"Name": "None", "Hash": 3}])");
    const QuestbookObject& count = *book->FindQuest("Count");
    struct Case {
        int32_t value;
        float fraction;
    };
    // 45 of 30 is held at 1, 15 of 30 gives 0.5, and -5 is held at 0.
    for (const Case c : {Case{45, 1.0f}, Case{15, 0.5f}, Case{-5, 0.0f}}) {
        value = c.value;
        EXPECT_EQ(count.GetProgressFraction(), c.fraction) << c.value;
    }
    int32_t current = -1;
    int32_t target = -1;
    ASSERT_TRUE(count.GetProgress(current, target));
    // The raw number is handed out here: the -5 left by the loop's last case is not raised to 0 as
    // the fraction is.
    EXPECT_EQ(current, -5);
    EXPECT_EQ(target, 30);
    // A boolean condition counts as one step, so the unmet flag shows 0 of 1.
    ASSERT_TRUE(book->FindQuest("Flag")->GetProgress(current, target));
    EXPECT_EQ(current, 0);
    EXPECT_EQ(target, 1);
    EXPECT_EQ(book->FindQuest("Flag")->GetProgressFraction(), 0.0f);
    EXPECT_FALSE(book->FindQuest("None")->GetProgress(current, target));
    EXPECT_EQ(book->FindQuest("None")->GetProgressFraction(), 0.0f);
}

TEST_F(QuestProgress, ChaptersGroupTheMainBookByAreaAndCountFinishedQuestsOnce)
{
    // The profile loads before the book, whose untyped conditions would count as complete.
    Player();
    // The number in a quest's name and the type of its first condition decide its chapter, which
    // is why the names matter here. Hundred lacks a number, Mystery has an unknown type and
    // 3StarArea99 points to an area the map does not have.
    Read(R"([
        {"Name": "3StarArea12", "Hash": 1, "SuperTitle": "Twelve", "Functions": [{"Name": "ThreeStarArea"}]},
        {"Name": "CompleteLevel40", "Hash": 2, "Functions": [{"Name": "LevelCompleted"}],
         "AvailableReward": {"Type": "gold", "Value": 5}},
        {"Name": "100Stars", "Hash": 3, "Functions": [{"Name": "NumStars"}]},
        {"Name": "3StarLevel16", "Hash": 4, "Functions": [{"Name": "ThreeStarLevel"}]},
        {"Name": "3Stars", "Hash": 5, "Functions": [{"Name": "NumStars"}]},
        {"Name": "Hundred", "Hash": 6, "Functions": [{"Name": "NumStars"}]},
        {"Name": "Mystery", "Hash": 7, "Functions": [{"Name": "Unknown"}]},
        {"Name": "3StarArea99", "Hash": 8, "Functions": [{"Name": "ThreeStarArea"}]}])");
    Questbook::ChapterData chapters;
    EXPECT_EQ(chapters.GetFacebookQuest(), nullptr);

    const auto twelve = chapters.GetChapter(12);
    EXPECT_EQ(twelve->GetTitle(), "Twelve");
    ASSERT_EQ(twelve->GetQuestCount(), 1u);
    // Eight levels with three stars each: 8 * 3 = 24.
    EXPECT_EQ(twelve->GetQuests()[0]->GetTarget(), 24);
    EXPECT_EQ(twelve->GetQuests()[0]->GetIconId(), 0x1729761Du);

    // Level 34 (ceil of 100 / 3) is in area 2; level 40 in area 3.
    const auto two = chapters.GetChapter(2);
    ASSERT_EQ(two->GetQuestCount(), 1u);
    EXPECT_EQ(two->GetQuests()[0]->GetDisplayNumber(), 100);
    const auto three = chapters.GetChapter(3);
    ASSERT_EQ(three->GetQuestCount(), 1u);
    const Questbook::Quest& level40 = *three->GetQuests()[0];
    EXPECT_EQ(level40.GetTarget(), 40);
    EXPECT_EQ(Questbook::ChapterData::GetRewardIconId(level40), 0x20C36558u);
    EXPECT_EQ(chapters.GetChapter(1)->GetQuestCount(), 2u) << "3StarLevel16 and 3Stars";
    size_t filed = 0;
    // Chapters 12, 2 and 3 hold one quest each and chapter 1 holds two. This runs before chapter
    // 99 is asked for, since asking creates a chapter.
    for (const auto& [id, chapter] : chapters.GetChapters())
        filed += chapter->GetQuestCount();
    EXPECT_EQ(filed, 5u) << "no number, no type and no such area are left out";

    // The row counts the levels finished: none for a player on level 1, and never all of
    // them before level 40 itself is won (a skipped level lets the player reach past it).
    for (const auto& [reached, shown] : {std::pair{1, 0}, std::pair{4, 3}, std::pair{41, 39}}) {
        // A player on level 4 has finished 3. On level 41 the count would be 40, but it is held at
        // 39, one below the target, until level 40 has a win.
        Reach(uint32_t(reached));
        EXPECT_FALSE(level40.IsComplete());
        EXPECT_EQ(level40.GetProgress(), shown) << "on level " << reached;
    }
    // The win is written straight into the record, and that, rather than the level reached, is
    // what completes the quest and lifts the hold at 39.
    Progress().GetMapProgress(1)->GetLevelProgress(40)->numWins = 1;
    EXPECT_TRUE(level40.IsComplete());
    EXPECT_EQ(level40.GetProgress(), 40);
    GiveStars(16, 16, 3);
    // Two levels with 3 and one with 1 make 7 stars; with the 3 on level 16 the total is 10,
    // enough for 3Stars but not for 100Stars.
    GiveStars(1, 2, 3);
    GiveStars(3, 3, 1);
    // The completed count is worked out by this call, so it has to be repeated after each change
    // to the profile and before the count is read.
    chapters.RefreshCompletedCount();
    EXPECT_EQ(chapters.GetCompletedCount(), 3) << "level 40, three stars on 16, and 10 of 3 stars";
    // Quests keep the book's order within a chapter, so 3Stars comes second, after 3StarLevel16.
    const Questbook::Quest& stars3 = *chapters.GetChapter(1)->GetQuests()[1];
    // Progress may pass the target, 10 of 3, while the fraction stops at 1.
    EXPECT_EQ(stars3.GetProgress(), 10);
    EXPECT_EQ(stars3.GetProgressFraction(), 1.0f);

    Player().ClaimQuestReward(*book->FindQuest("CompleteLevel40"));
    chapters.RefreshCompletedCount();
    EXPECT_EQ(chapters.GetCompletedCount(), 2) << "a collected quest is not counted again";
    EXPECT_TRUE(three->GetPendingQuests().empty());

    // Asking for an unknown chapter makes an empty one without a title and keeps it, so the list
    // then holds the same object.
    const auto made = chapters.GetChapter(99);
    EXPECT_EQ(made->GetQuestCount(), 0u);
    EXPECT_TRUE(made->GetTitle().IsEmpty());
    EXPECT_EQ(chapters.GetChapters().at(99), made);
}

TEST_F(QuestProgress, AWonLevelUnlocksItsAchievementsAndReportsItsStarsOnce)
{
    Engine::SharedPtr<RecordingServices> services(new RecordingServices());
    GameServicesManager::GetInstance().Attach(services.Get());
    const WorldDataModel& world = logic.GetWorldDataModel();
    struct Case {
        uint32_t level;
        const char* unlocked; // "": none
    };
    // Only the last level of a group unlocks something: 15, 30 and 38. The first thirty levels
    // form two groups here although the map has them in one area.
    for (const Case c : {Case{14, ""}, Case{15, "006"}, Case{16, ""}, Case{30, "007"}, Case{38, "008"}}) {
        services->achievements.clear();
        OnLevelCompletedForAchievements(*world.GetLevel(1, c.level), Player());
        // An empty string in the table stands for no unlock, so its first character decides
        // whether one id or an empty list is expected.
        EXPECT_EQ(services->achievements, *c.unlocked ? std::vector<std::string>{c.unlocked} : std::vector<std::string>{})
            << "level " << c.level;
    }

    GiveStars(1, 14, 3);
    GiveStars(15, 15, 2);
    services->achievements.clear();
    // A three-star win on any level of the group checks the whole group, so winning level 14 fails
    // on the two stars of level 15.
    OnLevelWonForAchievements(*world.GetLevel(1, 14), 3, Player());
    EXPECT_TRUE(services->achievements.empty()) << "level 15 lacks its third star";
    GiveStars(15, 15, 3);
    // All fifteen levels have three stars by now, so the 2 passed for this win is the only thing
    // that stops the check.
    OnLevelWonForAchievements(*world.GetLevel(1, 15), 2, Player());
    EXPECT_TRUE(services->achievements.empty()) << "only a three-star win checks";
    OnLevelWonForAchievements(*world.GetLevel(1, 15), 3, Player());
    EXPECT_EQ(services->achievements, std::vector<std::string>{"001"});

    GiveStars(31, 31, 2);
    Reach(5);
    Progress().AddSpecialBirdFlags(1, 2, 2);
    UpdateStarsLeaderboardValue(world, Player());
    UpdateFeathersLeaderboardValue(Player());
    // The list is cleared after the two updates, so the counts below cover only the full report
    // and show that each score is sent once.
    services->scores.clear();
    GameServicesManager::GetInstance().ReportLeaderboardScores(Player());
    // 47 is 15 * 3 from the first group plus the 2 on level 31; the 1 on the other board is the
    // feather of level 2.
    EXPECT_EQ(std::count(services->scores.begin(), services->scores.end(), "0001=47"), 1);
    EXPECT_EQ(std::count(services->scores.begin(), services->scores.end(), "0004=1"), 1);
}

} // namespace
} // namespace Kelvane::Fizzgrove
