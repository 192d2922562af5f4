// GameHelper's texts, names, packs and parsers, and the level queries that read
// the events, the profile and the remote settings.
#include "source/game/base/GameHelper.h"

#include "crosslane/RemoteSettingsService.h"
#include "crosslane/ServiceManager.h"
#include "engine/Application/tests/WindowlessApplication.h"
#include "engine/Core/Platform.h"
#include "engine/Core/Time.h"
#include "engine/IO/tests/TempFolders.h"
#include "engine/Quarn/ArchiveManager.h"
#include "engine/Serialisation/AssetManager.h"
#include "source/DailyChallenges/DailyChallengesSettings.h"
#include "source/Questbook/Evaluator.h"
#include "source/SpecialEvent/EventService.h"
#include "source/SpecialEvent/LocalEventService.h"
#include "source/SpecialEvent/tests/LocalEventTesting.h"
#include "testsupport/JsonTesting.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/game/Characters/PigPack.h"
#include "source/map/ProgressLogic.h"
#include "source/map/model/DLCManager.h"
#include "source/network/CrossPromo/CrossPromoTextureManager.h"
#include "tools/content/DzWriter.h"

#include <json/reader.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace Kelvane;
using namespace Kelvane::Fizzgrove;
using Engine::Testing::TempFolders;

TEST(GameHelperText, NumbersAndOrdinals)
{
    // The negative rows check that the sign is not counted as a digit when the commas are placed.
    // INT64_MIN has no positive counterpart in int64_t, so a formatter that simply negated its
    // argument would overflow on that row.
    const struct {
        int64_t number;
        const char* text;
    } commas[] = {{0, "0"}, {999, "999"}, {1000, "1,000"}, {1234567, "1,234,567"}, {-1234, "-1,234"},
                  {INT64_MIN, "-9,223,372,036,854,775,808"}};
    for (const auto& c : commas)
        EXPECT_EQ(GameHelper::FormatNumberWithCommas(c.number), c.text) << c.number;

    // The last two digits decide before the last one does: 111 and 1013 end in 11 and 13 and take
    // "th", while 21 and 101 fall through to their final 1 and take "st". Zero and negative
    // numbers get no suffix at all.
    const struct {
        int32_t number;
        const char* text;
    } ordinals[] = {{1, "1st"},     {2, "2nd"},     {3, "3rd"},     {4, "4th"},   {11, "11th"}, {12, "12th"},
                    {13, "13th"},   {19, "19th"},   {21, "21st"},   {22, "22nd"}, {23, "23rd"}, {101, "101st"},
                    {111, "111th"}, {112, "112th"}, {1013, "1013th"}, {0, "0"},   {-3, "-3"}};
    for (const auto& c : ordinals) {
        EXPECT_EQ(GameHelper::GetOrdinalText(c.number), c.text) << c.number;
        EXPECT_EQ(GameHelper::FormatOrdinal(c.number), c.text) << c.number;
    }
}

TEST(GameHelperText, MapAndLevelNames)
{
    EXPECT_EQ(GameHelper::GetMapName(1), "map_base");
    EXPECT_EQ(GameHelper::GetMapName(kChallengeTowerMapId), "map_challenge_tower");
    // An id without a map still gives a printable name that carries the number, on both sides of
    // the valid range, instead of an empty string.
    EXPECT_EQ(GameHelper::GetMapName(10), "unknown_map_10");
    EXPECT_EQ(GameHelper::GetMapName(-1), "unknown_map_-1");
    EXPECT_EQ(GameHelper::GetLevelsFolder(1), "locale/EN/world/map_base/levels/");
    // Level numbers are padded with zeros to four digits, so 7 becomes 0007 and 123 becomes 0123.
    // The file path uses the same padding, and the two must agree for a level to be found by its
    // key.
    EXPECT_EQ(GameHelper::GetLevelKey(7), "level_0007");
    EXPECT_EQ(GameHelper::GetLevelFilePath(4, 123), "locale/EN/world/map_ext_hauntedhill/levels/level_0123.itx");
    // The last flag changes the prefix from M to BM. The first flag replaces the whole identifier
    // with a fixed text, so map 8 and level 3 do not appear in it.
    EXPECT_EQ(GameHelper::GetLevelIdentifier(1, 12, false, false), "M1L12");
    EXPECT_EQ(GameHelper::GetLevelIdentifier(kLevelBlastMapId, 3, false, true), "BM7L3");
    EXPECT_EQ(GameHelper::GetLevelIdentifier(8, 3, true, false), "Infinite_Level");
    // Maps 1 and 4 go by their bare number, 5 and 6 by a word, and the level blast map has an
    // empty name. Other ids get an x before the number, which keeps them apart from the real
    // boards.
    const struct {
        int32_t map;
        const char* name;
    } boards[] = {{1, "1"}, {4, "4"}, {5, "Event"}, {6, "Development"}, {kLevelBlastMapId, ""}, {0, "x0"}, {10, "x10"}};
    for (const auto& c : boards)
        EXPECT_EQ(GameHelper::GetMapLeaderboardName(c.map), c.name) << c.map;
}

