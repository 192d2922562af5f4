/*
 * Plays authored levels and checks when their objective counts as met, how the counter on the HUD
 * follows it, and how the launcher queue and the end of play react. Many checks keep two things
 * apart: the stats, which change at once, and the shown counter, which waits for an item to fly to
 * the HUD. Such tests call LandFlights first to clear flights under way, and again to see the
 * counter step. Rules reaches into the running level to force a loss reason, a mode or an idle
 * board.
 */
#include "engine/Drawers/TextureDrawer.h"
#include "source/SpecialEvent/LocalEventService.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/audio/AudioManager.h"
#include "source/game/GameTimer.h"
#include "source/game/PuzzleBoardForecaster.h"
#include "source/game/PuzzleBoardManager.h"
#include "source/game/PuzzleBoardModel.h"
#include "source/game/PuzzleBoardView.h"
#include "source/game/base/Cannon.h"
#include "source/game/base/Score.h"
#include "source/game/hud/CollectionAnimationManager.h"
#include "source/game/hud/GameTopHudSection.h"
#include "source/game/hud/LevelHud.h"
#include "source/game/hud/ScoreAnimationList.h"
#include "source/game/hud/ScoreMeter.h"
#include "source/game/tests/PlayedLevelTest.h"
#include "source/gui/HudMeterSlot.h"
#include "source/gui/TextLabel.h"
#include "source/map/ProgressLogic.h"

#include <gtest/gtest.h>

#include <utility>

