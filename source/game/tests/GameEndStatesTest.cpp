/*
 * Drives whole levels through their introduction, end check, continue offer, win and loss, and
 * checks the states, screens, stock, score and statistics they leave behind. The fixture starts a
 * level from its file, plays the intro and steps it in 16 ms frames; endings are forced with
 * SetWon, SetEndReason and SetBoardIdle followed by a change of state. State objects are fetched
 * by id and read for their phase, while offers are answered by emitting the signals of the screen
 * on top of the Hud. The Hud, the player and the registered services are shared beyond one level,
 * so tests set, clear or restore what they depend on.
 */
#include "assets/tests/BundleApplication.h"
#include "crosslane/ConnectivityServiceIOS.h"
#include "crosslane/Hivelet/tests/ShowingAdsService.h"
#include "crosslane/RemoteSettingsService.h"
#include "crosslane/ServiceManager.h"
#include "engine/Drawers/TextureDrawer.h"
#include "engine/Graphics/tests/HeadlessGraphics.h"
#include "engine/IO/PlatformFile.h"
#include "engine/Particles/ParticleEffectSet.h"
#include "engine/Scenegraph/NodeTransform.h"
#include "source/SpecialEvent/ChallengeTowerMapReader.h"
#include "source/SpecialEvent/EventChallengeTowerProperties.h"
#include "source/SpecialEvent/EventService.h"
#include "source/SpecialEvent/LocalEventService.h"
#include "source/SpecialEvent/SimpleEventProperties.h"
#include "source/TQNUsers/Powerups.h"
#include "source/TQNUsers/Save/CurrencyComponent.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/audio/AudioManager.h"
#include "source/common/GameProgressHelper.h"
#include "source/game/AIPlayer.h"
#include "source/game/BossBehaviour.h"
#include "source/game/ChallengeTowerContinueScreen.h"
#include "source/game/Characters/FlashPlayerNodePullBackTutorial.h"
#include "source/game/FinalBubbleDrop.h"
#include "source/game/Game.h"
#include "source/game/GameCheckContinueState.h"
#include "source/game/GameCheckEndedState.h"
#include "source/game/GameScreen.h"
#include "source/game/GameStartedState.h"
#include "source/game/GameStateTable.h"
#include "source/game/GameWonState.h"
#include "source/game/PuzzleBoardForecaster.h"
#include "source/game/PuzzleBoardManager.h"
#include "source/game/PuzzleBoardModel.h"
#include "source/game/actors/ActorFallingBubble.h"
#include "source/game/actors/CharacterManager.h"
#include "source/game/actors/DoublePointsHerald.h"
#include "source/game/base/BoardGeometry.h"
#include "source/game/base/Cannon.h"
#include "source/game/base/CannonAudio.h"
#include "source/game/base/Score.h"
#include "source/game/base/ScoreAnimation.h"
#include "source/game/effects/FireworkEffect.h"
#include "source/game/effects/GameParticleManager.h"
#include "source/game/effects/ParticleEffectLibrary.h"
#include "source/game/hud/CollectionAnimationManager.h"
#include "source/game/hud/GameBottomHudSection.h"
#include "source/game/hud/GameInfoView.h"
#include "source/game/hud/LevelHud.h"
#include "source/game/hud/NoAdvertsAvailable.h"
#include "source/game/hud/ShotsLeftCounter.h"
#include "source/game/hud/TopLevelIndicatorView.h"
#include "source/game/levelfile/BubbleBase.h"
#include "source/game/tests/LevelTesting.h"
#include "source/gui/Button.h"
#include "source/gui/Dialog.h"
#include "source/gui/Scene.h"
#include "source/gui/TextLabel.h"
#include "source/map/ProgressLogic.h"
#include "source/map/model/MapProgress.h"
#include "source/map/model/WorldDataModel.h"
#include "source/map/model/WorldProgress.h"
#include "source/maphud/ContinueGameScreenBase.h"
#include "source/maphud/HavingTroubleScreen.h"
#include "source/maphud/Hud.h"
#include "source/maphud/StoreConnectionErrorScreen.h"
#include "source/network/Adverts/AdHelper.h"
#include "source/network/Adverts/AdManager.h"
#include "source/network/Adverts/ProviderHivelet.h"
#include "source/sales/PurchaseBoostButtonController.h"
#include "testsupport/JsonTesting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace Kelvane::Fizzgrove {
namespace {

using Engine::Vec2;

// The level bird's character states.
constexpr int32_t kBirdPlaying = 0;
constexpr int32_t kBirdWon = 1;

// Counts overlapping hits too, since the search goes on one character after the last hit: "aa" is
// found twice in "aaa". The log checks use it to tell an error reported once from one repeated
// every frame.
size_t CountOf(const std::string& _text, const std::string& _part)
{
    size_t count = 0;
    for (size_t at = _text.find(_part); at != std::string::npos; at = _text.find(_part, at + 1))
        ++count;
    return count;
}

// Calls the two static functions that choose the panel, with no level running. The chain is
// followed from no panel to the level's panel and from there back to no panel, which is where the
// intro stops waiting.
TEST(GameStartedStatePanelsTest, AnIntroShowsExactlyItsLevelPanel)
{
    struct Case {
        const char* name;
        int32_t objective;
        bool endless;
        bool guestBird;
        int32_t bird;
        int32_t panel;
    };
    // The rows also fix which property wins: objective 2 alone gives panel 7 but 30 when endless,
    // and objective 0 alone gives 6 but 18 with guest bird 2.
    const Case cases[] = {
        {"clear the top", 0, false, false, 0, 6}, {"timed", 1, false, false, 0, 10},
        {"pigs", 2, false, false, 0, 7},          {"rotating", 5, false, false, 0, 8},
        {"endless", 2, true, false, 0, 30},       {"guest bird 2", 0, false, true, 2, 18},
        {"guest bird with no panel", 0, false, true, 6, 31},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t level = GameStartedState::LevelPanelFor(c.objective, c.endless, c.guestBird, c.bird);
        EXPECT_EQ(level, c.panel);
        if (level == GameStartedState::kNoBirdPanel) {
            // Off the chain: no panel is ever shown, so none is waited for.
            EXPECT_EQ(GameStartedState::NextPanel(GameStartedState::kNoPanel, level), GameStartedState::kNoPanel);
            continue;
        }
        EXPECT_EQ(GameStartedState::NextPanel(GameStartedState::kNoPanel, level), level);
        EXPECT_EQ(GameStartedState::NextPanel(level, level), GameStartedState::kNoPanel);
    }
    // An announcement that ends during the intro continues the chain from its id.
    EXPECT_EQ(GameStartedState::NextPanel(29, 7), 7);
}

// The fireworks the level's particle manager runs on _layer, in the order they began.
std::vector<const FireworkEffect*> FireworksOn(const Game& _game, const Engine::Node* _layer)
{
    // One list holds the effects of every layer, so the parent node tells the bursts over the
    // board from the fireworks of the announcement. The cast drops effects of other types. The
    // pointers are borrowed from the particle manager, so they are good only while it keeps the
    // effects.
    std::vector<const FireworkEffect*> fireworks;
    for (const GameEffect* effect : _game.GetParticles()->GetGameEffects()) {
        const auto* firework = dynamic_cast<const FireworkEffect*>(effect);
        if (firework != nullptr && firework->GetNode()->GetParent() == _layer)
            fireworks.push_back(firework);
    }
    return fireworks;
}

// How many pixels of _screen drawn alone hiding _node changes.
int PixelsDrawnBy(Engine::Node& _screen, Engine::Node& _node)
{
    // Draws the screen and reads the view back row by row, so that the same index means the same
    // pixel in both frames compared below.
    const auto frame = [&_screen] {
        Content::Testing::DrawFrame(_screen);
        std::vector<Engine::Colour> pixels;
        for (int y = 0; y < Engine::Testing::kViewHeight; ++y)
            for (int x = 0; x < Engine::Testing::kViewWidth; ++x)
                pixels.push_back(Engine::Testing::ReadPixel(x, y));
        return pixels;
    };
    const std::vector<Engine::Colour> shown = frame();
    _node.SetVisible(false);
    const std::vector<Engine::Colour> hidden = frame();
    // Leaves the node visible whatever it was before the call. A count of 0 means that hiding it
    // changed nothing on screen, for instance because something covers it.
    _node.SetVisible(true);
    int changed = 0;
    for (size_t at = 0; at < shown.size(); ++at)
        changed += shown[at] == hidden[at] ? 0 : 1;
    return changed;
}

// Adds the steps the tests below share. The helpers work on m_game, the level started last, so
// they follow along when a test plays several levels in a loop.
class GameEndStatesTest : public Testing::LevelTest {
protected:
    // Starts a level and returns it once its intro has been played. The reference is valid only
    // until m_game is reset, which is why the looping tests fetch a new one in each round.
    Game& Play(const char* _file = "level_0001", int32_t _number = 1)
    {
        Game& game = Start(LoadDetails(_file, _number));
        PlayIntro();
        return game;
    }
    // Frames of 16 ms until the level is in _state, at most _frames of them.
    bool RunUntil(int32_t _state, int _frames)
    {
        // The state is read before each update, so a level already in the wanted state runs no
        // frame. The limit is a time as well: 200 frames are 3200 ms of play.
        for (int frame = 0; frame < _frames && m_game->GetCurrentStateId() != _state; ++frame)
            m_game->Update(16);
        return m_game->GetCurrentStateId() == _state;
    }
    // From an idle board through the end check to the continue offer, shown one frame on.
    bool ToTheContinueOffer()
    {
        m_game->SetBoardIdle(true);
        m_game->ChangeState(Game::kStateCheckEnded);
        // The check waits for 2000 ms of calm before it moves on, and 200 frames allow it 3200 ms.
        if (!RunUntil(Game::kStateCheckContinue, 200))
            return false;
        // Entering the state does not open the offer yet; its first update does, so callers find
        // the screen on the Hud only after this frame.
        Run(16, 1);
        return true;
    }
    // Gives null when the state under _id is not a T. The state table keeps ownership, so the
    // pointer must not be used after the level is gone.
    template <typename T>
    T* State(int32_t _id)
    {
        return dynamic_cast<T*>(m_game->GetStateTable()->Get(_id));
    }
    // Reads level 1 of map 1 only, so it suits tests that play the default level. It can be null
    // while the player has no record of that level, hence the null checks before its counts are
    // read.
    const LevelProgress* Progress()
    {
        return ProgressLogic::GetInstance().GetPlayer()->GetWorldProgress().GetMapProgress(1)->FindLevelProgress(1);
    }
};

// One intro frame as the window runs it: the level, then its scene's timelines.
void IntroFrame(Game& _game, GameScreen& _screen)
{
    _game.Update(16);
    Content::Testing::StepFrame(16, _screen);
}

// Power-ups the player brought in: a boost shows in the mystery box, a gift
// flies in from its intro animation, and at the end of the intro both are
// applied (the first list first), the lists left empty. The level's music
// plays from the start.
TEST_F(GameEndStatesTest, BroughtInPowerUpsShowTheirIntroAndAreAppliedAsPlayBegins)
{
    // Both lists are static and belong to no level, so they can be filled before Start and are
    // there when the intro begins. If the intro did not empty them, the next level started would
    // receive the power-ups as well.
    Game::PushPendingBoost(GameProgressHelper::ePowerUp_Fireball);
    Game::PushTutorialGift(GameProgressHelper::ePowerUp_RainbowBubble);
    Game& game = Start(LoadDetails("level_0001", 1));
    // Objective 0 has track 9.
    EXPECT_EQ(AudioManager::GetInstance().GetRequestedTrack(), 9);
    auto* started = State<GameStartedState>(Game::kStateStarted);
    // Holds a phase only when it differs from the last one noted, so a long phase takes one entry.
    // A step back such as 2, 3, 2 would be noted and would fail the sorted check below.
    std::vector<int32_t> phases;
    bool introShown = false;
    bool boxShown = false;
    for (int frame = 0; frame < 1200 && game.GetCurrentStateId() != Game::kStatePlaying; ++frame) {
        if (game.GetCurrentStateId() == Game::kStateStarted) {
            if (phases.empty() || phases.back() != started->GetPhase())
                phases.push_back(started->GetPhase());
            introShown = introShown || started->GetIntroNode() != nullptr;
            boxShown = boxShown || started->GetBox() != nullptr;
            // Phase 2 waits for the panel to report its end. The test reports it in the panel's
            // place, as otherwise the intro would sit there until its ten-second limit.
            GameInfoView* panel = game.GetInfoView();
            if (started->GetPhase() == 2 && panel->GetCurrent() != nullptr)
                panel->OnAnimationFinished(panel->GetCurrent());
        }
        IntroFrame(game, *m_screen);
    }
    ASSERT_EQ(game.GetCurrentStateId(), Game::kStatePlaying);
    EXPECT_TRUE(introShown);
    EXPECT_TRUE(boxShown);
    EXPECT_TRUE(std::is_sorted(phases.begin(), phases.end())) << "the intro went back a phase";
    // Phases 4 and 5 belong to the brought-in power-ups; the next test shows that an intro without
    // any passes over them.
    EXPECT_NE(std::find(phases.begin(), phases.end(), 4), phases.end());
    EXPECT_NE(std::find(phases.begin(), phases.end(), 5), phases.end());
    EXPECT_FALSE(Game::HasPendingBoosts());
    EXPECT_FALSE(Game::HasTutorialGifts());
    // The fireball went in first; the rainbow then took the launcher, given, not from the stock.
    EXPECT_EQ(game.GetCannon()->GetLoadedBubble().kind, 9);
    EXPECT_TRUE(game.IsLoadedBubbleFree());
}

// Without anything brought in, the tutorials lead straight to the launcher's loading. No
// boost button answers while the introduction runs; play brings them back.
TEST_F(GameEndStatesTest, AnIntroWithNothingBroughtInSkipsThePowerUpPhases)
{
    Game& game = Start(LoadDetails("level_0001", 1));
    auto* started = State<GameStartedState>(Game::kStateStarted);
    const PurchaseBoostButtonController* fireball
        = game.GetHud()->GetBottomSection()->GetController(GameProgressHelper::ePowerUp_Fireball);
    ASSERT_NE(fireball, nullptr);
    bool shown = false;
    for (int frame = 0; frame < 600 && game.GetCurrentStateId() != Game::kStatePlaying; ++frame) {
        if (game.GetCurrentStateId() == Game::kStateStarted) {
            // Phases 4 to 6 handle brought-in power-ups. With both lists empty the intro must go
            // from a phase below 4 straight to one above 6.
            EXPECT_TRUE(started->GetPhase() < 4 || started->GetPhase() > 6) << started->GetPhase();
            // From the first frame the HUD runs on.
            if (started->GetPhase() > 0)
                EXPECT_FALSE(fireball->IsActive()) << "phase " << started->GetPhase();
            shown = shown || started->GetIntroNode() != nullptr || started->GetBox() != nullptr;
            GameInfoView* panel = game.GetInfoView();
            if (started->GetPhase() == 2 && panel->GetCurrent() != nullptr)
                panel->OnAnimationFinished(panel->GetCurrent());
        }
        IntroFrame(game, *m_screen);
    }
    EXPECT_EQ(game.GetCurrentStateId(), Game::kStatePlaying);
    EXPECT_FALSE(shown);
    // The button need not answer on the first frame of play, so it gets up to 100 frames, or 1600
    // ms, to come back.
    for (int frame = 0; frame < 100 && !fireball->IsActive(); ++frame)
        game.Update(16);
    EXPECT_TRUE(fireball->IsActive());
}

// A pause greys the boost buttons; play brings them back once resumed.
TEST_F(GameEndStatesTest, APauseGreysTheBoostButtonsUntilPlayResumes)
{
    Game& game = Play();
    const PurchaseBoostButtonController* fireball
        = game.GetHud()->GetBottomSection()->GetController(GameProgressHelper::ePowerUp_Fireball);
    ASSERT_NE(fireball, nullptr);
    // The button has to be active before the pause, or finding it inactive afterwards would prove
    // nothing.
    for (int frame = 0; frame < 100 && !fireball->IsActive(); ++frame)
        game.Update(16);
    ASSERT_TRUE(fireball->IsActive());
    game.Pause(true);
    // Checked with no frame in between: the pause itself must grey the button, while its return
    // after Resume may take some frames.
    EXPECT_FALSE(fireball->IsActive());
    game.Resume();
    ASSERT_FALSE(game.IsPaused());
    for (int frame = 0; frame < 100 && !fireball->IsActive(); ++frame)
        game.Update(16);
    EXPECT_TRUE(fireball->IsActive());
}

// While "Bonus_Bubbles_Mini" runs, a count-up of the shown shots counter flies the event's
// bubbles in: they add its shots and hold the launcher until the count-up they start ends.
TEST_F(GameEndStatesTest, TheBonusBubblesEventFliesItsShotsInAfterACountUpAndThenFreesTheLauncher)
{
    Engine::SharedPtr<EventBonusBubblesProperties> bonus(new EventBonusBubblesProperties());
    bonus->ReadSettings(Testing::Parse(R"({"event_type": "Bonus_Bubbles_Mini", "bonus_bubbles": 5})"));
    bonus->SetEventType("Bonus_Bubbles_Mini");
    bonus->SetState(EventProperties::kStateActive);
    // The service is shared between levels, so events left over from earlier tests are dropped and
    // this one is the only event running.
    EventService::Find()->RemoveAllEvents();
    EventService::Find()->AddEvent(bonus.Get());
    Game& game = Play();
    ShotsLeftCounter* counter = game.GetHud()->GetShotsCounter();
    ASSERT_NE(counter, nullptr);
    ASSERT_TRUE(counter->IsVisible());
    CollectionAnimationManager& flights = *game.GetCollectionAnimations();
    // Other things may already be flying when play begins, so the checks compare with this count
    // and not with zero.
    const uint32_t flying = flights.GetInFlightCount();
    const int32_t shots = game.GetShotsLeft();
    // One bit of the launcher's lock mask. The checks mask it out because other locks may be set
    // at the same time.
    constexpr uint32_t kBonusLock = 8192;

    // Emitting the counter's signal stands in for a count-up that has ended. The first emission
    // sends the bubbles off; the one after their arrival, with five more shots, ends the count-up
    // they caused and releases the lock; the last, with no event running, must do nothing.
    counter->m_countFinished.Emit(shots);
    EXPECT_EQ(flights.GetInFlightCount(), flying + 1);
    for (int frame = 0; frame < 500 && flights.GetInFlightCount() > flying; ++frame)
        game.Update(16);
    EXPECT_EQ(game.GetShotsLeft(), shots + 5);
    EXPECT_NE(game.GetCannon()->GetLockMask() & kBonusLock, 0u) << "held while their count-up runs";
    counter->m_countFinished.Emit(shots + 5);
    EXPECT_EQ(game.GetCannon()->GetLockMask() & kBonusLock, 0u);
    EXPECT_EQ(flights.GetInFlightCount(), flying) << "the next count-up only arms the flight again";

    EventService::Find()->RemoveAllEvents();
    counter->m_countFinished.Emit(shots + 5);
    EXPECT_EQ(flights.GetInFlightCount(), flying) << "no flight without the event";
}

// Never reports the end of the intro panel, so the only way on is the state's own time limit. It
// must then log one error naming the panel and carry on to play.
TEST_F(GameEndStatesTest, APanelThatNeverEndsLetsTheIntroReachPlayAfterTenSecondsWithOneError)
{
    Game& game = Start(LoadDetails("level_0001", 1));
    auto* started = State<GameStartedState>(Game::kStateStarted);
    ASSERT_TRUE(RunUntil(Game::kStateStarted, 1));
    for (int frame = 0; frame < 50 && started->GetPhase() != 2; ++frame)
        Run(16, 1);
    ASSERT_EQ(started->GetPhase(), 2);
    // The panel is picked in the update after phase 2 is reached, so one more frame is run before
    // the current panel is read.
    Run(16, 1);
    const int32_t panel = started->GetLevelPanel();
    EXPECT_EQ(started->GetCurrentPanel(), panel);

    testing::internal::CaptureStderr();
    // 600 frames are 9600 ms, just short of the ten-second limit, so the intro must still be
    // waiting. The next 100 frames bring the total to at most 11200 ms, which covers the limit and
    // the phases after it.
    Run(16, 600);
    EXPECT_EQ(game.GetCurrentStateId(), Game::kStateStarted);
    EXPECT_TRUE(RunUntil(Game::kStatePlaying, 100));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(CountOf(log, "did not report its end"), 1u) << log;
    EXPECT_NE(log.find("intro panel " + std::to_string(panel)), std::string::npos) << log;
}

TEST_F(GameEndStatesTest, TheIntroPanelShowsTheDoublePointsHeraldOfTheRunningLocalEventsUntilItEnds)
{
    struct Case {
        const char* name;
        std::vector<const char*> running;
        uint32_t herald;
    };
    // The expected herald is the asset id of its icon, with 0 for none. A second event running
    // beside double points changes the icon, from the id ending in 518 to the one ending in 519,
    // and does not add another herald.
    const Case cases[] = {
        {"no local event", {}, 0},
        {"double points", {"Double_Points"}, 3953778518u},
        {"double points and triple swap", {"Double_Points", "Triple_Swap"}, 3953778519u},
        {"a kind without a herald icon", {"Local_Happy_Hour"}, 0},
    };
    LocalEventService& localEvents = *LocalEventService::Find();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Started before the level, so the events are already running when its intro panel opens.
        for (const char* type : c.running)
            localEvents.StartOrExtendEvent(type, 3600, 0);
        Game& game = Start(LoadDetails("level_0001", 1));
        GameInfoView& panel = *game.GetInfoView();
        // An id of 0 means no panel is showing, and the herald can be read only once one is up.
        for (int frame = 0; frame < 600 && panel.GetCurrentId() == 0; ++frame)
            game.Update(16);
        ASSERT_NE(panel.GetCurrentId(), 0);
        const DoublePointsHerald* herald = panel.GetDoublePoints();
        EXPECT_EQ(herald != nullptr ? herald->GetAssetId() : 0u, c.herald);
        PlayIntro();
        EXPECT_EQ(panel.GetDoublePoints(), nullptr);
        // The local events are shared by the levels; left running, the double points of one case
        // would give the next one a herald too.
        for (const char* type : c.running)
            localEvents.StopEvent(type);
    }
}

