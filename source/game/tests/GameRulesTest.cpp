/*
 * Checks how a live level turns matches, misses, pops, drops, catches, special bubbles and power
 * shots into score, shots and state. The fixture plays a packed level before each test body, and
 * some tests start another level over it. Many tests call the game's own callbacks directly and
 * compare the result without running a frame. The power-shot and kind-13 tests fire a real shot
 * instead and step the level until it is spent or breaks. Score is compared as a difference, but
 * streaks, catch counts and statistics are running totals, so the order of the calls and table
 * rows matters.
 */
#include "engine/Drawers/TextureDrawer.h"
#include "source/SpecialEvent/EventService.h"
#include "source/SpecialEvent/LocalEventService.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/audio/AudioManager.h"
#include "source/game/BubblePopInfo.h"
#include "source/game/BucketRow.h"
#include "source/game/GameTimer.h"
#include "source/game/PuzzleBoardManager.h"
#include "source/game/actors/ActorBucket.h"
#include "source/game/actors/ActorFallingBubble.h"
#include "source/game/actors/ActorShot.h"
#include "source/game/actors/BucketModel.h"
#include "source/game/base/ActorPackBubble.h"
#include "source/game/base/Cannon.h"
#include "source/game/base/Score.h"
#include "source/game/base/ScoreAnimation.h"
#include "source/game/effects/FireworkEffect.h"
#include "source/game/effects/GameParticleManager.h"
#include "source/game/effects/OrchelFragment.h"
#include "source/game/hud/AngerMeter.h"
#include "source/game/hud/CollectionAnimationManager.h"
#include "source/game/hud/LevelHud.h"
#include "source/game/hud/ScoreAnimationList.h"
#include "source/game/tests/PlayedLevelTest.h"
#include "source/map/ProgressLogic.h"
#include "source/maphud/Hud.h"
#include "source/tutorials/TutorialScreens.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// The level's scoring and hit rules on a level the Game set up and plays.
namespace Kelvane::Fizzgrove {
namespace {

using namespace Testing;
using Engine::Vec2;

constexpr int32_t kPackedLevel = 901;
// Numbers of the two sounds that the shot-count tests stop beforehand, so that hearing one later
// can only come from the bubble just triggered.
constexpr int32_t kSoundMoreShots = 328;
constexpr int32_t kSoundFewerShots = 326;

// Kind 1 takes its colour from the second field. The special kinds in these tests mostly pass 0
// there.
BubbleType Plain(int32_t _colour)
{
    return BubbleType{1, _colour, 0};
}

// Fills in just the cell, the bubble and the award flag; the other fields keep their defaults. A
// test that wants a silent pop clears awardsScore afterwards.
BubblePopInfo ScoringPop(Cell _cell)
{
    BubblePopInfo pop;
    pop.awardsScore = true;
    pop.cell = _cell;
    pop.bubble = Plain(2);
    return pop;
}

// The packed test level, set up and past its start into play.
class GameRulesTest : public PlayedLevelTest {
protected:
    // The base set-up has to come first, because Play relies on the environment it prepares. A
    // test that needs another level or a fresh board calls Play again.
    void SetUp() override
    {
        PlayedLevelTest::SetUp();
        Play(kPackedLevel);
    }

    // A bubble of the board turned into _kind, as a special bubble found by a shot.
    ActorPackBubble* BoardBubble(int32_t _kind)
    {
        ActorPackBubble* bubble = nullptr;
        // Searches column 5 from row 0 down and takes the first bubble met, so a later call can
        // return the same bubble with a new kind. The result is null if the 22 rows are empty.
        for (short row = 0; row < 22 && bubble == nullptr; ++row)
            bubble = Rules().Board().GetModel().GetPackBubbleAt(Cell(5, row));
        // An ASSERT cannot be used in a function that returns a value, so this one records the
        // failure and carries on. That is why the null check follows and why callers assert on the
        // result again.
        EXPECT_NE(bubble, nullptr);
        if (bubble != nullptr)
            bubble->SetType(BubbleType{_kind, 0, 0});
        return bubble;
    }

