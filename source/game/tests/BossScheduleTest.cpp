/*
 * Writes small behaviour files, builds a BossBehaviour from them by name and compares its lists,
 * current entries and turn countdown with values worked out by hand. A file has to be written
 * before the object that reads it is constructed. The last test feeds player shots to an AIPlayer,
 * with TurnRecorder in place of the game: the shot that uses up the countdown asks for a turn, and
 * EndTurn loads the next count. TearDown removes the folder, so one test's "default" does not
 * reach the next.
 */
#include "assets/tests/BundleTesting.h"
#include "engine/Scenegraph/Node.h"
#include "source/game/AIPlayer.h"
#include "source/game/BossBehaviour.h"
#include "source/game/IAIPlayerCB.h"
#include "source/game/tests/LevelTesting.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

namespace Kelvane::Fizzgrove {
namespace {

using BubbleType = BubbleBase::BubbleType;

// Behaviour files written to the documents, which are searched before the bundle.
class BossScheduleTest : public Testing::LevelTest {
protected:
    void TearDown() override
    {
        std::filesystem::remove_all(Content::Testing::DocumentsPath("boss_behaviours"));
        LevelTest::TearDown();
    }

    // Replaces a file of the same name. The folder is made first because std::ofstream creates
    // none, and the temporary stream closes at the end of its statement, so the text can be read
    // straight afterwards.
    static void Write(const std::string& _name, const std::string& _text)
    {
        const std::string path = Content::Testing::DocumentsPath("boss_behaviours/" + _name + ".itx");
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path) << _text;
    }
};

// Counts the turns asked for and ends each at once, as the boss turn does.
class TurnRecorder final : public IAIPlayerCB {
public:
    void OnAITurnPending() override {}
    void OnAITurnFinished() override { ++finished; }
    void StartBossTurn() override { turnAtShot.push_back(shots); }

    int32_t shots = 0;
    int32_t finished = 0;
    std::vector<int32_t> turnAtShot;
};

TEST_F(BossScheduleTest, ListsReadFromTheFileWithTheirDefaults)
{
    Write("default", R"({"player_shots_before_turn": [7]})");
    // Both zeros are dropped, which leaves an empty list. That takes the built-in 5 and not the 7
    // of the default file, which is there to tell the two fallbacks apart.
    Write("zeros", R"({"player_shots_before_turn": [0, 0], "number_shots_fired": []})");
    // Of the shots, 2 stays, "3" and 4.5 are no integers, -1 wraps to 4294967295 and 0 is dropped.
    // The six bubble entries likewise yield just two, the first being 5 taken as a colour of kind
    // 1.
    Write("mixed", R"({"player_shots_before_turn": [2, "3", 4.5, -1, 0], "randomise_player_shots": "true",
                       "number_shots_fired": [3], "possible_bubble_types": [5, 0, 255, "", "cloudy", true]})");
    Write("names", R"({"possible_bubble_types": ["honey", "Honey", "bomb"]})");
    Write("array", R"([1, 2, 3])");
    const BubbleType cloudAqua{1, 1, 2048, 0};
    struct Case {
        const char* name;
        std::vector<uint32_t> shots;
        std::vector<uint32_t> fired;
        std::vector<BubbleType> bubbles;
    };
    const Case cases[] = {
        {"zeros", {5}, {5}, {cloudAqua}},
        // Non-integers and 0 are skipped, negatives kept; a string flag is false.
        {"mixed", {2, uint32_t(-1)}, {3}, {{1, 5, 0, 0}, cloudAqua}},
        // Names are exact: another letter case is the default bubble.
        {"names", {5}, {5}, {{1, 1, 0x20000, 0}, cloudAqua, BubbleBase::FromLevelCode(11)}},
        // Missing, not an object, or not a plain name: the default file.
        {"absent", {7}, {5}, {cloudAqua}},
        {"array", {7}, {5}, {cloudAqua}},
        {"../boss_behaviours/zeros", {7}, {5}, {cloudAqua}},
        {"", {7}, {5}, {cloudAqua}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BossBehaviour behaviour(c.name);
        EXPECT_EQ(behaviour.playerShotsBeforeTurn.entries, c.shots);
        EXPECT_FALSE(behaviour.playerShotsBeforeTurn.randomise);
        EXPECT_EQ(behaviour.numberShotsFired.entries, c.fired);
        EXPECT_EQ(behaviour.possibleBubbleTypes.entries, c.bubbles);
        // The countdown is already loaded by the constructor, with 2 for "mixed" as an example.
        EXPECT_EQ(behaviour.shotsUntilTurn, int32_t(c.shots.front()));
        EXPECT_EQ(behaviour.possibleBubbleTypes.current, c.bubbles.front());
    }

    // Without a readable default every list keeps its own default.
    Write("default", "{ not json");
    const BossBehaviour fallback("absent");
    EXPECT_EQ(fallback.playerShotsBeforeTurn.entries, std::vector<uint32_t>{5});
    EXPECT_EQ(fallback.numberShotsFired.entries, std::vector<uint32_t>{5});
    EXPECT_EQ(fallback.possibleBubbleTypes.entries, std::vector<BubbleType>{cloudAqua});
}

TEST_F(BossScheduleTest, RefusedNamesAreLogged)
{
    testing::internal::CaptureStderr();
    const BossBehaviour behaviour("../x");
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("boss behaviour \"../x\": not a plain name"), std::string::npos) << log;
}

