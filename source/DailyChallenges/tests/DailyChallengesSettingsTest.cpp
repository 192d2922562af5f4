// The daily challenges' feature state from the remote settings, the level reached
// and the summer-treats content.
#include "source/DailyChallenges/DailyChallengesSettings.h"

#include "source/DailyChallenges/IDailyChallengesPacksCB.h"

#include "crosslane/ServiceManager.h"
#include "engine/Application/tests/WindowlessApplication.h"
#include "engine/Core/Time.h"
#include "engine/IO/tests/TempFolders.h"
#include "source/map/model/ArchiveManager.h"
#include "source/map/model/DLCManager.h"

#include "testsupport/JsonTesting.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

namespace Kelvane::Fizzgrove {
namespace {

using Engine::Testing::TempFolders;

// Resource packs that load when asked, in place of the level's pack helper while it lives.
struct LoadingPacks : IDailyChallengesPacksCB {
    // The constructor puts this object into the interface's static pointer and the destructor sets
    // that pointer to null, so only one such object may live at a time. LoadResourcePack finishes
    // at once: a pack asked for already counts as loaded on the next IsResourcePackLoaded.
    LoadingPacks() { s_packs = this; }
    ~LoadingPacks() override { s_packs = nullptr; }
    bool IsResourcePackLoaded(int32_t _pack) const override { return loaded.contains(_pack); }
    void LoadResourcePack(int32_t _pack) override { loaded.insert(_pack); }
    void UnloadResourcePack(int32_t _pack) override { loaded.erase(_pack); }
    std::set<int32_t> loaded;
};

// The settings component in an application; with _contentInstalled a content manager
// whose summer-treats archive is on the device.
struct ChallengeSettings {
    explicit ChallengeSettings(bool _contentInstalled)
    {
        // The order of these steps matters: the content list is written before the content manager
        // is made, and the archive file exists only between Initialise and the end of
        // VerifyArchives. The file on the device carries the listed name with "_.dat" behind it.
        if (_contentInstalled) {
            // The CRC-32 of an empty archive is 0, as the registry expects of a name it lacks.
            TempFolders::Put(folders.Bundle() / "locale/EN/dlc/dlc.dat",
                             R"({"dlc": [{"name": "dlc_summer_treats_test.dz", "id": "dlc_summer_treats"}]})");
            // Registered first, because the content manager below is built with a pointer to it.
            auto* archives = new ArchiveManager();
            Crosslane_Legacy::ServiceManager::GetInstance()->AddService(archives);
            auto* packs = new DLCManager(nullptr, nullptr, archives, "dlc.dat", "cache://archives/", true);
            packs->Initialise();
            // Put after the start-up clean-up, which deletes empty archives.
            TempFolders::Put(folders.Caches() / "archives/dlc_summer_treats_test.dz_.dat", "");
            packs->VerifyArchives();
            // Gone after its verification, the archive mounts empty rather than read.
            std::filesystem::remove(folders.Caches() / "archives/dlc_summer_treats_test.dz_.dat");
            Crosslane_Legacy::ServiceManager::GetInstance()->AddService(packs);
        }
        // The content manager, when there is one, is registered by now, so the component can find
        // it from its first moment in the application.
        application.AddComponent(settings);
        // Connected before a test calls ReadSettings, so the state changes which that call signals
        // are counted.
        settings->m_stateChanged.Connect({this, &ChallengeSettings::Count});
    }
    // This body runs before the members are destroyed, so the services go while the application,
    // the settings component and the temporary folders still exist.
    ~ChallengeSettings() { Crosslane_Legacy::ServiceManager::DestroyInstance(); }
    void Count() { ++notified; }