TEST_F(GameEndStatesTest, EndReasonFiveLosesAtEntryAndReasonThreePassesTheOfferToLoss)
{
    // Two end reasons that lead to a loss without a continue offer. They differ in when the loss
    // comes: reason 5 on entering the end check, reason 3 only after the board has settled.
    struct Case {
        int32_t reason;
        bool atEntry;
    };
    for (const Case c : {Case{5, true}, Case{3, false}}) {
        SCOPED_TRACE(c.reason);
        Game& game = Play();
        // Has to be set before the change of state, because reason 5 is acted on while the end
        // check is being entered.
        game.SetEndReason(c.reason);
        game.SetBoardIdle(true);
        game.ChangeState(Game::kStateCheckEnded);
        if (c.atEntry) {
            EXPECT_EQ(game.GetCurrentStateId(), Game::kStateLost);
        } else {
            EXPECT_EQ(game.GetCurrentStateId(), Game::kStateCheckEnded);
            // Settling: the entry phase, the armed-bomb check, 2000 ms of calm.
            EXPECT_TRUE(RunUntil(Game::kStateLost, 200));
        }
        // No offer was shown on the way.
        EXPECT_EQ(Hud::GetInstance().GetCurrentScreenId(), Hud::kGameScreenId);
        // The next case needs an empty Hud, and the Hud is shared by all levels. The level is
        // destroyed first, so that none of it is left running on a Hud that has been reset.
        m_game.reset();
        Hud::GetInstance().Reset();
    }
}