TEST(GameHelperText, QueryValuesAreWholeKeys)
{
    std::string value;
    // The return value tells whether the key was found, not the text: "c=" is found with an empty
    // value, while a "b" without an equals sign counts as missing.
    EXPECT_TRUE(GameHelper::GetQueryValue("a=1&b=two&c=", "b", value));
    EXPECT_EQ(value, "two");
    EXPECT_TRUE(GameHelper::GetQueryValue("a=1&b=two&c=", "c", value));
    EXPECT_EQ(value, "");
    // A plain search for "id=" would stop inside "userid=5" and give 5. The key has to start right
    // after a separator, which here is the question mark or an ampersand.
    EXPECT_TRUE(GameHelper::GetQueryValue("game://open?userid=5&id=9", "id", value));
    EXPECT_EQ(value, "9");
    EXPECT_FALSE(GameHelper::GetQueryValue("a=1&b", "b", value));
    EXPECT_FALSE(GameHelper::GetQueryValue("a=1", "z", value));
    EXPECT_FALSE(GameHelper::GetQueryValue("a=1", "", value));
    std::vector<std::string> list;
    // A repeated key gives all its values in the order they stand in the query, and the x between
    // them is skipped.
    EXPECT_TRUE(GameHelper::GetQueryList("to=1&x=0&to=2&to=3", "to", list));
    EXPECT_EQ(list, (std::vector<std::string>{"1", "2", "3"}));
}

TEST(GameHelperText, GateDataNamesTheAreaAndItsPicture)
{
    MapDescription* map = ProgressLogic::GetInstance().GetWorldDataModel().GetMap(kMainMapId);
    ASSERT_NE(map, nullptr);
    // Area 3 gets a name of its own, while area 4 is known only through the level added to it and
    // so falls back to "new area". Area 99 is in neither call and has an empty name. The picture
    // path is built from the number in all three cases, whether or not the area exists.
    map->AddArea(3, "Pine Hollow");
    map->AddLevel(40, 4);
    const struct {
        uint32_t area;
        const char* name;
        const char* picture;
    } cases[] = {{3, "Pine Hollow", "gates/wp/AreaUnlock3.webp"},
                 {4, "new area", "gates/wp/AreaUnlock4.webp"},
                 {99, "", "gates/wp/AreaUnlock99.webp"}};
    for (const auto& c : cases) {
        const GameHelper::GateData data = GameHelper::GetGateData(c.area);
        EXPECT_EQ(data.nameKey, c.name) << c.area;
        EXPECT_EQ(data.picture, c.picture) << c.area;
    }
    // The world model belongs to the ProgressLogic singleton, so the added area and level would
    // otherwise still be there for later tests.
    ProgressLogic::GetInstance().ResetWorldModel();
}