    // No shot left and nothing queued or loaded: the launcher ran dry.
    void RunDry()
    {
        // All three places have to be emptied: the queue, the loaded bubble and the shot count. If
        // a bubble stayed in any of them, a later reload check could pass without a reload having
        // happened.
        PuzzleBoardManager& board = Rules().Board();
        for (size_t i = 0; i < board.GetQueueEntries().size(); ++i)
            board.SetEntry(BubbleBase::kEmptyType, int32_t(i), false);
        Rules().Launcher().SetLoadedBubble(BubbleBase::kEmptyType);
        m_game->SetShotsLeft(0, false);
    }
};

// Feeds eight matches, then five misses, then one match into the same game, so each step builds on
// the counters left by the one before.
TEST_F(GameRulesTest, MatchesScoreBySizeAndStreakAndMissesResetTheStreak)
{
    Game& game = *m_game;
    struct Step {
        // Size and expected gain of one match. For example the third row has two matches before
        // it, so 4 x (15 + 5 x 2) = 100, and the eighth gives 3 x (15 + 5 x 7) = 150.
        int32_t size;
        uint32_t points;
    };
    // A match of n scores n x (15 + 5 x the matches in a row before it).
    const Step streak[] = {{3, 45}, {3, 60}, {4, 100}, {3, 90}, {3, 105}, {3, 120}, {3, 135}, {3, 150}};
    for (size_t i = 0; i < std::size(streak); ++i) {
        // Read again for every match, because the total keeps growing and only the gain of this
        // one match is compared.
        const uint32_t before = Rules().GetScore().GetScore();
        game.OnMatch(Vec2(320.0f, 300.0f), Plain(2), streak[i].size, 0, 0);
        EXPECT_EQ(Rules().GetScore().GetScore() - before, streak[i].points) << "match " << i + 1;
        // The eighth in a row is the one made after seven.
        EXPECT_EQ(Rules().MatchCounter(0), i == 7 ? 1 : 0) << "match " << i + 1;
    }
    EXPECT_EQ(Rules().GetScore().m_consecutiveMatches, 8u);

    // The first miss already drops the streak from 8 to 0, while the miss counter climbs by one
    // each time. The hint stays off for misses one to four and comes on at the fifth.
    for (int32_t miss = 1; miss <= 5; ++miss) {
        game.OnShotWithoutMatch(false);
        EXPECT_EQ(Rules().GetScore().m_consecutiveMatches, 0u);
        EXPECT_EQ(Rules().GetScore().m_consecutiveMisses, uint32_t(miss));
        EXPECT_EQ(Rules().Hud().IsRainbowHintOn(), miss == 5) << "miss " << miss;
    }
    // A single match is enough to clear all five misses and switch the hint off again.
    game.OnMatch(Vec2(320.0f, 300.0f), Plain(2), 3, 0, 0);
    EXPECT_EQ(Rules().GetScore().m_consecutiveMisses, 0u);
    EXPECT_FALSE(Rules().Hud().IsRainbowHintOn());
}

// Depends on a profile that has not seen this tutorial yet, which the first assertion verifies.
// The miss must both open the screen and mark the tutorial as seen in the profile.
TEST_F(GameRulesTest, AMissAtTheMetersFifthStepExplainsTheFullMeterOnce)
{
    TQNPlayer& player = *ProgressLogic::GetInstance().GetPlayer();
    ASSERT_FALSE(player.IsOneTimeTutorialSeen(T_eTutorial_PurchaseAngerMeter::kTutorialId));
    // Starts the meter from its reset state, so that exactly five steps are counted. The assertion
    // after the loop confirms that five steps do not charge it.
    Rules().Meter().ResetOnMiss();
    for (int32_t i = 0; i < 5; ++i)
        Rules().Meter().StepUp();
    ASSERT_FALSE(m_game->IsAngerMeterCharged());
    m_game->OnShotWithoutMatch(false);
    // The cast tells which kind of screen is on top: it gives null for any other type, and also
    // when there is no screen at all.
    EXPECT_NE(dynamic_cast<T_eTutorial_PurchaseAngerMeter*>(Hud::GetInstance().GetTopScreen()), nullptr);
    EXPECT_TRUE(player.IsOneTimeTutorialSeen(T_eTutorial_PurchaseAngerMeter::kTutorialId));
    // The tutorial has to be taken off first, or the last check would find this same screen still
    // on top and fail.
    Hud::GetInstance().PopScreen();

    // Seen once, it is not shown again.
    for (int32_t i = 0; i < 5; ++i)
        Rules().Meter().StepUp();
    m_game->OnShotWithoutMatch(false);
    EXPECT_EQ(dynamic_cast<T_eTutorial_PurchaseAngerMeter*>(Hud::GetInstance().GetTopScreen()), nullptr);
}

TEST_F(GameRulesTest, MatchSizesRaiseTheirStatistics)
{
    // Four matches of different sizes leave a count of one in each of the four statistics read
    // below. Sizes 9, 12 and 6 are over five and make the second counter 3; size 2 is not counted
    // there.
    for (const int32_t size : {2, 9, 12, 6})
        m_game->OnMatch(Vec2(320.0f, 300.0f), Plain(3), size, 0, 0);
    EXPECT_EQ(Rules().Stats().GetStat(24), 1);
    EXPECT_EQ(Rules().Stats().GetStat(31), 1);
    EXPECT_EQ(Rules().Stats().GetStat(32), 1);
    EXPECT_EQ(Rules().Stats().GetStat(28), 1);
    // Matches of more than five bubbles.
    EXPECT_EQ(Rules().MatchCounter(1), 3);
}

// The expected points follow 10 + 5 x the level of the pop, doubled while the event runs. The
// level comes from the meter for a plain loaded bubble and from the bubble's kind for the two
// special kinds used here.
TEST_F(GameRulesTest, APopScoresByMeterLevelLoadedKindAndDoublePoints)
{
    struct Case {
        int32_t meterSteps;
        int32_t loadedKind;
        bool doublePoints;
        uint32_t points;
    };
    // Three steps give 10 + 5 x 3 = 25, or 50 doubled. Kind 4 gives 40 with the meter at zero, as
    // level 6 would: 10 + 5 x 6. Kind 33 gives the same 40 before doubling, so its two meter steps
    // add nothing.
    const Case cases[] = {
        {0, 1, false, 10}, {3, 1, false, 25}, {3, 1, true, 50}, {0, 4, false, 40}, {2, 33, true, 80},
    };
    LocalEventService* events = LocalEventService::Find();
    for (const Case& c : cases) {
        // Without the reset the steps would add up from row to row, and the second row's three
        // steps would carry into the third.
        Rules().Meter().ResetOnMiss();
        for (int32_t i = 0; i < c.meterSteps; ++i)
            Rules().Meter().StepUp();
        Rules().Launcher().SetLoadedBubble(BubbleType{c.loadedKind, 2, 0});
        // Events outlive a row, so a row without double points has to stop the event explicitly.
        // The fourth row comes right after a doubled one and would otherwise score 80.
        if (c.doublePoints)
            events->StartOrExtendEvent("Double_Points", 600, 0);
        else
            events->StopEvent("Double_Points");
        const uint32_t before = Rules().GetScore().GetScore();
        m_game->OnBubblePopped(ScoringPop(Cell(4, 3)));
        EXPECT_EQ(Rules().GetScore().GetScore() - before, c.points)
            << c.meterSteps << " steps, kind " << c.loadedKind << (c.doublePoints ? ", double" : "");
    }
    // The last row leaves the event running, so it is ended here.
    events->StopEvent("Double_Points");
    // A pop that awards nothing scores nothing.
    BubblePopInfo quiet = ScoringPop(Cell(4, 3));
    // The meter and the loaded bubble are still those of the last row, which did score, so the
    // flag alone accounts for the zero gain.
    quiet.awardsScore = false;
    const uint32_t before = Rules().GetScore().GetScore();
    m_game->OnBubblePopped(quiet);
    EXPECT_EQ(Rules().GetScore().GetScore(), before);
}

// Points are fixed when the bubble is released, from the streak at that moment: 5 with no match
// before it, and 5 x (1 + 7) = 40 after seven matches in a row.
TEST_F(GameRulesTest, ADroppedBubbleCarriesPointsByTheStreak)
{
    // The number already falling doubles as the index of the first bubble dropped by this test,
    // since new ones are appended at the end.
    const size_t falling = Rules().Falling().size();
    const IPuzzleBoardCB::ReleasedBubble released{Plain(4), 0};
    m_game->OnBubbleReleased(Cell(3, 5), Vec2(200.0f, 400.0f), Vec2(200.0f, 380.0f), released);
    for (int32_t i = 0; i < 7; ++i)
        m_game->OnMatch(Vec2(320.0f, 300.0f), Plain(2), 3, 0, 0);
    m_game->OnBubbleReleased(Cell(4, 5), Vec2(260.0f, 400.0f), Vec2(260.0f, 380.0f), released);
    // The empty descriptor drops nothing.
    m_game->OnBubbleReleased(Cell(5, 5), Vec2(300.0f, 400.0f), Vec2(300.0f, 380.0f),
                                 IPuzzleBoardCB::ReleasedBubble{BubbleBase::kEmptyType, 0});
    // Two of the three releases must have added a bubble. The assertion also guards the two
    // indexed reads below, which would run past the end of the list if a drop were missing.
    ASSERT_EQ(Rules().Falling().size(), falling + 2);
    EXPECT_EQ(Rules().Falling()[falling]->GetModel()->GetNumber(0), 5);
    EXPECT_EQ(Rules().Falling()[falling + 1]->GetModel()->GetNumber(0), 40);
    // Counts the two real drops; the release with the empty descriptor leaves the statistic alone.
    EXPECT_EQ(Rules().Stats().GetStat(59), 2);
}

// Hands hits straight to the game, with no shot in flight, and checks two answers: whether the hit
// resolves the shot, and whether it counts as a miss.
TEST_F(GameRulesTest, QueuedHitsResolveByTypeAndShotKind)
{
    struct Case {
        const char* what;
        int32_t type;
        int32_t kind;
        bool resolved;
        // A running total over the rows, not the change made by one. The lost plain shot raises it
        // to 1, and the two rows with an unknown type must leave it at 1, so the order of the rows
        // matters.
        uint32_t missesAfter;
    };
    // A power shot's contacts never finish it until its type 4; a plain shot's type 4 is a miss.
    const Case cases[] = {
        {"power shot touches", 0, 6, false, 0},    {"power shot meets kind 8", 1, 6, false, 0},
        {"power shot at the top", 2, 6, false, 0}, {"power shot finished", 4, 6, true, 0},
        {"plain shot lost", 4, 1, true, 1},        {"unknown type, plain shot", 9, 1, true, 1},
        {"unknown type, power shot", 9, 40, false, 1},
    };
    for (const Case& c : cases) {
        PackHitEvent hit;
        hit.type = c.type;
        // The touched bubble sits in row 9 and the shot comes to rest one row below it, moving
        // straight up, so the positions in the event agree with each other.
        hit.targetCell = hit.touchedCell = Cell(5, 9);
        hit.shotCell = Cell(5, 10);
        hit.cellCentre = Rules().Board().GetGeometry().GridToWorld(hit.shotCell, true);
        hit.direction = Vec2(0.0f, -1.0f);
        // A plain shot carries colour 2, while the power kinds carry colour 0, as they do when
        // they are really fired in the tests further down.
        hit.bubbleType = BubbleType{c.kind, c.kind == 1 ? 2 : 0, 0};
        EXPECT_EQ(m_game->ProcessPackHitEvent(hit), c.resolved) << c.what;
        EXPECT_EQ(Rules().GetScore().m_consecutiveMisses, c.missesAfter) << c.what;
    }
}

// The change is immediate: play ends, shots are disabled and the state switches inside the call,
// with no frame run in between.
TEST_F(GameRulesTest, AFatalBubbleEndsPlayWithItsLossReason)
{
    ActorPackBubble* bubble = BoardBubble(14);
    ASSERT_NE(bubble, nullptr);
    m_game->OnSpecialBubbleTriggered(bubble, 0);
    EXPECT_TRUE(Rules().IsLevelEnding());
    EXPECT_TRUE(Rules().AreShotsDisabled());
    EXPECT_EQ(Rules().GetLossReason(), 3);
    EXPECT_EQ(m_game->GetCurrentStateId(), Game::kStateCheckEnded);
}

// A flower's conversion flies to the bubble it changes: a gift (kind 51) in one flight, any
// other new bubble rising out of the flower and then flying on, two chained flights.
TEST_F(GameRulesTest, AConversionFliesFromTheFlowerToTheBubbleItChanges)
{
    CollectionAnimationManager& flights = *m_game->GetCollectionAnimations();
    struct Case {
        int32_t source;
        uint32_t flights;
    };
    for (const Case c : {Case{51, 1}, Case{50, 2}}) {
        SCOPED_TRACE(c.source);
        ActorPackBubble* flower = BoardBubble(c.source);
        ASSERT_NE(flower, nullptr);
        // Read anew for each row, because no frame is run and the flight of the first row is still
        // in the air when the second begins.
        const uint32_t before = flights.GetInFlightCount();
        m_game->OnConversionLaunched(flower, Plain(3), flower->m_cell, Cell(3, 2), 600);
        // Both chained flights are counted from the moment of launch, so a kind other than 51 adds
        // 2 at once rather than 1 followed by another.
        EXPECT_EQ(flights.GetInFlightCount(), before + c.flights);
    }
}

// Fires a kind-6 shot through a real board and compares three records of it: the cells the shot
// kept, the events handed to the game and the bubbles that are gone.
TEST_F(GameRulesTest, AFireballBurnsEightDistinctCellsAndEndsAtTheNinth)
{
    const int32_t placed = Rules().Board().CountBubbles();
    // The x of column 5 is taken from the board's geometry, so a shot started far below and aimed
    // straight up meets the bubbles of that column. Negative y is up.
    const Vec2 column = Rules().Board().GetGeometry().GridToWorld(Cell(5, 0), true);
    ActorShot* fireball = Rules().Fire(BubbleType{6, 0, 0}, Vec2(column.x, 900.0f), Vec2(0.0f, -1.0f));
    ASSERT_TRUE(Rules().StepUntil([&] { return fireball->IsFinished(); }));
    // The ninth cell is kept; the shot goes once its trail fades.
    EXPECT_EQ(fireball->GetHitCellCount(), 9);
    // Nothing more is queued for it.
    for (int32_t i = 0; i < 30; ++i)
        Rules().Step();
    // Splits the recorded events into their types, kept in order, and the packed cells of the
    // touches. Nine cells were kept but only eight touches were handed over; the ninth event is
    // the type 4 that finishes the shot.
    std::vector<int32_t> types;
    std::vector<uint32_t> cells;
    for (const PackHitEvent& hit : Rules().handed) {
        types.push_back(hit.type);
        if (hit.type == 0)
            cells.push_back(hit.touchedCell.Pack());
    }
    EXPECT_EQ(types, (std::vector<int32_t>{0, 0, 0, 0, 0, 0, 0, 0, 4}));
    // std::unique only finds equal neighbours, so the cells are sorted first. If it returns the
    // end, no cell was burnt twice.
    std::sort(cells.begin(), cells.end());
    EXPECT_EQ(std::unique(cells.begin(), cells.end()), cells.end());
    // Exactly eight bubbles are missing, so the ninth cell cost the board nothing.
    EXPECT_EQ(Rules().Board().CountBubbles(), placed - 8);
    // Resolved once, by its end.
    EXPECT_EQ(Rules().ShotsInFlight(), 0);
    // A power shot that ends by burning out must not count as a miss.
    EXPECT_EQ(Rules().GetScore().m_consecutiveMisses, 0u);
}

// Each row starts the level anew under one event, fires a shot up column 5, and compares the
// events handed over and the bubbles removed with the burn limit of that row.
TEST_F(GameRulesTest, TheSuperFireballEventSetsEveryPowerShotsBurnLimitAndAFinishingKind7Blasts)
{
    struct Case {
        int32_t kind;
        int32_t eventState;
        // Number of type 0 events expected before the closing type 4. The blast adds no events of
        // its own and shows only in the number of bubbles removed.
        size_t burnt;
        bool blasts;
    };
    // Running, the event allows six cells to every power shot; merely current, kind 7 keeps
    // its own four, and still blasts the board around its last cell when it ends.
    const Case cases[] = {
        {7, EventProperties::kStateActive, 6, true},
        {6, EventProperties::kStateActive, 6, false},
        {7, EventProperties::kStateCountdown, 4, true},
    };
    EventService& events = *EventService::Find();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " in state " + std::to_string(c.eventState));
        auto* event = new EventProperties();
        event->SetEventType("Super_Fireball");
        event->SetState(c.eventState);
        // Clears the event of the previous row, so that a single Super_Fireball event with this
        // row's state is present.
        events.RemoveAllEvents();
        events.AddEvent(event);
        // Started after the event is in place, and again for every row, so that each shot meets a
        // full board. The rig is fetched after this call for the same reason.
        Play(kPackedLevel);
        LevelRulesRig& rules = Rules();
        const int32_t placed = rules.Board().CountBubbles();
        const Vec2 column = rules.Board().GetGeometry().GridToWorld(Cell(5, 0), true);
        ActorShot* fireball = rules.Fire(BubbleType{c.kind, 0, 0}, Vec2(column.x, 900.0f), Vec2(0.0f, -1.0f));
        ASSERT_TRUE(rules.StepUntil([&] { return fireball->IsFinished(); }));
        for (int32_t i = 0; i < 60; ++i)
            rules.Step();
        std::vector<int32_t> types;
        for (const PackHitEvent& hit : rules.handed)
            types.push_back(hit.type);
        // The parentheses choose the count-and-value constructor: a limit of 6 gives six zeros,
        // and the 4 added next makes seven events in all.
        std::vector<int32_t> expected(c.burnt, 0);
        expected.push_back(4);
        EXPECT_EQ(types, expected);
        const size_t removed = size_t(placed - rules.Board().CountBubbles());
        // With a blast only a lower bound is checked, since the number of bubbles around the last
        // cell depends on the board. Without one, the count must match the burnt cells exactly.
        if (c.blasts)
            EXPECT_GT(removed, c.burnt);
        else
            EXPECT_EQ(removed, c.burnt);
    }
    events.RemoveAllEvents();
}