TEST_F(GameEndStatesTest, OutOfShotsTheOfferClosedLosesTheLevelAndCountsTheLoss)
{
    Game& game = Play();
    game.SetBoardIdle(true);
    // Today's video continue is used up: the offer is the gold one.
    ProgressLogic::GetInstance().GetPlayer()->AddVideoContinueToday();
    game.ChangeState(Game::kStateCheckEnded);
    ASSERT_TRUE(RunUntil(Game::kStateCheckContinue, 200));
    // The test sets no reason itself: the end check arrives at 2, the one that leads to an offer,
    // unlike the 3 and 5 tested above.
    EXPECT_EQ(game.GetEndReason(), 2);

    // The captured log spans exactly the frame that opens the offer, so the screen named in it is
    // the one opened by this update.
    testing::internal::CaptureStderr();
    Run(16, 1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Screen: ContinueGameScreenBase"), std::string::npos);
    auto* offer = dynamic_cast<ContinueGameScreenBase*>(Hud::GetInstance().GetTopScreen());
    ASSERT_NE(offer, nullptr);
    auto* state = State<GameCheckContinueState>(Game::kStateCheckContinue);
    EXPECT_EQ(state->GetPhase(), GameCheckContinueState::kWaiting);

    // Without the gold the player is told so (the shop cannot be reached here) and the offer
    // stays answerable under it.
    ProgressLogic::GetInstance().GetPlayer()->GetGoldCurrency().Set(0);
    offer->onBuyBoost.Emit(offer);
    EXPECT_EQ(state->GetPhase(), GameCheckContinueState::kWaiting);
    auto* shortOfGold = dynamic_cast<StoreConnectionErrorScreen*>(Hud::GetInstance().GetTopScreen());
    ASSERT_NE(shortOfGold, nullptr);
    // The popup's layout is requested and bound by hand here, as its title cannot be looked up
    // before the layout is bound.
    shortOfGold->OnLayoutRequested();
    shortOfGold->Update();
    ASSERT_TRUE(shortOfGold->IsLayoutBound());
    auto* title = dynamic_cast<TextLabel*>(shortOfGold->GetLayout()->FindDescendant("text_title"));
    ASSERT_NE(title, nullptr);
    EXPECT_STREQ(title->GetText().CStr(), "Not enough gold");
    Hud::GetInstance().PopScreen(true);
    EXPECT_EQ(Hud::GetInstance().GetTopScreen(), offer);

    offer->onEndGame.Emit(offer);
    EXPECT_EQ(Hud::GetInstance().GetCurrentScreenId(), Hud::kGameScreenId);
    // Declining closes the screen at once, but the state acts on the answer in its next update, so
    // one frame separates the two checks.
    Run(16, 1);
    EXPECT_EQ(game.GetCurrentStateId(), Game::kStateLost);
    ASSERT_NE(Progress(), nullptr);
    EXPECT_EQ(Progress()->numLosses, 1u);
    // A second close from a stale click reaches nothing.
    offer->onEndGame.Emit(offer);
    EXPECT_EQ(game.GetCurrentStateId(), Game::kStateLost);
}

// A video offer with no video to show says so over the offer, which stays answerable; a
// video watched to its end continues the level and saves the profile with the day's count.
TEST_F(GameEndStatesTest, AVideoOfferWithNoVideoToShowSaysSoAndAWatchedOneContinuesSaved)
{
    // The continue's video is ready, so the offer is the video one; the ads service refuses
    // the show (another advert on screen, its file gone).
    using Crosslane_Legacy::Hivelet::HiveletAdsServiceCpp;
    using Crosslane_Legacy::Hivelet::Testing::ShowingAdsService;
    auto* registry = Crosslane_Legacy::ServiceManager::GetInstance();
    // The registry outlives a single test, so the service is added only when none is there. The
    // cast below then makes sure that the one registered is the kind whose answer the test can
    // set.
    if (registry->GetService<HiveletAdsServiceCpp>() == nullptr)
        registry->AddService(new ShowingAdsService());
    auto* service = dynamic_cast<ShowingAdsService*>(registry->GetService<HiveletAdsServiceCpp>());
    ASSERT_NE(service, nullptr);
    service->answer = false;
    service->shown.clear(); // an earlier case may have shown adverts through it
    Engine::Adverts::ProviderHivelet provider;
    Engine::Adverts::AdManager manager;
    manager.AddProvider(&provider);
    // State 3 marks a placement as ready; the tower test further down emits the same event and
    // asserts exactly that. The event has to come after the provider joins the manager and before
    // the offer is opened.
    Crosslane_Legacy::Hivelet::AdStateEvent ready{3, AdHelper::GetPlacementName(AdHelper::ePlayOnOfferVideo).CStr()};
    service->m_AdStateChanged.Emit(ready);
    Play();
    ASSERT_TRUE(ToTheContinueOffer());
    auto* offer = dynamic_cast<ContinueGameScreenBase*>(Hud::GetInstance().GetTopScreen());
    ASSERT_NE(offer, nullptr);
    ASSERT_NE(offer->GetOffer(), nullptr);
    ASSERT_FALSE(offer->GetOffer()->m_costsGold) << "today's video continue is still there";
    auto* state = State<GameCheckContinueState>(Game::kStateCheckContinue);

    offer->onWatchVideo.Emit(offer);
    EXPECT_EQ(state->GetPhase(), GameCheckContinueState::kWaiting);
    EXPECT_NE(dynamic_cast<NoAdvertsAvailable*>(Hud::GetInstance().GetTopScreen()), nullptr);
    // The service records a request even when it refuses it, so one entry shows that the video was
    // really asked for and that the offer did not give up beforehand.
    EXPECT_EQ(service->shown.size(), 1u);
    Hud::GetInstance().PopScreen(true);
    EXPECT_EQ(Hud::GetInstance().GetTopScreen(), offer);

    service->answer = true;
    offer->onWatchVideo.Emit(offer);
    auto* results = Engine::Adverts::AdManager::GetAdResultChannel();
    ASSERT_NE(results, nullptr);
    TQNPlayer& player = *ProgressLogic::GetInstance().GetPlayer();
    // The player is shared between tests, so the day's count is compared with its value just
    // before the video ends.
    const int32_t watched = player.GetVideoContinuesToday();
    testing::internal::CaptureStderr();
    // The test reports the advert's outcome by hand on the shared result channel. Both results
    // fall within the captured log, since the save is recognised by its log line, and together
    // they must raise the day's count by one only.
    results->Fire(1);
    results->Fire(2);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(state->GetPhase(), GameCheckContinueState::kAccepted);
    EXPECT_EQ(player.GetVideoContinuesToday(), watched + 1);
    EXPECT_NE(log.find("profile saved"), std::string::npos) << log;
}

// Past level 30 of the first map with the voucher advert ready, the offer declined on a
// level lost as often as the remote threshold says brings the help popup; the level is
// lost only once it closes. Fewer losses lose at once.
TEST_F(GameEndStatesTest, ADeclinedOfferAfterEnoughLossesShowsTheHelpPopupAndLosesWhenItCloses)
{
    auto* registry = Crosslane_Legacy::ServiceManager::GetInstance();
    if (registry->GetService<Crosslane_Legacy::RemoteSettingsService>() == nullptr)
        registry->AddService(new Crosslane_Legacy::RemoteSettingsService("none.default", "none.dat"));
    Json::Value block;
    // The threshold is 2, so the popup is due on the third loss: the level is then entered with
    // two losses already on record.
    block["settingsList"][0]["number_losses_before_help_screen"] = 2;
    registry->GetService<Crosslane_Legacy::RemoteSettingsService>()->ApplyABSettings(block);
    Engine::Adverts::AdManager adverts;
    adverts.SetPlacementReady(AdHelper::eRainbowBubbleVoucherVideo, true);
    // The popup's pictures.
    Content::Testing::LoadBundlePack("GUI");
    TQNPlayer& player = *ProgressLogic::GetInstance().GetPlayer();
    // Unlocking level 31 puts the player past level 30, one of the conditions for the popup,
    // without playing the levels in between.
    player.GetWorldProgress().GetMapProgress(1)->GetLevelProgress(31)->isLocked = false;

    // Here losses is the number recorded before the round. Rounds 0 and 1 are below the threshold
    // and lose at once; round 2 meets it and gets the popup. Each round adds one loss, so the
    // record ends at 3.
    for (uint32_t losses = 0; losses < 3; ++losses) {
        SCOPED_TRACE(losses);
        Game& game = Play();
        game.SetBoardIdle(true);
        // Uses up the day's video continue, so that the offer being declined is the gold one.
        player.AddVideoContinueToday();
        game.ChangeState(Game::kStateCheckEnded);
        ASSERT_TRUE(RunUntil(Game::kStateCheckContinue, 200));
        Run(16, 1);
        auto* offer = dynamic_cast<ContinueGameScreenBase*>(Hud::GetInstance().GetTopScreen());
        ASSERT_NE(offer, nullptr);
        auto* state = State<GameCheckContinueState>(Game::kStateCheckContinue);
        offer->onEndGame.Emit(offer);
        if (losses < 2) {
            Run(16, 1);
            EXPECT_EQ(game.GetCurrentStateId(), Game::kStateLost);
        } else {
            // The popup does not open within the click, so up to 600 frames are run until the
            // state reports it.
            for (int frame = 0; frame < 600 && state->GetHelpScreen() == nullptr; ++frame)
                Run(16, 1);
            HavingTroubleScreen* help = state->GetHelpScreen();
            ASSERT_NE(help, nullptr);
            EXPECT_EQ(Hud::GetInstance().GetTopScreen(), help);
            // Drawn: its okay button shows.
            help->OnLayoutRequested();
            help->Update();
            ASSERT_TRUE(help->IsLayoutBound());
            Engine::Node* okay = help->GetLayout()->FindDescendant("okay_button");
            ASSERT_NE(okay, nullptr);
            EXPECT_GT(PixelsDrawnBy(*help, *okay), 0);
            // Some 480 ms pass with the popup open. In the earlier rounds a single frame was
            // enough for the loss, so staying in the state shows that the popup holds it back.
            Run(16, 30);
            EXPECT_EQ(game.GetCurrentStateId(), Game::kStateCheckContinue) << "the loss waits for the popup";
            // Going back clears the state's popup at once, while the loss itself follows in the
            // next update.
            help->OnBack(Engine::String::Empty);
            EXPECT_EQ(state->GetHelpScreen(), nullptr);
            Run(16, 1);
            EXPECT_EQ(game.GetCurrentStateId(), Game::kStateLost);
        }
        ASSERT_NE(Progress(), nullptr);
        EXPECT_EQ(Progress()->numLosses, losses + 1);
        m_game.reset();
        Hud::GetInstance().Reset();
    }
    // The settings service outlives the test, so the threshold is overwritten with an empty value
    // to keep later tests from running with 2.
    block["settingsList"][0]["number_losses_before_help_screen"] = Json::Value();
    registry->GetService<Crosslane_Legacy::RemoteSettingsService>()->ApplyABSettings(block);
}

// Without a video continue (no tower event runs here) the video button goes with its
// label, and the buy button moves up with its price and its burst, below the amount it buys.
void ExpectTheBuyButtonInTheVideosPlace(ChallengeTowerContinueScreen& _screen)
{
    // A node never placed has no transform yet: it stands at 0.
    const auto yOf = [](const Engine::Node* _node) {
        return _node->GetTransform() != nullptr ? _node->GetTransform()->GetPosition().y : 0.0f;
    };
    auto* options = dynamic_cast<Dialog*>(_screen.GetLayout()->FindWidget("options"));
    ASSERT_NE(options, nullptr);
    auto* video = dynamic_cast<Button*>(options->FindWidget("button_watch_video"));
    auto* buy = dynamic_cast<Button*>(options->FindWidget("button_buy_boost"));
    ASSERT_NE(video, nullptr);
    ASSERT_NE(buy, nullptr);
    EXPECT_FALSE(video->IsVisible());
    ASSERT_NE(video->GetTextLabel("text_watch"), nullptr) << "\"Watch video\" is hidden with its button";
    ASSERT_NE(buy->GetTextLabel("text_cost"), nullptr);
    EXPECT_EQ(std::string(buy->GetTextLabel("text_cost")->GetText().CStr()), "12");
    const float buyY = yOf(buy);
    // The hidden video button keeps its position, which makes it the reference for the move: the
    // buy button has to stand 50 units further down the y axis than that.
    EXPECT_FLOAT_EQ(buyY, yOf(video) + 50.0f);
    ASSERT_NE(_screen.GetShatterEffect(), nullptr);
    // The emitter stores whole numbers, so the button's position is cut to int16_t before the two
    // are compared.
    EXPECT_EQ(_screen.GetShatterEffect()->m_emitterPosition.y, int16_t(buyY)) << "the burst plays on the button";
    auto* strip = dynamic_cast<Dialog*>(_screen.GetLayout()->FindWidget("level_node01"));
    auto* amount = dynamic_cast<Dialog*>(_screen.GetLayout()->FindWidget("two_items_bubbles"));
    ASSERT_NE(strip, nullptr);
    ASSERT_NE(amount, nullptr);
    ASSERT_NE(strip->FindWidget("node_number"), nullptr);
    ASSERT_NE(amount->FindWidget("text_amount_bubbles"), nullptr);
    // The amount's panel is what moves; a button stands at its top edge.
    const float amountY = yOf(amount) + yOf(amount->FindWidget("text_amount_bubbles"));
    EXPECT_GT(amountY, yOf(strip) + yOf(strip->FindWidget("node_number")) + 40.0f) << "clear of the floors";
    EXPECT_LT(amountY + 10.0f, buyY) << "above the button it is bought with";
}

// A tower floor's continue: a power-up bought with gold when none is held, its price
// spent once, the shown gold run down one a step of 50 ms and the popup closed 500 ms
// later; one held takes no gold; short of gold nothing is taken. Back is ignored while
// the gold counts down, and the accepted continue brings the remote continue power-up.
TEST_F(GameEndStatesTest, ATowerFloorsContinueSpendsItsPriceOnceAndCountsTheShownGoldDown)
{
    // The price is 12. From 100 gold with none held 88 remain, one held leaves the 100 untouched,
    // and 5 gold do not cover the price, so nothing is taken and the offer stays open.
    const struct {
        int32_t gold;
        uint32_t held;
        bool resumes;
        int32_t goldAfter;
    } cases[] = {{100, 0, true, 88}, {100, 1, true, 100}, {5, 0, false, 5}};
    for (const auto& each : cases) {
        SCOPED_TRACE(std::to_string(each.gold) + " gold, " + std::to_string(each.held) + " held");
        Game& game = Start(LoadDetails("level_0001", 1), kChallengeTowerMapId);
        PlayIntro();
        ASSERT_TRUE(ToTheContinueOffer());
        auto* tower = dynamic_cast<ChallengeTowerContinueScreen*>(Hud::GetInstance().GetTopScreen());
        ASSERT_NE(tower, nullptr);
        tower->OnLayoutRequested();
        tower->Update();
        ASSERT_TRUE(tower->IsLayoutBound());
        ExpectTheBuyButtonInTheVideosPlace(*tower);
        auto* state = State<GameCheckContinueState>(Game::kStateCheckContinue);
        TQNPlayer& player = *ProgressLogic::GetInstance().GetPlayer();
        CurrencyComponent& gold = player.GetGoldCurrency();
        gold.Set(each.gold);
        Powerups& powerups = player.GetPowerups();
        // The stock belongs to the shared player, so it is emptied first and then given exactly
        // the number this case wants.
        while (powerups.GetPowerupCount(tower->GetPowerUpId()) > 0)
            powerups.ConsumePowerup(tower->GetPowerUpId(), false);
        if (each.held > 0)
            powerups.AddPowerup(Engine::String(), tower->GetPowerUpId(), int32_t(each.held), false);

        tower->BuyContinue();
        // The second call stands for a double click. It must not charge again: 100 gold end at 88
        // and not at 76.
        tower->BuyContinue();
        EXPECT_EQ(gold.Get(), each.goldAfter);
        if (!each.resumes) {
            EXPECT_EQ(state->GetPhase(), GameCheckContinueState::kWaiting);
            EXPECT_FALSE(tower->IsCountingDown());
            continue;
        }
        EXPECT_EQ(powerups.GetPowerupCount(tower->GetPowerUpId()), 0u) << "the continue used it";
        // The price leaves the real amount at once while the shown one starts 12 higher: in the
        // first case 88 are left and 100 are still on display.
        EXPECT_EQ(gold.GetDisplayed(), each.goldAfter + 12);
        ASSERT_NE(tower->GetShatterEffect(), nullptr);
        EXPECT_TRUE(tower->GetShatterEffect()->m_emitting) << "the bought continue shatters on its button";
        tower->OnBack(Engine::String());
        EXPECT_EQ(state->GetPhase(), GameCheckContinueState::kAccepted) << "back is ignored while counting";
        // One gold goes with each step of 50 ms, so the 12 are gone after 600 ms.
        for (int step = 0; step < 12; ++step)
            tower->UpdateScreen(50);
        EXPECT_EQ(gold.GetDisplayed(), each.goldAfter);
        // Splits the closing wait of 500 ms at its edge: after 499 ms the popup is still there,
        // and the last millisecond closes it.
        tower->UpdateScreen(499);
        EXPECT_TRUE(tower->IsCountingDown());
        tower->UpdateScreen(1);
        EXPECT_FALSE(tower->IsCountingDown());
        EXPECT_NE(Hud::GetInstance().GetTopScreen(), tower);

        game.SetPendingPowerUp(0);
        // Counted before play resumes, so the one flight more found afterwards is the power-up
        // that comes with the continue.
        const uint32_t flights = game.GetCollectionAnimations()->GetInFlightCount();
        ASSERT_TRUE(RunUntil(Game::kStatePlaying, 60));
        // The remote settings name none: the rainbow bubble, which flies in as play resumes.
        EXPECT_EQ(game.GetPendingPowerUp(), 0);
        ASSERT_EQ(game.GetCollectionAnimations()->GetInFlightCount(), flights + 1);
        CollectionAnimationManager& inFlight = *game.GetCollectionAnimations();
        for (int step = 0; step < 1000 && inFlight.GetInFlightCount() > 0; ++step)
            game.Update(16);
        EXPECT_EQ(game.GetLoadedKind(), 9);
        EXPECT_TRUE(game.IsLoadedBubbleFree()) << "the continue's boost is given, not taken from the stock";
    }
}

// A tower floor in play stamps the tower's progress every five seconds; from its first shot on
// it is also marked as running, so a game killed mid-floor loses the floor at the next start.
TEST_F(GameEndStatesTest, APlayedTowerFloorIsStampedAndMarkedRunningOnceShotAt)
{
    Game& game = Start(LoadDetails("level_0001", 1), kChallengeTowerMapId);
    PlayIntro();
    ASSERT_EQ(game.GetCurrentStateId(), Game::kStatePlaying);
    TQNPlayer& player = *ProgressLogic::GetInstance().GetPlayer();
    EventSaveDataService& records = player.GetEventSaveDataService();
    // The flag is part of the player's saved data, so it is cleared to make sure that a true read
    // below was set by this floor.
    records.SetChallengeTowerResetProgress(false);
    MapProgress* tower = player.GetWorldProgress().GetMapProgress(kChallengeTowerMapId);
    ASSERT_NE(tower, nullptr);

    // 320 frames are 5120 ms, enough for the first five-second stamp but with no shot fired yet.
    Run(16, 320);
    EXPECT_FALSE(records.GetChallengeTowerResetProgress()) << "marked running before a shot";
    EXPECT_NE(tower->GetProgressTimestamp(), 0u);

    ShotDescription shot;
    shot.bubble = BubbleBase::BubbleType{1, 2, 0};
    shot.counted = true;
    game.LaunchShot(shot, game.GetCannon()->GetPosition(), Vec2(0.0f, -1.0f), true, 1.0f);
    // 300 more frames bring the floor to 9920 ms, just before the stamp due at 10000. The 20 after
    // them reach 10240, and that second stamp is the first to follow a shot, so it sets the mark.
    Run(16, 300);
    EXPECT_FALSE(records.GetChallengeTowerResetProgress()) << "marked within five seconds of the last stamp";
    Run(16, 20);
    EXPECT_TRUE(records.GetChallengeTowerResetProgress());
}

// The tower's video continue: offered within the event's allowance, below the last floor and
// with the placement ready; only the advert the popup asked for resumes the level, free of
// gold and power-ups, and the watched video uses up the allowance.
TEST_F(GameEndStatesTest, ATowerFloorsVideoContinueResumesFreeOnlyWhenItsOwnAdvertCloses)
{
    using Crosslane_Legacy::Hivelet::HiveletAdsServiceCpp;
    auto* registry = Crosslane_Legacy::ServiceManager::GetInstance();
    if (registry->GetService<HiveletAdsServiceCpp>() == nullptr)
        registry->AddService(new Crosslane_Legacy::Hivelet::Testing::ShowingAdsService());
    if (registry->GetService<Crosslane_Legacy::ConnectivityService>() == nullptr)
        registry->AddService(new Crosslane_Legacy::ConnectivityServiceIOS());
    if (registry->GetService<Crosslane_Legacy::RemoteSettingsService>() == nullptr)
        registry->AddService(new Crosslane_Legacy::RemoteSettingsService("none.default", "none.dat"));
    // Switches adverts on or off through the remote settings. The setting lives in a shared
    // service, so the test turns it off again at its end.
    const auto adverts = [registry](bool _on) {
        Json::Value block;
        block["settingsList"][0]["adSettings"]["interstitialAdEnabled"] = _on;
        registry->GetService<Crosslane_Legacy::RemoteSettingsService>()->ApplyABSettings(block);
    };
    adverts(true);
    Engine::Adverts::ProviderHivelet provider;
    Engine::Adverts::AdManager manager;
    manager.AddProvider(&provider);
    const std::string placement = AdHelper::GetPlacementName(AdHelper::eChallengeTowerVideo).CStr();
    Crosslane_Legacy::Hivelet::AdStateEvent ready{3, placement};
    registry->GetService<HiveletAdsServiceCpp>()->m_AdStateChanged.Emit(ready);
    ASSERT_TRUE(provider.IsPlacementReady(AdHelper::eChallengeTowerVideo));

    const std::filesystem::path map = std::filesystem::path(Engine::Platform::File::GetDocumentsPath().CStr())
        / ChallengeTowerMapReader::GetFolder(7).CStr() / "map.json";
    std::filesystem::create_directories(map.parent_path());
    // Three floors, so that floor 1 lies below the last one, as the video offer requires. The file
    // goes into the folder of challenge 7, the id given to the event below, and is written before
    // the event is set up.
    std::ofstream(map) << R"({"mapTiles": [{"txt": 1, "Lvls": {"No": [1, 2, 3], "PX": [0, 0, 0], "PY": [0, 0, 0]}}]})";
    Json::Value settings;
    settings["event_type"] = "Challenge_Tower";
    settings["challenge_id"] = 7;
    // A total of one video for the event and one for each floor: the single video watched here
    // uses up the allowance.
    settings["total_ad_limit"] = 1;
    for (int floor = 0; floor < 3; ++floor)
        settings["level_ad_limits"].append(1);
    Engine::SharedPtr<EventChallengeTowerProperties> tower(new EventChallengeTowerProperties());
    tower->ReadSettings(settings);
    tower->SetEventType("Challenge_Tower");
    tower->SetState(EventProperties::kStateActive);
    EventService::Find()->AddEvent(tower.Get());

    Start(LoadDetails("level_0001", 1), kChallengeTowerMapId);
    PlayIntro();
    ASSERT_TRUE(ToTheContinueOffer());
    auto* screen = dynamic_cast<ChallengeTowerContinueScreen*>(Hud::GetInstance().GetTopScreen());
    ASSERT_NE(screen, nullptr);
    screen->OnLayoutRequested();
    screen->Update();
    ASSERT_TRUE(screen->IsLayoutBound());
    // Called by hand in place of the popup's opening transition, before the popup is asked whether
    // a video can be offered.
    screen->OnTransitionInDone();
    ASSERT_TRUE(screen->IsVideoContinueAvailable());
    auto* state = State<GameCheckContinueState>(Game::kStateCheckContinue);
    TQNPlayer& player = *ProgressLogic::GetInstance().GetPlayer();
    // With no gold the player could not have paid, so a continue that is accepted must have come
    // from the video.
    player.GetGoldCurrency().Set(0);

    // An advert ends before the popup has asked for one. The offer has to ignore it, or any advert
    // closing would hand out a free continue.
    manager.AdFinishedSignal.Emit();
    EXPECT_EQ(state->GetPhase(), GameCheckContinueState::kWaiting) << "an advert it did not ask for";
    screen->WatchVideo();
    ASSERT_TRUE(screen->IsWatchingVideo());
    screen->OnBack(Engine::String());
    EXPECT_EQ(state->GetPhase(), GameCheckContinueState::kWaiting) << "back is ignored while the video plays";
    // The end of the advert is reported at the ads service, for the placement the popup asked for.
    // This time the popup is watching, so the same kind of news resumes the level.
    registry->GetService<HiveletAdsServiceCpp>()->m_AdHidden.Emit(true, placement);
    EXPECT_EQ(state->GetPhase(), GameCheckContinueState::kAccepted);
    EXPECT_NE(Hud::GetInstance().GetTopScreen(), screen);
    EXPECT_EQ(player.GetGoldCurrency().Get(), 0);
    EXPECT_EQ(player.GetTowerVideoCount(1), 1u);
    adverts(false);
    std::filesystem::remove_all(map.parent_path());
}

// A continue on a boss level whose boss has its turn pending resumes into that turn.
TEST_F(GameEndStatesTest, AContinueResumesIntoABossTurnThatIsPending)
{
    // Both cases leave the offer by the same steps, so the state they resume into can differ only
    // because of the boss's pending turn.
    for (const bool turnPending : {false, true}) {
        SCOPED_TRACE(turnPending);
        Game& game = Play("level_0006", 6);
        ASSERT_EQ(game.GetObjectiveType(), 3);
        if (turnPending) {
            // With one shot to go, the single shot reported next makes the boss's turn due at
            // once.
            game.GetAIPlayer()->GetBehaviour().shotsUntilTurn = 1;
            game.GetAIPlayer()->OnPlayerShot();
            ASSERT_EQ(game.GetCurrentStateId(), Game::kStateBossTurn);
        }
        game.SetEndReason(2);
        // Goes straight to the offer without the end check. In the second case this leaves the
        // boss's turn before it has been played, so it is still pending when the level resumes.
        game.ChangeState(Game::kStateCheckContinue);
        Run(16, 1);
        auto* state = State<GameCheckContinueState>(Game::kStateCheckContinue);
        ASSERT_EQ(state->GetPhase(), GameCheckContinueState::kWaiting);
        ASSERT_TRUE(state->ContinueWithShots(5, 9, false));
        // The continue was granted on the state directly and not through the offer's own button,
        // so the screen is still open and has to be taken off by hand.
        Hud::GetInstance().PopScreen();
        EXPECT_TRUE(RunUntil(turnPending ? Game::kStateBossTurn : Game::kStatePlaying, 60));
        m_game.reset();
        Hud::GetInstance().Reset();
    }
}

TEST_F(GameEndStatesTest, AWinRunsItsSequenceAndAnAnnouncementThatNeverEndsStopsWaitingAfterTenSeconds)
{
    Game& game = Play();
    game.SetWon(true);
    game.SetBoardIdle(true);
    game.EndPlayForCheck();
    ASSERT_TRUE(RunUntil(Game::kStateWon, 5));
    auto* won = State<GameWonState>(Game::kStateWon);
    EXPECT_NE(game.GetCannon()->GetLockMask() & GameWonState::kLauncherLock, 0u);
    // The clear-the-top markers, shown as during play, go with the celebration.
    ASSERT_NE(game.GetTopLevelIndicator(), nullptr);
    // Shown on purpose first, so that finding the markers hidden after the drop proves the
    // celebration removed them.
    game.GetTopLevelIndicator()->Show(false);
    ASSERT_TRUE(game.GetTopLevelIndicator()->IsShown());

    // The entry pause of 500 ms, then the drop of the bubbles left; the bird stops with it.
    Run(16, 30);
    EXPECT_EQ(won->GetPhase(), 1);
    EXPECT_EQ(game.GetCharacterManager()->GetState(), kBirdPlaying);
    // The drop lasts as long as the bubbles left take to fall.
    for (int frame = 0; frame < 600 && won->GetPhase() == 1; ++frame)
        Run(16, 1);
    EXPECT_NE(won->GetPhase(), 1);
    EXPECT_FALSE(game.GetTopLevelIndicator()->IsShown());
    EXPECT_EQ(game.GetCharacterManager()->GetState(), kBirdWon);

    testing::internal::CaptureStderr();
    // Phase 5 is the announcement. The log is captured from before it begins, so its single error
    // cannot be missed.
    for (int frame = 0; frame < 2000 && won->GetPhase() != 5; ++frame)
        Run(16, 1);
    ASSERT_EQ(won->GetPhase(), 5);
    // 700 frames are 11200 ms, more than the ten seconds after which the state stops waiting for
    // the announcement.
    EXPECT_TRUE(RunUntil(Game::kStateEnded, 700));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(CountOf(log, "you-win announcement (asset 0xCFAE947D) did not report its end"), 1u) << log;
}

TEST_F(GameEndStatesTest, TheDropBurstsAlongTheTopRowAndTheAnnouncementComesWithThreeFireworks)
{
    Game& game = Play();
    game.SetWon(true);
    game.SetBoardIdle(true);
    game.EndPlayForCheck();
    ASSERT_TRUE(RunUntil(Game::kStateWon, 5));
    auto* won = State<GameWonState>(Game::kStateWon);
    const Engine::Node* layer = game.GetParticles()->GetLayer();

    // Nothing bursts during the 500 ms pause and the flash's 150 ms lead-in.
    uint32_t elapsedMs = 0;
    // Adds 16 for each frame run, so elapsedMs is the time after which the first burst was seen.
    // The pause and the lead-in make 650 ms, and the bounds below accept 656, 672 or 688.
    for (; elapsedMs < 2000 && FireworksOn(game, layer).empty(); elapsedMs += 16)
        Run(16, 1);
    EXPECT_GE(elapsedMs, 650u);
    EXPECT_LT(elapsedMs, 650u + 3 * 16);
    const std::vector<const FireworkEffect*> bursts = FireworksOn(game, layer);
    // One burst in the middle and five pairs around it.
    ASSERT_EQ(bursts.size(), 11u);
    // The middle of the top row first, then pairs outwards, each pair in one plain bubble colour.
    std::vector<uint32_t> colours;
    // The pop textures of bubble kind 1 in its nine colours. A burst may take any of them, so the
    // check asks for membership and not for one fixed texture.
    for (int32_t colour = 0; colour < 9; ++colour)
        colours.push_back(ParticleEffectLibrary::GetPopTextureId(BubbleBase::BubbleType{1, colour}));
    const BoardGeometry& geometry = game.GetBoardManager()->GetGeometry();
    const auto expectBurst = [&](size_t _index, int16_t _column) {
        SCOPED_TRACE(_column);
        const FireworkEffect& burst = *bursts[_index];
        const Vec2 cell = geometry.GridToWorld(Game::Cell(_column, 0), true);
        EXPECT_FLOAT_EQ(burst.GetPosition().x, cell.x);
        EXPECT_FLOAT_EQ(burst.GetPosition().y, cell.y);
        EXPECT_EQ(burst.GetSparkCount(), 5);
        EXPECT_NE(std::find(colours.begin(), colours.end(), burst.GetTextureId()), colours.end());
        // Only the middle one flies at once; each pair waits another 100 ms.
        EXPECT_EQ(burst.GetSparkImage(0)->IsVisible(), _column == 6);
    };
    expectBurst(0, 6);
    // Pair n sits at indices 2n - 1 and 2n, in columns 6 - n and 6 + n. The first pair is 1 and 2
    // in columns 5 and 7, the last 9 and 10 in columns 1 and 11.
    for (int16_t n = 1; n <= 5; ++n) {
        expectBurst(size_t(2 * n - 1), int16_t(6 - n));
        expectBurst(size_t(2 * n), int16_t(6 + n));
        EXPECT_EQ(bursts[size_t(2 * n - 1)]->GetTextureId(), bursts[size_t(2 * n)]->GetTextureId());
    }
    // Seven frames are 112 ms, past the first pair's wait of 100 ms but short of the second pair's
    // 200.
    Run(16, 7);
    EXPECT_TRUE(bursts[1]->GetSparkImage(0)->IsVisible());
    EXPECT_FALSE(bursts[3]->GetSparkImage(0)->IsVisible());
    // The pair's right one flies twice as fast as its left.
    EXPECT_GT(bursts[1]->GetRadius(), 0.0f);
    EXPECT_FLOAT_EQ(bursts[2]->GetRadius(), 2.0f * bursts[1]->GetRadius());

    // The three fireworks come with the you-win announcement, on the Game's effect layer.
    for (int frame = 0; frame < 2000 && won->GetPhase() != 5; ++frame)
        Run(16, 1);
    ASSERT_EQ(won->GetPhase(), 5);
    EXPECT_TRUE(FireworksOn(game, game.GetFrontNode()).empty());
    // The fireworks are not there yet when phase 5 is reached; the phase's first update starts
    // them.
    Run(16, 1);
    const std::vector<const FireworkEffect*> fireworks = FireworksOn(game, game.GetFrontNode());
    ASSERT_EQ(fireworks.size(), 3u);
    struct Expected {
        Vec2 position;
        uint32_t texture;
        bool atOnce;
    };
    // Listed in the order the fireworks begin, which FireworksOn keeps. Only the first shows its
    // sparks straight away, the other two are still waiting.
    const Expected expected[] = {{{200.0f, 400.0f}, 0x2390E309, true},
                                 {{500.0f, 500.0f}, 0x19E992E1, false},
                                 {{400.0f, 350.0f}, 0x99B2A8CD, false}};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(fireworks[i]->GetPosition().x, expected[i].position.x);
        EXPECT_EQ(fireworks[i]->GetPosition().y, expected[i].position.y);
        EXPECT_EQ(fireworks[i]->GetTextureId(), expected[i].texture);
        EXPECT_EQ(fireworks[i]->GetSparkCount(), 12);
        EXPECT_EQ(fireworks[i]->GetSparkImage(0)->IsVisible(), expected[i].atOnce);
    }
}

