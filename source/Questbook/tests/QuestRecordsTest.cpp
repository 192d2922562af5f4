// Reading quest records from a book's JSON, with the application's typed-value factory.
#include "source/Questbook/IconMap.h"
#include "source/Questbook/PropertyFactory.h"
#include "source/Questbook/Types.h"

#include "engine/Application/Application.h"
#include "testsupport/JsonTesting.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace Kelvane::Fizzgrove::Questbook {
namespace {

using Testing::Parse;

// The application is needed only to hold the factory component, so it never supplies a window.
struct RecordsApplication : Engine::Application {
    RecordsApplication() : Application("quest records test") {}
    Engine::Window* CreateWindow() override { return nullptr; }
};

// The factory knows "number" only, so a "boolean" condition shows whether the
// records go through it.
struct QuestRecords : ::testing::Test {
    // Deserialise() is given nothing but JSON and has to find the factory through the application,
    // so the factory must be added before any quest is read.
    QuestRecords()
    {
        auto* factory = new PropertyFactory();
        application.AddComponent(factory);
        factory->Register(kNumberType, &PropertyFactory::CreateNumber);
    }

    // The caller owns the quest. Tests that look at it more than once keep the pointer in a local,
    // since references into the quest end with it.
    static std::unique_ptr<QuestbookObject> Read(const char* _json)
    {
        auto quest = std::make_unique<QuestbookObject>();
        quest->Deserialise(Parse(_json));
        return quest;
    }

    RecordsApplication application;
};

TEST_F(QuestRecords, AQuestWithOnlyANameTakesEveryDefault)
{
    const std::unique_ptr<QuestbookObject> owned = Read(R"({"Name": "Lonely"})");
    const QuestbookObject& quest = *owned;
    EXPECT_EQ(quest.GetHash(), 0u);
    // Without a title, one is built from the quest's name, and the super title takes the same
    // text.
    EXPECT_EQ(quest.GetTitle(), "Lonely Needs Title");
    EXPECT_EQ(quest.GetSuperTitle(), "Lonely Needs Title");
    EXPECT_EQ(quest.GetDifficulty(), "None");
    EXPECT_EQ(quest.GetFirstFunction(), nullptr);
    EXPECT_EQ(quest.GetReward(), nullptr);
    EXPECT_TRUE(quest.GetRequirements().empty());
    // An empty list of functions behaves like a missing one: there is no first function.
    EXPECT_EQ(Read(R"({"Name": "Empty", "Functions": []})")->GetFirstFunction(), nullptr);
}

TEST_F(QuestRecords, ConditionsTakeTheirValuesAndParametersFromTheFactory)
{
    // The three conditions cover a full record, one without a requirement and one whose type the
    // factory does not know.
    const std::unique_ptr<QuestbookObject> owned = Read(R"({"Name": "q", "Functions": [
        {"Name": "ThreeStarLevel", "Type": "number", "FunctionOperator": 3, "Requirement": {"Value": 3},
         "Params": [{"Name": "LevelNumber", "Type": "number", "ParamValue": {"Value": 12}}]},
        {"Name": "NumStars", "Type": "number"},
        {"Name": "IsConnectedToFacebook", "Type": "boolean", "Requirement": {"Value": true}}]})");
    const QuestbookObject& quest = *owned;
    const auto& functions = quest.GetFunctions();
    // All three are kept, even the one whose value cannot be created, so positions still match the
    // JSON. The ASSERT guards the indexing below.
    ASSERT_EQ(functions.size(), 3u);
    EXPECT_EQ(functions[0]->GetRequiredNumber(), 3);
    EXPECT_EQ(functions[0]->GetOperator(), 3);
    ASSERT_EQ(functions[0]->GetParams().size(), 1u);
    EXPECT_EQ(functions[0]->GetParams()[0]->GetName(), "LevelNumber");
    EXPECT_EQ(functions[0]->GetParams()[0]->GetNumber(), 12);
    EXPECT_NE(functions[1]->GetRequirement(), nullptr) << "a missing requirement is the type's default";
    // The default made for a missing requirement reads as 0, and a missing operator is 0 as well.
    EXPECT_EQ(functions[1]->GetRequiredNumber(), 0);
    EXPECT_EQ(functions[1]->GetOperator(), 0);
    // Here the requirement is present in the JSON, yet it stays null because its type has no
    // creator. Code that reads a requirement has to allow for that.
    EXPECT_EQ(functions[2]->GetRequirement(), nullptr) << "the factory has no creator for \"boolean\"";
}