TEST(GameHelperText, RequestDialogResults)
{
    std::string id;
    std::vector<std::string> to;
    // The recipients may be strings or numbers: 3 is turned into "3", while the empty object is
    // dropped without failing the rest of the list.
    ASSERT_TRUE(GameHelper::ParseGameRequestResult(R"({"request": "77", "to": ["1", "2", 3, {}]})", id, to));
    EXPECT_EQ(id, "77");
    EXPECT_EQ(to, (std::vector<std::string>{"1", "2", "3"}));
    // Both outputs are emptied first, so that whatever the loop finds in them must have come from
    // the malformed input. The last input is valid JSON, but its "to" is a string where a list is
    // expected, and it adds no recipient.
    id.clear();
    to.clear();
    for (const char* bad : {"", "not json", "[1]", R"({"to": "1"})"}) {
        GameHelper::ParseRequestResult(bad, id, to);
        EXPECT_TRUE(id.empty() && to.empty()) << bad;
    }
}

TEST(GameHelperText, ScaledImagesPreferThePacksScaleThenTheOther)
{
    TempFolders folders;
    // The expected folders follow from the scale the process runs at: at scale 4 the own folder is
    // images/x4/ and the other images/x2/. The files are then added in rising order of preference,
    // so each new one must win over the answer before it: first the plain images/ path with no
    // file at all, then the other scale, then the own scale.
    const int own = Engine::AssetManager::GetAssetScale();
    const std::string ownFolder = "images/x" + std::to_string(own) + "/";
    const std::string otherFolder = own == 4 ? "images/x2/" : "images/x4/";
    EXPECT_EQ(GameHelper::GetScaledImagePath("news.webp"), "images/news.webp");
    TempFolders::Put(folders.Bundle() / (otherFolder + "news.webp"), "other");
    EXPECT_EQ(GameHelper::GetScaledImagePath("news.webp"), (otherFolder + "news.webp").c_str());
    TempFolders::Put(folders.Bundle() / (ownFolder + "news.webp"), "own");
    EXPECT_EQ(GameHelper::GetScaledImagePath("news.webp"), (ownFolder + "news.webp").c_str());
}

TEST(GameHelperText, ScreenAndVersionQueries)
{
    // The size is packed with the same side in both 16-bit halves, so a side of 200 is 200 + 200 *
    // 65536 = 13107400. One long dimension is enough for the largest side, as the 1536 x 100 and
    // 100 x 2048 rows show, and 640 x 959 misses the middle size by a single pixel of height.
    const struct {
        uint32_t width, height, side;
    } screens[] = {{1536, 100, 200}, {100, 2048, 200}, {640, 960, 100}, {1242, 2208, 200}, {640, 959, 50}};
    for (const auto& c : screens) {
        Engine::SetScreenSize(c.width, c.height);
        EXPECT_EQ(GameHelper::GetProfilePictureSize(), c.side | (c.side << 16)) << c.width << "x" << c.height;
    }
    EXPECT_EQ(GameHelper::GetAppVersionText(), "1.0.0");
    // The running version 1.0.0 is compared with the given one part by part. An equal version is
    // not below, and 0.9.9 is lower despite its larger later parts, because the first part
    // decides.
    EXPECT_TRUE(GameHelper::IsAppVersionBelow(1, 0, 1));
    EXPECT_TRUE(GameHelper::IsAppVersionBelow(2, 0, 0));
    EXPECT_FALSE(GameHelper::IsAppVersionBelow(1, 0, 0));
    EXPECT_FALSE(GameHelper::IsAppVersionBelow(0, 9, 9));
}