    // Declared before the application, so the folders are there when it is constructed and are
    // destroyed after it.
    TempFolders folders;
    Engine::Testing::WindowlessApplication application{"ChallengeSettings"};
    // Handed to the application by AddComponent in the constructor; the pointer is kept so that
    // tests can reach the component directly.
    DailyChallengesSettings* settings = new DailyChallengesSettings();
    int notified = 0;
};

TEST(DailyChallengesSettings, TheStateFollowsTheSwitchTheUnlockLevelAndTheSpecialPeriod)
{
    // One hour ahead, so a special period with this end is still running while the rows are
    // checked; the fixed end time 1000 lies long in the past. The text is spliced into the JSON
    // without quotes and so parses as a number.
    const std::string future = std::to_string(uint32_t(Engine::Time::Now()) + 3600);
    // One row: the members of "daily_challenges", whether the content is on the device, and the
    // state and summer-treats answer expected. Neighbouring rows differ in little: the same future
    // end time gives WaitingForContent without the archive and SpecialOpen with it, and adding
    // "level_unlock" 2 turns that into SpecialLocked. A "level_unlock" of -5 locks nothing.
    struct Case {
        std::string block;
        bool contentInstalled;
        int32_t state;
        bool summerTreats;
    };
    // No profile is loaded: no level counts as reached.
    const Case cases[] = {
        {"{}", false, DailyChallengesSettings::eState_Open, false},
        {R"({"active": true, "level_unlock": 5})", false, DailyChallengesSettings::eState_Off, false},
        {R"({"level_unlock": 5})", false, DailyChallengesSettings::eState_Locked, false},
        {R"({"level_unlock": -5})", false, DailyChallengesSettings::eState_Open, false},
        {R"({"challenge_type": "summer_treats", "special_challenges_end_time": 1000})", false,
         DailyChallengesSettings::eState_Open, false},
        {R"({"challenge_type": "summer_treats", "special_challenges_end_time": )" + future + "}", false,
         DailyChallengesSettings::eState_WaitingForContent, true},
        {R"({"challenge_type": "summer_treats", "special_challenges_end_time": )" + future + "}", true,
         DailyChallengesSettings::eState_SpecialOpen, true},
        {R"({"challenge_type": "summer_treats", "level_unlock": 2, "special_challenges_end_time": )" + future + "}",
         true, DailyChallengesSettings::eState_SpecialLocked, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.block);
        // A new fixture for each row, so no state, service or notification count carries over from
        // the row before.
        ChallengeSettings fixture(c.contentInstalled);
        fixture.settings->ReadSettings(Testing::Parse(std::string(R"({"daily_challenges": )") + c.block + "}"));
        EXPECT_EQ(fixture.settings->GetState(), c.state);
        EXPECT_EQ(fixture.settings->IsSummerTreats(), c.summerTreats);
        // The states 1 to 4 count as shown; 0 and 5 do not.
        EXPECT_EQ(fixture.settings->IsShown(), c.state >= 1 && c.state <= 4);
        // One read signals at most once, however many settings it brings. A row that ends in state
        // 0 or 5 expects no signal.
        EXPECT_EQ(fixture.notified, c.state == 0 || c.state == 5 ? 0 : 1);
        // A second evaluation with the same settings must return false and leave the count where
        // it was, which the next line checks.
        EXPECT_FALSE(fixture.settings->UpdateState()) << "nothing changed";
        EXPECT_EQ(fixture.notified, c.state == 0 || c.state == 5 ? 0 : 1);
        // This test makes no LoadingPacks, so even the rows that reach SpecialOpen must answer
        // false here.
        EXPECT_FALSE(fixture.settings->IsSummerTreatsThemeShown()) << "without its resource pack";
    }
}

TEST(DailyChallengesSettings, TheSummerTreatsThemeShowsOnlyWithItsResourcePackLoaded)
{
    const std::string future = std::to_string(uint32_t(Engine::Time::Now()) + 3600);
    // Made before the fixture, so it is in place when ReadSettings enters the special state and
    // asks for the pack, and it outlives the fixture.
    LoadingPacks packs;
    ChallengeSettings fixture(true);
    fixture.settings->ReadSettings(Testing::Parse(
        R"({"daily_challenges": {"challenge_type": "summer_treats", "special_challenges_end_time": )" + future + "}}"));
    // An ASSERT, because the theme checks below say nothing unless the special state was reached.
    ASSERT_EQ(fixture.settings->GetState(), DailyChallengesSettings::eState_SpecialOpen);
    EXPECT_TRUE(fixture.settings->IsSummerTreatsThemeShown()) << "the special state loaded the pack";
    // Empties the set directly, with no call to the settings component. The state is not evaluated
    // again, so the false expected next shows that the theme question looks at the pack on each
    // call.
    packs.loaded.clear();
    EXPECT_FALSE(fixture.settings->IsSummerTreatsThemeShown());
}

TEST(DailyChallengesSettings, SkipsDefaultToOneFreeSkipAndIgnoreValuesOfAnotherKind)
{
    // The same fixture serves all three reads, so each read must also replace what the one before
    // it left.
    ChallengeSettings fixture(false);
    fixture.settings->ReadSettings(Testing::Parse(R"({"daily_challenges": {}})"));
    EXPECT_EQ(fixture.settings->GetDailySkipsAllowed(), 1u);
    EXPECT_EQ(fixture.settings->GetDailySkipGoldPrice(), 0u);
    fixture.settings->ReadSettings(
        Testing::Parse(R"({"daily_challenges": {"daily_skips_allowed": 3, "daily_skips_gold_price": 25}})"));
    EXPECT_EQ(fixture.settings->GetDailySkipsAllowed(), 3u);
    EXPECT_EQ(fixture.settings->GetDailySkipGoldPrice(), 25u);
    // A text "3" and a negative price are both refused. The expected values are the defaults 1 and
    // 0, not the 3 and 25 of the previous read.
    fixture.settings->ReadSettings(
        Testing::Parse(R"({"daily_challenges": {"daily_skips_allowed": "3", "daily_skips_gold_price": -2}})"));
    EXPECT_EQ(fixture.settings->GetDailySkipsAllowed(), 1u);
    EXPECT_EQ(fixture.settings->GetDailySkipGoldPrice(), 0u);
}

} // namespace
} // namespace Kelvane::Fizzgrove
