/*
 * Plays the boss's turn in a real level and checks how many bubbles the buckets throw, at which
 * cells, how long the phases last and what the hits do to the board. The fixture starts the level
 * and steps it in 16 ms frames until a phase or state is reached, so most tests follow the turn's
 * phase number. Others skip the game loop: they hand an arrival straight to the turn state, or
 * build a single launch bubble and update it by hand against a stand-alone callback. Cells travel
 * between launch bubbles and the turn state packed into one 32-bit integer.
 */
#include "assets/tests/BundleApplication.h"
#include "assets/tests/BundleTesting.h"
#include "engine/Application/Application.h"
#include "engine/Scenegraph/ColouredQuad.h"
#include "engine/Scenegraph/Node.h"
#include "source/game/AILaunchBubble.h"
#include "source/game/AIPlayer.h"
#include "source/game/BossBehaviour.h"
#include "source/game/BubbleAnimations.h"
#include "source/game/BucketRow.h"
#include "source/game/base/Cannon.h"
#include "source/game/GameAIStateBase.h"
#include "source/game/GameInfiniteLevelAIState.h"
#include "source/game/GameStateTable.h"
#include "source/game/PuzzleBoardManager.h"
#include "source/game/PuzzleBoardModel.h"
#include "source/game/actors/ActorBucket.h"
#include "source/game/base/ActorPackBubble.h"
#include "source/game/actors/BucketView.h"
#include "source/game/tests/LevelTesting.h"
#include "source/infinite_level/InfiniteLevelManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

namespace Kelvane::Fizzgrove {
namespace {

using BubbleType = BubbleBase::BubbleType;
using Cell = PositionTemplate<short>;

constexpr const char* kBossLevel = "level_0006";
constexpr uint32_t kLauncherLock = 2;

// Packs x into the low and y into the high 16 bits: (3, 2) gives 0x00020003. Going through
// uint16_t keeps a negative x from spreading its sign bits over y: (-1, 2) gives 0x0002FFFF.
int32_t Encode(Cell _cell)
{
    return int32_t(uint32_t(uint16_t(_cell.x)) | (uint32_t(uint16_t(_cell.y)) << 16));
}

// The node's own origin carried through its local matrix, which gives its place in the parent's
// space.
Engine::Vec2 Position(Engine::Node& _node)
{
    return _node.GetLocalMatrix().TransformPoint(Engine::Vec2(0.0f, 0.0f));
}

class AITurnTest : public Testing::LevelTest {
protected:
    Game& StartBoss()
    {
        Game& game = Start(LoadDetails(kBossLevel, 6));
        PlayIntro();
        return game;
    }

    // The cast is unchecked, so the id must belong to a state derived from GameAIStateBase.
    GameAIStateBase& Turn(Game& _game, int32_t _state)
    {
        return *static_cast<GameAIStateBase*>(_game.GetStateTable()->Get(_state));
    }

    // One frame of the level and of its scene, as the window runs them.
    void Frame(uint32_t _ms)
    {
        m_game->Update(_ms);
        Content::Testing::StepFrame(_ms, *m_screen);
    }

    // 16 ms frames until the condition holds; false after a generous deadline.
    bool RunUntil(const std::function<bool()>& _done)
    {
        // At most 3000 frames of 16 ms, 48 seconds of game time. The condition is tested before
        // each frame, so one that already holds costs no time, and once more after the last.
        for (int frame = 0; frame < 3000; ++frame) {
            if (_done())
                return true;
            Frame(16);
        }
        return _done();
    }