TEST(GameHelperPacks, TheTableMatchesTheContentsPackList)
{
    // The path is relative, so the test has to run from the folder that holds assets/.
    std::ifstream packs("assets/packs.tsv");
    ASSERT_TRUE(packs) << "assets/packs.tsv";
    std::string line;
    int rows = 0;
    while (std::getline(packs, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        int32_t number = 0;
        std::string name;
        // Only the first two columns are read, and whatever follows them on the line is ignored.
        fields >> number >> name;
        EXPECT_EQ(GameHelper::GetResourcePackPath(number), ("locale/EN/" + name).c_str()) << line;
        ++rows;
    }
    // Without this check a list holding nothing but comments would pass, as the loop would compare
    // no row.
    EXPECT_GT(rows, 10);
    EXPECT_EQ(GameHelper::GetResourcePackPath(GameHelper::eResourcePack_GuestDromund), "locale/EN/GuestDromund");
    EXPECT_EQ(GameHelper::GetResourcePackPath(17), "locale/EN/fonts_EN");
    EXPECT_TRUE(GameHelper::GetResourcePackPath(1).IsEmpty());
    // The kinds do not map to packs by a fixed offset: kind 0 gives 240, but kind 15 gives 257 and
    // kind 23 gives 256. Kind 23 is the last one, and a kind on either side of the range gives
    // eResourcePack_None.
    EXPECT_EQ(GameHelper::GetSaleResourcePack(0), 240);
    EXPECT_EQ(GameHelper::GetSaleResourcePack(15), 257);
    EXPECT_EQ(GameHelper::GetSaleResourcePack(23), 256);
    EXPECT_EQ(GameHelper::GetSaleResourcePack(24), GameHelper::eResourcePack_None);
    EXPECT_EQ(GameHelper::GetSaleResourcePack(-1), GameHelper::eResourcePack_None);
}

// An application with both event services, over a fresh profile.
class GameHelperEvents : public ::testing::Test {
protected:
    GameHelperEvents()
    {
        m_app.AddComponent(new EventService());
        Testing::UseLocalEvents(m_app);
    }
    // The player lives in a singleton that outlasts the fixture, so changes to the profile are
    // undone here.
    ~GameHelperEvents() override { ProgressLogic::GetInstance().ResetPlayer(); }

    // Declared before the application, so the folders are there when it is constructed and are
    // removed only after it is gone.
    TempFolders m_folders;
    Engine::Testing::WindowlessApplication m_app{"GameHelperEvents"};
};

TEST_F(GameHelperEvents, CandyIsActiveWhileTheCollectionEventRunsFromItsUnlockLevel)
{
    // Read from the profile instead of written as a number, so the rows at and just above the
    // unlock level hold whatever level a fresh profile starts on. An unlock of -1 means the event
    // has no level condition.
    const int32_t reached = int32_t(ProgressLogic::GetInstance().GetPlayer()->GetLevelReachedOnCurrentMap());
    struct Case {
        const char* name;
        const char* type; // null: no event
        int32_t state;
        int32_t unlock;
        bool active;
    };
    const Case cases[] = {
        {"no event", nullptr, 0, 0, false},
        {"another kind running", "Wanted_Pigs", EventProperties::kStateActive, -1, false},
        {"counting down", "Collection_Mini", EventProperties::kStateCountdown, -1, false},
        {"time over", "Collection_Mini", EventProperties::kStateTimeOver, -1, false},
        {"running without an unlock level", "Collection_Mini", EventProperties::kStateActive, -1, true},
        {"running at its unlock level", "Collection_Mini", EventProperties::kStateActive, reached, true},
        {"running below its unlock level", "Collection_Mini", EventProperties::kStateActive, reached + 1, false},
    };
    EventService& events = *EventService::Find();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An event left from the case before could make this one active, so each case starts with
        // none.
        events.RemoveAllEvents();
        if (c.type != nullptr) {
            auto* event = new EventProperties();
            event->SetEventType(c.type);
            event->SetState(c.state);
            event->SetLevelUnlocked(c.unlock);
            events.AddEvent(event);
        }
        EXPECT_EQ(GameHelper::IsCandyActive(), c.active);
    }
    events.RemoveAllEvents();
}

