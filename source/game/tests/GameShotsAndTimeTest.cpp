/*
 * Plays levels and checks how the remaining shots, the level clock, the launcher locks and the
 * bubble queue affect one another. A test starts a level with Play, changes the Game or its parts
 * directly, then reads the outcome back through the Game's getters and through Rules(), which
 * reaches state such as the stored shot word, the loss reason and the actors fired. On a
 * shot-limited level the shot count is stored; on a timed level it is derived from the clock, so
 * the two kinds are checked separately. Setup order matters: locks, queue entries and shot counts
 * must be in place before a firing or an end check, because those calls read them.
 */
#include "source/TQNUsers/TQNPlayer.h"
#include "source/audio/AudioManager.h"
#include "source/game/FireRemainingShots.h"
#include "source/game/GameTimer.h"
#include "source/game/PuzzleBoardManager.h"
#include "source/game/actors/ActorFallingBubble.h"
#include "source/game/base/Cannon.h"
#include "source/game/base/Score.h"
#include "source/game/hud/AngerMeter.h"
#include "source/game/hud/GameInfoView.h"
#include "source/game/hud/LevelHud.h"
#include "source/game/hud/ShotsLeftCounter.h"
#include "source/game/tests/PlayedLevelTest.h"
#include "source/map/ProgressLogic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace Kelvane::Fizzgrove {
namespace {

using BubbleType = BubbleBase::BubbleType;

// The tests count on this level starting with 3 shots and a launcher queue of 2 entries.
constexpr int32_t kShotLimitedLevel = 911;
constexpr int32_t kThudoPowerTutorial = 21;
// Counts as a boost: firing it costs no shot, and while it waits in the queue a level without
// shots stays open.
const BubbleType kFireball{6, 0, 0};

class GameShotsTest : public Testing::PlayedLevelTest {
protected:

    // Builds a shot straight up the screen, where y grows downwards. With _extra at 2 the added
    // directions lean left and then right; a third would repeat the right one.
    static ShotDescription Shot(const BubbleType& _bubble, uint32_t _extra = 0)
    {
        ShotDescription shot;
        shot.origin = Engine::Vec2(320.0f, 905.0f);
        shot.direction = Engine::Vec2(0.0f, -1.0f);
        shot.bubble = _bubble;
        for (uint32_t i = 0; i < _extra; ++i)
            shot.extraDirections.push_back(Engine::Vec2(i == 0 ? -0.5f : 0.5f, -0.8f));
        // The count is kept apart from the vector, so both have to be filled to the same number.
        shot.extraCount = _extra;
        return shot;
    }

