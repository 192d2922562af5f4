/*
 * Plays an authored level and checks what pops, matches and board reports add to the screen. Each
 * test calls a Game handler directly, then uses the rules rig to look into the private lists where
 * the effects land: score pop-ups, animations, particles, falling bubbles and banners. Most checks
 * compare a count before and after the call, because the level may already hold effects of its
 * own. Delays are tested by stepping one effect or list by hand, not by running the whole game.
 * The last test leaves the board aside and follows the advert rotation after a level.
 */
#include "source/game/tests/PlayedLevelTest.h"

#include "source/SpecialEvent/LocalEventService.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/game/BubbleAnimations.h"
#include "source/game/BubblePopInfo.h"
#include "source/game/PuzzleBoardManager.h"
#include "source/game/PuzzleBoardView.h"
#include "source/game/base/BoardGeometry.h"
#include "source/game/base/Cannon.h"
#include "source/game/effects/FireworkEffect.h"
#include "source/game/effects/GameParticleManager.h"
#include "source/game/hud/AngerMeter.h"
#include "source/game/hud/ScoreAnimationList.h"
#include "source/gui/TextLabel.h"
#include "source/map/ProgressLogic.h"
#include "source/network/Adverts/AdHelper.h"
#include "source/network/Adverts/AdManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

// What a player sees of pops and matches: floating scores, bursts, trails,
// banners and flights, on a level the Game set up and plays.
namespace Kelvane::Fizzgrove {
namespace {

using namespace Testing;
using Engine::Vec2;

constexpr int32_t kPackedLevel = 901;

// Sets just the cell and the bubble. The other fields keep the defaults of BubblePopInfo, so a
// test switches on only the flag it is about.
BubblePopInfo Pop(Cell _cell, BubbleType _bubble)
{
    BubblePopInfo pop;
    pop.cell = _cell;
    pop.bubble = _bubble;
    return pop;
}

class PopEffectsTest : public PlayedLevelTest {
protected:
    void SetUp() override
    {
        PlayedLevelTest::SetUp();
        // Has to come before the launcher is touched, because Play is what creates the rig behind
        // Rules().
        Play(kPackedLevel);
        // A plain loaded bubble keeps pops at the meter's level.
        Rules().Launcher().SetLoadedBubble(BubbleType{1, 2, 0});
    }
    void TearDown() override
    {
        // Runs even when an ASSERT ends a test early, so double points cannot carry over into the
        // next test's scores. It is also called after tests that never started the event.
        LocalEventService::Find()->StopEvent("Double_Points");
        PlayedLevelTest::TearDown();
    }

