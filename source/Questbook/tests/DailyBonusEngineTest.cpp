// The daily bonus cycle: the draw of seven quests, the day advance under each
// progression method, the remote settings and the check interval.
#include "source/Questbook/DailyBonusEngine.h"

#include "engine/Application/Application.h"
#include "source/Questbook/DailyBonusCycle.h"
#include "source/Questbook/IDailyBonusEngineCB.h"
#include "source/Questbook/Questbook.h"
#include "source/state/SignInFlow.h"

#include <gtest/gtest.h>
#include <json/reader.h>
#include <json/value.h>

#include <cstdlib>
#include <set>
#include <string>

namespace Kelvane::Fizzgrove {
namespace {

// 2026-12-15 00:00:00 UTC.
constexpr uint32_t kMidnight = 1797292800;
// kMidnight is an exact multiple of this (20802 * 86400), so kMidnight + n * kDay is again a UTC
// midnight, and a case can put a claim on either side of a date change by adding seconds.
constexpr uint32_t kDay = 86400;

struct BonusApplication : Engine::Application {
    BonusApplication() : Application("daily bonus test") {}
    Engine::Window* CreateWindow() override { return nullptr; }
};

// The engine reads and writes the profile's cycle through GetCycle(), so the tests set up and
// inspect callbacks.cycle directly instead of asking the engine for it.
struct Callbacks : IDailyBonusEngineCB {
    DailyBonusCycle* GetCycle() override { return &cycle; }
    // Packs are kept in a set and not counted: loading one twice still takes a single unload to
    // remove it.
    bool IsResourcePackLoaded(int32_t _pack) const override { return loaded.count(_pack) != 0; }
    void LoadResourcePack(int32_t _pack) override { loaded.insert(_pack); }
    void UnloadResourcePack(int32_t _pack) override { loaded.erase(_pack); }

    DailyBonusCycle cycle;
    std::set<int32_t> loaded;
};

Json::Value Parse(const std::string& _text)
{
    // "null" and "[]" are valid input here too, which lets a test hand the engine settings that
    // are not an object.
    Json::Value value;
    Json::Reader().parse(_text, value);
    return value;
}

// A book of quests: hashes 1-_free are "Free" (in mixed case), the rest "Hard".
std::string Book(int _free, int _other)
{
    std::string json = "[";
    // The hash equals the position in the book, so a test can tell a quest's kind by comparing its
    // hash with _free. Book(2, 1) gives Q1 "Free", Q2 "FREE" and Q3 "Hard"; Book(0, 0) gives an
    // empty array.
    for (int i = 1; i <= _free + _other; ++i)
        json += (i > 1 ? "," : "") + std::string(R"({"Name": "Q)") + std::to_string(i) + R"(", "Hash": )"
            + std::to_string(i) + R"(, "Difficulty": ")" + (i > _free ? "Hard" : i % 2 ? "Free" : "FREE") + "\"}";
    return json + "]";
}

struct DailyBonus : ::testing::Test {
    DailyBonus()
    {
        // The pointer is static and outlives the fixture, while the object it points at is a
        // member, so the destructor has to clear it again.
        IDailyBonusEngineCB::s_callbacks = &callbacks;
        book = new Questbook::QuestbookDailyRewards();
        application.AddComponent(book);
        engine = new DailyBonusEngine();
        application.AddComponent(engine);
        // The clock reads the member at each call, so a test moves time just by assigning to now.
        engine->SetClock([this] { return now; });
        UseBook(6, 3);
        engine->ReadSettings(Parse(R"({"toggles": {"daily_bonus": true}})"));
    }
    // The body runs before the members are destroyed, so the static pointer is already null when
    // callbacks goes away.
    ~DailyBonus() override { IDailyBonusEngineCB::s_callbacks = nullptr; }

