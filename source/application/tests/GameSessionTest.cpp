// The game session's start and end and the return bonus's rules.
#include "source/application/GameSession.h"
#include "source/map/model/WorldDataModel.h"

#include <json/reader.h>
#include <gtest/gtest.h>

#include <memory>

using namespace Kelvane::Fizzgrove;

namespace {

// Checks that a session alternates between started and ended, and that the return bonus is due
// only when absence, earlier sessions and settings agree. Settings enter as JSON text, through
// Parse and ReturnBonusSettings::Read, so reading them is tested along with the rules. Granting
// then writes the read bonuses to a player.
Json::Value Parse(const char* _text)
{
    Json::Value value;
    Json::Reader().parse(_text, value);
    return value;
}

} // namespace

TEST(GameSession, StartsAndEndsOncePerSession)
{
    GameSession session;
    EXPECT_FALSE(session.End());
    EXPECT_TRUE(session.Start());
    EXPECT_FALSE(session.Start());
    EXPECT_TRUE(session.End());
    EXPECT_TRUE(session.Start()) << "a session ended may start again";
}

TEST(GameSession, TheReturnBonusNeedsTheAbsenceASessionBeforeAndTheSettingOn)
{
    struct Case {
        const char* settings;
        int64_t absence;
        int32_t sessions;
        bool due;
    };
    // The default threshold counts as reached at exactly 1209600, so 1209599 is refused. A
    // timeTillBonus of 60 replaces it. Only a real false switches the bonus off: the string "no"
    // leaves it on.
    const Case cases[] = {
        {"{}", 1209600, 3, true},
        {"{}", 1209599, 3, false},
        {"{}", 1209600, 0, false},
        {"null", 1209600, 3, true},
        {R"({"timeTillBonus": 60})", 60, 1, true},
        {R"({"loadFurthestLevel": false})", 1209600, 3, false},
        {R"({"loadFurthestLevel": "no"})", 1209600, 3, true},
        {"{}", GameSession::kLongestAbsence + 1, 3, false},
    };
    // A session answers yes at most once, so each case needs a fresh one.
    for (const Case& c : cases) {
        GameSession session;
        const ReturnBonusSettings settings = ReturnBonusSettings::Read(Parse(c.settings));
        EXPECT_EQ(session.ShouldGrantReturnBonus(settings, c.absence, c.sessions), c.due)
            << c.settings << " absence " << c.absence << " sessions " << c.sessions;
        EXPECT_FALSE(session.ShouldGrantReturnBonus(settings, c.absence, c.sessions))
            << "a second entry of the run never runs it";
    }
}

TEST(GameSession, TheReturnBonusReplacesTheLevelBonusesCountedFromTheFurthestLevel)
{
    const ReturnBonusSettings settings = ReturnBonusSettings::Read(Parse(R"({"levelBonuses": [
        {"furthestLevelPlus": 2, "bubbleBonus": 3, "timeBonus": 0},
        {"furthestLevelPlus": 1, "bubbleBonus": 5},
        {"furthestLevelPlus": 0, "bubbleBonus": -1, "timeBonus": 4},
        {"furthestLevelPlus": 0, "bubbleBonus": 2.5, "timeBonus": 4},
        "not an entry",
        {"furthestLevelPlus": 0, "bubbleBonus": 1, "timeBonus": 10}]})"));
    // Of the six entries the first and the last survive, in their order.
    ASSERT_EQ(settings.bonuses.size(), 2u) << "entries with a missing, negative or fractional member are skipped";

    WorldDataModel world;
    auto player = std::make_unique<TQNPlayer>(world);
    player->SetLevelBonus({7, 9, 9});
    const auto granted = GameSession::GrantReturnBonus(*player, 40, settings);
    // Levels are the furthest level plus each offset: 40 + 2 = 42 and 40 + 0 = 40.
    const std::vector<TQNPlayer::LevelBonus> expected = {{42, 3, 0}, {40, 1, 10}};
    EXPECT_EQ(granted, expected);
    EXPECT_EQ(player->GetLevelBonus(42), (TQNPlayer::LevelBonus{42, 3, 0}));
    EXPECT_EQ(player->GetLevelBonus(7), (TQNPlayer::LevelBonus{7, 0, 0})) << "earlier bonuses are cleared";
}