// A kind-13 bubble popped by its own line breaks in two halves where it was, one flying up its
// line and one down it, with a burst of sparks between them; the halves fade away.
TEST_F(GameRulesTest, AKind13BubbleBreaksInTwoHalvesThatFlyAlongItsLine)
{
    GameParticleManager& particles = *m_game->GetParticles();
    // Scans the effects afresh on every call, because fragments appear and vanish as frames run. A
    // list kept from an earlier call could hold pointers to effects that are gone.
    const auto fragments = [&particles] {
        std::vector<OrchelFragment*> found;
        for (GameEffect* effect : particles.GetGameEffects())
            if (auto* fragment = dynamic_cast<OrchelFragment*>(effect))
                found.push_back(fragment);
        return found;
    };
    ASSERT_TRUE(fragments().empty());
    const Vec2 column = Rules().Board().GetGeometry().GridToWorld(Cell(5, 0), true);
    Rules().Fire(BubbleType{13, 0, 0}, Vec2(column.x, 900.0f), Vec2(0.0f, -1.0f));
    // Stops on the very first frame that has fragments, while both halves still share the point
    // where the bubble broke.
    ASSERT_TRUE(Rules().StepUntil([&] { return !fragments().empty(); }));

    const std::vector<OrchelFragment*> halves = fragments();
    ASSERT_EQ(halves.size(), 2u);
    EXPECT_EQ(halves[0]->GetVariant(), OrchelFragment::kUpper);
    EXPECT_EQ(halves[1]->GetVariant(), OrchelFragment::kLower);
    const Vec2 centre = halves[0]->GetPosition();
    EXPECT_EQ(halves[1]->GetPosition(), centre);
    EXPECT_NEAR(centre.x, column.x, 30.0f);
    for (const OrchelFragment* half : halves) {
        EXPECT_EQ(half->GetSprite()->GetParent(), particles.GetLayer());
        EXPECT_NE(half->GetSprite()->GetRegion(), nullptr) << "the art of variant " << half->GetVariant();
    }
    // Other fireworks may be running too, so the burst is recognised by standing exactly where the
    // halves started.
    const FireworkEffect* burst = nullptr;
    for (GameEffect* effect : particles.GetGameEffects())
        if (auto* firework = dynamic_cast<FireworkEffect*>(effect);
            firework != nullptr && firework->GetPosition() == centre)
            burst = firework;
    ASSERT_NE(burst, nullptr);
    EXPECT_EQ(burst->GetSparkCount(), 8);

    // One update is enough to separate them. Since y grows downwards, the upper half ends with the
    // smaller y and the lower half with the larger, while x stays put.
    particles.Update(16);
    EXPECT_LT(halves[0]->GetPosition().y, centre.y);
    EXPECT_GT(halves[1]->GetPosition().y, centre.y);
    EXPECT_EQ(halves[0]->GetPosition().x, centre.x);
    // Counting starts at 16 because one update has already run. The loop stops early if the
    // fragments vanish, and one more update follows so that effects at the end of their life are
    // removed. The pointers in halves must not be used after this point.
    for (int32_t ms = 16; ms < OrchelFragment::kLifeMs && !fragments().empty(); ms += 16)
        particles.Update(16);
    particles.Update(16);
    EXPECT_TRUE(fragments().empty());
}