TEST_F(BossScheduleTest, ThrownKindOneColoursFollowTheColoursOfThePlay)
{
    Write("honey", R"({"possible_bubble_types": ["honey", "bomb", "purple"]})");
    BossBehaviour behaviour("honey");
    // Colour 1 maps to 4, so the honey bubble turns from {1, 1, 0x20000, 0} into {1, 4, 0x20000,
    // 0}. The current entry has to change along with the list it was taken from.
    behaviour.RemapColours({{1, 4}});
    EXPECT_EQ(behaviour.possibleBubbleTypes.current, (BubbleType{1, 4, 0x20000, 0}));
    // Other kinds keep theirs; a colour the map lacks becomes 0.
    EXPECT_EQ(behaviour.possibleBubbleTypes.entries[1], BubbleBase::FromLevelCode(11));
    EXPECT_EQ(behaviour.possibleBubbleTypes.entries[2].colour, 0);
}

TEST_F(BossScheduleTest, RandomisedListsDrawEveryTurnStartingWithTheFirst)
{
    Write("random", R"({"number_shots_fired": [1, 2, 3], "randomise_shots_fired": true})");
    std::set<uint32_t> firsts;
    std::set<uint32_t> later;
    for (unsigned seed = 1; seed <= 20; ++seed) {
        // Seeded before construction because the constructor makes the first draw. A list read in
        // order would begin with 1 for all 20 seeds, and firsts would then hold just {1}.
        std::srand(seed);
        BossBehaviour behaviour("random");
        firsts.insert(behaviour.numberShotsFired.current);
        for (int turn = 0; turn < 10; ++turn) {
            behaviour.Advance();
            later.insert(behaviour.numberShotsFired.current);
        }
    }
    EXPECT_EQ(firsts, (std::set<uint32_t>{1, 2, 3}));
    EXPECT_EQ(later, (std::set<uint32_t>{1, 2, 3}));
}

TEST_F(BossScheduleTest, PlayerShotsCountDownToEachTurnAndStopAfterTheLevelEnds)
{
    Write("steps", R"({"player_shots_before_turn": [3, 2]})");
    // The layer and the recorder are declared ahead of the boss, which gets plain pointers to
    // them, so they are destroyed after it.
    Engine::SharedPtr<Engine::Node> layer(new Engine::Node());
    TurnRecorder recorder;
    AIPlayer boss(&recorder, nullptr, "steps", layer.Get(), 1);
    const auto shoot = [&](int32_t _count) {
        for (int32_t i = 0; i < _count; ++i) {
            ++recorder.shots;
            const bool wasBusy = boss.IsBusy();
            boss.OnPlayerShot();
            if (!wasBusy && boss.IsBusy())
                boss.EndTurn();
        }
    };
    // The list [3, 2] gives turns at shot 3 and at 3 + 2 = 5; its last entry then repeats, which
    // gives 7 and 9.
    shoot(9);
    EXPECT_EQ(recorder.turnAtShot, (std::vector<int32_t>{3, 5, 7, 9}));
    EXPECT_EQ(recorder.finished, 4);

    // While a turn is asked for, shots do not count.
    boss.OnPlayerShot();
    // The countdown stood at 2, so this shot and the one before it open a fifth turn. That turn is
    // held open, and the five shots that follow leave the countdown at 0 instead of taking it
    // below.
    boss.OnPlayerShot();
    ASSERT_TRUE(boss.IsBusy());
    for (int i = 0; i < 5; ++i)
        boss.OnPlayerShot();
    EXPECT_EQ(boss.GetBehaviour().shotsUntilTurn, 0);
    boss.EndTurn();
    EXPECT_EQ(boss.GetBehaviour().shotsUntilTurn, 2);

    boss.m_stopped = true;
    // Six shots at a count of 2 would open three more turns. The five recorded are the four from
    // the first nine shots and the one held open above.
    shoot(6);
    EXPECT_EQ(recorder.turnAtShot.size(), 5u);
    EXPECT_EQ(boss.GetBehaviour().shotsUntilTurn, 2);
}

} // namespace
} // namespace Kelvane::Fizzgrove