TEST_F(GameEndStatesTest, TheShotsLeftWaitForAPullBackHandThatFadesInAndOutOverTheLauncher)
{
    // The round with no shots checks that the hand still appears and fades when there is nothing
    // to fire.
    for (const int32_t shots : {3, 0}) {
        SCOPED_TRACE(shots);
        Game& game = Play();
        game.SetShotsLeft(shots, false);
        game.SetWon(true);
        game.SetBoardIdle(true);
        game.EndPlayForCheck();
        ASSERT_TRUE(RunUntil(Game::kStateWon, 5));
        auto* won = State<GameWonState>(Game::kStateWon);
        for (int frame = 0; frame < 2000 && won->GetPhase() != 4; ++frame)
            Run(16, 1);
        ASSERT_EQ(won->GetPhase(), 4);
        ASSERT_EQ(won->GetPullBackNode(), nullptr);
        // Two falling bubbles to ask about collisions. They must collide before the hand appears
        // and no longer once it has, so the same pair is asked on both sides of that frame.
        ActorFallingBubble* falling[2] = {};
        game.SpawnFallingBubble(Vec2(200.0f, 300.0f), Vec2(200.0f, 300.0f), {1, 2, 0}, 0, &falling[0], 0.0f);
        game.SpawnFallingBubble(Vec2(260.0f, 300.0f), Vec2(260.0f, 300.0f), {1, 3, 0}, 0, &falling[1], 0.0f);
        ASSERT_TRUE(falling[0] != nullptr && falling[1] != nullptr);
        EXPECT_TRUE(falling[0]->ShouldCollide(falling[1], 0, 0, nullptr, nullptr));

        Run(16, 1);
        // The test holds its own reference, so the hand can still be asked for its alpha and
        // parent after the state has let go of it.
        const Engine::SharedPtr<FlashPlayerNodePullBackTutorial> hand(won->GetPullBackNode());
        ASSERT_TRUE(hand);
        EXPECT_EQ(hand->GetParent(), game.GetSceneLayer());
        const Vec2 at = hand->GetLocalMatrix().TransformPoint(Vec2(0.0f, 0.0f));
        EXPECT_EQ(at.x, GameWonState::kPullBackX);
        EXPECT_EQ(at.y, GameWonState::kPullBackY);
        EXPECT_EQ(hand->GetAlpha(), 0.0f);
        // From here falling bubbles fall through one another.
        EXPECT_FALSE(falling[0]->ShouldCollide(falling[1], 0, 0, nullptr, nullptr));

        // The hand fades in over a second, with every shot held back.
        Run(16, 31);
        EXPECT_NEAR(hand->GetAlpha(), 0.496f, 1e-4f);
        EXPECT_EQ(game.GetShotsLeft(), shots);
        Run(16, 32);
        EXPECT_EQ(hand->GetAlpha(), 1.0f);
        EXPECT_EQ(game.GetShotsLeft(), shots);

        // The shots leave; the hand fades out after the last, and then the phase ends.
        int fadeOutFrame = -1;
        for (int frame = 0; frame < 300 && won->GetPhase() == 4; ++frame) {
            Run(16, 1);
            // Notes the first frame on which the hand is no longer whole. By then the last shot
            // must have left, so the count is checked at that moment.
            if (fadeOutFrame < 0 && hand->GetAlpha() < 1.0f) {
                fadeOutFrame = frame;
                EXPECT_EQ(game.GetShotsLeft(), 0);
            }
        }
        // Phase 4 is followed by phase 2: the numbers do not give the order in which the win's
        // phases run.
        EXPECT_EQ(won->GetPhase(), 2);
        EXPECT_EQ(hand->GetAlpha(), 0.0f);
        // With no shot to fire the fade out follows the fade in straight away (its first
        // step still shows the hand whole).
        if (shots == 0)
            EXPECT_EQ(fadeOutFrame, 2);
        else
            EXPECT_GT(fadeOutFrame, 2);

        ASSERT_TRUE(RunUntil(Game::kStateEnded, 1500));
        EXPECT_EQ(won->GetPullBackNode(), nullptr);
        // The reference held here keeps the hand alive, so a null parent shows that it was really
        // taken out of the scene.
        EXPECT_EQ(hand->GetParent(), nullptr);
    }
}