    Vec2 CellCentre(Cell _cell) { return m_game->GetBoardGeometry()->GridToWorld(_cell, true); }
    // The newest pop-up is the last in the list. The list must not be empty, so the tests first
    // assert that it has grown.
    const ScoreAnimation& NewestScore() { return *Rules().ScorePopUps().GetAnimations().back(); }
};

// The number waits for its turn in the chain, then rises from 100 px above its
// cell; at double points a badge joins it.
TEST_F(PopEffectsTest, APopShowsItsFloatingScoreAboveItsCellAfterItsStagger)
{
    // The plain pass has to come first: the event started in the second pass stays on until
    // TearDown.
    for (const bool doubled : {false, true}) {
        if (doubled)
            LocalEventService::Find()->StartOrExtendEvent("Double_Points", 600, 0);
        BubblePopInfo pop = Pop(Cell(4, 3), BubbleType{1, 2, 0});
        pop.awardsScore = true;
        // Two steps of 120 ms each make the 240 ms stagger checked below.
        pop.delaySteps = 2;
        const size_t before = Rules().ScorePopUps().GetAnimations().size();
        m_game->OnBubblePopped(pop);
        ASSERT_EQ(Rules().ScorePopUps().GetAnimations().size(), before + 1) << doubled;
        const ScoreAnimation& score = NewestScore();
        // Both passes expect 10, so double points do not change the value held by the pop-up; here
        // they show only as the badge.
        EXPECT_EQ(score.GetValue(), 10);
        const Vec2 expected = CellCentre(Cell(4, 3)) + Vec2(0.0f, -100.0f);
        EXPECT_FLOAT_EQ(score.GetPosition().x, expected.x);
        EXPECT_FLOAT_EQ(score.GetPosition().y, expected.y);

        // Stops 10 ms short of the stagger, so a label that ignored its delay would already be
        // visible.
        Rules().ScorePopUps().Update(230);
        EXPECT_FALSE(score.GetLabel()->IsVisible()) << "shown before its 240 ms stagger";
        // The delay ends at 240 ms; the next frame draws the rise.
        Rules().ScorePopUps().Update(10);
        Rules().ScorePopUps().Update(16);
        EXPECT_TRUE(score.GetLabel()->IsVisible());
        // Followed on its cell, it keeps standing above it.
        EXPECT_FLOAT_EQ(score.GetPosition().y, expected.y);
        // The badge is a child of the label and is looked for only now, 230 + 10 + 16 + 450 = 706
        // ms after the pop.
        Rules().ScorePopUps().Update(450);
        EXPECT_EQ(score.GetLabel()->GetChildCount(), doubled ? 1u : 0u) << "the badge, doubled " << doubled;
    }
}

TEST_F(PopEffectsTest, ABonusPopShowsAnEmptyPopUpBelowItsCell)
{
    BubblePopInfo pop = Pop(Cell(3, 2), BubbleType{1, 3, 0});
    pop.showsBonus = true;
    const size_t before = Rules().ScorePopUps().GetAnimations().size();
    m_game->OnBubblePopped(pop);
    ASSERT_EQ(Rules().ScorePopUps().GetAnimations().size(), before + 1);
    // The pop awards no score, so its pop-up holds 0. Screen y grows downwards, which puts +100
    // below the cell where a score pop uses -100 to stand above it.
    EXPECT_EQ(NewestScore().GetValue(), 0);
    EXPECT_FLOAT_EQ(NewestScore().GetPosition().y, CellCentre(Cell(3, 2)).y + 100.0f);
}

// Each pop flag and style against what it leaves behind.
TEST_F(PopEffectsTest, PopStylesAndFlagsStartTheirEffects)
{
    // The count function reads the one collection in which the effect should appear, and added is
    // how far a single pop must make it grow.
    struct Case {
        const char* name;
        BubblePopInfo pop;
        std::function<size_t()> count;
        size_t added;
    };
    // Takes the pop by value and returns the changed copy, so it can wrap a temporary inside the
    // table. The style is set together with playsEffect.
    auto withStyle = [](BubblePopInfo _pop, int32_t _style) {
        _pop.playsEffect = true;
        _pop.style = _style;
        return _pop;
    };
    // This pop and the quiet one differ only in flag 0x100 of the bubble. Both ask to release
    // critters, but three fall for the first and none for the second.
    BubblePopInfo critters = Pop(Cell(2, 4), BubbleType{1, 5, 0x100});
    critters.releasesCritters = true;
    BubblePopInfo quietCritters = Pop(Cell(2, 4), BubbleType{1, 5, 0});
    quietCritters.releasesCritters = true;
    BubblePopInfo rowBlast = Pop(Cell(5, 2), BubbleType{1, 2, 0});
    rowBlast.rowBlast = true;
    // The counters return different integer types, so some are cast to size_t to fit the one
    // function type of the table. They read the live game each time they are called.
    auto animations = [this] { return size_t(Rules().Animations().GetActiveCount()); };
    auto falling = [this] { return Rules().Falling().size(); };
    auto particles = [this] { return size_t(Rules().Particles().GetEffects().GetCount()); };
    auto boardEffects = [this] { return Rules().Board().GetView().GetEffectCount(); };
    const Case cases[] = {
        {"style 2 cell trail", withStyle(Pop(Cell(3, 3), BubbleType{1, 2, 0}), 2), animations, 1},
        {"style 3 sparkle", withStyle(Pop(Cell(3, 3), BubbleType{1, 2, 0}), 3), animations, 1},
        {"style 1 plain pop", withStyle(Pop(Cell(3, 3), BubbleType{1, 2, 0}), 1), animations, 1},
        {"style 5 plays nothing", withStyle(Pop(Cell(3, 3), BubbleType{1, 2, 0}), 5), animations, 0},
        {"style 4 blocker burst", withStyle(Pop(Cell(3, 3), BubbleType{23, 0, 0x8000}), 4), particles, 1},
        {"flag 0x100 critters", critters, falling, 3},
        {"critters without the flag", quietCritters, falling, 0},
        {"kind 51 flower burst", Pop(Cell(4, 4), BubbleType{51, 0, 0}), particles, 1},
        {"row blast", rowBlast, boardEffects, 1},
    };
    for (const Case& c : cases) {
        // Read again for each row, because all rows run on the same game and earlier effects may
        // still be active.
        const size_t before = c.count();
        m_game->OnBubblePopped(c.pop);
        EXPECT_EQ(c.count() - before, c.added) << c.name;
    }
}

TEST_F(PopEffectsTest, CollectedItemsAndBlockersBurstWhereTheyPop)
{
    // All three bursts start at the same point and must still count separately: kind 67, then kind
    // 24 under two different flags.
    const size_t before = Rules().Particles().GetEffects().GetCount();
    m_game->PlayBubblePopEffect(Vec2(200.0f, 300.0f), BubbleType{67, 0, 0});
    m_game->PlayBubblePopEffect(Vec2(200.0f, 300.0f), BubbleType{24, 0, 0x10000});
    m_game->PlayBubblePopEffect(Vec2(200.0f, 300.0f), BubbleType{24, 0, 0x4000});
    EXPECT_EQ(Rules().Particles().GetEffects().GetCount(), before + 3);
}

// The meter's level 3 brings the bird's streak banner and a trail into the
// meter; a match of eight its own banner; smaller ones nothing.
TEST_F(PopEffectsTest, MatchesShowTheStreakBannerAndTheBigMatchBanner)
{
    AngerMeter& meter = Rules().Meter();
    ASSERT_TRUE(meter.IsAvailable());
    // The reset and two steps leave the meter at 2, so the match of three below is the one that
    // brings it to 3 and sets off the streak.
    meter.ResetOnMiss();
    meter.StepUp();
    meter.StepUp();
    const uint32_t children = Rules().Foreground().GetChildCount();
    const size_t streaks = Rules().Particles().GetStreaks().GetCount();
    m_game->OnMatch(Vec2(320.0f, 300.0f), BubbleType{1, 2, 0}, 3, 0, 0);
    EXPECT_EQ(meter.GetSteps(), 3);
    EXPECT_EQ(Rules().Foreground().GetChildCount(), children + 1) << "the streak banner";
    EXPECT_EQ(Rules().Particles().GetStreaks().GetCount(), streaks + 1) << "the charge trail";

    // Back at 0, the next match only reaches level 1, so a new banner can come from the size of
    // the match alone. The child count is read afresh because the streak banner may still be
    // there.
    meter.ResetOnMiss();
    const uint32_t quiet = Rules().Foreground().GetChildCount();
    m_game->OnMatch(Vec2(320.0f, 300.0f), BubbleType{1, 2, 0}, 7, 0, 0);
    EXPECT_EQ(Rules().Foreground().GetChildCount(), quiet) << "level 1, seven bubbles";
    m_game->OnMatch(Vec2(320.0f, 300.0f), BubbleType{1, 2, 0}, 8, 0, 0);
    EXPECT_EQ(Rules().Foreground().GetChildCount(), quiet + 1) << "eight bubbles";
}

// The board's three reports that drew nothing: an area cell's sparkle, a blast
// centre's trail and a bubble's flight, each with its delay and length.
TEST_F(PopEffectsTest, AreaHitsBlastCentresAndTransfersAnimate)
{
    const size_t fireworks = Rules().Particles().GetGameEffects().GetCount();
    m_game->OnAreaCellHit(Cell(3, 3), Cell(4, 4), 2);
    ASSERT_EQ(Rules().Particles().GetGameEffects().GetCount(), fireworks + 1);
    // The count taken before the call is also the index of the effect that was added.
    auto* sparkle = dynamic_cast<FireworkEffect*>(Rules().Particles().GetGameEffects()[fireworks]);
    ASSERT_NE(sparkle, nullptr);
    // Order 2 x 120 ms gives a 240 ms delay. 230 ms is still inside it, and 30 ms more reaches 260
    // ms, 20 ms into the sparkle.
    sparkle->Update(230);
    EXPECT_EQ(sparkle->GetRadius(), 0.0f) << "before order x 120 ms";
    sparkle->Update(30);
    EXPECT_GT(sparkle->GetRadius(), 0.0f);

    const uint32_t animators = Rules().Animations().GetActiveCount();
    m_game->OnBlastCentre(Vec2(300.0f, 300.0f), BubbleType{4, 0, 0}, 0x41C0D7E2);
    EXPECT_EQ(Rules().Animations().GetActiveCount(), animators + 1);

    // From (100, 100) to (400, 500) is 300 across and 400 down, so 500 px in a straight line. The
    // order of 3 gives 3 x 0.12 s = 0.36 s of delay.
    m_game->OnBubbleTransferred(Vec2(100.0f, 100.0f), Vec2(400.0f, 500.0f), 3, BubbleType{1, 2, 0});
    ASSERT_FALSE(Rules().Animations().GetFlights().empty());
    const BubbleAnimator* flight = Rules().Animations().GetFlights().back();
    EXPECT_FLOAT_EQ(flight->GetDelay(), 0.36f);
    // 500 px at 1.5 ms each.
    EXPECT_FLOAT_EQ(flight->GetDuration(), 0.75f);
}

TEST_F(PopEffectsTest, TheSummaryAdvertRotatesAndFallsBackWhenNoneIsAvailable)
{
    // The rotation is static and outlives a test, so it is reset here and again at the end to keep
    // the picks independent of test order.
    AdHelper::ResetRotation();
    // With no advert manager, none shows: the free-lives video after a level not lost, else the promotion.
    EXPECT_EQ(m_game->PickSummaryAdType(1), AdHelper::eExtraLivesVideo);
    // A loss reason other than 0 marks the level as lost, which turns the same request from the
    // video to the promotion. It is put back to 0 for the picks below.
    Rules().SetLossReason(2);
    EXPECT_EQ(m_game->PickSummaryAdType(1), AdHelper::ePortfolioPromo);
    Rules().SetLossReason(0);

    // Never handed to the game: its existence alone changes what the picks below return, so it has
    // to live until the end of the test.
    Engine::Adverts::AdManager adverts;
    TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer();
    player->SetConnectedToFacebook(false);
    const int32_t first = m_game->PickSummaryAdType(1);
    const int32_t second = m_game->PickSummaryAdType(1);
    EXPECT_EQ(first, AdHelper::eLevelStartInterstitial);
    EXPECT_EQ(second, AdHelper::ePortfolioPromo) << "the news feeds need a social login";
    // Without a login the rotation passes over both news feeds, so the third pick wraps round to
    // the interstitial. Once connected, the fourth pick stops at the first feed instead of going
    // on to the promotion.
    EXPECT_EQ(m_game->PickSummaryAdType(1), AdHelper::eLevelStartInterstitial);
    player->SetConnectedToFacebook(true);
    EXPECT_EQ(m_game->PickSummaryAdType(1), AdHelper::eNewsFeedXp);
    // The player belongs to a shared instance, so the login is undone for later tests.
    player->SetConnectedToFacebook(false);

    // Removed adverts leave the rotation where it was.
    EXPECT_EQ(AdHelper::PickFromRotation(true, true), AdHelper::eAdTypeCount);
    // The pick before this one returned the type count, meaning no advert. This one gives the feed
    // that follows the last one shown, which proves that the refused pick did not advance the
    // rotation.
    EXPECT_EQ(AdHelper::PickFromRotation(false, true), AdHelper::eNewsFeedCpl);
    AdHelper::ResetRotation();
}

} // namespace
} // namespace Kelvane::Fizzgrove