TEST_F(GameHelperEvents, BelowItsUnlockLevelCandyComesWithAShownDailyChallengeForCollectedItems)
{
    DailyChallengesSaveData& daily = ProgressLogic::GetInstance().GetPlayer()->GetDailyChallenges();
    auto* evaluator = new Questbook::Evaluator();
    // The functions are registered under the names the quests below refer to, "Daily_28" and
    // "Daily_54". Each captures its id by value, since the loop variable is gone by the time it is
    // called, and the save data by reference, so it reads the current count.
    for (uint32_t id : {28u, 54u})
        evaluator->RegisterNumericFunction(("Daily_" + std::to_string(id)).c_str(), [&daily, id](const Questbook::Params&) {
            return int32_t(daily.GetDailyCount(id));
        });
    m_app.AddComponent(evaluator);
    auto* challenges = new DailyChallengesSettings();
    m_app.AddComponent(challenges);
    struct Case {
        const char* name;
        const char* event;
        const char* challengeSettings;
        uint32_t hardStatistic; // 54: items collected; 28: bubbles popped
        bool active;
    };
    const Case cases[] = {
        {"items to collect", "Collection_Mini", "{}", 54, true},
        {"another challenge", "Collection_Mini", "{}", 28, false},
        {"challenges switched off", "Collection_Mini", R"({"active": true})", 54, false},
        {"another event", "Wanted_Pigs", "{}", 54, false},
    };
    EventService& events = *EventService::Find();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        events.RemoveAllEvents();
        auto* event = new EventProperties();
        event->SetEventType(c.event);
        event->SetState(EventProperties::kStateCountdown); // not running: the event alone brings none
        events.AddEvent(event);
        challenges->ReadSettings(Testing::Parse(std::string(R"({"daily_challenges": )") + c.challengeSettings + "}"));
        // The quest names its statistic only through its function: a hardStatistic of 54 gives
        // "Daily_54", and the save data has to get 54 back out of that name.
        Questbook::QuestbookObject quest;
        quest.Deserialise(Testing::Parse(R"({"Name": "hard", "Hash": 9, "Difficulty": "Hard", "Functions": [{"Name": "Daily_)"
                                         + std::to_string(c.hardStatistic)
                                         + R"(", "Type": "number", "Requirement": {"Value": 5}}]})"));
        // The pool holds this one quest, so the assignment has nothing else to choose.
        daily.AssignNewQuest("Hard", {&quest}, {});
        // Checks the premise of the case. Without it, a quest that was not assigned would also
        // give no candy, and the rows that expect false would pass for the wrong reason.
        ASSERT_EQ(daily.GetQuestStatId("Hard"), c.hardStatistic);
        EXPECT_EQ(GameHelper::IsCandyActive(), c.active);
    }
    events.RemoveAllEvents();
}

TEST_F(GameHelperEvents, EveryRunningLocalEventWithAnIconAddsItsLevelPack)
{
    struct Case {
        std::vector<const char*> running;
        std::vector<int32_t> packs;
    };
    // A pack id is listed once for each running event, and duplicates are kept: of the three
    // events in the last case, two share pack 299 and Local_Happy_Hour has none, which gives 299
    // twice.
    const Case cases[] = {
        {{}, {}},
        {{"Local_Happy_Hour"}, {}},
        {{"Triple_Swap"}, {299}},
        {{"Double_Points", "Level_Lifetime_Double_Points", "Local_Happy_Hour"}, {299, 299}},
    };
    LocalEventService& events = *LocalEventService::Find();
    for (const Case& c : cases) {
        for (const char* type : c.running)
            events.StartOrExtendEvent(type, 600, 0);
        EXPECT_EQ(events.GetLevelPackIds(), c.packs) << c.running.size() << " running";
        EXPECT_EQ(events.GetHeraldIconIds().size(), c.packs.size());
        // The service is shared by all cases, so the events are stopped again to let the next one
        // start with none running.
        for (const char* type : c.running)
            events.StopEvent(type);
    }
    EXPECT_EQ(GameHelper::GetResourcePackPath(299), "locale/EN/LocalEvent_DoubleScore");
}