    void UseBook(int _free, int _other)
    {
        // Tests swap books while running. Quests left over from a larger book would change how
        // many the next draw can find, so the book is emptied first.
        book->Reset();
        book->ReadJson(Parse(Book(_free, _other)));
    }
    // The record after claiming index _claimed at _at.
    void Claimed(int32_t _claimed, uint32_t _at)
    {
        // The time is set before the restart because RestartCycle() stamps the cycle with the
        // clock; that stamp is what later day checks measure from.
        now = _at;
        engine->RestartCycle();
        // Equal indexes mean that the offered quest has been claimed, which is the state from
        // which a new day can move the cycle on.
        callbacks.cycle.currentQuestIndex = callbacks.cycle.consumedIndex = _claimed;
    }

    BonusApplication application;
    Callbacks callbacks;
    Questbook::QuestbookDailyRewards* book;
    DailyBonusEngine* engine;
    uint32_t now = kMidnight + 3600;
};

TEST_F(DailyBonus, AFreshProfileStartsACycleOfSixFreeQuestsAndOneOther)
{
    for (unsigned seed : {1u, 2u, 3u, 99u}) {
        // The draw happens inside UpdateDay(), so the seed has to be set before it. Several seeds
        // are tried because one random draw could fit the rule by luck.
        engine->SeedDraws(seed);
        callbacks.cycle = DailyBonusCycle();
        engine->UpdateDay();
        const DailyBonusCycle& cycle = callbacks.cycle;
        EXPECT_EQ(cycle.currentQuestIndex, 0);
        EXPECT_EQ(cycle.consumedIndex, -1);
        EXPECT_EQ(cycle.lastTimestamp, now);
        // An ASSERT, since the checks below index up to element 6 and must not run on a shorter
        // list.
        ASSERT_EQ(cycle.encounteredQuests.size(), 7u) << seed;
        for (size_t day = 0; day < 6; ++day)
            EXPECT_LE(cycle.encounteredQuests[day], 6u) << "day " << day << " seed " << seed;
        // The default book has free quests 1-6 and others 7-9, so a hash above 6 in the last slot
        // is a quest that is not free.
        EXPECT_GT(cycle.encounteredQuests[6], 6u);
        EXPECT_TRUE(engine->IsBonusAvailable());
    }
}

TEST_F(DailyBonus, ProgressiveSelectionTakesTheBookInHashOrder)
{
    engine->ReadSettings(Parse(R"({"daily_bonus": {"selection_method": "progressive"}})"));
    // The method takes effect when a cycle is drawn, so the test restarts the cycle after changing
    // the setting.
    engine->RestartCycle();
    EXPECT_EQ(callbacks.cycle.encounteredQuests, (std::vector<uint32_t>{1, 2, 3, 4, 5, 6, 7}));
}

TEST_F(DailyBonus, ABookShortOfQuestsDrawsWhatItHasWithoutHanging)
{
    struct Case {
        int free, other;
        const char* selection;
        size_t drawn;
    };
    // Six slots are for free quests and the seventh for another kind, and neither kind fills in
    // for the other: 4 free and 2 others give 4, not 6. With 7 free and 1 other in progressive
    // order, the seventh quest by hash is still a free one, and the cycle ends at 6.
    const Case cases[] = {
        {4, 2, "random", 4}, {6, 0, "random", 6}, {0, 0, "random", 0}, {4, 2, "progressive", 4}, {7, 1, "progressive", 6},
    };
    for (const Case& c : cases) {
        UseBook(c.free, c.other);
        engine->ReadSettings(Parse(std::string(R"({"daily_bonus": {"selection_method": ")") + c.selection + "\"}}"));
        engine->RestartCycle();
        EXPECT_EQ(callbacks.cycle.encounteredQuests.size(), c.drawn) << c.free << "/" << c.other << " " << c.selection;
    }
}

TEST_F(DailyBonus, TheToggleGatesAvailabilityButNotTheAdvance)
{
    for (const char* toggles : {R"({"toggles": {"daily_bonus": false}})", R"({"toggles": {}})",
                                R"({"toggles": {"daily_bonus": "true"}})"}) {
        // Switching the bonus on before each case makes sure that a false result comes from that
        // case and is not left over from the one before.
        engine->ReadSettings(Parse(R"({"toggles": {"daily_bonus": true}})"));
        engine->ReadSettings(Parse(toggles));
        callbacks.cycle = DailyBonusCycle();
        // The day still advances while the bonus is off, so a cycle is in place when the toggle
        // comes back on. A "toggles" object without the key, or with the string "true", counts as
        // off.
        engine->UpdateDay();
        EXPECT_EQ(callbacks.cycle.currentQuestIndex, 0) << toggles;
        EXPECT_FALSE(engine->IsBonusAvailable()) << toggles;
    }
    // An absent "toggles" keeps the flag.
    engine->ReadSettings(Parse(R"({"toggles": {"daily_bonus": true}})"));
    engine->ReadSettings(Parse(R"({"daily_bonus": {}})"));
    EXPECT_TRUE(engine->IsEnabled());
}

TEST_F(DailyBonus, TheDayAdvancesByTheProgressionMethod)
{
    struct Case {
        const char* method;
        int32_t claimed;
        uint32_t claimedAt, checkedAt;
        int32_t offered; // 0 with consumed -1: a new cycle
    };
    // 23:50, so 600 seconds later is exactly the next midnight and 300 seconds later is still the
    // same date.
    const uint32_t lateNight = kMidnight + 23 * 3600 + 50 * 60;
    // "continuous" moves one quest on a new date, however long the gap. "resetting" does the same
    // until two whole days have passed: 172799 seconds still gives 3, 172800 starts over.
    // "skipping" adds the whole days elapsed: 4 + 2 = 6 is the last index, 4 + 3 = 7 runs past it
    // and starts a new cycle, and 600 seconds add 0.
    const Case cases[] = {
        {"continuous", 2, lateNight, lateNight + 600, 3},
        {"continuous", 2, lateNight, lateNight + 5 * kDay, 3},
        {"continuous", 2, lateNight, lateNight + 300, 2}, // same day: no change
        {"resetting", 2, lateNight, lateNight + 600, 3},
        {"resetting", 2, lateNight, lateNight + 172799, 3},
        {"resetting", 2, lateNight, lateNight + 172800, 0},
        {"skipping", 4, kMidnight + 60, kMidnight + 60 + 3 * kDay, 0},
        {"skipping", 4, kMidnight + 60, kMidnight + 60 + 2 * kDay, 6},
        {"skipping", 2, lateNight, lateNight + 600, 2}, // a new date, but no whole day yet
        {"continuous", 6, lateNight, lateNight + 300, 6},
        {"continuous", 6, lateNight, lateNight + 600, 0},
    };
    for (const Case& c : cases) {
        engine->ReadSettings(Parse(std::string(R"({"daily_bonus": {"progression_method": ")") + c.method + "\"}}"));
        Claimed(c.claimed, c.claimedAt);
        now = c.checkedAt;
        engine->UpdateDay();
        const std::string what = std::string(c.method) + " claimed " + std::to_string(c.claimed) + " +"
            + std::to_string(c.checkedAt - c.claimedAt);
        EXPECT_EQ(callbacks.cycle.currentQuestIndex, c.offered) << what;
        // Every case claims index 2 or higher, so an offered index of 0 can only come from a new
        // cycle.
        const bool restarted = c.offered == 0;
        EXPECT_EQ(callbacks.cycle.consumedIndex, restarted ? -1 : c.claimed) << what;
        // The only gap below 600 seconds is the 300 that stays on the same date. Each longer gap
        // crosses a midnight and is stamped with the time of the check, even when "skipping"
        // leaves the index at 2.
        const bool sameDay = c.checkedAt - c.claimedAt < 600;
        EXPECT_EQ(callbacks.cycle.lastTimestamp, sameDay && !restarted ? c.claimedAt : c.checkedAt) << what;
    }
}

TEST_F(DailyBonus, UnclaimedDaysAreKeptAcrossDates)
{
    Claimed(2, kMidnight + 60);
    // Offered 3 against consumed 2 is a quest still waiting to be claimed. Neither the index nor
    // the timestamp may move until it is, even three dates later.
    callbacks.cycle.currentQuestIndex = 3;
    now = kMidnight + 3 * kDay;
    engine->UpdateDay();
    EXPECT_EQ(callbacks.cycle.currentQuestIndex, 3);
    EXPECT_EQ(callbacks.cycle.lastTimestamp, kMidnight + 60);
}

TEST_F(DailyBonus, SettingsOfTheWrongKindLeaveThePreviousValues)
{
    // Tier names are read in upper or lower case, and "GOLD" gives the same tier as a reward that
    // is not listed.
    engine->ReadSettings(Parse(R"({"daily_bonus": {"selection_method": "progressive", "progression_method": "skipping",
        "reward_tiers": {"gold": "GOLD", "fireball": "SILVER", "eagleEye": "bronze"}}})"));
    EXPECT_EQ(engine->GetRewardTier("gold"), DailyBonusEngine::kTierOther);
    EXPECT_EQ(engine->GetRewardTier("fireball"), DailyBonusEngine::kTierSilver);
    EXPECT_EQ(engine->GetRewardTier("eagleEye"), DailyBonusEngine::kTierBronze);
    EXPECT_EQ(engine->GetRewardTier("lives"), DailyBonusEngine::kTierOther);
    // Method names, unlike tiers, must match in case, so "Random" and "Resetting" are refused. The
    // cases run on one engine without a reset, so the values read above have to survive all of
    // them.
    for (const char* settings : {R"({"daily_bonus": {"selection_method": "Random", "progression_method": "Resetting"}})",
                                 R"({"daily_bonus": {"selection_method": 1, "progression_method": [2]}})",
                                 R"({"daily_bonus": "random"})", "null", "[]"}) {
        engine->ReadSettings(Parse(settings));
        EXPECT_EQ(engine->GetSelectionMethod(), DailyBonusEngine::kSelectionProgressive) << settings;
        EXPECT_EQ(engine->GetProgressionMethod(), DailyBonusEngine::kProgressionSkipping) << settings;
    }
}

TEST_F(DailyBonus, ChecksRunOncePerNineHundredSeconds)
{
    const auto checks = [this](uint32_t _gap) {
        int restarts = 0;
        callbacks.cycle = DailyBonusCycle();
        // A day is more than the check interval, so the first check of each call runs whatever the
        // call before it did.
        now += kDay;
        // Both times are worked out before the loop starts, so assigning now inside the body does
        // not shift the second one.
        for (uint32_t at : {now, now + _gap}) {
            now = at;
            // With a zero timestamp, a check that runs starts a cycle and stamps it with the
            // current time; a skipped check leaves the zero, which is how the two are told apart.
            callbacks.cycle.lastTimestamp = 0;
            engine->Update();
            restarts += callbacks.cycle.lastTimestamp == at;
        }
        return restarts;
    };
    EXPECT_EQ(checks(899), 1);
    EXPECT_EQ(checks(900), 2);
}

TEST_F(DailyBonus, OnlyAFinishedSignInMovesTheLoadedProfilesCycleOn)
{
    // Claimed at 23:50 and looked at from 00:01 on the next date, so an advance is already due.
    // That the index stays at 2 for the other states shows that the state alone holds it back.
    Claimed(2, kMidnight - 600);
    now = kMidnight + 60;
    for (int32_t state : {int32_t(SignInFlow::eSignIn_Syncing), int32_t(SignInFlow::eSignIn_SignedOut)}) {
        engine->OnSignInStateChanged(state);
        EXPECT_EQ(callbacks.cycle.currentQuestIndex, 2) << state;
    }
    engine->OnSignInStateChanged(SignInFlow::eSignIn_Complete);
    EXPECT_EQ(callbacks.cycle.currentQuestIndex, 3) << "the next day is offered at once";
}

TEST_F(DailyBonus, ThePackIsReleasedAtShutdown)
{
    // The pack is loaded through the callbacks and not by the engine, so shutdown has to release
    // it whoever asked for it.
    callbacks.LoadResourcePack(DailyBonusEngine::kResourcePack);
    engine->OnApplicationShutdown();
    EXPECT_EQ(callbacks.loaded.count(DailyBonusEngine::kResourcePack), 0u);
}

} // namespace
} // namespace Kelvane::Fizzgrove
