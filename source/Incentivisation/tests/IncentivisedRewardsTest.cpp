// The reward engines over settings trees handed in and over the settings service's signal.
#include "crosslane/RemoteSettingsService.h"
#include "crosslane/ServiceManager.h"
#include "source/Incentivisation/IncentivisedRewardsEngine.h"
#include "testsupport/JsonTesting.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <vector>

namespace Kelvane::Fizzgrove {
namespace {

constexpr uint32_t kNone = IncentivisedRewardsEngine::kNoReward;

// The game's callbacks in small: rewards unlock by the level reached, the
// schedule index is the count of videos watched.
struct Player {
    // Level 100 is above every unlock level in the map below, so a test that leaves the level
    // alone sees all five rewards unlocked.
    uint32_t level = 100;
    int32_t adsWatched = 0;
    std::map<uint32_t, uint32_t> unlockLevel = {{5, 24}, {6, 20}, {7, 10}, {8, 15}, {11, 2}};

    // The answer goes out through the reference and is written on both paths: an id missing from
    // the map reads as locked. The schedule and the draw share this callback in the fixture, so
    // one level change affects both.
    void IsAvailable(uint32_t _id, bool& _available)
    {
        const auto found = unlockLevel.find(_id);
        _available = found != unlockLevel.end() && level >= found->second;
    }
    int32_t AdsWatched() { return adsWatched; }
};

struct RewardsFixture : ::testing::Test {
    RewardsFixture()
    {
        // The keys are pointers, so the map orders the rewards by address and not by spelling.
        // Each id travels with its name, so the tests must not lean on the order of registration.
        for (const auto& [name, id] : std::map<const char*, uint32_t>{
                 {"rainbowBubble", 7}, {"fireball", 6}, {"colourBoost", 5}, {"birdBoost", 11}, {"eagleEye", 8}})
            engine.RegisterReward(name, id);
        // The callbacks point at the fixture's own player, so a test changes the level or the
        // video count and the next ChooseReward sees it without registering anything again.
        engine.SetAvailabilityCallback({&player, &Player::IsAvailable});
        engine.SetPriorityIndexCallback({&player, &Player::AdsWatched});
        engine.SetPriorityAvailabilityCallback({&player, &Player::IsAvailable});
    }

    void Read(const char* _settings) { engine.ReadSettings(Testing::Parse(_settings)); }

    static std::vector<std::string> Names(const Engine::AutoArray<IncentivisedReward>& _rewards)
    {
        // Copies into standard strings let the lists be compared by value and printed when an
        // expectation fails.
        std::vector<std::string> names;
        for (uint32_t i = 0; i < _rewards.GetCount(); ++i)
            names.push_back(_rewards[i]->name.CStr());
        return names;
    }

    // The choice after seeding the generator, and the draw that seed makes over _total.
    std::pair<uint32_t, int> ChooseWithSeed(unsigned _seed, int _total)
    {
        // The generator is seeded twice with the same value: the first run shows the number that
        // the second run hands to the engine. This holds only while the engine's first std::rand
        // call is its draw. _total must not be zero.
        std::srand(_seed);
        const int drawn = std::rand() % _total;
        std::srand(_seed);
        return {engine.ChooseReward(), drawn};
    }

    // Declared before the engine, so it is destroyed after it and the callbacks never outlive
    // their target.
    Player player;
    IncentivisedRewardsEngine engine;
};

TEST_F(RewardsFixture, ListsKeepOnlyRegisteredNamesAndEveryArrayEntry)
{
    uint32_t id = 0;
    engine.RegisterReward("fireball", 12);
    ASSERT_TRUE(engine.LookupRewardId("fireball", id));
    EXPECT_EQ(id, 6u) << "a name registered twice keeps its first id";
    EXPECT_FALSE(engine.LookupRewardId("superFireball", id));

    Read(R"({"rewards": [{"name": "fireball", "weight": 2}, {"name": "superFireball", "weight": 9}, 7,
                         {"weight": 4}, {"name": "eagleEye", "weight": "3"}],
             "priorityRewards": [[{"name": "fireball"}], 5, [{"name": "eagleEye"}], [{"name": "superFireball"}]]})");
    EXPECT_EQ(Names(engine.GetRewards()), (std::vector<std::string>{"fireball", "eagleEye"}));
    EXPECT_EQ(engine.GetRewards()[1]->weight, 0) << "a weight given as text counts as none";
    // The reference is used again after the malformed reads below, so the engine has to refill
    // this same schedule and not replace it.
    const IncentivisedPriorityEngine& schedule = *engine.GetPriorityEngine();
    ASSERT_EQ(schedule.GetEntryCount(), 3u) << "a non-array element makes no entry; an emptied one stays";
    EXPECT_EQ(Names(schedule.GetEntry(0).m_rewards), (std::vector<std::string>{"fireball"}));
    EXPECT_EQ(Names(schedule.GetEntry(1).m_rewards), (std::vector<std::string>{"eagleEye"}));
    EXPECT_EQ(schedule.GetEntry(2).m_rewards.GetCount(), 0u);

    // The first text meets filled lists and shows that a wrong kind clears them. The other two
    // start from empty lists and show that a root which is no object adds nothing.
    for (const char* malformed : {R"({"rewards": {"name": "fireball"}, "priorityRewards": "x"})", "[1, 2]", "null"}) {
        Read(malformed);
        EXPECT_EQ(engine.GetRewards().GetCount(), 0u) << malformed;
        EXPECT_EQ(schedule.GetEntryCount(), 0u) << malformed;
    }
}