    // The bubbles a turn may aim at: the model's matches for the pattern, less those whose group
    // is not in play. The tests derive the expected number of throws from this list, so it has to
    // agree with the turn's own choice.
    std::vector<ActorPackBubble*> Candidates(Game& _game)
    {
        PuzzleBoardModel& model = _game.GetBoardManager()->GetModel();
        std::vector<ActorPackBubble*> plain;
        model.FindBubbles(plain, {1, -1, 0, 0}, false);
        std::erase_if(plain, [&](ActorPackBubble* _bubble) { return !model.IsGroupInPlay(_bubble); });
        return plain;
    }
};

TEST_F(AITurnTest, BucketsThrowInPassesAtDifferentTargetsAndNeverMoreThanTheCandidates)
{
    Game& game = StartBoss();
    const size_t buckets = size_t(game.GetBucketRow()->GetBucketCount());
    ASSERT_GE(buckets, 3u);
    // Counted once and used for both rounds, so the first round must leave the number of
    // candidates as it was. With more than 5 of them, the round of 5 is limited by the shot count
    // and the round of 1000 by the candidates.
    const size_t candidates = Candidates(game).size();
    ASSERT_GT(candidates, 5u);
    for (const uint32_t count : {5u, 1000u}) {
        SCOPED_TRACE(count);
        game.GetAIPlayer()->GetBehaviour().numberShotsFired.current = count;
        // The stat is cleared for each round, otherwise the second would add to the first one's
        // throws.
        game.GetStats().SetStat(12, 0);
        game.ChangeState(Game::kStateBossTurn);
        GameAIStateBase& turn = Turn(game, Game::kStateBossTurn);
        ASSERT_TRUE(RunUntil([&] { return turn.GetPhase() >= 5; }));
        const auto& thrown = turn.GetLaunchBubbles();
        const size_t expected = std::min<size_t>(count, candidates);
        ASSERT_EQ(thrown.size(), expected);
        EXPECT_EQ(game.GetStats().GetStat(12), int32_t(expected));
        std::set<ActorBucket*> firstPass;
        std::set<int32_t> targets;
        for (size_t i = 0; i < thrown.size(); ++i) {
            const auto* bubble = static_cast<const BucketLaunchBubble*>(thrown[i]);
            // The first throws, one per bucket, form the first pass. If a bucket came up twice
            // among them the set would be smaller than the smaller of the bucket and throw counts.
            if (i < buckets)
                firstPass.insert(bubble->GetBucket());
            targets.insert(bubble->GetTargetCell());
        }
        // Every bucket throws once before any throws twice.
        EXPECT_EQ(firstPass.size(), std::min(buckets, expected));
        // A set drops duplicates, so equal sizes mean no cell was aimed at twice.
        EXPECT_EQ(targets.size(), expected);
        // Leaves the turn before its end, so the next round enters it anew.
        game.ChangeState(Game::kStatePlaying);
    }
}

TEST_F(AITurnTest, TheFlashHoldsThenFadesAndTheTurnEndsBackInPlayWithTheTargetsConverted)
{
    Game& game = StartBoss();
    BossBehaviour& schedule = game.GetAIPlayer()->GetBehaviour();
    schedule.numberShotsFired.current = 4;
    const BubbleType thrown = BubbleBase::FromLevelCode(11);
    schedule.possibleBubbleTypes.current = thrown;

    game.StartBossTurn();
    GameAIStateBase& turn = Turn(game, Game::kStateBossTurn);
    EXPECT_NE(game.GetCannon()->GetLockMask() & kLauncherLock, 0u);
    ASSERT_TRUE(RunUntil([&] { return turn.GetPhase() == 3; }));
    EXPECT_TRUE(game.GetFlashGroup()->IsVisible());
    std::vector<float> alphas;
    // The sample limit keeps a flash that never ends from hanging the test.
    while (turn.GetPhase() == 3 && alphas.size() < 10) {
        game.Update(100);
        alphas.push_back(game.GetFlashQuad()->GetAlpha());
    }
    // One value per 100 ms step: two at full strength, three falling by a quarter, and a sixth in
    // which the phase ends, the group is hidden and the alpha is back at 1 for the next flash.
    EXPECT_EQ(alphas, (std::vector<float>{1.0f, 1.0f, 0.75f, 0.5f, 0.25f, 1.0f}));
    EXPECT_FALSE(game.GetFlashGroup()->IsVisible());

    ASSERT_TRUE(RunUntil([&] { return turn.GetPhase() >= 5; }));
    std::vector<Cell> targets;
    for (const AILaunchBubbleBase* bubble : turn.GetLaunchBubbles()) {
        const int32_t cell = static_cast<const BucketLaunchBubble*>(bubble)->GetTargetCell();
        // The reverse of Encode: 0x00020003 gives x 3 and y 2. The cells are copied now because
        // they are checked only after the turn is over.
        targets.push_back(Cell(int16_t(cell & 0xFFFF), int16_t(cell >> 16)));
    }
    ASSERT_EQ(targets.size(), 4u);
    ASSERT_TRUE(RunUntil([&] { return game.GetCurrentStateId() == Game::kStatePlaying; }));
    for (const Cell cell : targets) {
        const ActorPackBubble* bubble = game.GetBoardManager()->GetModel().GetPackBubbleAt(cell);
        ASSERT_NE(bubble, nullptr);
        EXPECT_EQ(bubble->GetType(), thrown);
    }
    // The end of the turn has to undo its start: the launcher lock is released, the AI is free,
    // and the countdown to the next turn is full again.
    EXPECT_EQ(game.GetCannon()->GetLockMask() & kLauncherLock, 0u);
    EXPECT_FALSE(game.GetAIPlayer()->IsBusy());
    EXPECT_EQ(schedule.shotsUntilTurn, int32_t(schedule.playerShotsBeforeTurn.current));
}

TEST_F(AITurnTest, SettlingWaitsForRunningBubbleAnimationsAtMost1500Ms)
{
    Game& game = StartBoss();
    // Started before the turn, so that the settling phase finds an animation to wait for.
    game.GetBubbleAnimations()->CreateFlightAnimator({1, 1, 0, 0}, Engine::Vec2(0.0f, 0.0f),
                                                     Engine::Vec2(10.0f, 10.0f), 1.0f, 1.0f, 0.0f, 100.0f);
    game.ChangeState(Game::kStateBossTurn);
    GameAIStateBase& turn = Turn(game, Game::kStateBossTurn);
    ASSERT_TRUE(RunUntil([&] { return turn.GetPhase() == 2; }));
    uint32_t settled = 0;
    while (turn.GetPhase() == 2 && settled < 5000) {
        Frame(16);
        settled += 16;
    }
    EXPECT_EQ(turn.GetPhase(), 3);
    EXPECT_GE(settled, GameAIStateBase::kSettleMs);
    // Time moves in 16 ms steps, so the phase may end up to one step late. With a limit of 1500,
    // 94 frames make 1504, which is within the range.
    EXPECT_LT(settled, GameAIStateBase::kSettleMs + 16);
}

TEST_F(AITurnTest, ArrivingBubblesConvertOnlyPlainColouredTargets)
{
    Game& game = StartBoss();
    game.ChangeState(Game::kStateBossTurn);
    GameAIStateBase& turn = Turn(game, Game::kStateBossTurn);
    PuzzleBoardModel& model = game.GetBoardManager()->GetModel();
    struct Case {
        const char* name;
        BubbleType thrown;
        // The target's colour is kept.
        bool keepsColour;
        // Whether the hit converts the target at all; when false, the target must stay exactly as
        // it was.
        bool changes;
        bool ringChanges;
    };
    const Case cases[] = {
        {"cloud", {1, 1, 2048, 0}, true, true, false},
        {"honey", {1, 1, 0x20000, 0}, true, true, false},
        {"bomb", BubbleBase::FromLevelCode(11), false, true, false},
        {"blocker", {43, 0, 0, 0}, false, false, false},
        {"spreading", {36, 0, 0x100, 0}, false, true, true},
    };
    // The cases share one board and each conversion stays on it, so the candidates are gathered
    // afresh every time.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A target away from the others' rings, with plain bubbles around it.
        std::vector<ActorPackBubble*> plain = Candidates(game);
        ActorPackBubble* target = nullptr;
        PuzzleBoardModel::Cells ring;
        for (ActorPackBubble* candidate : plain) {
            ring.Clear();
            model.GetCellsInRings(candidate->m_cell, 1, ring);
            size_t plainAround = 0;
            for (const Cell cell : ring) {
                const ActorPackBubble* around = model.GetPackBubbleAt(cell);
                plainAround += !(cell == candidate->m_cell) && around != nullptr && around->GetType().kind == 1 && around->GetType().flags == 0;
            }
            // All six neighbours must be plain, so that a spreading hit has a full ring to convert
            // and the count below starts from none.
            if (plainAround >= 6) {
                target = candidate;
                break;
            }
        }
        ASSERT_NE(target, nullptr);
        const Cell cell = target->m_cell;
        const BubbleType before = target->GetType();
        // Calls the arrival callback directly, without a flight, so only the conversion rule is
        // under test.
        turn.OnBossLaunchBubble(Encode(cell), c.thrown);
        const BubbleType after = model.GetPackBubbleAt(cell)->GetType();
        if (!c.changes) {
            EXPECT_EQ(after, before);
            continue;
        }
        EXPECT_EQ(after.kind, c.thrown.kind);
        EXPECT_EQ(after.flags, c.thrown.flags);
        // Cloud and honey lay their flags over the target's own colour, while the bomb and the
        // spreading bubble bring theirs along.
        EXPECT_EQ(after.colour, c.keepsColour ? before.colour : c.thrown.colour);
        size_t ringConverted = 0;
        for (const Cell around : ring) {
            const ActorPackBubble* bubble = model.GetPackBubbleAt(around);
            ringConverted += !(around == cell) && bubble != nullptr && bubble->GetType().kind == c.thrown.kind &&
                             bubble->GetType().flags == c.thrown.flags;
        }
        EXPECT_EQ(ringConverted >= 6, c.ringChanges) << ringConverted;
        // A converted bubble is no longer a target.
        const BubbleType again = model.GetPackBubbleAt(cell)->GetType();
        // A second arrival, plain and of colour 2, must bounce off without changing kind, colour
        // or flags.
        turn.OnBossLaunchBubble(Encode(cell), {1, 2, 0, 0});
        EXPECT_EQ(model.GetPackBubbleAt(cell)->GetType(), again);
    }
}

TEST(EndlessTurn, ThrowsByProgressDivisorAndMultiplier)
{
    struct Case {
        int32_t progress;
        uint32_t divisor;
        int32_t multiplier;
        uint32_t thrown;
    };
    // 7 / 3 gives 2, times 2 is 4. Progress 0 still counts as one step, so 1 times 2 is 2. A
    // divisor of 0 acts as 1 and leaves 7. A negative product, 333 times -1, ends at 0 and does
    // not wrap to a huge unsigned count.
    for (const Case c : {Case{7, 3, 2, 4}, Case{0, 3, 2, 2}, Case{7, 0, 1, 7}, Case{1000, 3, -1, 0}})
        EXPECT_EQ(GameInfiniteLevelAIState::LaunchCountFor(c.progress, c.divisor, c.multiplier), c.thrown)
            << c.progress << "/" << c.divisor << " x" << c.multiplier;
}

// Answers the cell position the flight aims at and records the arrival.
class Target final : public IBossLaunchBubbleCB {
public:
    // Ignores the cell and returns the end point, so a test must set that before the flight
    // starts.
    Engine::Vec2 GetCellPosition(int32_t) override { return end; }
    void OnBossLaunchBubble(int32_t _cell, const BubbleType&) override { arrived.push_back(_cell); }