    // Empties the launcher queue's entries but the loaded one, for tests that need no boost in it.
    static void QueueOnlyPlainBubbles(Game& _game)
    {
        // Works on the whole queue, the loaded entry included: a boost becomes the plain bubble
        // {1, 2, 0}, other entries stay, and the queue keeps its size.
        PuzzleBoardManager* board = _game.GetBoardManager();
        for (size_t i = 0; i < board->GetQueueEntries().size(); ++i)
            if (BubbleBase::IsBoostShotKind(board->GetQueueEntries()[i]))
                board->SetEntry(BubbleType{1, 2, 0}, int32_t(i), false);
    }
};

TEST_F(GameShotsTest, ShotsLeftAreHeldMaskedAndNeverBelowZero)
{
    Game& game = Play(kShotLimitedLevel);
    EXPECT_EQ(game.GetShotsLeft(), 3);
    // The stored word has to differ from the plain number, while GetShotsLeft still gives 3.
    EXPECT_NE(Rules().ShotsLeftWord(), 3u);
    game.SetShotsLeft(-1, false);
    EXPECT_EQ(game.GetShotsLeft(), 0);
    game.SetShotsLeft(7, false);
    // The two HUD values exclude each other: here the shots show and the time reads 0, and on a
    // timed level it is the other way round.
    EXPECT_EQ(game.GetShotsForDisplay(), 7);
    EXPECT_EQ(game.GetTimeLeftForHud(), 0);
}

TEST_F(GameShotsTest, OnATimedLevelTheShotsFollowTheClockInWholeSeconds)
{
    Game& game = Play(kTimedLevel);
    GameTimer& clock = *game.GetLevelTimer();
    // 30 seconds plus 999 ms, so that dividing by 1000 still gives 30 during the whole first
    // second.
    EXPECT_EQ(clock.GetTime(), 30999u);
    struct Case {
        uint32_t ms;
        int32_t shots;
    };
    // Whole seconds are rounded down: 999 ms gives 0 shots, 1000 ms gives 1, and 14999 ms gives 14
    // rather than 15.
    for (const Case c : {Case{999, 0}, Case{1000, 1}, Case{14999, 14}}) {
        clock.SetTime(c.ms);
        EXPECT_EQ(game.GetShotsLeft(), c.shots) << c.ms;
        EXPECT_EQ(game.GetTimeLeftForHud(), c.shots) << c.ms;
        EXPECT_EQ(game.GetShotsForDisplay(), 0) << c.ms;
    }
}

TEST_F(GameShotsTest, TheTimedClockRunningOutEmptiesTheShotsOnlyDuringPlay)
{
    Game& game = Play(kTimedLevel);
    GameTimer& clock = *game.GetLevelTimer();
    game.SetShotsLeft(0, false);
    // The raw word for zero is the reference, because on a timed level GetShotsLeft answers from
    // the clock and would not show whether the stored count was cleared.
    const uint32_t none = Rules().ShotsLeftWord();
    const auto runOut = [&] {
        game.SetShotsLeft(5, false);
        clock.SetTime(1500);
        clock.ClearPause();
        clock.Start();
        // 1500 - 600 leaves 900 ms. That is less than a whole second, so the clock already counts
        // as run out and stops.
        clock.Update(600);
        ASSERT_FALSE(clock.IsRunning());
    };
    runOut();
    EXPECT_EQ(Rules().ShotsLeftWord(), none);

    // Outside play the same run-out must leave the stored 5 alone, so the word no longer matches
    // the one for zero.
    game.ChangeState(Game::kStateCheckEnded);
    runOut();
    EXPECT_NE(Rules().ShotsLeftWord(), none);
}

TEST_F(GameShotsTest, AddedTimeKeepsTheWholeSecondsAndRefillsALauncherThatRanOut)
{
    Game& game = Play(kTimedLevel);
    GameTimer& clock = *game.GetLevelTimer();
    clock.SetTime(4500);
    game.AddTime(10);
    // 4500 ms holds 4 whole seconds; with 10 more that is 14, and the clock is set to 14 * 1000 +
    // 999. The old remainder of 500 ms is not carried over.
    EXPECT_EQ(clock.GetTime(), 14999u);
    EXPECT_EQ(game.GetStats().GetStat(58), 10);
    // Armed again, held for the bird.
    EXPECT_TRUE(clock.IsPaused());

    // Run out: every slot emptied, then the continue's seconds refill it.
    PuzzleBoardManager& board = *game.GetBoardManager();
    // 400 ms is no whole second, so the 15 seconds of the continue below give exactly 15999.
    clock.SetTime(400);
    for (size_t i = 0; i < board.GetQueueEntries().size(); ++i)
        board.SetEntry(BubbleBase::kEmptyType, int32_t(i), false);
    Rules().SetBoardIdle(false);
    Rules().SetLossReason(4);
    EXPECT_TRUE(game.ContinueWithTime(15, 3));
    EXPECT_EQ(clock.GetTime(), 15999u);
    for (const BubbleType& entry : board.GetQueueEntries())
        EXPECT_NE(entry, BubbleBase::kEmptyType);
    // The second argument of the continue names the power-up whose use is counted, so 3 reads back
    // as used once.
    EXPECT_EQ(game.GetPowerUpUses(3), 1u);
    EXPECT_EQ(AudioManager::GetInstance().GetRequestedTrack(), 0);
}

// A continue's seconds with the meter charged: the power waits behind the
// loaded bubble when the queue has a slot for it; with no slot behind the
// loaded one, the power is loaded with its presentation.
TEST_F(GameShotsTest, AddedTimeWithAChargedMeterQueuesThePowerWhereItFits)
{
    // Each pass plays the level afresh, since the charged meter and the shortened queue of one
    // pass would spoil the other.
    for (const bool fits : {true, false}) {
        Game& game = Play(kTimedLevel);
        AngerMeter& meter = Rules().Meter();
        meter.FillToMax();
        ASSERT_TRUE(game.IsAngerMeterCharged());
        // Entries are compared as whole bubbles, so the expected one needs the fourth field set to
        // 1 as well as the meter's power kind.
        const BubbleType power{meter.GetPowerKind(), 0, 0, 1};
        PuzzleBoardManager& board = *game.GetBoardManager();
        // With the queue cut down to its loaded entry there is no slot behind it, which forces the
        // second branch.
        if (!fits)
            board.SetQueueEntries({board.GetCurrentEntry()});
        const BubbleType loaded = board.GetCurrentEntry();
        game.AddTime(10);
        if (fits) {
            const int32_t size = int32_t(board.GetQueueEntries().size());
            ASSERT_GE(size, 2);
            EXPECT_EQ(board.GetCurrentEntry(), loaded) << "the loaded bubble keeps its shot";
            // The slot after the current one wraps round: with 2 entries and current index 1 it is
            // (1 + 1) % 2 = 0.
            EXPECT_EQ(board.GetQueueEntries()[size_t((board.GetShotQueue().GetCurrentIndex() + 1) % size)], power);
            EXPECT_TRUE(game.GetCannon()->IsUnlocked()) << "no presentation";
        } else {
            EXPECT_EQ(game.GetCannon()->GetLoadedBubble(), power);
            EXPECT_FALSE(game.GetCannon()->IsUnlocked()) << "the presentation holds the launcher";
        }
    }
}

TEST_F(GameShotsTest, AddedShotsRefillTheEmptyLauncherSlotsOnly)
{
    Game& game = Play(kShotLimitedLevel);
    PuzzleBoardManager& board = *game.GetBoardManager();
    const std::vector<BubbleType> entries = board.GetQueueEntries();
    ASSERT_EQ(entries.size(), 2u);
    const int32_t current = board.GetShotQueue().GetCurrentIndex();
    // With two slots the one that is not loaded is 1 - current, which turns 0 into 1 and 1 into 0.
    const int32_t emptied[] = {1 - current};
    for (const int32_t slot : emptied)
        board.SetEntry(BubbleBase::kEmptyType, slot, false);
    // Puts the level into a lost and ending state first, so that the cleared ending flag below is
    // the work of the continue.
    Rules().SetLossReason(2);
    Rules().SetLevelEnding(true);
    const ShotsLeftCounter& counter = *game.GetHud()->GetShotsCounter();
    ASSERT_TRUE(counter.IsVisible());
    game.SetShotsLeft(0, false);
    EXPECT_FALSE(counter.IsVisible()) << "out of shots, the counter goes";

    EXPECT_TRUE(game.ContinueWithShots(3, 2, false));
    EXPECT_TRUE(counter.IsVisible()) << "a continue brings it back";
    EXPECT_EQ(game.GetShotsLeft(), 3);
    for (const int32_t slot : emptied)
        EXPECT_NE(board.GetQueueEntries()[size_t(slot)], BubbleBase::kEmptyType) << slot;
    // The loaded slot was not empty, so the refill must leave its bubble as it was.
    EXPECT_EQ(board.GetQueueEntries()[size_t(current)], entries[size_t(current)]);
    // This stat holds the 3 shots that were added, not the single continue.
    EXPECT_EQ(game.GetStats().GetStat(16), 3);
    EXPECT_FALSE(Rules().IsLevelEnding());
    EXPECT_EQ(AudioManager::GetInstance().GetRequestedTrack(), 9);
}

TEST_F(GameShotsTest, OutOfShotsWaitsForABoostBubbleInTheQueue)
{
    Game& game = Play(kShotLimitedLevel);
    PuzzleBoardManager& board = *game.GetBoardManager();
    QueueOnlyPlainBubbles(game);
    game.SetShotsLeft(0, false);
    board.SetEntry(kFireball, 0, false);
    // No shots are left, but a boost costs none, so the check must leave the state at playing and
    // not flag the ending.
    game.CheckOutOfShots();
    EXPECT_EQ(game.GetCurrentStateId(), Game::kStatePlaying);
    EXPECT_FALSE(Rules().IsLevelEnding());

    // With the fireball replaced only plain bubbles remain, and the same check now ends play.
    board.SetEntry(BubbleType{1, 2, 0}, 0, false);
    game.CheckOutOfShots();
    EXPECT_EQ(game.GetCurrentStateId(), Game::kStateCheckEnded);
    EXPECT_TRUE(Rules().IsLevelEnding());
}

TEST_F(GameShotsTest, APlainShotFiredWithNoShotsLeftStillLetsPlayRunOut)
{
    Game& game = Play(kShotLimitedLevel);
    PuzzleBoardManager& board = *game.GetBoardManager();
    QueueOnlyPlainBubbles(game);
    const int32_t next = 1 - board.GetShotQueue().GetCurrentIndex();
    board.SetEntry(kFireball, next, false);
    game.SetShotsLeft(0, false);
    // The waiting fireball lets the loaded plain bubble go.
    ShotDescription shot = Shot(BubbleType{1, 2, 0});
    game.OnCannonFired(shot);
    // The plain bubble does leave the launcher, and its cost stops at zero instead of taking the
    // count to -1.
    EXPECT_EQ(Rules().ShotActors(), 1u);
    EXPECT_EQ(game.GetShotsLeft(), 0);

    // Once the fireball is gone too, the next frame of play ends it for the check.
    board.SetEntry(BubbleType{1, 2, 0}, next, false);
    // The idle flag is set by hand before the one frame runs, instead of waiting for the fired
    // shot to settle.
    Rules().SetBoardIdle(true);
    Run(16, 1);
    EXPECT_TRUE(Rules().IsLevelEnding());
    EXPECT_NE(game.GetCurrentStateId(), Game::kStatePlaying);
}

TEST_F(GameShotsTest, TimeWarningsPlayAtSixtyThirtyAndTenSeconds)
{
    Game& game = Play(kTimedLevel);
    AudioManager& audio = AudioManager::GetInstance();
    struct Case {
        int32_t seconds;
        int32_t sound;
    };
    // 45 is the control case: a second without a warning must start neither sound.
    for (const Case c : {Case{60, 217}, Case{30, 217}, Case{10, 218}, Case{45, 0}}) {
        // Both sounds are stopped before each case, or 217 from the 60 second case would still be
        // playing when 10 and 45 are checked.
        audio.StopSound(217);
        audio.StopSound(218);
        game.OnTimerSecondsChanged(c.seconds);
        EXPECT_EQ(audio.IsSoundPlaying(217), c.sound == 217) << c.seconds;
        EXPECT_EQ(audio.IsSoundPlaying(218), c.sound == 218) << c.seconds;
    }
}

TEST_F(GameShotsTest, AClockBubbleLocksTheLauncherAndHoldsTheTimedClockUntilItsInformationEnds)
{
    Game& game = Play(kTimedLevel);
    GameTimer& clock = *game.GetLevelTimer();
    // The clock must be running beforehand, so that the stop seen below comes from the clock
    // bubble.
    clock.ClearPause();
    clock.Start();
    // A bubble without the clock flag is no clock bubble.
    game.OnClockBubblePopped(BubbleType{1, 2, 0}, nullptr);
    EXPECT_TRUE(game.GetCannon()->IsUnlocked());

    // The 0x1000 bit in the third field marks the clock bubble; kind and colour-like values are
    // the same as in the plain one above.
    game.OnClockBubblePopped(BubbleType{1, 2, 0x1000}, nullptr);
    EXPECT_FALSE(game.GetCannon()->IsUnlocked());
    EXPECT_FALSE(clock.IsRunning());
    EXPECT_EQ(game.GetStats().GetStat(43), 1);
    EXPECT_EQ(game.GetStats().GetStat(46), 1);
    ASSERT_EQ(game.GetInfoView()->GetCurrentId(), 29) << "the clock bubble's information shows";
    // Ending the information is what releases the launcher and restarts the clock; nothing else
    // happens between the two sets of checks.
    game.GetInfoView()->FinishCurrent();
    EXPECT_TRUE(game.GetCannon()->IsUnlocked());
    EXPECT_TRUE(clock.IsRunning());
}

TEST_F(GameShotsTest, TheBirdPowerPresentationOffersItsTutorialOnceButAlwaysReleasesTheLauncher)
{
    Game& game = Play(kTimedLevel);
    GameTimer& clock = *game.GetLevelTimer();
    clock.ClearPause();
    TQNPlayer& player = *ProgressLogic::GetInstance().GetPlayer();
    // The level's bird is Thudo (10), whose power's tutorial is 21: the list is by power, and
    // by the bird's number it would give none here, and Quilla's to Lindra (4).
    ASSERT_EQ(game.GetCharacterManager()->GetCharacterNumber(), 10);
    // The profile has to start without this tutorial seen, otherwise the first pass would not hold
    // the clock.
    ASSERT_FALSE(player.IsOneTimeTutorialSeen(kThudoPowerTutorial));
    struct Step {
        bool clockRunsAfter;
    };
    // The first end holds the clock for the tutorial; the second lets it run.
    for (const Step step : {Step{false}, Step{true}}) {
        // The lock and the darkened screen are set by hand in place of the running presentation;
        // the event with 27 has to undo both.
        game.GetCannon()->AddLock(512);
        game.SetScreenDarken(true, 0.0f);
        game.OnInfoViewEvent(27);
        EXPECT_TRUE(game.GetCannon()->IsUnlocked());
        EXPECT_EQ(clock.IsRunning(), step.clockRunsAfter);
        EXPECT_TRUE(player.IsOneTimeTutorialSeen(kThudoPowerTutorial));
        // 40 frames of 16 ms give the darkening 640 ms to fade out completely.
        for (int frame = 0; frame < 40; ++frame)
            game.Update(16);
        EXPECT_EQ(game.GetDarkenAlpha(), 0.0f);
        // Releases the hold left by the first pass, so that the second pass shows only what its
        // own event does.
        clock.ClearPause();
    }
}

// What the profile announces on its stat-changed channel.
struct StatsHeard : Crosslane_Legacy::SignalListener {
    // Keeps ids in order of arrival with repeats, so a test can count how often one stat was
    // announced.
    void OnStat(int32_t _id) { ids.push_back(_id); }
    std::vector<int32_t> ids;
};

TEST_F(GameShotsTest, TheBirdPowerCountsItsPopsForTheLevelsBirdOncePerLevel)
{
    Game& game = Play(kTimedLevel);
    TQNPlayer& player = *ProgressLogic::GetInstance().GetPlayer();
    const int32_t bird = game.GetCharacterManager()->GetCharacterNumber();
    // The counts are taken before the power is used, so the checks hold whatever the profile
    // already contains.
    const uint32_t pops = player.GetCharacterStats(bird).GetPopsActivated();
    const int32_t specialPops = player.GetStat(16);
    StatsHeard heard;
    player.statChanged.Connect({&heard, &StatsHeard::OnStat});
    // The power is activated twice in one level, yet the counters may rise by 1 only and the
    // bird's stat may be announced only once.
    for (int power = 0; power < 2; ++power)
        game.ActivateBirdPower(false);
    EXPECT_EQ(player.GetCharacterStats(bird).GetPopsActivated(), pops + 1);
    EXPECT_EQ(player.GetStat(16), specialPops + 1);
    EXPECT_EQ(std::count(heard.ids.begin(), heard.ids.end(), CharacterStats::GetPowerPopsStatId(bird)), 1);
    EXPECT_TRUE(player.GetAchievements().IsComplete("015"));
}

TEST_F(GameShotsTest, ABoostHoldsTheLauncherUntilItArrives)
{
    Game& game = Play(kShotLimitedLevel);
    // Delivery goes by the boost number plus one: boost 5 is released by power-up 6, and boost 8
    // by 9.
    for (const int32_t boost : {5, 6, 7, 8}) {
        game.ApplyBoost(boost, 0, 0, 0);
        EXPECT_FALSE(game.GetCannon()->IsUnlocked()) << boost;
        game.OnPowerUpDelivered(boost + 1, 0);
        EXPECT_TRUE(game.GetCannon()->IsUnlocked()) << boost;
    }
    // Boost 4 has nothing to wait for here, so the launcher stays unlocked.
    game.ApplyBoost(4, 0, 0, 0);
    EXPECT_TRUE(game.GetCannon()->IsUnlocked());
}

TEST_F(GameShotsTest, CompletingWithTheMinimumScoreLeavesExactlyOneStar)
{
    Game& game = Play(kShotLimitedLevel);
    game.GetScore()->Add(40, 1);
    EXPECT_TRUE(game.CompleteWithMinimumScore());
    // The 40 points are raised to the bronze score, not added to it, which is why exactly one star
    // results.
    EXPECT_EQ(game.GetScore()->GetScore(), uint32_t(m_details.bronzeScore));
    EXPECT_EQ(game.GetScore()->GetStars(), 1);
    EXPECT_EQ(game.GetShotsLeft(), 0);
}

TEST_F(GameShotsTest, APlainShotTakesOneShotAndAFireballNone)
{
    Game& game = Play(kShotLimitedLevel);
    struct Case {
        BubbleType bubble;
        int32_t shotsTaken;
    };
    for (const Case c : {Case{BubbleType{1, 2, 0}, 1}, Case{kFireball, 0}}) {
        // Read anew in each pass, because the plain shot has already taken the count from 3 to 2
        // when the fireball is fired.
        const int32_t before = game.GetShotsLeft();
        ShotDescription shot = Shot(c.bubble);
        game.OnCannonFired(shot);
        EXPECT_EQ(before - game.GetShotsLeft(), c.shotsTaken) << c.bubble.kind;
        EXPECT_FALSE(game.GetCannon()->IsUnlocked()) << "the shot in flight locks the launcher";
        // Bit 128 is the lock of a shot in flight. Left in place, it would make the next firing be
        // refused.
        game.GetCannon()->RemoveLock(128);
    }
    EXPECT_EQ(Rules().ShotActors(), 2u);
    EXPECT_EQ(game.GetStats().GetStat(18), 1);
    EXPECT_EQ(game.GetStats().GetStat(21), 1);
    // This stat counts both firings, while the two above went up once each.
    EXPECT_EQ(game.GetStats().GetStat(61), 2);
}

TEST_F(GameShotsTest, TwoExtraDirectionsMakeThreeShotsForOneShotLeft)
{
    Game& game = Play(kShotLimitedLevel);
    ShotDescription shot = Shot(BubbleType{1, 3, 0}, 2);
    game.OnCannonFired(shot);
    // One straight shot and two extras make three actors, but the cost is for the firing as a
    // whole: 3 - 1 leaves 2.
    EXPECT_EQ(Rules().ShotActors(), 3u);
    EXPECT_EQ(Rules().ShotsInFlight(), 3);
    EXPECT_EQ(game.GetShotsLeft(), 2);
}

TEST_F(GameShotsTest, AFiringWithNoShotsOrALockedLauncherDoesNothing)
{
    Game& game = Play(kShotLimitedLevel);
    // A boost waiting in the queue would let the plain bubble go even at zero shots, so none may
    // be left.
    QueueOnlyPlainBubbles(game);
    game.GetCannon()->AddLock(8);
    ShotDescription shot = Shot(BubbleType{1, 2, 0});
    game.OnCannonFired(shot);
    // The lock is removed before the second firing, so that this one can be refused only for lack
    // of shots.
    game.GetCannon()->RemoveLock(8);
    game.SetShotsLeft(0, false);
    game.OnCannonFired(shot);
    EXPECT_EQ(Rules().ShotActors(), 0u);
    EXPECT_EQ(game.GetStats().GetStat(61), 0);
}

TEST_F(GameShotsTest, TheFirstShotTakesALifeAndStartsTheClock)
{
    struct Case {
        int32_t level;
        bool endless;
        bool guestBird;
        bool guestBirdChallenge;
        int32_t livesTaken;
    };
    // The guest bird chosen for an ordinary level still costs a life (its win gives one back).
    for (const Case c : {Case{kTimedLevel, false, false, false, 1}, Case{kShotLimitedLevel, true, false, false, 0},
                         Case{kShotLimitedLevel, false, true, false, 1}, Case{kShotLimitedLevel, false, true, true, 0}}) {
        // A static flag that outlives the Game, so it is set before each Play and cleared again
        // after the loop for the tests that follow.
        Game::SetPlayingWithGuestBird(c.guestBird);
        Game& game = Play(c.level, c.endless);
        // Has to be set before the first shot, since that is when the life is taken.
        m_level->SetGuestBirdChallenge(c.guestBirdChallenge);
        LivesInventoryComponent& lives = ProgressLogic::GetInstance().GetPlayer()->GetLivesInventory();
        // Filled up so that there is a life to take, whatever earlier cases used.
        lives.RefillLives();
        const int32_t before = lives.GetLives();
        // Two firings per case show that the life goes with the first shot only: the difference
        // must be 1 and not 2.
        for (int32_t i = 0; i < 2; ++i) {
            ShotDescription shot = Shot(BubbleType{1, 2, 0});
            game.OnCannonFired(shot);
            game.GetCannon()->RemoveLock(128);
        }
        EXPECT_EQ(before - lives.GetLives(), c.livesTaken) << c.level;
        EXPECT_FALSE(game.GetLevelTimer()->IsPaused()) << c.level;
        // The clock starts on shot-limited levels too, not just on timed ones.
        EXPECT_TRUE(game.GetLevelTimer()->IsRunning()) << c.level;
    }
    Game::SetPlayingWithGuestBird(false);
}

TEST_F(GameShotsTest, RemainingShotsAimAlongTheSweepCappedAtItsEnd)
{
    Game& game = Play(kShotLimitedLevel);
    struct Case {
        int32_t total;
        int32_t index;
        float degrees;
    };
    // The sweep of 80 degrees is split by the total: 80 / 4 = 20, so index 1 aims at -40 + 20 =
    // -20. Index 6 would pass the end and is held at 40, and a total of 0 gives the end as well.
    for (const Case c : {Case{4, 6, 40.0f}, Case{4, 1, -20.0f}, Case{0, 0, 40.0f}}) {
        game.AimRemainingShot(c.total, c.index, -40.0f, 40.0f);
        // The launcher keeps its angle in radians; dividing by pi / 180 turns it back into
        // degrees.
        EXPECT_NEAR(game.GetCannon()->GetAimAngle() / 0.017453292f, c.degrees, 0.01f) << c.total << " " << c.index;
    }
    // Nothing is aimed with no shots left.
    game.GetCannon()->SetAimAngle(0.0f);
    game.SetShotsLeft(0, false);
    // These arguments gave -20 above, so an angle that stays 0 shows that the call did nothing.
    game.AimRemainingShot(4, 1, -40.0f, 40.0f);
    EXPECT_EQ(game.GetCannon()->GetAimAngle(), 0.0f);
}

TEST_F(GameShotsTest, ARemainingShotIsThrownAtItsOwnAngleAndStrength)
{
    Game& game = Play(kShotLimitedLevel);
    const auto thrown = [&](float _degrees, float _speed) {
        RemainingShot shot;
        shot.m_angle = _degrees;
        shot.m_speed = _speed;
        game.FireRemainingShotWith(shot);
        // The newest falling actor is the one just thrown, so its body carries the velocity of
        // this call.
        return Rules().Falling().back()->GetSimulation()->GetBody()->GetLinearVelocity();
    };
    const b2Vec2 right = thrown(30.0f, 100.0f);
    const b2Vec2 left = thrown(-30.0f, 50.0f);
    EXPECT_GT(right.x, 0.0f);
    EXPECT_LT(left.x, 0.0f);
    // Comparing lengths as a ratio, 100 / 50 = 2, keeps the test free of the scale between speed
    // and body velocity.
    EXPECT_NEAR(right.Length() / left.Length(), 2.0f, 0.01f);
    // Each throw used up one of the 3 shots.
    EXPECT_EQ(game.GetShotsLeft(), 1);
    // The launcher aims back to straight up afterwards.
    EXPECT_EQ(game.GetCannon()->GetAimAngle(), 0.0f);
}

TEST_F(GameShotsTest, TheBottomSectionSeesTheLauncherLockAndTheBossTurn)
{
    Game& game = Play(kShotLimitedLevel);
    Cannon* launcher = game.GetCannon();
    launcher->AddLock(8);
    EXPECT_FALSE(game.IsLauncherUnlocked());
    // RemoveLock takes a mask, so passing the current one clears every lock at once, whoever set
    // it.
    launcher->RemoveLock(launcher->GetLockMask());
    EXPECT_TRUE(game.IsLauncherUnlocked());
    EXPECT_FALSE(game.IsBossTurn());
    game.ChangeState(Game::kStateBossTurn);
    EXPECT_TRUE(game.IsBossTurn());
}

} // namespace
} // namespace Kelvane::Fizzgrove
