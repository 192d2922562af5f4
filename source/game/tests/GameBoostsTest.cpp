#include "engine/Audio/SoundChannels.h"
#include "source/SpecialEvent/EventProperties.h"
#include "source/SpecialEvent/EventService.h"
#include "source/audio/AudioManager.h"
#include "source/game/base/Cannon.h"
#include "engine/Scenegraph/Node.h"
#include "source/game/hud/AngerMeter.h"
#include "source/game/PuzzleBoardManager.h"
#include "source/game/tests/PlayedLevelTest.h"
#include "source/gui/TouchInputManager.h"
#include "source/game/hud/CannonView.h"
#include "source/game/hud/GameBottomHudSection.h"
#include "source/game/hud/LevelHud.h"
#include "source/map/ProgressLogic.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/TQNUsers/Save/TransactionComponent.h"

#include <gtest/gtest.h>

namespace Kelvane::Fizzgrove {
namespace {

using BubbleType = BubbleBase::BubbleType;

constexpr int32_t kShotLimitedLevel = 911;
constexpr int32_t kSoundTalonarEye = 128;

using GameBoostsTest = Testing::PlayedLevelTest;

TEST_F(GameBoostsTest, TheFireballIsSuperOnlyWhileItsEventRuns)
{
    Game& game = Play(kShotLimitedLevel);
    Engine::SharedPtr<EventProperties> event(new EventProperties());
    event->SetEventType("Super_Fireball");
    event->SetState(EventProperties::kStateActive);
    EventService::Find()->AddEvent(event.Get());
    struct Case {
        int32_t state;
        int32_t kind;
    };
    for (const Case c : {Case{EventProperties::kStateActive, 7}, Case{EventProperties::kStateTimeOver, 6}}) {
        event->SetState(c.state);
        game.UseFireball(true);
        EXPECT_EQ(game.GetCannon()->GetLoadedBubble().kind, c.kind) << c.state;
        EXPECT_TRUE(game.IsLoadedBubbleFree());
    }
    game.UseCrusher(false);
    EXPECT_EQ(game.GetLoadedKind(), 41);
    EXPECT_FALSE(game.IsLoadedBubbleFree());
}

TEST_F(GameBoostsTest, TheTalonarEyeTogglesAndSoundsOnlyWhenSwitchedOn)
{
    Game& game = Play(kShotLimitedLevel);
    AudioManager& audio = AudioManager::GetInstance();
    game.UseTalonarEye(true, true);
    EXPECT_TRUE(game.IsTalonarEyeActive());
    EXPECT_TRUE(game.IsTalonarEyeFree());
    EXPECT_TRUE(audio.IsSoundPlaying(kSoundTalonarEye));
    for (int channel = 0; channel < SoundChannels::kChannelCount; ++channel)
        SoundChannels::StopChannel(channel);
    game.UseTalonarEye(false, true);
    EXPECT_FALSE(game.IsTalonarEyeActive());
    EXPECT_FALSE(audio.IsSoundPlaying(kSoundTalonarEye));
}

TEST_F(GameBoostsTest, ABoostTakenBackRestoresTheBubbleItReplaced)
{
    Game& game = Play(kShotLimitedLevel);
    PuzzleBoardManager& board = *game.GetBoardManager();
    struct Case {
        int32_t shots;
        bool nextKept;
    };
    for (const Case c : {Case{5, true}, Case{1, false}}) {
        SCOPED_TRACE(c.shots);
        game.SetShotsLeft(c.shots, false);
        const BubbleType before = board.GetCurrentEntry();
        ASSERT_EQ(before.kind, 1);
        game.UseRainbow(false);
        EXPECT_EQ(game.GetLoadedKind(), 9);
        game.RestoreReplacedBubble();
        EXPECT_EQ(game.GetCannon()->GetLoadedBubble(), before);
        EXPECT_EQ(board.GetCurrentEntry(), before);
        // On the last shot nothing waits behind it.
        if (!c.nextKept) {
            EXPECT_EQ(board.GetReserveEntry(), BubbleBase::kEmptyType);
        }
    }
}

TEST_F(GameBoostsTest, SixMatchesChargeTheMeterAndLoadTheBirdsPower)
{
    Game& game = Play(kShotLimitedLevel);
    const int32_t power = game.GetAngerMeter()->GetPowerKind();
    ASSERT_NE(power, 0);
    for (int match = 0; match < 6; ++match) {
        EXPECT_FALSE(game.IsAngerMeterCharged()) << match;
        game.OnMatch(Engine::Vec2(0.0f, 0.0f), {1, 1, 0, 0}, 3, 0, 0);
    }
    EXPECT_TRUE(game.IsAngerMeterCharged());
    game.PrepareNextShot();
    EXPECT_EQ(game.GetCannon()->GetLoadedBubble().kind, power);
}

// A boost bought in play flies the shop's picture of it to the launcher, which
// waits for it; once the flight is over the boost is loaded, taken from the stock.
TEST_F(GameBoostsTest, ABoughtBoostFliesItsPictureToTheLauncherAndLoadsItOnArrival)
{
    Game& game = Play(kShotLimitedLevel);
    ASSERT_TRUE(game.GetCannon()->IsUnlocked());
    const Engine::SharedPtr<Engine::Node> shop(new Engine::Node());
    const Engine::SharedPtr<Engine::Node> picture(new Engine::Node());
    picture->SetScale(1.5f);
    shop->AddChild(picture.Get());

    game.OnBoostBought(6, picture.Get());
    EXPECT_FALSE(game.GetCannon()->IsUnlocked());
    EXPECT_NE(picture->GetParent(), shop.Get()) << "the flight did not take the picture";
    EXPECT_NE(picture->GetParent(), nullptr);
    for (int frame = 0; frame < 300 && !game.GetCannon()->IsUnlocked(); ++frame)
        game.Update(16);
    EXPECT_TRUE(game.GetCannon()->IsUnlocked());
    EXPECT_EQ(game.GetLoadedKind(), 6);
    EXPECT_FALSE(game.IsLoadedBubbleFree());
    EXPECT_EQ(picture->GetParent(), nullptr) << "the picture outlived its flight";
}

// The player's road with one fireball in stock: its button loads it and the launcher shows
// it; the shot takes it from the stock with a logged spend and counts as a boost of the day,
// not as a shot; with the stock empty the button loads no other.
TEST_F(GameBoostsTest, AFiredFireballIsTakenFromTheStockAndTheButtonThenLoadsNoOther)
{
    Game& game = Play(kShotLimitedLevel);
    TQNPlayer& player = *ProgressLogic::GetInstance().GetPlayer();
    Powerups& stock = player.GetPowerups();
    stock.AddPowerup("", 6, 1, false);
    const size_t logged = stock.GetLog(6)->GetTransactions().size();
    GameBottomHudSection& bar = *game.GetHud()->GetBottomSection();
    const int32_t shots = game.GetShotsLeft();
    // The bird has brought its bubble: the playing frame offers the boosts.
    game.OnQueueSettled();
    Run(16, 1);

    bar.OnFireballClicked("fireball");
    ASSERT_EQ(game.GetLoadedKind(), 6);
    EXPECT_EQ(game.GetCannonView()->GetLoadedShot().kind, 6) << "the launcher shows the bubble it replaced";

    TouchInputManager& touches = *game.GetTouchInputManager();
    const Engine::Vec2 aim(200.0f, 450.0f);
    touches.OnTouchBegin(aim, aim);
    touches.OnTouchMove(aim, aim);
    Run(16, 30);
    touches.OnTouchEnd(aim, aim, true);
    Run(16, 1);
    ASSERT_EQ(game.GetStats().GetStat(21), 1) << "no fireball was fired";

    EXPECT_EQ(stock.GetPowerupCount(6), 0u);
    const std::vector<Transaction>& log = stock.GetLog(6)->GetTransactions();
    ASSERT_EQ(log.size(), logged + 1);
    EXPECT_EQ(log.back().transactionType, Transaction::kSpend);
    EXPECT_EQ(game.GetShotsLeft(), shots) << "a power shot takes no shot";
    EXPECT_EQ(player.GetDailyStat(DailyChallengesSaveData::kDaily_FireballsUsed), 1);
    EXPECT_EQ(player.GetDailyStat(DailyChallengesSaveData::kDaily_BoostsUsed), 1);

    // Once the shot has landed the bird brings the next bubble, as its spawner reports.
    for (int frame = 0; frame < 600 && !game.IsBoardIdle(); ++frame)
        game.Update(16);
    game.OnBubbleArrived();
    game.OnQueueSettled();
    ASSERT_TRUE(game.CanUseBoost());
    bar.OnFireballClicked("fireball");
    EXPECT_NE(game.GetLoadedKind(), 6);
}

// The Talonar Eye from the stock switches the long aim on; the first aim with it spends it, once.
TEST_F(GameBoostsTest, TheTalonarEyeIsSpentByTheFirstAimWithTheLongAimOn)
{
    Game& game = Play(kShotLimitedLevel);
    TQNPlayer& player = *ProgressLogic::GetInstance().GetPlayer();
    Powerups& stock = player.GetPowerups();
    stock.AddPowerup("", 8, 2, false);
    game.OnQueueSettled();
    Run(16, 1);
    game.GetHud()->GetBottomSection()->OnEagleEyeClicked("eagle_eye");
    ASSERT_TRUE(game.IsTalonarEyeActive());
    EXPECT_EQ(stock.GetPowerupCount(8), 2u) << "spent before any aim";

    TouchInputManager& touches = *game.GetTouchInputManager();
    const Engine::Vec2 aim(200.0f, 450.0f);
    touches.OnTouchBegin(aim, aim);
    touches.OnTouchMove(aim, aim);
    Run(16, 10);
    EXPECT_EQ(stock.GetPowerupCount(8), 1u);
    EXPECT_EQ(player.GetDailyStat(DailyChallengesSaveData::kDaily_EagleEyesUsed), 1);
    touches.OnTouchMove(aim + Engine::Vec2(10.0f, 0.0f), aim);
    Run(16, 10);
    EXPECT_EQ(stock.GetPowerupCount(8), 1u) << "spent again by the same level's aim";
}

// The bird boost brought into the level fills the meter and loads the power, counted for the
// day; its shot empties the meter, so the level's next bird power of six matches counts again.
TEST_F(GameBoostsTest, ABirdBoostFillsTheMeterAndTheNextPowerCountsAgain)
{
    Game& game = Play(kShotLimitedLevel);
    TQNPlayer& player = *ProgressLogic::GetInstance().GetPlayer();
    const auto powersToday = [&] { return player.GetDailyStat(DailyChallengesSaveData::kDaily_PowerPopsActivated); };
    const int32_t power = game.GetAngerMeter()->GetPowerKind();
    game.ApplyBoost(11, 0, 0, 0);
    ASSERT_TRUE(game.IsAngerMeterCharged());
    EXPECT_EQ(game.GetLoadedKind(), power);
    EXPECT_EQ(powersToday(), 1);
    // The power's presentation ends, as the information panel reports.
    constexpr int32_t kPresentationOver = 27;
    game.OnInfoViewEvent(kPresentationOver);

    ShotDescription shot;
    shot.bubble = game.GetCannon()->GetLoadedBubble();
    shot.counted = true;
    game.LaunchShot(shot, game.GetCannon()->GetPosition(), Engine::Vec2(0.0f, -1.0f), true, 1.0f);
    EXPECT_FALSE(game.IsAngerMeterCharged()) << "the power's shot left the meter full";

    for (int match = 0; match < 6; ++match)
        game.OnMatch(Engine::Vec2(0.0f, 0.0f), {1, 1, 0, 0}, 3, 0, 0);
    ASSERT_TRUE(game.IsAngerMeterCharged());
    game.PrepareNextShot();
    EXPECT_EQ(game.GetCannon()->GetLoadedBubble().kind, power);
    EXPECT_EQ(powersToday(), 2);
}

// While "Furywing" runs the bird's power has two shots and one presentation: the first shot keeps
// the meter full and the power loaded, the second empties it; the day counts both shots.
TEST_F(GameBoostsTest, DuringFurywingTheBirdsPowerFiresTwiceAfterOnePresentation)
{
    Game& game = Play(kShotLimitedLevel);
    Engine::SharedPtr<EventProperties> event(new EventProperties());
    event->SetEventType("Furywing");
    event->SetState(EventProperties::kStateActive);
    event->SetLevelUnlocked(1);
    EventService::Find()->AddEvent(event.Get());
    TQNPlayer& player = *ProgressLogic::GetInstance().GetPlayer();
    constexpr uint32_t kStatPresentations = 51;
    const int32_t power = game.GetAngerMeter()->GetPowerKind();
    for (int match = 0; match < 6; ++match)
        game.OnMatch(Engine::Vec2(0.0f, 0.0f), {1, 1, 0, 0}, 3, 0, 0);
    game.PrepareNextShot();
    ASSERT_EQ(game.GetLoadedKind(), power);
    EXPECT_EQ(player.GetDailyStat(DailyChallengesSaveData::kDaily_PowerPopsActivated), 2);
    game.OnInfoViewEvent(27);

    for (int shot = 1; shot <= 2; ++shot) {
        SCOPED_TRACE(shot);
        ASSERT_EQ(game.GetLoadedKind(), power);
        ShotDescription fired;
        fired.bubble = game.GetCannon()->GetLoadedBubble();
        fired.counted = true;
        game.LaunchShot(fired, game.GetCannon()->GetPosition(), Engine::Vec2(0.0f, -1.0f), true, 1.0f);
        EXPECT_EQ(game.IsAngerMeterCharged(), shot == 1);
        game.PrepareNextShot();
        EXPECT_EQ(game.GetStats().GetStat(kStatPresentations), 1) << "the power was presented again";
    }
    EXPECT_NE(game.GetLoadedKind(), power);
    EventService::Find()->RemoveAllEvents();
}

} // namespace
} // namespace Kelvane::Fizzgrove