TEST(GameHelperLevel, TheContinueBoostFollowsTheSettingOrOnEndlessLevelsTheGivenName)
{
    auto* registry = Crosslane_Legacy::ServiceManager::GetInstance();
    // The registry is a singleton, so the service may already be there from an earlier test in the
    // same process, and is then used as it is.
    if (registry->GetService<Crosslane_Legacy::RemoteSettingsService>() == nullptr)
        registry->AddService(new Crosslane_Legacy::RemoteSettingsService("none.default", "none.dat"));
    auto* remote = registry->GetService<Crosslane_Legacy::RemoteSettingsService>();
    constexpr int32_t kEndless = 2;
    struct Case {
        const char* setting; // merged into the remote settings first; null: none
        int32_t levelKind;
        const char* name;
        int32_t kind;
    };
    // In order: the settings merge, so "no setting" comes first.
    const Case cases[] = {
        {nullptr, 0, "fireball", 7},
        {nullptr, kEndless, "fireball", 6},
        {R"("crush")", 0, "", 5},
        {R"("crush")", 1, "eagleEye", 5},
        {R"("crush")", kEndless, "eagleEye", 8},
        {R"("crush")", kEndless, "", 7},
        {R"("fireball")", 0, "", 6},
        {R"("eagleEye")", 0, "", 8},
        {R"("rainbow")", 0, "", 7},
        {R"("lightning")", 0, "", 7},
        {R"(6)", 0, "", 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.setting != nullptr ? c.setting : "none") + " / " + c.name);
        if (c.setting != nullptr) {
            Json::Value block;
            // The setting is pasted in as raw JSON, which is why the cases carry their own quotes.
            // This lets the last one pass a number where a string is expected.
            ASSERT_TRUE(Json::Reader().parse(
                std::string(R"({"settingsList": [{"game": {"continuePowerup": )") + c.setting + "}}]}", block));
            remote->ApplyABSettings(block);
        }
        EXPECT_EQ(GameHelper::GetContinueBoostKind(c.levelKind, c.name), c.kind);
    }
}

TEST(GameHelperPacks, ArchiveSizesComeFromTheRegistry)
{
    DLCAssetInfo pack;
    pack.m_name = "dlc_pigs_bundled.dz"; // shipped with the game
    EXPECT_NE(GameHelper::GetArchiveSize(pack), 0u);
    pack.m_name = "dlc_not_shipped.dz";
    EXPECT_EQ(GameHelper::GetArchiveSize(pack), 0u);
}

// The general content manager registered with the kit, over a pack list in the test's bundle.
class GameHelperContentPacks : public ::testing::Test {
protected:
    // The manager is a member and already exists when this body runs, so the list has to be
    // written before Initialise. All three packs start disabled, and one found enabled later must
    // have been switched on by the code under test.
    GameHelperContentPacks()
    {
        TempFolders::Put(m_folders.Bundle() / "locale/EN/dlc/dlc.dat", R"({"dlc": [
            {"name": "dlc_sale_christmas.dz", "id": "dlc_sale_christmas", "enabled": false},
            {"name": "dlc_shop_segments.dz", "id": "dlc_shop_segments", "enabled": false},
            {"name": "dlc_additional_pigs.dz", "id": "dlc_additional_pigs", "enabled": false}]})");
        m_packs->Initialise();
        Crosslane_Legacy::ServiceManager::GetInstance()->AddService(m_packs);
    }
    ~GameHelperContentPacks() override
    {
        Crosslane_Legacy::ServiceManager::DestroyInstance();
        // GetActivePigPack returns a reference to shared state, so a default pack is assigned to
        // clear the switch and the window a test has set.
        GetActivePigPack() = PigPack();
    }
    // The result of the lookup is used unchecked, so _id must be one of the three ids in the list
    // above.
    bool IsEnabled(const char* _id) const { return m_packs->FindPackId(_id)->m_enabled; }

    TempFolders m_folders;
    DLCManager* m_packs = new DLCManager(nullptr, nullptr, nullptr, "dlc.dat", "cache://archives/", true);
};

TEST_F(GameHelperContentPacks, ASalesArtLoadsOnceItsContentPackIsOnItsWay)
{
    constexpr int32_t kChristmas = 3;
    // In this test 1 is the answer while the content pack is disabled or unknown, and 2 once it is
    // enabled.
    EXPECT_EQ(GameHelper::LoadSaleResourcePack(kChristmas), 1) << "its pack is not queued";
    GameHelper::SetSalePackEnabled(kChristmas, true);
    EXPECT_TRUE(IsEnabled("dlc_sale_christmas"));
    EXPECT_EQ(GameHelper::LoadSaleResourcePack(kChristmas), 2);
    GameHelper::SetSalePackEnabled(kChristmas, false);
    EXPECT_FALSE(IsEnabled("dlc_sale_christmas"));

    // The six shop segments share one content pack.
    GameHelper::SetSalePackEnabled(17, true);
    // Only kind 17 was enabled, yet 15 and 20, the two ends of the group, now load as well.
    EXPECT_EQ(GameHelper::LoadSaleResourcePack(15), 2);
    EXPECT_EQ(GameHelper::LoadSaleResourcePack(20), 2);
    EXPECT_EQ(GameHelper::LoadSaleResourcePack(4), 1) << "a pack the list lacks";
    EXPECT_EQ(GameHelper::LoadSaleResourcePack(24), 1) << "no such kind";
}