// The launcher empties as it fires: the pops of a fired bird power still count its level 6.
TEST_F(GameRulesTest, PopsOfAFiredPowerShotCountTheirPowerLevel)
{
    // With the meter at zero and the launcher emptied below, neither can supply the level. The 40
    // points, 10 + 5 x 6, can only come from the shot that was launched.
    Rules().Meter().ResetOnMiss();
    ShotDescription shot;
    shot.bubble = BubbleType{4, 0, 0};
    shot.counted = true;
    m_game->LaunchShot(shot, Vec2(320.0f, 850.0f), Vec2(0.0f, -1.0f), true, 1.0f);
    Rules().Launcher().SetLoadedBubble(BubbleBase::kEmptyType);
    const uint32_t before = Rules().GetScore().GetScore();
    m_game->OnBubblePopped(ScoringPop(Cell(4, 3)));
    EXPECT_EQ(Rules().GetScore().GetScore() - before, 40u);
}

TEST_F(GameRulesTest, BucketsScoreTheirValueCountBigCatchesAndCollectEventBubbles)
{
    ASSERT_GT(m_game->GetBucketRow()->GetBucketCount(), 0);
    ActorBucket* bucket = m_game->GetBucketRow()->GetBucket(0);
    struct Case {
        int32_t kind;
        int32_t value;
        uint32_t points;
        // Running totals, like the collected count after it. The 2000 catch in the third row
        // raises this to 1, and the fourth row keeps it at 1, so a kind-50 bubble is not a big
        // catch even in a bucket of the same value.
        int32_t bigCatches;
        int32_t collected;
    };
    // Collection-event bubbles (kind 50) score nothing whatever the bucket is worth.
    const Case cases[] = {{1, 0, 0, 0, 0}, {1, 500, 500, 0, 0}, {1, 2000, 2000, 1, 0}, {50, 2000, 0, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " into " + std::to_string(c.value));
        bucket->GetModel()->SetPointValue(c.value);
        m_game->OnSpawnFallingBubble(Vec2(320.0f, 600.0f), BubbleType{c.kind, 2, 0}, Vec2(0.0f, 0.0f), 0.0f);
        // Taking the last element of an empty list is undefined, so the spawn is confirmed first.
        // The newest falling bubble is the last one.
        ASSERT_FALSE(Rules().Falling().empty());
        const uint32_t before = m_game->GetScore()->GetScore();
        m_game->OnHitBucket(Rules().Falling().back(), bucket);
        EXPECT_EQ(m_game->GetScore()->GetScore() - before, c.points);
        EXPECT_EQ(Rules().GetBigCatches(), c.bigCatches);
        EXPECT_EQ(m_game->GetStats().GetStat(49), c.collected);
    }
}