    Engine::Vec2 end{0.0f, 0.0f};
    std::vector<int32_t> arrived;
};

TEST_F(AITurnTest, ThrownBubblesFlyAtOnePixelPerMillisecondToTheCellCentre)
{
    Game& game = StartBoss();
    ActorBucket* bucket = game.GetBucketRow()->GetBucket(0);
    BucketView* view = bucket->GetBucketView();
    Engine::SharedPtr<Engine::Node> layer(new Engine::Node());
    Target target;
    const Engine::Vec3 hand = view->GetAnimationRoot()->GetWorldTransform().TransformPoint(Engine::Vec3(0, 0, 0));
    // The bubble leaves 100 px below the hand; the cell is 300 px above that.
    target.end = Engine::Vec2(hand.x, hand.y + 100.0f - 300.0f);

    // The endless bubble runs through the bucket's animations without their events.
    InfiniteLevelLaunchBubble endless(&target, bucket, layer.Get(), {1, 2, 0, 0}, {}, 7, 0, 0);
    // Updates of 0 ms carry the bubble through its early phases to the flight without spending any
    // flight time.
    endless.Update(0);
    endless.Update(0);
    ASSERT_EQ(endless.GetPhase(), 6);
    EXPECT_EQ(view->GetAnimationManager()->GetImplementation()->GetCurrentGroup(), 13);
    EXPECT_FLOAT_EQ(endless.GetFlightTime(), 300.0f);
    // Halfway through 300 ms, 150 px remain. The bubble rises towards a smaller y, so it is still
    // 150 above the end value.
    endless.Update(150);
    EXPECT_NEAR(Position(*endless.GetNode()).y, target.end.y + 150.0f, 0.01f);
    endless.Update(149);
    EXPECT_TRUE(endless.IsRunning());
    // 299 ms have passed and this step overshoots to 309. The bubble must still stop exactly on
    // the cell, report the arrival once and leave its layer.
    endless.Update(10);
    EXPECT_FALSE(endless.IsRunning());
    EXPECT_EQ(target.arrived, std::vector<int32_t>{7});
    EXPECT_EQ(Position(*endless.GetNode()).x, target.end.x);
    EXPECT_EQ(Position(*endless.GetNode()).y, target.end.y);
    EXPECT_EQ(endless.GetNode()->GetParent(), nullptr);
}

TEST_F(AITurnTest, ABossBubbleWaitsForItsBucketAndGivesUpOnAnEventThatNeverComes)
{
    Game& game = StartBoss();
    ActorBucket* bucket = game.GetBucketRow()->GetBucket(1);
    BucketView* view = bucket->GetBucketView();
    ActorBucket* quiet = game.GetBucketRow()->GetBucket(2);
    Engine::SharedPtr<Engine::Node> layer(new Engine::Node());
    Target target;

    // Keeps the bucket busy, so the new bubble has to stay in phase 1 until this animation is
    // over.
    view->PlayAnimation(12);
    ASSERT_TRUE(view->IsAnimating());
    BossLaunchBubble boss(&target, bucket, layer.Get(), {1, 2, 0, 0}, {}, 3, 0, 0);
    boss.Update(16);
    EXPECT_EQ(boss.GetPhase(), 1);
    // The bucket finishes, then winds up; its event 10 moves the bubble on.
    ASSERT_TRUE(RunUntil([&] {
        // The game does not know this bubble, so the condition itself updates it; the frame that
        // RunUntil runs afterwards moves the bucket's animation.
        boss.Update(16);
        return boss.GetPhase() >= 3;
    }));

    // A bucket that never reports its throw is waited for 10 s at most.
    BossLaunchBubble stuck(&target, quiet, layer.Get(), {1, 2, 0, 0}, {}, 4, 0, 0);
    // From here no frame is run, so the bucket's animation stands still and its event cannot
    // arrive.
    stuck.Update(16);
    ASSERT_EQ(stuck.GetPhase(), 2);
    // The capture lasts until GetCapturedStderr, so the checks in between are EXPECTs: a failing
    // ASSERT would return with stderr still captured.
    testing::internal::CaptureStderr();
    // One millisecond short of the limit the bubble must still wait; the next one lets it go on.
    stuck.Update(BucketLaunchBubble::kEventWaitMs - 1);
    EXPECT_EQ(stuck.GetPhase(), 2);
    stuck.Update(1);
    EXPECT_EQ(stuck.GetPhase(), 3);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("event 10 never came"), std::string::npos) << log;
}

} // namespace
} // namespace Kelvane::Fizzgrove