namespace Kelvane::Fizzgrove {
namespace {

using BubbleType = BubbleBase::BubbleType;

// Objective 0 with five empty top-row cells, the same with six, a timed level
// and a pig level.
constexpr int32_t kFiveEmptyTopCells = 911;
// Met from the start, since six empty cells reach the target of 6; tests that need a finished
// objective play this level, and those that need an open one play the five cell level.
constexpr int32_t kSixEmptyTopCells = 912;
constexpr int32_t kPigLevel = 914;
// Rotating boards: the core and one bubble, the core alone.
constexpr int32_t kCoreAndOneBubble = 915;
constexpr int32_t kCoreAlone = 916;

class GameObjectivesTest : public Testing::PlayedLevelTest {
protected:
};

TEST_F(GameObjectivesTest, TheTopIsClearedWithMoreThanFiveEmptyTopRowCells)
{
    struct Case {
        int32_t level;
        int32_t empty;
        bool reached;
    };
    for (const Case c : {Case{kFiveEmptyTopCells, 5, false}, Case{kSixEmptyTopCells, 6, true}}) {
        Game& game = Play(c.level);
        EXPECT_EQ(game.GetBoardManager()->GetModel().CountEmptyTopRowCells(), c.empty) << c.level;
        EXPECT_EQ(game.IsObjectiveComplete(), c.reached) << c.level;
        EXPECT_EQ(game.GetObjectiveTarget(), 6) << c.level;
        EXPECT_EQ(game.GetObjectiveProgress(), c.empty) << c.level;
        // The HUD shows the same target and count.
        EXPECT_EQ(game.GetHud()->GetObjectiveTarget(), 6) << c.level;
        EXPECT_EQ(game.GetHud()->GetObjectiveValue(), c.empty) << c.level;
    }
}

TEST_F(GameObjectivesTest, PigsAreDownWhenTheCountReachesTheTarget)
{
    Game& game = Play(kPigLevel);
    EXPECT_EQ(game.GetStats().GetStat(6), 1);
    EXPECT_FALSE(game.IsObjectiveComplete());
    struct Case {
        int32_t target;
        int32_t down;
        bool reached;
    };
    // Stat 6 holds the target and stat 7 the pigs down. They are written between calls without
    // running a frame, so the objective has to be worked out from the stats at each query. A
    // target of 0 is met with nothing down.
    for (const Case c : {Case{0, 0, true}, Case{2, 1, false}, Case{2, 2, true}}) {
        game.GetStats().SetStat(6, c.target);
        game.GetStats().SetStat(7, c.down);
        EXPECT_EQ(game.IsObjectiveComplete(), c.reached) << c.target << " " << c.down;
    }
}

// Only the counted objectives the top bar shows without a counter (pigs, collectibles) get
// the gauge beside the board.
TEST_F(GameObjectivesTest, OnlyTheCountedObjectivesWithoutACounterGetTheGauge)
{
    for (const auto& [level, gauge] : {std::pair{kSixEmptyTopCells, false}, std::pair{kTimedLevel, false},
                                       std::pair{kCoreAlone, false}, std::pair{kPigLevel, true}}) {
        Game& game = Play(level);
        EXPECT_EQ(game.GetHud()->GetMeterSlot() != nullptr, gauge) << level;
    }
}

TEST_F(GameObjectivesTest, ARotatingBoardIsClearedAtExactlyOnePlacedBubble)
{
    struct Case {
        int32_t level;
        bool reached;
    };
    // The count runs down to its target here: the core and one bubble make two, still over the
    // target of 1, and the core alone meets it.
    for (const Case c : {Case{kCoreAndOneBubble, false}, Case{kCoreAlone, true}}) {
        Game& game = Play(c.level);
        EXPECT_EQ(game.GetLevelMode(), Game::kModeRotating) << c.level;
        EXPECT_EQ(game.IsObjectiveComplete(), c.reached) << c.level;
        EXPECT_EQ(game.GetObjectiveTarget(), 1) << c.level;
    }
}

TEST_F(GameObjectivesTest, ALossReasonBlocksTheObjectiveUntilAContinueAndEndlessNeverReachesIt)
{
    Game& game = Play(kSixEmptyTopCells);
    // The board already meets the objective, so only the loss reason can make the answer false; it
    // turns true again because the continue lifts that reason.
    Rules().SetLossReason(2);
    EXPECT_FALSE(game.IsObjectiveComplete());
    game.ContinueWithShots(5, 1, false);
    EXPECT_TRUE(game.IsObjectiveComplete());

    // The reached flag is forced on first, so the false below shows that the endless mode
    // outweighs it.
    Rules().SetObjectiveReached(true);
    Rules().SetLevelMode(Game::kModeEndless);
    EXPECT_FALSE(game.IsObjectiveComplete());
}

TEST_F(GameObjectivesTest, ATimedLevelIsWonOnlyOnAnEmptyBoard)
{
    Game& game = Play(kTimedLevel);
    EXPECT_TRUE(game.IsTimedObjective());
    EXPECT_FALSE(game.IsObjectiveComplete());
}

// Rows grown below the sight scroll the board up: its top row leaves for the forecast cell by
// cell, and the counter must not show the passing counts (one of them the target, which
// turns the text green for good).
TEST_F(GameObjectivesTest, TheBoardScrollingItsTopRowAwayLeavesTheCounterOnTheTopRowsCount)
{
    Game& game = Play(kFiveEmptyTopCells);
    PuzzleBoardManager& board = *game.GetBoardManager();
    PuzzleBoardModel& model = board.GetModel();
    // Nine full rows, 3 to 11, bring the board low enough to scroll, while the three rows above
    // keep their authored cells and with them the five gaps in the top row.
    for (int16_t row = 3; row < 12; ++row) {
        for (int16_t column = 0; column < model.GetGridSize().width; ++column)
            model.SetBubbleAt(Game::Cell(column, row), BubbleType{1, 2, 0});
    }
    // Runs until at least one row has shifted and the scroll has come to rest. The cap of 2000
    // frames, 32 seconds in steps of 16 ms, stops a board that never shifts from hanging the test;
    // the assertion after the loop catches that case.
    for (int frame = 0; frame < 2000 && (model.GetForecaster().GetRowShift() < 1 || board.IsScrolling()); ++frame)
        game.Update(16);
    ASSERT_GE(model.GetForecaster().GetRowShift(), 1);
    EXPECT_EQ(game.GetHud()->GetObjectiveValue(), 5);
    const TextLabel* text = game.GetHud()->GetTopSection()->GetObjectiveText();
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text->GetText().GetData(), "5/6");
    // Still yellow: had the counter passed through 6 on the way, the text would have stayed green
    // even though it reads 5/6 again.
    EXPECT_EQ(text->GetColour(), Engine::Colour(uint8_t(255), uint8_t(255), uint8_t(0), uint8_t(255))) << "yellow";
}

TEST_F(GameObjectivesTest, AFlownTopCellNeverCountsPastTheEmptyCells)
{
    Game& game = Play(kSixEmptyTopCells);
    struct Case {
        int32_t before;
        int32_t after;
    };
    // From 3 the delivery steps to 4. From 7, already beyond the six empty cells, it brings the
    // counter back to 6 and not on to 8.
    for (const Case c : {Case{7, 6}, Case{3, 4}}) {
        game.SetObjectiveCounter(c.before);
        game.OnPowerUpDelivered(4, 0);
        EXPECT_EQ(game.GetObjectiveCounter(), c.after) << c.before;
        EXPECT_EQ(game.GetHud()->GetObjectiveValue(), c.after) << c.before;
    }
    // Collectible kinds step only the collect objective's counter.
    game.OnPowerUpDelivered(2, 0);
    EXPECT_EQ(game.GetObjectiveCounter(), 4);
}

TEST_F(GameObjectivesTest, ARescuedCritterStepsTheCollectCounterOnceItsFlightIsOver)
{
    Game& game = Play(kSixEmptyTopCells);
    LandFlights();
    game.GetStats().SetStat(GameStats::kObjectiveType, 4);
    game.SetObjectiveCounter(0);
    CollectionAnimationManager& flights = *game.GetCollectionAnimations();
    flights.LaunchRescued(16, Engine::Vec2(100.0f, 400.0f), 1, false);
    flights.LaunchRescued(18, Engine::Vec2(200.0f, 400.0f), 1, false);
    EXPECT_EQ(game.GetObjectiveCounter(), 0);
    LandFlights();
    EXPECT_EQ(game.GetObjectiveCounter(), 2);
    EXPECT_EQ(game.GetHud()->GetObjectiveValue(), 2);
}

TEST_F(GameObjectivesTest, AClearedTopRowCellFliesAMarkerThatCountsOnlyUpToTheEmptyCells)
{
    Game& game = Play(kFiveEmptyTopCells);
    LandFlights();
    CollectionAnimationManager& flights = *game.GetCollectionAnimations();
    // Two behind the five empty cells, with three markers to fly: 3 + 3 would show 6, which is the
    // target, so the landing has to stop at 5.
    game.SetObjectiveCounter(3);
    // Only the top row flies.
    game.OnTopRowCellCleared(Game::Cell(4, 1), 0);
    EXPECT_EQ(flights.GetInFlightCount(), 0u);
    for (int32_t i = 0; i < 3; ++i)
        game.OnTopRowCellCleared(Game::Cell(short(4 + i), 0), 0);
    EXPECT_EQ(flights.GetInFlightCount(), 3u);
    EXPECT_EQ(game.GetObjectiveCounter(), 3);
    LandFlights();
    EXPECT_EQ(game.GetObjectiveCounter(), 5);

    // A cleared top already shown as cleared flies nothing more.
    Game& cleared = Play(kSixEmptyTopCells);
    LandFlights();
    ASSERT_TRUE(cleared.IsObjectiveComplete());
    cleared.OnTopRowCellCleared(Game::Cell(4, 0), 0);
    EXPECT_EQ(cleared.GetCollectionAnimations()->GetInFlightCount(), 0u);
    // The cell is the same but the counter now reads 5, under the target of 6, so the marker
    // flies: what decides is the number shown, not the board.
    cleared.SetObjectiveCounter(5);
    cleared.OnTopRowCellCleared(Game::Cell(4, 0), 0);
    EXPECT_EQ(cleared.GetCollectionAnimations()->GetInFlightCount(), 1u);
}

TEST_F(GameObjectivesTest, ACaughtPigFliesToTheObjectiveAndStepsItsCounterOnlyOffTheTopRowObjectives)
{
    struct Case {
        int32_t level;
        int32_t stepped;
    };
    // Both levels count the pig and fly it, but only the pig level's counter steps by 1; the top
    // row counter stands for empty cells and stays as it was.
    for (const Case c : {Case{kPigLevel, 1}, Case{kSixEmptyTopCells, 0}}) {
        Game& game = Play(c.level);
        LandFlights();
        const int32_t counter = game.GetObjectiveCounter();
        const int32_t pigs = game.GetStats().GetStat(7);
        game.OnSpawnFallingBubble(Engine::Vec2(320.0f, 600.0f), BubbleType{32, 2, 0}, Engine::Vec2(0.0f, 0.0f), 0.0f);
        ASSERT_FALSE(Rules().Falling().empty());
        game.OnCollected(Rules().Falling().back());
        // Counted as caught at once; the counter waits for the flight.
        EXPECT_EQ(game.GetStats().GetStat(7), pigs + 1) << c.level;
        ASSERT_EQ(game.GetCollectionAnimations()->GetInFlightCount(), 1u) << c.level;
        EXPECT_EQ(game.GetObjectiveCounter(), counter) << c.level;
        LandFlights();
        EXPECT_EQ(game.GetObjectiveCounter(), counter + c.stepped) << c.level;
    }
}

TEST_F(GameObjectivesTest, AStarPassedOnTheMeterLightsWhenItsItemLands)
{
    Game& game = Play(kSixEmptyTopCells);
    LandFlights();
    ScoreMeterView& meter = game.GetHud()->GetTopSection()->GetScoreMeter()->GetView();
    // Full at one stroke, which passes all three star marks in a single call and sends off three
    // items together.
    meter.SetPercent(100.0f);
    // Three stars, and no feather without a guest bird.
    EXPECT_EQ(game.GetCollectionAnimations()->GetInFlightCount(), 3u);
    for (int32_t star = 0; star < 3; ++star)
        EXPECT_FALSE(meter.GetStarOn(star)->IsVisible()) << star;
    LandFlights();
    for (int32_t star = 0; star < 3; ++star)
        EXPECT_TRUE(meter.GetStarOn(star)->IsVisible()) << star;
}

TEST_F(GameObjectivesTest, AClockDeliveryOnATimedLevelResumesTheClockAndLeavesTheShots)
{
    Game& game = Play(kTimedLevel);
    GameTimer& clock = *game.GetLevelTimer();
    clock.ClearPause();
    const uint32_t before = Rules().ShotsLeftWord();
    game.OnPowerUpDelivered(25, 0);
    EXPECT_TRUE(clock.IsRunning());
    EXPECT_EQ(Rules().ShotsLeftWord(), before);

    // Once play has ended a late bonus leaves the clock stopped.
    game.ChangeState(Game::kStateCheckEnded);
    ASSERT_NE(game.GetCurrentStateId(), Game::kStatePlaying);
    // Stopped by hand, so that a clock found running afterwards could only have been resumed by
    // the delivery.
    clock.Stop();
    game.OnPowerUpDelivered(25, 0);
    EXPECT_FALSE(clock.IsRunning());
}

TEST_F(GameObjectivesTest, ACollectibleScoresTwoThousandFliesToTheCounterAndPlaysItsSound)
{
    Game& game = Play(kSixEmptyTopCells);
    AudioManager& audio = AudioManager::GetInstance();
    // The audio manager is shared, so a sound left playing from earlier would make the check below
    // pass without this pop.
    audio.StopSound(313);
    // A placed bubble's cell: its picture is what flies.
    PositionTemplate<short> cell(0, 0);
    const PuzzleBoardView& view = game.GetBoardManager()->GetView();
    // Both loops test the same cell, so the first hit ends them together and leaves its position
    // in cell. With no bubble in the 12 rows of 13 columns the scan ends at column 12, row 11, and
    // the assertion below fails.
    for (short row = 0; row < 12 && view.GetBubbleGraphics(cell) == nullptr; ++row)
        for (short column = 0; column < 13 && view.GetBubbleGraphics(cell) == nullptr; ++column)
            cell = PositionTemplate<short>(column, row);
    ASSERT_NE(view.GetBubbleGraphics(cell), nullptr);
    game.OnCollectiblePopped(cell, 1);
    EXPECT_EQ(game.GetScore()->GetScore(), 2000u);
    EXPECT_EQ(game.GetStats().GetStat(9), 1);
    EXPECT_TRUE(audio.IsSoundPlaying(313));
    EXPECT_EQ(game.GetCollectionAnimations()->GetInFlightCount(), 1u);
    ASSERT_EQ(Rules().ScorePopUps().GetAnimations().size(), 1u);
}

TEST_F(GameObjectivesTest, StoredShotsShowOnTheHudCounter)
{
    Game& game = Play(kSixEmptyTopCells);
    game.SetShotsLeft(7, false);
    EXPECT_EQ(Rules().Hud().GetShotsShown(), 7);
}

class GameTurnsTest : public GameObjectivesTest {
protected:
    // The player's first shot of the level, a blue bubble.
    static void Shoot(Game& _game)
    {
        ShotDescription shot;
        shot.bubble = BubbleType{1, 2, 0};
        _game.OnCannonFired(shot);
    }
};

TEST_F(GameTurnsTest, TheLastShotIsTheReserveBubble)
{
    Game& game = Play(kFiveEmptyTopCells);
    PuzzleBoardManager& board = *game.GetBoardManager();
    const BubbleType reserve{1, 8, 0};
    board.SetReserveEntry(reserve);
    // The count goes down to 1 before the load, because it is this last shot that draws on the
    // reserve instead of the queue.
    game.SetShotsLeft(1, false);
    game.LoadNextBubble(false);
    EXPECT_EQ(board.GetCurrentEntry(), reserve);
    EXPECT_EQ(board.GetReserveEntry(), BubbleBase::kEmptyType);
    EXPECT_EQ(game.GetCannon()->GetLoadedBubble(), reserve);
}

TEST_F(GameTurnsTest, ASwapNeedsMoreThanOneShotUnlessForced)
{
    Game& game = Play(kFiveEmptyTopCells);
    PuzzleBoardManager& board = *game.GetBoardManager();
    game.LoadNextBubble(false);
    game.GetCannon()->RemoveLock(16384);
    // The queue slot, the board's current entry and the cannon are all given the same bubble, so
    // the swap starts from a consistent state. The queue here has two slots, so 1 - index is the
    // other one: 0 gives 1 and 1 gives 0.
    board.SetEntry(BubbleType{1, 2, 0}, board.GetShotQueue().GetCurrentIndex(), false);
    board.SetCurrentEntry(BubbleType{1, 2, 0});
    board.SetEntry(BubbleType{1, 3, 0}, 1 - board.GetShotQueue().GetCurrentIndex(), false);
    game.GetCannon()->SetLoadedBubble(BubbleType{1, 2, 0});

    game.SetShotsLeft(1, false);
    game.OnSwapTouched(false);
    EXPECT_EQ(game.GetCannon()->GetLoadedBubble(), (BubbleType{1, 2, 0}));
    game.OnSwapTouched(true);
    EXPECT_EQ(game.GetCannon()->GetLoadedBubble(), (BubbleType{1, 3, 0}));

    game.GetCannon()->RemoveLock(4);
    game.SetShotsLeft(2, false);
    game.OnSwapTouched(false);
    EXPECT_EQ(game.GetCannon()->GetLoadedBubble(), (BubbleType{1, 2, 0}));
}

// With the three bubbles of "Triple_Swap" a swap turns the ring on, as the bird turns what it
// shows: the next bubble is loaded, the one after it comes next and the swapped one last; the
// swap counts for the day.
TEST_F(GameTurnsTest, ATripleSwapLoadsTheNextBubbleAndTurnsTheRingOn)
{
    // Started before Play so that the level's queue comes up with three slots, which the assertion
    // below confirms.
    LocalEventService::Find()->StartOrExtendEvent("Triple_Swap", 3600, 0);
    Game& game = Play(kFiveEmptyTopCells);
    PuzzleBoardManager& board = *game.GetBoardManager();
    game.GetCannon()->RemoveLock(16384);
    ASSERT_EQ(board.GetQueueEntries().size(), 3u);
    const int32_t current = board.GetShotQueue().GetCurrentIndex();
    const BubbleType ring[] = {{1, 2, 0}, {1, 3, 0}, {1, 4, 0}};
    // Fills the ring from the current slot onwards, wrapping at three: with current at 2 the
    // entries go to slots 2, 0 and 1.
    for (int32_t i = 0; i < 3; ++i)
        board.SetEntry(ring[i], (current + i) % 3, false);
    board.SetCurrentEntry(ring[0]);
    game.GetCannon()->SetLoadedBubble(ring[0]);

    game.OnSwapTouched(false);
    EXPECT_EQ(game.GetCannon()->GetLoadedBubble(), ring[1]);
    std::vector<BubbleType> coming;
    board.CopyOtherEntries(coming);
    EXPECT_EQ(coming, (std::vector<BubbleType>{ring[2], ring[0]}));
    EXPECT_EQ(ProgressLogic::GetInstance().GetPlayer()->GetDailyStat(DailyChallengesSaveData::kDaily_BubblesSwapped), 1);
    // The service is found, not owned, by the test; left running, the event could give later
    // levels a third slot.
    LocalEventService::Find()->StopEvent("Triple_Swap");
}

TEST_F(GameTurnsTest, QuittingBeforeTheFirstShotEndsWithoutALoss)
{
    struct Case {
        bool shoot;
        int32_t state;
    };
    // The two passes differ only in one reported shot: without it the quit skips the lost state
    // and goes straight to the ended one.
    for (const Case c : {Case{false, Game::kStateEnded}, Case{true, Game::kStateLost}}) {
        Game& game = Play(kFiveEmptyTopCells);
        if (c.shoot)
            Shoot(game);
        game.QuitLevel();
        EXPECT_EQ(game.GetCurrentStateId(), c.state) << c.shoot;
    }
}

TEST_F(GameTurnsTest, AMetObjectiveEndsPlayAtTheFirstSettleReport)
{
    Game& game = Play(kSixEmptyTopCells);
    // A goal met before any shot waits for the player's first.
    Rules().SetBoardIdle(false);
    EXPECT_FALSE(game.OnBoardSettled());
    EXPECT_EQ(game.GetCurrentStateId(), Game::kStatePlaying);

    Shoot(game);
    // Bubbles still fall: the board is busy.
    Rules().SetBoardIdle(false);
    // The return value tells whether this report ended play. The board is busy on purpose: once a
    // shot has been fired, a met objective does not wait for it to come to rest.
    EXPECT_TRUE(game.OnBoardSettled());
    EXPECT_EQ(game.GetCurrentStateId(), Game::kStateCheckEnded);
    EXPECT_TRUE(Rules().IsLevelEnding());

    Game& open = Play(kFiveEmptyTopCells);
    Rules().SetBoardIdle(false);
    EXPECT_FALSE(open.OnBoardSettled());
    EXPECT_EQ(open.GetCurrentStateId(), Game::kStatePlaying);
}

TEST_F(GameTurnsTest, AFrameOfPlayOnASettledBoardEndsPlayOnceTheObjectiveIsMet)
{
    for (const bool met : {false, true}) {
        Game& game = Play(met ? kSixEmptyTopCells : kFiveEmptyTopCells);
        Shoot(game);
        // The other way to end play: no settle report is made, and the frame itself finds the
        // board idle and the objective met.
        Rules().SetBoardIdle(true);
        Run(16, 1);
        EXPECT_EQ(game.GetCurrentStateId(), met ? Game::kStateCheckEnded : Game::kStatePlaying) << met;
        EXPECT_EQ(Rules().IsLevelEnding(), met) << met;
    }
}

} // namespace
} // namespace Kelvane::Fizzgrove