// A caught bubble's score rises as a pop-up above the bucket; a catch while it still shows adds to it.
TEST_F(GameRulesTest, ACatchShowsItsScoreAboveTheBucketAndTheNextCatchAddsToIt)
{
    ActorBucket* bucket = m_game->GetBucketRow()->GetBucket(0);
    bucket->GetModel()->SetPointValue(500);
    // Pop-ups that were already showing are counted first, so the checks below look only at what
    // this bucket adds.
    const size_t shown = m_game->GetScoreAnimations()->GetAnimations().size();
    for (int catchNumber = 1; catchNumber <= 2; ++catchNumber) {
        m_game->OnSpawnFallingBubble(Vec2(320.0f, 600.0f), BubbleType{1, 2, 0}, Vec2(0.0f, 0.0f), 0.0f);
        m_game->OnHitBucket(Rules().Falling().back(), bucket);
        ASSERT_NE(bucket->GetScorePopup(), nullptr) << catchNumber;
        // The one pop-up reads 500 after the first catch and 1000 after the second. No frame runs
        // between the two, so it is still showing when the second catch arrives.
        EXPECT_EQ(bucket->GetScorePopup()->GetValue(), 500 * catchNumber);
        EXPECT_EQ(m_game->GetScoreAnimations()->GetAnimations().size(), shown + 1) << "one pop-up per bucket";
    }
}