TEST_F(GameEndStatesTest, OnlyARotatingBoardsWinPaysTheBonusDropsTheBoardAndShowsTheGoalMet)
{
    struct Case {
        const char* file;
        int32_t number;
        bool rotating;
    };
    for (const Case c : {Case{"level_0915", 915, true}, Case{"level_0001", 1, false}}) {
        SCOPED_TRACE(c.file);
        Game& game = Play(c.file, c.number);
        ASSERT_EQ(game.IsRotatingBoard(), c.rotating);
        // There must be bubbles to begin with, or an empty board after the win would prove
        // nothing.
        ASSERT_GT(game.GetBoardManager()->CountBubbles(), 0);
        const uint32_t score = game.GetScore()->GetScore();
        game.SetWon(true);
        game.SetBoardIdle(true);
        game.ChangeState(Game::kStateCheckEnded);
        // No frame is run between the changes of state, so the bonus, the cleared board and the
        // goal counter all have to come from entering the won state. An ordinary board still has
        // its bubbles at this point, as its drop comes in a later phase.
        game.ChangeState(Game::kStateWon);
        ASSERT_EQ(game.GetCurrentStateId(), Game::kStateWon);
        EXPECT_EQ(game.GetScore()->GetScore(), score + (c.rotating ? 1000u : 0u));
        EXPECT_EQ(game.GetBoardManager()->CountBubbles() == 0, c.rotating);
        if (c.rotating)
            EXPECT_EQ(game.GetObjectiveCounter(), 1);
        m_game.reset();
        Hud::GetInstance().Reset();
    }
}