TEST_F(RewardsFixture, TheScheduleAnswersByVideoCountThenTheDrawTakesOver)
{
    Read(R"({"rewards": [{"name": "birdBoost", "weight": 1}],
             "priorityRewards": [[{"name": "fireball"}, {"name": "eagleEye"}], [{"name": "eagleEye"}],
                                 [{"name": "colourBoost"}]]})");
    struct Case {
        int32_t adsWatched;
        uint32_t level;
        uint32_t expected;
    };
    // At level 17 the eagle eye (15) is open and the fireball (20) is not, so entry 0 gives 8. At
    // level 20 the colour boost (24) is still locked, so entry 2 gives way to the bird boost, the
    // only reward in the draw.
    const Case cases[] = {
        {0, 100, 6},  // the first entry's first reward
        {0, 17, 8},   // the fireball is locked below 20: the next of the entry
        {1, 100, 8},
        {2, 20, 11},  // the entry's only reward is locked: the draw
        {3, 100, 11}, // at the entry count: the draw
        {3, 1, kNone} // nothing is unlocked at level 1
    };
    for (const Case& c : cases) {
        player.adsWatched = c.adsWatched;
        player.level = c.level;
        EXPECT_EQ(engine.ChooseReward(), c.expected) << "videos " << c.adsWatched << ", level " << c.level;
    }

    Read(R"({"rewards": [], "priorityRewards": [[{"name": "fireball"}]]})");
    player.adsWatched = 0;
    EXPECT_EQ(engine.ChooseReward(), kNone) << "without rewards the schedule is not asked";
}

TEST_F(RewardsFixture, TheDrawFollowsTheWeightsAndNeverPicksWeightlessRewards)
{
    Read(R"({"rewards": [{"name": "fireball", "weight": 1}, {"name": "eagleEye", "weight": 3},
                         {"name": "rainbowBubble", "weight": 0}, {"name": "colourBoost", "weight": -2}],
             "priorityRewards": [[], [{"name": "rainbowBubble"}]]})");
    // Entry 0 is empty: every choice is drawn, over weights 1 + 3.
    std::map<int, uint32_t> byDraw;
    // The expected choice is the first reward whose running weight is at least the draw: the
    // fireball's 1 takes draws 0 and 1, and the eagle eye's 1 + 3 = 4 takes 2 and 3.
    for (unsigned seed = 1; seed < 200; ++seed) {
        const auto [chosen, drawn] = ChooseWithSeed(seed, 4);
        EXPECT_EQ(chosen, drawn <= 1 ? 6u : 8u) << "r " << drawn;
        byDraw[drawn] = chosen;
    }
    // Shows that the seeds produced all four remainders; without it the loop could pass with one
    // of them never tried.
    EXPECT_EQ(byDraw, (std::map<int, uint32_t>{{0, 6}, {1, 6}, {2, 8}, {3, 8}}));

    player.adsWatched = 1;
    EXPECT_EQ(engine.ChooseReward(), 7u) << "the schedule may grant a reward the draw never picks";
    // Two videos equal the entry count, so the schedule is used up. Level 12 opens only the
    // rainbow bubble (10), whose weight is 0, and the draw has nothing to pick.
    player.adsWatched = 2;
    player.level = 12;
    EXPECT_EQ(engine.ChooseReward(), kNone) << "only weightless rewards are unlocked";
}

TEST(RewardEngines, FollowTheSettingsServiceAndLeaveItWhenDestroyed)
{
    auto* registry = Crosslane_Legacy::ServiceManager::GetInstance();
    auto* settings = new Crosslane_Legacy::RemoteSettingsService("none.default", "none.dat");
    registry->AddService(settings);
    // The two empty entries count as schedule entries but offer nothing, so the choice at the end
    // of the block has to come from the draw.
    const Json::Value change = Testing::Parse(
        R"({"settingsList": [{"rewards": [{"name": "fireball", "weight": 1}], "priorityRewards": [[], []]}]})");
    {
        // The block ends the engine's life while the service is still registered, which is the
        // order the signals after it depend on.
        IncentivisedRewardsEngine engine;
        engine.RegisterReward("fireball", 6);
        settings->ApplyABSettings(change);
        EXPECT_EQ(engine.GetRewards().GetCount(), 1u);
        EXPECT_EQ(engine.GetPriorityEngine()->GetEntryCount(), 2u);
        EXPECT_EQ(engine.ChooseReward(), 6u) << "no callbacks: every reward is available to the draw";
    }
    // Under AddressSanitizer a delegate left behind would be a use after free here.
    settings->onSettingsChanged.Emit();
    settings->ApplyABSettings(change);

    // A service that goes first leaves the engine nothing to disconnect from.
    auto* engine = new IncentivisedRewardsEngine();
    // The engine was made while the service was registered and lives on the heap, so it can be
    // deleted after the registry is gone.
    Crosslane_Legacy::ServiceManager::DestroyInstance();
    delete engine;
    Crosslane_Legacy::ServiceManager::DestroyInstance();
}

} // namespace
} // namespace Kelvane::Fizzgrove