TEST_F(GameRulesTest, ATimeBonusOnATimedLevelLeavesTheWholeSecondsAndSixMore)
{
    Game& game = Play(4);
    ASSERT_EQ(game.GetLevelMode(), Game::kModeTimed);
    // Taken before the bonuses, to show that the stored shot count stays as it was while the clock
    // moves.
    const uint32_t shots = Rules().ShotsLeftWord();
    // The part below a second is dropped and 5999 ms are added: 12400 becomes 12000 + 5999 =
    // 17999, and 999 becomes 0 + 5999.
    for (const auto& [left, after] : {std::pair{12400u, 17999u}, std::pair{999u, 5999u}, std::pair{60000u, 65999u}}) {
        game.GetLevelTimer()->SetTime(left);
        game.OnTimeBonus(Cell(3, 2), 0);
        EXPECT_EQ(game.GetLevelTimer()->GetTime(), after) << left;
    }
    // No shot is added: a timed level's shots are the clock's whole seconds.
    EXPECT_EQ(Rules().ShotsLeftWord(), shots);
    // The last row left 65999 ms on the clock, which is 65 whole seconds.
    EXPECT_EQ(game.GetShotsLeft(), 65);
}

TEST_F(GameRulesTest, APlusThreeBubbleReloadsADryLauncherAndPlayGoesOn)
{
    AudioManager& audio = AudioManager::GetInstance();
    // A bubble swallowed while its shot resolves (data 1) leaves the reload to the shot's end.
    for (const int32_t data : {0, 1}) {
        SCOPED_TRACE(data);
        // The first pass refills the launcher and adds shots, so the second begins on a newly
        // started level before it is run dry again.
        Play(kPackedLevel);
        RunDry();
        audio.StopSound(kSoundMoreShots);
        ActorPackBubble* bubble = BoardBubble(46);
        ASSERT_NE(bubble, nullptr);
        m_game->OnSpecialBubbleTriggered(bubble, data);
        EXPECT_EQ(m_game->GetShotsLeft(), 3);
        // The counter climbs as the three tokens land.
        EXPECT_EQ(Rules().Hud().GetShotsShown(), 0);
        LandFlights();
        EXPECT_EQ(Rules().Hud().GetShotsShown(), 3);
        // The queue is refilled for both values of data. Only the loaded bubble differs: it is
        // there for 0 and still empty for 1.
        for (const BubbleType& entry : Rules().Board().GetQueueEntries())
            EXPECT_NE(entry, BubbleBase::kEmptyType);
        EXPECT_EQ(Rules().Launcher().GetLoadedBubble() != BubbleBase::kEmptyType, data == 0);
        EXPECT_TRUE(audio.IsSoundPlaying(kSoundMoreShots));
        EXPECT_EQ(m_game->GetCurrentStateId(), Game::kStatePlaying);
        EXPECT_FALSE(Rules().IsLevelEnding());
    }
}