TEST_F(GameEndStatesTest, LeavingTheEndCheckWritesTheGoalStatistics)
{
    struct Case {
        const char* file;
        int32_t number;
        uint32_t stat;
        int32_t value;
    };
    // Clear the top: the level's count of empty top cells. Rotating board: the bubbles
    // beside the centre, the centre itself not counted.
    const Case cases[] = {{"level_0911", 911, 5, 5}, {"level_0915", 915, 3, 1}, {"level_0916", 916, 3, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Game& game = Play(c.file, c.number);
        // A value the level cannot write itself. Without it the last case, which expects 0, could
        // pass even if nothing was written.
        game.GetStats().SetStat(c.stat, -1);
        // What the HUD shows does not count: it may lag behind the level.
        game.GetHud()->SetObjectiveValue(0, false);
        game.SetBoardIdle(true);
        game.ChangeState(Game::kStateCheckEnded);
        // The statistics are written on leaving the end check, so the change to any next state is
        // what triggers them; no frame is needed.
        game.ChangeState(Game::kStateLost);
        EXPECT_EQ(game.GetStats().GetStat(c.stat), c.value);
        m_game.reset();
        Hud::GetInstance().Reset();
    }
}

TEST_F(GameEndStatesTest, AWinOnABoardScrolledPastItsTopRowScrollsItBackAndEndsItsDrop)
{
    Game& game = Play();
    PuzzleBoardManager* board = game.GetBoardManager();
    PuzzleBoardModel& model = board->GetModel();
    bool scrolling = false;
    // Scrolls one row at a time until the board has moved past its top row, giving up after six
    // rows.
    for (int step = 0; step < 6 && model.GetForecaster().GetRowShift() == 0; ++step)
        model.ShiftBoardRows(1, board->GetGeometry(), scrolling);
    ASSERT_GT(model.GetForecaster().GetRowShift(), 0);
    // The level's top row, now in the forecast, holds bubbles no drop reaches until the
    // emptying board scrolls it back.
    ASSERT_LT(model.CountEmptyTopRowCells(), model.GetGridSize().width - 2);

    game.SetWon(true);
    game.SetBoardIdle(true);
    game.EndPlayForCheck();
    ASSERT_TRUE(RunUntil(Game::kStateWon, 5));
    auto* won = State<GameWonState>(Game::kStateWon);
    for (int frame = 0; frame < 200 && won->GetPhase() != 3; ++frame)
        Run(16, 1);
    ASSERT_EQ(won->GetPhase(), 3);
    // Phase 3 may end only when the board has scrolled back and the last bubbles have gone. 600
    // frames, or 9600 ms, are the most it may take.
    for (int frame = 0; frame < 600 && won->GetPhase() == 3; ++frame)
        Run(16, 1);
    EXPECT_NE(won->GetPhase(), 3);
    EXPECT_EQ(model.GetForecaster().GetRowShift(), 0);
    EXPECT_EQ(model.CountEmptyTopRowCells(), model.GetGridSize().width - 2);
}

TEST_F(GameEndStatesTest, TheFinalDropsScanRowsFollowBoardScrollsOfMoreThanTwoRows)
{
    Game& game = Play();
    FinalBubbleDrop* drop = game.GetFinalBubbleDrop();
    drop->Start();
    ASSERT_TRUE(drop->HasBubbles());
    // The scan's starting row is read and not assumed, so the expected shifts below are relative
    // to it.
    const int16_t row = drop->GetScanLeft().y;
    struct Step {
        int32_t rows;
        bool downward;
        int16_t shift;
    };
    // The shifts add up over the steps. Two rows move nothing, three move the scan by one, and
    // five move it by one more and not by three, which makes 2. Three rows upwards take one back,
    // and a single row changes nothing.
    for (const Step step : {Step{2, true, 0}, Step{3, true, 1}, Step{5, true, 2}, Step{3, false, 1}, Step{1, false, 1}}) {
        game.OnRowsScrolled(step.rows, step.downward);
        EXPECT_EQ(drop->GetScanLeft().y, row + step.shift) << step.rows;
        EXPECT_EQ(drop->GetScanRight().y, row + step.shift) << step.rows;
    }
}

TEST_F(GameEndStatesTest, QuittingBeforeTheFirstShotRecordsNothing)
{
    Game& game = Play();
    // Analytics may already hold events from starting the level, so only growth after this point
    // counts.
    const size_t eventsBefore = AnalyticsEvents().size();
    game.ChangeState(Game::kStateEnded);
    EXPECT_EQ(AnalyticsEvents().size(), eventsBefore);
    EXPECT_EQ(Hud::GetInstance().GetCurrentScreenId(), ScreenId::kMap) << "straight back to the map";
    const LevelProgress* progress = Progress();
    // Either outcome counts as nothing recorded: the player has no entry for the level, or an
    // entry without a win or a loss.
    EXPECT_TRUE(progress == nullptr || (progress->numWins == 0u && progress->numLosses == 0u));
}

// The launcher's stretch sound, played through the level's sound manager.
using LauncherStretchSoundTest = Testing::LevelTest;

TEST_F(LauncherStretchSoundTest, PlaysOncePerPullAcrossATwentieth)
{
    AudioManager& audio = AudioManager::GetInstance();
    CannonAudio stretch;
    struct Step {
        float pull;
        bool plays;
    };
    // One pull per frame; the sound is stopped after each step so a new start shows.
    const Step steps[] = {{0.0f, false}, {0.049f, false}, {0.05f, true},  {0.3f, false}, {0.06f, false},
                          {0.04f, false}, {0.051f, true},  {0.051f, false}, {0.0f, false}, {0.9f, true}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.pull);
        audio.StopSound(CannonAudio::kStretchSound);
        stretch.OnPull(step.pull);
        EXPECT_EQ(audio.IsSoundPlaying(CannonAudio::kStretchSound), step.plays);
        stretch.Update(16);
    }
}

} // namespace
} // namespace Kelvane::Fizzgrove