TEST_F(GameHelperContentPacks, TheAdditionalPigsAreActiveAndTheirPackWantedOnlyInsideTheirWindow)
{
    const uint32_t now = Engine::Time::Now();
    struct Case {
        const char* name;
        bool enabled;
        uint32_t start;
        uint32_t end;
        bool active;
        bool packEnabled;
    };
    // In order: each case starts from the pack state the one before left.
    const Case cases[] = {
        {"switched off", false, 0, 0, false, false},
        {"no window", true, 0, 0, true, true},
        {"not started", true, now + 60, 0, false, false},
        {"inside", true, now - 60, now + 60, true, true},
        {"ended", true, 0, now, false, false},
        {"inside again", true, now, 0, true, true},
        {"switched off leaves the pack", false, now + 60, 0, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PigPack& pigs = GetActivePigPack();
        pigs.enabled = c.enabled;
        pigs.startTime = c.start;
        pigs.endTime = c.end;
        // The query has a side effect: it also enables or disables the content pack to match the
        // window, so the pack's state can only be checked after this call.
        EXPECT_EQ(GameHelper::IsAdditionalPigsActive(), c.active);
        EXPECT_EQ(IsEnabled("dlc_additional_pigs"), c.packEnabled);
    }
}

TEST(GameHelperCrossPromo, TheSheetLoadsFromItsArchiveOnceTheArchiveIsThere)
{
    TempFolders folders;
    Engine::Testing::WindowlessApplication app{"GameHelperCrossPromo"};
    auto* manager = new CrossPromoTextureManager();
    app.AddComponent(manager);
    EXPECT_FALSE(GameHelper::MountCrossPromoArchive()) << "no archive yet, and no error";
    EXPECT_FALSE(GameHelper::LoadCrossPromoTextures());

    const std::string sheet =
        R"({"spriteSheets": [{"meta": {"image": "promo.png"}, "frames": [{"filename": "CROSS_PROMO_AD_BUTTON"}]}]})";
    Tools::DzWriter writer;
    ASSERT_TRUE(writer.AddFile(CrossPromoTextureManager::kSheetFile, {sheet.begin(), sheet.end()}));
    const std::filesystem::path archive = folders.Caches() / "locale/EN/dlc/archives/cross_promo.dz";
    std::filesystem::create_directories(archive.parent_path());
    std::string error;
    ASSERT_TRUE(writer.Write(archive, error)) << error;

    // Counted before the load, because loading the textures mounts the archive by itself. The
    // later explicit mount then succeeds without adding a second entry, so the count grows by one
    // only.
    const uint32_t mounted = Engine::Quarn::ArchiveManager::GetArchiveCount();
    EXPECT_TRUE(GameHelper::LoadCrossPromoTextures());
    EXPECT_NE(manager->FindRegion("CROSS_PROMO_AD_BUTTON"), nullptr);
    EXPECT_TRUE(GameHelper::MountCrossPromoArchive());
    EXPECT_EQ(Engine::Quarn::ArchiveManager::GetArchiveCount(), mounted + 1) << "mounted once";
    EXPECT_TRUE(GameHelper::UnloadCrossPromoTextures());
    EXPECT_EQ(manager->FindRegion("CROSS_PROMO_AD_BUTTON"), nullptr);
    // A second unload finds no sheet to drop and reports false.
    EXPECT_FALSE(GameHelper::UnloadCrossPromoTextures());
    // The archive list is reached through static calls and outlives this test, so its entry is
    // taken out before the temporary folders go.
    EXPECT_EQ(Engine::Quarn::ArchiveManager::RemoveArchive("cache://locale/EN/dlc/archives/cross_promo.dz"), 0);
}