TEST_F(GameRulesTest, AMinusThreeBubbleTakesUpToThreeShots)
{
    AudioManager& audio = AudioManager::GetInstance();
    struct Case {
        int32_t before;
        // Shots left as soon as the bubble is triggered, never below zero: 5 - 3 = 2, while 2 can
        // lose only two and ends at 0.
        int32_t after;
        // The first token lands at once; the counter drops as the others land.
        int32_t shownAtOnce;
    };
    // With none left there is nothing to take and nothing is heard.
    for (const Case c : {Case{5, 2, 4}, Case{2, 0, 1}, Case{0, 0, 0}}) {
        m_game->SetShotsLeft(c.before, false);
        // The sound of the previous row could still be playing, which would spoil the last row,
        // where silence is expected.
        audio.StopSound(kSoundFewerShots);
        ActorPackBubble* bubble = BoardBubble(47);
        ASSERT_NE(bubble, nullptr);
        m_game->OnSpecialBubbleTriggered(bubble, 0);
        EXPECT_EQ(m_game->GetShotsLeft(), c.after) << c.before;
        // The real count has already dropped in full, but the counter shows only the first token:
        // 5 becomes 4, then 2 once the rest have landed.
        EXPECT_EQ(Rules().Hud().GetShotsShown(), c.shownAtOnce) << c.before;
        LandFlights();
        EXPECT_EQ(Rules().Hud().GetShotsShown(), c.after) << c.before;
        EXPECT_EQ(audio.IsSoundPlaying(kSoundFewerShots), c.before != 0) << c.before;
    }
}

TEST_F(GameRulesTest, ATimeBonusOutsideTimedPlayIsOneShotMoreAndReloadsADryLauncher)
{
    m_game->SetShotsLeft(4, false);
    // The bonus flies from a placed bubble; the counter shows it once it lands.
    const Cell placed = BoardBubble(1)->m_cell;
    m_game->OnTimeBonus(placed, 2);
    EXPECT_EQ(m_game->GetShotsLeft(), 5);
    EXPECT_EQ(Rules().Hud().GetShotsShown(), 4);
    LandFlights();
    EXPECT_EQ(Rules().Hud().GetShotsShown(), 5);

    // The second half repeats the bonus with nothing to shoot. The single shot gained must also
    // put a bubble in the launcher, and it has to be the one the queue names as current.
    RunDry();
    m_game->OnTimeBonus(Cell(3, 2), 0);
    EXPECT_EQ(m_game->GetShotsLeft(), 1);
    EXPECT_NE(Rules().Launcher().GetLoadedBubble(), BubbleBase::kEmptyType);
    EXPECT_EQ(Rules().Launcher().GetLoadedBubble(), Rules().Board().GetCurrentEntry());
}

} // namespace
} // namespace Kelvane::Fizzgrove