TEST_F(QuestRecords, RewardValuesAreNumbersCutTowardZero)
{
    struct Case {
        const char* reward;
        int32_t value;
    };
    // A string is not converted, so "12" gives 0. 2.9 loses its fraction and is not rounded up to
    // 3.
    const Case cases[] = {
        {R"({"Type": "gold", "Value": "12"})", 0},
        {R"({"Type": "gold", "Value": 2.9})", 2},
        {R"({"Type": "gold", "Value": 40})", 40},
    };
    for (const Case& c : cases) {
        const std::string json = std::string(R"({"Name": "r", "AvailableReward": )") + c.reward + "}";
        const std::unique_ptr<QuestbookObject> quest = Read(json.c_str());
        ASSERT_NE(quest->GetReward(), nullptr) << c.reward;
        EXPECT_EQ(quest->GetReward()->GetValue(), c.value) << c.reward;
        // An unreadable value does not drop the reward: it still exists with its type and a value
        // of 0.
        EXPECT_EQ(quest->GetReward()->GetType(), "gold");
    }
    EXPECT_EQ(Read(R"({"Name": "r", "AvailableReward": [1]})")->GetReward(), nullptr) << "not an object";
}

TEST_F(QuestRecords, PrerequisitesKeepOnlyTheirKnownTypesAndEvents)
{
    // Each entry tests one rule: an unknown event name, an unknown requirement type, a quest
    // prerequisite, a known event, and an event name in lower case.
    const std::unique_ptr<QuestbookObject> owned = Read(R"({"Name": "p", "QuestRequirements": [
        {"Type": 2, "GameEvent": {"Type": "NoSuchEvent", "Value": 5}},
        {"Type": 3, "QuestName": "Other"},
        {"Type": 1, "QuestName": "Other"},
        {"Type": 2, "GameEvent": {"Type": "EagleEyeUnlocked"}},
        {"Type": 2, "GameEvent": {"Type": "christmaskarroactive"}}]})");
    const QuestbookObject& quest = *owned;
    struct Expected {
        int32_t type;
        const char* questName;
        int32_t event;
        int32_t value;
    };
    // An unknown event becomes 0 but keeps its value of 5. Type 3 is not known, so it becomes 0
    // and its quest name is dropped, while type 1 keeps the same name. "EagleEyeUnlocked" is event
    // 5, with 0 for the missing value.
    const Expected expected[] = {{2, "", 0, 5}, {0, "", 0, 0}, {1, "Other", 0, 0}, {2, "", 5, 0}, {2, "", 0, 0}};
    // Refused entries stay in the list as blanks, so each index lines up with its place in the
    // JSON.
    ASSERT_EQ(quest.GetRequirements().size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const QuestUnlockRequirement& requirement = *quest.GetRequirements()[i];
        EXPECT_EQ(requirement.GetType(), expected[i].type) << i;
        EXPECT_EQ(requirement.GetQuestName(), expected[i].questName) << i;
        EXPECT_EQ(requirement.GetGameEvent().GetType(), expected[i].event) << i;
        EXPECT_EQ(requirement.GetGameEvent().GetValue(), expected[i].value) << i;
    }
}

TEST(IconMapLookups, StatisticsAndRewardKindsFindTheirIconsByExactName)
{
    IconMap icons;
    // The names are looked up in tables that this call fills, so it has to come before the first
    // lookup.
    icons.RegisterIcons();
    struct Case {
        const char* name;
        uint32_t icon;
    };
    // Several names may share an icon, as the first three do. A name that differs by one letter
    // ("RefillsBought" for "RefillBought") or only in case finds nothing and gives 0.
    const Case statistics[] = {
        {"LevelReached", 0x70B71F46},           {"LevelCompleted", 0x70B71F46},
        {"YseldeLevelsComplete", 0x70B71F46},   {"Daily_PowerupRefillsBought", 0},
        {"Daily_PowerupRefillBought", 0xF97AFA67}, {"OcrhelLevelsComplete", 0x41DC9CDF},
        {"levelreached", 0},                    {"Daily_CandyCollected", 0x6E02A997},
    };
    for (const Case& c : statistics)
        EXPECT_EQ(icons.GetIcon(c.name), c.icon) << c.name;
    // Reward kinds have a lookup of their own, with the same exact match: "gold" has an icon and
    // "Gold" has none. "none" gives 0, just as an unlisted kind does.
    const Case rewards[] = {{"none", 0}, {"gold", 0x20C36558}, {"Gold", 0}, {"gem", 0}, {"Triple_Swap", 0x0EC7FF49}};
    for (const Case& c : rewards)
        EXPECT_EQ(icons.GetRewardIcon(c.name), c.icon) << c.name;
}

} // namespace
} // namespace Kelvane::Fizzgrove::Questbook
