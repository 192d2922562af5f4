#include "assets/tests/BundleApplication.h"
#include "assets/tests/BundleTesting.h"
#include "crosslane/ConnectivityServiceIOS.h"
#include "crosslane/RemoteSettingsService.h"
#include "crosslane/ServiceManager.h"
#include "engine/Application/Application.h"
#include "engine/Core/Platform.h"
#include "engine/Core/Random.h"
#include "engine/GameCenter/GameServicesComponent.h"
#include "engine/Graphics/tests/HeadlessGraphics.h"
#include "engine/Particles/ParticleEffectSet.h"
#include "engine/Scenegraph/NodeTransform.h"
#include "engine/Scenegraph/Window.h"
#include "engine/Serialisation/AssetManager.h"
#include "engine/Timeline/FlashAnimationLayer.h"
#include "engine/Timeline/FlashPlayer.h"
#include "engine/TimelineNodes/FlashPlayerNode.h"
#include "source/SpecialEvent/EventProperties.h"
#include "source/SpecialEvent/EventSaveDataKinds.h"
#include "source/SpecialEvent/EventSaveDataService.h"
#include "source/SpecialEvent/EventService.h"
#include "source/SpecialEvent/LocalEventProperties.h"
#include "source/SpecialEvent/LocalEventService.h"
#include "source/SpecialEvent/LocalGuestBirdManager.h"
#include "source/SpecialEvent/WinStreakManager.h"
#include "source/TQNUsers/Achievements.h"
#include "source/TQNUsers/GameServicesManager.h"
#include "source/TQNUsers/Save/CurrencyComponent.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/audio/AudioManager.h"
#include "source/game/BoardHash.h"
#include "source/game/Characters/BirdKinds.h"
#include "source/game/Characters/CharacterFlashPlayerNode.h"
#include "source/game/Characters/LoadedTimeline.h"
#include "source/game/ContinueScreenVariants.h"
#include "source/game/Game.h"
#include "source/game/GameStateTable.h"
#include "source/game/GameWonState.h"
#include "source/game/PuzzleBoardManager.h"
#include "source/game/PuzzleBoardModel.h"
#include "source/game/QuitLevelScreen.h"
#include "source/game/actors/ActorFallingBubble.h"
#include "source/game/actors/FallingBubbleActorsManager.h"
#include "source/game/actors/FallingBubbleView.h"
#include "source/game/base/ActorPackBubble.h"
#include "source/game/base/BubbleGraphicsNode.h"
#include "source/game/base/Cannon.h"
#include "source/game/base/Score.h"
#include "source/game/effects/ParticleEffectLibrary.h"
#include "source/game/hud/ArcadeTextView.h"
#include "source/game/hud/BossMeter.h"
#include "source/game/hud/GameInfoView.h"
#include "source/game/hud/GameScreenSettings.h"
#include "source/game/hud/LevelHud.h"
#include "source/game/hud/TimerCountDownView.h"
#include "source/game/hud/TimerView.h"
#include "source/game/tests/LevelTesting.h"
#include "source/gui/Button.h"
#include "source/gui/Dialog.h"
#include "source/gui/GUIScreen.h"
#include "source/gui/Image.h"
#include "source/gui/Scene.h"
#include "source/gui/TextLabel.h"
#include "source/infinite_level/InfiniteLevelDataManager.h"
#include "source/infinite_level/InfiniteLevelManager.h"
#include "source/map/ProgressLogic.h"
#include "source/map/model/MapProgress.h"
#include "source/map/model/WorldProgress.h"
#include "source/maphud/ContinueGameScreenBase.h"
#include "source/maphud/Hud.h"
#include "source/maphud/NewsScreen.h"
#include "source/maphud/PanelWidget.h"
#include "source/maphud/SummaryScreens.h"
#include "source/network/Adverts/AdHelper.h"
#include "source/network/Adverts/AdManager.h"
#include "source/sales/PlayOnOffers.h"
#include "source/screens/GuestBird/GuestBirdScreens.h"
#include "source/screens/GuestBird/GuestBirdSummaryScreens.h"
#include "source/state/AppToggles.h"
#include "testsupport/JsonTesting.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Kelvane::Fizzgrove {
namespace {

using Engine::Vec2;

constexpr uint32_t kFrameMs = 16;
constexpr unsigned kSeed = 7;
constexpr unsigned kBossSeed = 1;
// Where the player taps to swap the loaded bubble with the next.
const Vec2 kSwapSpot(225.0f, 855.0f);
// Each test level is played as level 1 of the main map, whose progress the profile keeps.
constexpr int32_t kLevelNumber = 1;
// Six blue bubbles on the top row, a green one hanging from them, four shots.
constexpr const char* kWinLevel = "level_0921";
// A top row of blue and green bubbles in turn, which no one shot can match, and one shot.
constexpr const char* kOneShotLevel = "level_0922";
// The same row on a two-second clock.
constexpr const char* kTimedLevel = "level_0923";
// A boss level of two-bubble columns, blue and green in turn; the boss (its "sequential"
// behaviour) turns after 3 and then 2 matches, throwing blue bubbles first.
constexpr const char* kBossLevel = "level_0951";
constexpr int16_t kBossBoardRows = 12;
// An endless level of three colours; the endless mode's shipped settings turn the AI after 5 shots.
constexpr const char* kEndlessLevel = "level_0952";
// The level's pigs at the start and those popped.
constexpr uint32_t kStatPigsAtStart = 6;
constexpr uint32_t kStatPigsPopped = 7;
constexpr int32_t kEndlessTurnThreshold = 5;
constexpr int16_t kEndlessBoardRows = 16;
// The opponent's bubbles thrown in the level.
constexpr uint32_t kStatAILaunches = 12;
// Six of the top row's cells empty from the start: the goal already holds.
constexpr const char* kMetAtStartLevel = "level_0912";
// The intro cards, which the information panel lets go once a card has played.
constexpr uint32_t kFirstCard = 0xC39FF457;
constexpr const char* kCardPack = "locale/EN/HeraldAnimations";

// A game service that keeps the scores it is sent.
class RecordingGameService : public Engine::GameServicesComponent {
public:
    void Initialise() override {}
    void ShowAchievements() override {}
    void ShowLeaderboards() override {}
    void QueueAchievement(const Engine::String&, uint32_t) override {}
    void QueueScore(const Engine::String& _leaderboard, int64_t _value) override
    {
        scores.emplace_back(_leaderboard.CStr(), _value);
    }
    std::vector<std::pair<std::string, int64_t>> scores;
};

// An event of that kind, running.
class RunningEvent : public EventProperties {
public:
    explicit RunningEvent(const char* _type)
    {
        SetEventType(_type);
        SetState(kStateActive);
    }
};

std::string LogOf(const std::function<void()>& _run)
{
    testing::internal::CaptureStderr();
    _run();
    return testing::internal::GetCapturedStderr();
}

// A level played as the player plays it: the game screen, in a window, makes the
// Game and drives it; every node of the level updates each frame, so the
// information panel's announcements play out and report their end; touches enter
// through the window. Every state the level enters is noted, in order.
class LevelPlayThroughTest : public Testing::LevelTest {
protected:
    // The profile starts and ends each test with no save file (RemoveSaves).
    void SetUp() override
    {
        LevelTest::SetUp();
        RemoveSaves();
        LoadIntroCards();
        m_window = std::make_unique<Engine::Window>();
        // The popups lay themselves out on the device: the game screen's size.
        m_screenWidth = Engine::GetScreenWidth();
        m_screenHeight = Engine::GetScreenHeight();
        Engine::SetScreenSize(uint32_t(GameScreen::kWidth), uint32_t(GameScreen::kHeight));
        m_window->PushScreen(m_screen.Get(), false, false, false);
    }
    void TearDown() override
    {
        m_screen->DiscardGame();
        m_window.reset();
        LevelTest::TearDown();
        RemoveSaves();
        Engine::SetScreenSize(m_screenWidth, m_screenHeight);
    }

    // A level's intro unloads its cards when it is over.
    static void LoadIntroCards()
    {
        Engine::AssetManager* assets = Content::Testing::BundleAssets();
        if (assets->GetAsset(kFirstCard) == nullptr)
            assets->LoadPackfile(kCardPack);
    }

    // The screen's first frame makes the Game for the level file.
    Game& Begin(const char* _file, uint32_t _seed = kSeed)
    {
        // The level's draws (the launcher's colours among them) start from a known seed.
        Engine::SeedRandom(_seed);
        // The endless mode's and the collection event's first-play tutorials, seen: their popups
        // would take the cases' taps.
        for (const int32_t tutorial : {62, 41})
            ProgressLogic::GetInstance().GetPlayer()->MarkOneTimeTutorialSeen(tutorial);
        m_level = std::make_unique<MapDescriptionLevel>(1, uint32_t(kLevelNumber), nullptr);
        m_screen->SetLevel(m_level.get(), LoadDetails(_file, kLevelNumber));
        Frame();
        return Level();
    }
    Game& Level() { return *m_screen->GetGame(); }

    void Frame()
    {
        Content::Testing::StepClock(kFrameMs);
        m_window->Update();
        const int32_t state = Level().GetCurrentStateId();
        if (m_states.empty() || m_states.back() != state)
            m_states.push_back(state);
        ++m_frame;
    }
    // Frames until _done holds, at most _frames of them; whether it holds.
    bool RunUntil(const std::function<bool()>& _done, int _frames)
    {
        for (int frame = 0; frame < _frames && !_done(); ++frame)
            Frame();
        return _done();
    }
    bool RunUntilState(int32_t _state, int _frames)
    {
        return RunUntil([&] { return Level().GetCurrentStateId() == _state; }, _frames);
    }

    // Touches down and lifts again a frame later, where the player would.
    void Tap(const Vec2& _point)
    {
        m_window->OnTouchBegan(_point);
        Frame();
        m_window->OnTouchEnded(_point);
    }
    // Once the launcher is loaded and free, a shot at the cell's centre; with the
    // cell's colour swapped in first when the next bubble has it.
    void ShootAt(Game::Cell _cell)
    {
        const auto ready = [&] { return Level().GetCannon()->GetLockMask() == 0; };
        ASSERT_TRUE(RunUntil(ready, 300));
        const ActorPackBubble* aimed = Level().GetBoardManager()->GetModel().GetPackBubbleAt(_cell);
        const int32_t colour = aimed != nullptr ? aimed->GetType().colour : 0;
        if (Level().GetCannon()->GetLoadedBubble().colour != colour &&
            Level().GetBoardManager()->PeekNextEntry().colour == colour) {
            Tap(kSwapSpot);
            ASSERT_TRUE(RunUntil(ready, 300));
        }
        Vec2 target;
        Level().CellCentre(_cell, target);
        Tap(target);
        EXPECT_FALSE(Level().GetCannon()->IsUnlocked()) << "the tap fired no shot";
    }
    // The centre of the offer's button, on the screen.
    Vec2 ButtonCentre(const char* _name)
    {
        auto* offer = dynamic_cast<ContinueGameScreenBase*>(Hud::GetInstance().GetTopScreen());
        Engine::Node* button =
            offer != nullptr ? FindPanelWidget(*offer, "options", _name) : nullptr;
        EXPECT_NE(button, nullptr) << _name;
        if (button == nullptr)
            return Vec2(-1.0f, -1.0f);
        const Engine::Vec3 centre = button->GetWorldTransform().TransformPoint(Engine::Vec3(0.0f, 0.0f, 0.0f));
        return Vec2(centre.x, centre.y);
    }
    // The text of the summary's label.
    static std::string SummaryText(const SummaryScreen& _summary, const char* _label)
    {
        auto* label = dynamic_cast<TextLabel*>(FindPanelWidget(_summary, SummaryScreen::kPanelName, _label));
        return label != nullptr ? std::string(label->GetText().CStr()) : "(no label)";
    }
    // Frames until the router's top screen is a T with its layout built, in place.
    template <typename T>
    T* WaitForScreen()
    {
        RunUntil(
            [this] {
                auto* screen = dynamic_cast<T*>(Hud::GetInstance().GetTopScreen());
                return screen != nullptr && screen->IsLayoutBound() && !m_window->IsTransitioning();
            },
            120);
        return dynamic_cast<T*>(Hud::GetInstance().GetTopScreen());
    }
    // The back key pauses the level; once its menu has fanned out, the home button.
    void PressHome()
    {
        GameScreenSettings& settings = *Level().GetHud()->GetSettings();
        ASSERT_TRUE(m_screen->HandleBack());
        ASSERT_TRUE(RunUntil([&] { return settings.IsOpen() && settings.IsIdle(); }, 120));
        EXPECT_TRUE(m_screen->IsPaused());
        settings.OnFourthButton();
    }
    // Home before any shot: the level ends at once, no popup, no life spent, nothing
    // counted; _ticketsBack endless-level tickets come back.
    void ExpectHomeBeforeAShotEndsAtOnce(const char* _file, int32_t _ticketsBack)
    {
        TQNPlayer& player = *ProgressLogic::GetInstance().GetPlayer();
        const int32_t lives = player.GetLivesInventory().GetLives();
        const int32_t tickets = player.GetInfiniteLevelTickets();
        Game& game = Begin(_file);
        ASSERT_TRUE(RunUntilState(Game::kStatePlaying, 600));
        PressHome();
        Frame();
        EXPECT_EQ(game.GetCurrentStateId(), Game::kStateEnded);
        EXPECT_EQ(Hud::GetInstance().GetCurrentScreenId(), ScreenId::kMap) << "no popup: straight back to the map";
        EXPECT_EQ(player.GetLivesInventory().GetLives(), lives);
        EXPECT_EQ(player.GetInfiniteLevelTickets(), tickets + _ticketsBack);
        const LevelProgress* progress = Progress();
        EXPECT_TRUE(progress == nullptr || (progress->numLosses == 0u && progress->numQuits == 0u));
    }
    // The order in which the states were first entered.
    bool Entered(const std::vector<int32_t>& _order) const
    {
        auto at = m_states.begin();
        for (const int32_t state : _order) {
            at = std::find(at, m_states.end(), state);
            if (at == m_states.end())
                return false;
        }
        return true;
    }
    const LevelProgress* Progress() const
    {
        return ProgressLogic::GetInstance().GetPlayer()->GetWorldProgress().GetMapProgress(1)->FindLevelProgress(
            uint32_t(kLevelNumber));
    }

    std::unique_ptr<Engine::Window> m_window;
    uint32_t m_screenWidth = 0;
    uint32_t m_screenHeight = 0;
    std::vector<int32_t> m_states;
    int m_frame = 0;
};

// A shipped level's kind-10 bubble let go by the board: its spiked art plays its run while it
// falls, then the piece inside flies on and the shell fades away.
TEST_F(LevelPlayThroughTest, AFallingKind10BubbleReleasesItsPieceWhenItsArtHasPlayedAndItsShellFades)
{
    constexpr int32_t kShell = 10;
    constexpr int32_t kPiece = 35;
    const auto falling = [&](int32_t _kind) -> ActorFallingBubble* {
        for (ActorFallingBubble* bubble : Level().GetFallingBubbles()->GetEntities())
            if (!bubble->IsDisposed() && bubble->GetType().kind == _kind)
                return bubble;
        return nullptr;
    };
    Game& game = Begin("level_0011");
    ASSERT_TRUE(RunUntilState(Game::kStatePlaying, 600));
    PuzzleBoardModel& model = game.GetBoardManager()->GetModel();
    const ActorPackBubble* onBoard = nullptr;
    Game::Cell cell;
    for (const auto& [at, entry] : model.GetGrid().GetEntries()) {
        if (entry.value != nullptr && entry.value->IsOnBoard() && entry.value->GetType().kind == kShell) {
            onBoard = entry.value;
            cell = at;
        }
    }
    ASSERT_NE(onBoard, nullptr) << "the level holds a kind-10 bubble";
    ASSERT_TRUE(model.ReleaseBubble(cell, Vec2(0.0f, 0.0f), onBoard->GetType(), 1.0f, 1.0f));

    ActorFallingBubble* shell = falling(kShell);
    ASSERT_NE(shell, nullptr);
    ActorFallingBubble* piece = nullptr;
    Vec2 shellAtSplit;
    for (int frame = 0; frame < 300 && piece == nullptr; ++frame) {
        ASSERT_EQ(falling(kShell), shell) << "the shell went before its art ended, frame " << frame;
        shellAtSplit = shell->GetVisualPosition();
        Frame();
        piece = falling(kPiece);
    }
    ASSERT_NE(piece, nullptr) << "the art's end released no piece";
    EXPECT_TRUE(piece->GetModel()->IsSplit()) << "a piece is never split again";
    EXPECT_NEAR(piece->GetVisualPosition().x, shellAtSplit.x + 20.0f, 8.0f);
    EXPECT_TRUE(shell->IsTimerRunning()) << "the shell fades";
    EXPECT_FALSE(shell->GetFallingView()->GetGraphic()->GetEffectNode()->IsVisible()) << "its art is hidden";

    // The shell goes after its fade while the piece falls on.
    ASSERT_TRUE(RunUntil([&] { return falling(kShell) == nullptr; }, 300));
    EXPECT_EQ(falling(kPiece), piece);
}

TEST_F(LevelPlayThroughTest, AWonLevelPlaysItsSequenceAndLeavesItsResultInTheSavedProfile)
{
    Game& game = Begin(kWinLevel);
    std::string log = LogOf([&] { RunUntilState(Game::kStatePlaying, 600); });
    ASSERT_EQ(game.GetCurrentStateId(), Game::kStatePlaying) << log;
    EXPECT_EQ(log.find("did not report its end"), std::string::npos) << log;

    ShootAt(Game::Cell(6, 0));
    // The shot's match empties the top row and drops the green bubble: the level is
    // won on the check's first frame, while the bubble still falls.
    ASSERT_TRUE(RunUntilState(Game::kStateCheckEnded, 300));
    EXPECT_TRUE(game.GetFallingBubbles()->IsAnyFasterThan(0.0f)) << "nothing falls";
    Frame();
    ASSERT_EQ(game.GetCurrentStateId(), Game::kStateWon);

    // 500 ms of pause, then the remaining three shots fly, each scoring as it lands.
    auto* won = dynamic_cast<GameWonState*>(game.GetStateTable()->Get(Game::kStateWon));
    const int wonFrame = m_frame;
    ASSERT_TRUE(RunUntil([&] { return won->GetPhase() != 1; }, 100));
    EXPECT_NEAR((m_frame - wonFrame) * int(kFrameMs), 500, 2 * int(kFrameMs));
    EXPECT_EQ(game.GetShotsLeft(), 3);
    ASSERT_TRUE(RunUntil([&] { return won->GetPhase() == 4; }, 600));
    const uint32_t scoreBeforeShots = game.GetScore()->GetScore();
    ASSERT_TRUE(RunUntil([&] { return won->GetPhase() == 5; }, 1200));
    EXPECT_EQ(game.GetShotsLeft(), 0);
    EXPECT_GT(game.GetScore()->GetScore(), scoreBeforeShots);

    log = LogOf([&] { RunUntilState(Game::kStateEnded, 1200); });
    ASSERT_EQ(game.GetCurrentStateId(), Game::kStateEnded) << log;
    EXPECT_EQ(log.find("did not report its end"), std::string::npos) << log;
    EXPECT_TRUE(Entered({Game::kStateStarted, Game::kStatePlaying, Game::kStateCheckEnded, Game::kStateWon,
                         Game::kStateEnded}));
    // What the map reads back of the level just played.
    EXPECT_EQ(m_screen->GetLevelResult(), GameScreen::kResultWon);

    const uint32_t score = game.GetScore()->GetScore();
    const int32_t stars = game.GetScore()->GetStars();
    EXPECT_GE(stars, 2);
    auto* summary = WaitForScreen<SummaryScreenWin>();
    ASSERT_NE(summary, nullptr);
    // The score counts up and the earned stars appear one by one, then both rest.
    RunUntil([summary] { return summary->GetCountUp().IsDone() && summary->GetPendingReveals() == 0; }, 300);
    EXPECT_EQ(SummaryText(*summary, BaseWinScreen::kScoreLabelName), std::to_string(score));
    for (int32_t i = 0; i < SummaryScreen::kMaxStars; ++i) {
        ASSERT_NE(summary->GetStar(i), nullptr);
        EXPECT_EQ(summary->GetStar(i)->IsVisible(), i < stars) << "star " << i;
    }

    const std::vector<Event> events = AnalyticsEvents();
    EXPECT_TRUE(std::any_of(events.begin(), events.end(), [](const Event& _e) { return _e.first == "level_end"; }));

    // What a new run of the game reads back.
    ProgressLogic::GetInstance().ResetPlayer();
    ASSERT_NE(Progress(), nullptr);
    EXPECT_EQ(Progress()->GetScore(), score);
    EXPECT_EQ(Progress()->GetStars(), uint32_t(stars));
    EXPECT_EQ(Progress()->numWins, 1u);
}

// Particles draw from the level's stream for looks: a level played under a shower of them
// ends on the board and score it ends on without, and its seed gives the same particles again.
// A card ended before its timeline does lets its pack go at once, and its last frame in the
// tree plays nothing of the freed timeline.
TEST_F(LevelPlayThroughTest, AnIntroCardEndedEarlyLetsItsPackGoAndPlaysNoMoreOfIt)
{
    LoadIntroCards();
    Game& game = Begin(kWinLevel);
    GameInfoView& panel = *game.GetInfoView();
    ASSERT_TRUE(RunUntil([&] { return panel.GetCurrent() != nullptr && panel.GetCurrentId() == 6; }, 300));
    const Engine::SharedPtr<Engine::FlashPlayerNode> card(panel.GetCurrent());
    ASSERT_TRUE(card->GetPlayer()->IsPlaying());
    panel.FinishCurrent();
    EXPECT_NE(Content::Testing::BundleAssets()->GetPackfileState(kCardPack), Engine::AssetManager::kPackLoaded);
    EXPECT_FALSE(card->GetPlayer()->IsPlaying());
    EXPECT_TRUE(RunUntilState(Game::kStatePlaying, 600));
    EXPECT_EQ(card->GetParent(), nullptr) << "the card leaves the tree";
}

TEST_F(LevelPlayThroughTest, ParticlesLeaveThePlayAloneAndReplayWithTheSeed)
{
    struct Outcome {
        uint64_t board = 0;
        uint32_t score = 0;
        std::vector<Engine::Particle> particles;
    };
    Engine::ParticleEffectDesc shower;
    shower.maxNumParticles = 40;
    shower.spawnRate = 0.1f;
    shower.lifetime = 300.0f;
    shower.spawnSizeMin = shower.spawnSizeMax = 1.0f;
    shower.spawnSpeedMin = 0.05f;
    shower.spawnSpeedMax = 0.2f;
    const auto play = [&](bool _withShower) {
        Outcome outcome;
        LoadIntroCards();
        Game& game = Begin(kWinLevel);
        Engine::SharedPtr<Engine::ParticleEffectSet> set;
        if (_withShower) {
            const uint32_t texture = ParticleEffectLibrary::GetPopTextureId(BubbleBase::BubbleType{1, 2, 0});
            set = new Engine::ParticleEffectSet("shower", {320, 480}, shower, texture, false, Vec2(0.0f, -1.0f), 1.0f);
            m_screen->AddChild(set.Get());
        }
        EXPECT_TRUE(RunUntilState(Game::kStatePlaying, 600));
        ShootAt(Game::Cell(6, 0));
        // Won: the remaining shots fly from random places at random angles, scoring as they land.
        EXPECT_TRUE(RunUntilState(Game::kStateWon, 300));
        auto* won = dynamic_cast<GameWonState*>(game.GetStateTable()->Get(Game::kStateWon));
        EXPECT_TRUE(RunUntil([&] { return won->GetPhase() == 5; }, 2000));
        outcome.board = ComputeBoardHash(game.GetBoardManager()->GetModel());
        outcome.score = game.GetScore()->GetScore();
        if (set) {
            EXPECT_GT(set->GetCount(), 0);
            for (int16_t i = 0; i < set->GetCount(); ++i)
                outcome.particles.push_back(set->GetParticle(i));
            m_screen->RemoveChild(set.Get());
        }
        m_screen->DiscardGame();
        return outcome;
    };
    const Outcome plain = play(false);
    const Outcome showered = play(true);
    const Outcome again = play(true);
    EXPECT_EQ(showered.board, plain.board);
    EXPECT_EQ(showered.score, plain.score);
    EXPECT_EQ(again.score, plain.score);
    EXPECT_TRUE(again.particles == showered.particles) << "the same seed drew other particles";
}

// The win's bursts and fireworks only change how the level looks: a second set of them let
// off during play leaves the won level on the board and score it reaches without them.
TEST_F(LevelPlayThroughTest, TheWinsFireworksLeaveThePlayAlone)
{
    const auto play = [&](bool _extraFireworks) {
        LoadIntroCards();
        Game& game = Begin(kWinLevel);
        EXPECT_TRUE(RunUntilState(Game::kStatePlaying, 600));
        if (_extraFireworks) {
            GameWonState::PlayTopRowBursts(&game);
            GameWonState::AddCelebrationFireworks(&game);
        }
        ShootAt(Game::Cell(6, 0));
        EXPECT_TRUE(RunUntilState(Game::kStateEnded, 3000));
        const std::pair<uint64_t, uint32_t> outcome(ComputeBoardHash(game.GetBoardManager()->GetModel()),
                                                    game.GetScore()->GetScore());
        m_screen->DiscardGame();
        return outcome;
    };
    const std::pair<uint64_t, uint32_t> plain = play(false);
    const std::pair<uint64_t, uint32_t> withFireworks = play(true);
    EXPECT_EQ(withFireworks.first, plain.first) << "board hash";
    EXPECT_EQ(withFireworks.second, plain.second) << "score";
}

// A tap while the shots left are still to fly plays the rest of the win out in that frame:
// the ended state comes many frames sooner, on the score and board the untouched win reaches.
TEST_F(LevelPlayThroughTest, ATapDuringTheWinSequenceEndsItAtOnceOnTheSameScore)
{
    struct Outcome {
        uint64_t board = 0;
        uint32_t score = 0;
        int framesToEnded = 0;
        std::string log;
    };
    const auto play = [&](bool _tap) {
        Outcome outcome;
        LoadIntroCards();
        Game& game = Begin(kWinLevel);
        EXPECT_TRUE(RunUntilState(Game::kStatePlaying, 600));
        ShootAt(Game::Cell(6, 0));
        EXPECT_TRUE(RunUntilState(Game::kStateWon, 300));
        auto* won = dynamic_cast<GameWonState*>(game.GetStateTable()->Get(Game::kStateWon));
        EXPECT_TRUE(RunUntil([&] { return won->GetPhase() == 4; }, 600));
        EXPECT_EQ(game.GetShotsLeft(), 3);
        const int start = m_frame;
        outcome.log = LogOf([&] {
            if (_tap)
                Tap(Vec2(320.0f, 500.0f));
            EXPECT_TRUE(RunUntilState(Game::kStateEnded, 3000));
        });
        outcome.framesToEnded = m_frame - start;
        EXPECT_EQ(game.GetShotsLeft(), 0);
        outcome.board = ComputeBoardHash(game.GetBoardManager()->GetModel());
        outcome.score = game.GetScore()->GetScore();
        EXPECT_NE(WaitForScreen<SummaryScreenWin>(), nullptr);
        m_screen->DiscardGame();
        return outcome;
    };
    const Outcome waited = play(false);
    const Outcome tapped = play(true);
    EXPECT_EQ(tapped.score, waited.score);
    EXPECT_EQ(tapped.board, waited.board) << "board hash";
    // The ended state waits only on the screen's hand-over after the tap.
    EXPECT_LT(tapped.framesToEnded * 4, waited.framesToEnded)
        << tapped.framesToEnded << " frames after the tap, " << waited.framesToEnded << " without";
    EXPECT_EQ(tapped.log.find("did not report its end"), std::string::npos) << tapped.log;
}

TEST_F(LevelPlayThroughTest, AWinsEventItemsAreSavedWithTheProfileAndItsScoresGoToTheGameService)
{
    constexpr int32_t kItems = 3;
    constexpr int32_t kBoard = 2;
    EventService::Find()->AddEvent(new RunningEvent("Collection_Mini"));
    Engine::SharedPtr<RecordingGameService> service(new RecordingGameService());
    GameServicesManager::GetInstance().Attach(service.Get());
    TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer();
    player->GetAchievementLeaderboards().SetValue(kBoard, 42);
    const uint32_t items = player->GetEventSaveDataService().GetCollectionProgress();

    Game& game = Begin(kWinLevel);
    ASSERT_TRUE(RunUntilState(Game::kStatePlaying, 600));
    // The event's items the level collected.
    game.GetStats().SetStat(49, kItems);
    ShootAt(Game::Cell(6, 0));
    ASSERT_TRUE(RunUntilState(Game::kStateEnded, 3000));
    GameServicesManager::GetInstance().Attach(nullptr);
    const std::pair<std::string, int64_t> score(AchievementLeaderboards::GetLeaderboardId(kBoard).CStr(), 42);
    EXPECT_NE(std::find(service->scores.begin(), service->scores.end(), score), service->scores.end());

    ProgressLogic::GetInstance().ResetPlayer();
    EXPECT_EQ(ProgressLogic::GetInstance().GetPlayer()->GetEventSaveDataService().GetCollectionProgress(),
              items + uint32_t(kItems));
}

TEST_F(LevelPlayThroughTest, OutOfShotsTheOfferClosedLosesTheLevelAndShowsTheLoseSummary)
{
    Game& game = Begin(kOneShotLevel);
    ASSERT_TRUE(RunUntilState(Game::kStatePlaying, 600));
    ShootAt(Game::Cell(6, 0));
    ASSERT_TRUE(RunUntilState(Game::kStateCheckContinue, 600));
    EXPECT_EQ(game.GetEndReason(), 2);
    ASSERT_NE(WaitForScreen<ContinueGameScreenBase>(), nullptr);

    Tap(ButtonCentre("button_end_game"));
    ASSERT_TRUE(RunUntilState(Game::kStateLost, 5));
    EXPECT_EQ(AudioManager::GetInstance().GetRequestedTrack(), Testing::kLostMusic);
    EXPECT_FALSE(game.GetCannon()->IsUnlocked());
    ASSERT_TRUE(RunUntilState(Game::kStateEnded, 1200));
    EXPECT_TRUE(Entered({Game::kStatePlaying, Game::kStateCheckEnded, Game::kStateCheckContinue, Game::kStateLost,
                         Game::kStateEnded}));

    auto* summary = WaitForScreen<GeneralLoseScreen>();
    ASSERT_NE(summary, nullptr);
    EXPECT_EQ(SummaryText(*summary, "text_level_score"), std::to_string(game.GetScore()->GetScore()));
    EXPECT_FALSE(summary->DidPlayerQuit());
    // The map reads it back, and shows the news straight after a loss.
    EXPECT_EQ(m_screen->GetLevelResult(), GameScreen::kResultLost);
    ProgressLogic::GetInstance().ResetPlayer();
    ASSERT_NE(Progress(), nullptr);
    EXPECT_EQ(Progress()->numLosses, 1u);
    EXPECT_EQ(Progress()->numWins, 0u);
}

TEST_F(LevelPlayThroughTest, AContinueBoughtWithTheProfilesGoldReturnsToPlayWithTheOffersShots)
{
    Game& game = Begin(kOneShotLevel);
    // Today's video continue is used up: the offer is the gold one.
    ProgressLogic::GetInstance().GetPlayer()->AddVideoContinueToday();
    ASSERT_TRUE(RunUntilState(Game::kStatePlaying, 600));
    ShootAt(Game::Cell(6, 0));
    ASSERT_TRUE(RunUntilState(Game::kStateCheckContinue, 600));
    auto* offer = WaitForScreen<ContinueGameScreenBase>();
    ASSERT_NE(offer, nullptr);
    CurrencyComponent& gold = ProgressLogic::GetInstance().GetPlayer()->GetGoldCurrency();
    gold.Set(100);

    Tap(ButtonCentre("button_buy_boost"));
    ASSERT_TRUE(RunUntilState(Game::kStatePlaying, 60));
    EXPECT_EQ(game.GetShotsLeft(), offer->GetOffer()->m_bonus);
    EXPECT_EQ(gold.Get(), 100 - offer->GetOffer()->m_cost);
    EXPECT_EQ(Hud::GetInstance().GetCurrentScreenId(), Hud::kGameScreenId);
    // The next bubble reaches the launcher and play goes on.
    ShootAt(Game::Cell(6, 0));
}

TEST_F(LevelPlayThroughTest, ATimedLevelThatRunsOutShowsTheTimeUpText)
{
    Game& game = Begin(kTimedLevel);
    ASSERT_TRUE(RunUntilState(Game::kStatePlaying, 600));
    // The time display follows the level clock from the start of play.
    const TimerView* timer = game.GetHud()->GetTimerView();
    ASSERT_NE(timer, nullptr);
    EXPECT_GT(timer->GetShownSeconds(), 0);
    EXPECT_EQ(timer->GetShownSeconds(), game.GetTimeLeftForHud());
    // The clock starts with the first shot.
    ShootAt(Game::Cell(6, 0));
    ASSERT_TRUE(RunUntilState(Game::kStateCheckEnded, 600));
    EXPECT_EQ(timer->GetShownSeconds(), 0);
    const auto timeUp = [&] {
        const auto& texts = game.GetArcadeText()->GetTexts();
        return std::any_of(texts.begin(), texts.end(), [](const auto& _text) {
            return _text->GetType() == ArcadeTextAnimation::kTypeTimeUp;
        });
    };
    EXPECT_TRUE(RunUntil(timeUp, 5));
    // The text's three seconds, the settle, then the offer of more time.
    ASSERT_TRUE(RunUntilState(Game::kStateCheckContinue, 600));
    EXPECT_EQ(game.GetEndReason(), 4);
}

TEST_F(LevelPlayThroughTest, QuittingBeforeTheFirstShotRecordsNothing)
{
    Game& game = Begin(kWinLevel);
    ASSERT_TRUE(RunUntilState(Game::kStatePlaying, 600));
    const size_t events = AnalyticsEvents().size();
    m_screen->SetQuitRequested(true);
    game.QuitLevel();
    Frame();
    EXPECT_EQ(game.GetCurrentStateId(), Game::kStateEnded);
    EXPECT_EQ(AnalyticsEvents().size(), events);
    EXPECT_EQ(Hud::GetInstance().GetCurrentScreenId(), ScreenId::kMap) << "straight back to the map";
    const LevelProgress* progress = Progress();
    EXPECT_TRUE(progress == nullptr || (progress->numWins == 0u && progress->numLosses == 0u &&
                                        progress->numQuits == 0u));
}

TEST_F(LevelPlayThroughTest, ABossLevelIsWonThroughTheBossTurnsWithTheMeterFollowingThem)
{
    // A seed whose first boss turn changes a colour on the board: under some seeds the colours
    // after it equal those before.
    Game& game = Begin(kBossLevel, kBossSeed);
    ASSERT_TRUE(RunUntilState(Game::kStatePlaying, 600));
    ASSERT_NE(game.GetHud()->GetBossMeter(), nullptr);
    const BossMeterModel& meter = game.GetHud()->GetBossMeter()->GetModel();
    PuzzleBoardModel& board = game.GetBoardManager()->GetModel();
    const auto bottomOf = [&](int16_t _column) {
        for (int16_t row = kBossBoardRows; row-- > 0;) {
            if (board.GetPackBubbleAt(Game::Cell(_column, row)) != nullptr)
                return Game::Cell(_column, row);
        }
        return Game::Cell(_column, -1);
    };
    const auto colourAt = [&](Game::Cell _cell) {
        const ActorPackBubble* bubble = _cell.y >= 0 ? board.GetPackBubbleAt(_cell) : nullptr;
        return bubble != nullptr ? bubble->GetType().colour : -1;
    };
    const auto colours = [&] {
        std::vector<int32_t> all;
        for (int16_t row = 0; row < kBossBoardRows; ++row) {
            for (int16_t column = 0; column < 13; ++column)
                all.push_back(colourAt(Game::Cell(column, row)));
        }
        return all;
    };

    // Each shot at the bottom of a column of the launcher's colour matches the column's two
    // bubbles; every third match hands the turn to the boss, whose buckets throw. Aimed at a
    // cell's centre, a shot may stop short of it, so the play is given room for misses.
    bool meterFullBeforeTurn = false;
    bool meterRestartedAfterTurn = false;
    std::vector<int32_t> beforeTurn;
    for (int shot = 0; shot < 60 && game.GetCurrentStateId() != Game::kStateWon; ++shot) {
        ASSERT_TRUE(RunUntil([&] {
            const int32_t state = game.GetCurrentStateId();
            return state == Game::kStateWon || (state == Game::kStatePlaying && game.GetCannon()->GetLockMask() == 0);
        }, 1500)) << "locks " << game.GetCannon()->GetLockMask() << ", states " << ::testing::PrintToString(m_states);
        if (game.GetCurrentStateId() == Game::kStateWon)
            break;
        if (std::count(m_states.begin(), m_states.end(), Game::kStateBossTurn) == 1 && !beforeTurn.empty()) {
            meterRestartedAfterTurn = meter.GetTarget() < 100.0f;
            EXPECT_NE(colours(), beforeTurn) << "the boss converted no bubble";
            beforeTurn.clear();
        }
        const int32_t loaded = game.GetCannon()->GetLoadedBubble().colour;
        const int32_t next = game.GetBoardManager()->PeekNextEntry().colour;
        Game::Cell target(0, -1);
        for (int16_t column = 1; column <= 11; ++column) {
            const Game::Cell bottom = bottomOf(column);
            if (colourAt(bottom) == loaded) {
                target = bottom;
                break;
            }
            if (bottom.y >= 0 && (colourAt(bottom) == next || target.y < 0))
                target = bottom;
        }
        ASSERT_GE(target.y, 0) << "nothing left to shoot at";
        ShootAt(target);
        ASSERT_TRUE(RunUntil([&] {
            return game.GetCurrentStateId() != Game::kStatePlaying || game.GetCannon()->GetLockMask() == 0;
        }, 600));
        if (game.GetCurrentStateId() == Game::kStateBossTurn && beforeTurn.empty() &&
            std::count(m_states.begin(), m_states.end(), Game::kStateBossTurn) == 1) {
            meterFullBeforeTurn = meter.GetTarget() == 100.0f;
            beforeTurn = colours();
        }
    }
    ASSERT_TRUE(RunUntilState(Game::kStateWon, 600));
    EXPECT_TRUE(Entered({Game::kStatePlaying, Game::kStateBossTurn, Game::kStatePlaying, Game::kStateWon}));
    EXPECT_GE(game.GetStats().GetStat(12), 2) << "the buckets threw nothing";
    EXPECT_TRUE(meterFullBeforeTurn);
    EXPECT_TRUE(meterRestartedAfterTurn);
}

TEST_F(LevelPlayThroughTest, AnEndlessLevelsAITurnStartsAtItsThresholdAndThrowsAtItsRows)
{
    // The endless level's board pages are the segments the mode's generator names: here the
    // level's own file, as a fixed segment order.
    auto* endless = Engine::Application::s_current->GetComponent<InfiniteLevelManager>();
    ASSERT_NE(endless, nullptr);
    const std::string segment = std::string(kEndlessLevel) + ".itx";
    const std::filesystem::path folder(Content::Testing::DocumentsPath(InfiniteLevelGenerator::kSegmentFolder));
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(Content::Testing::DocumentsPath("world/map_base/levels/" + segment), folder / segment,
                               std::filesystem::copy_options::overwrite_existing);
    InfiniteLevelDataManager& data = InfiniteLevelDataManager::GetInstance();
    data.Read(Testing::Parse(R"({"DebugMetaData": {"debugLevelOrder": [")" + segment + R"("]}})"), Json::Value());
    Game& game = Begin(kEndlessLevel);
    data.Read(Testing::Parse(R"({"DebugMetaData": {"debugLevelOrder": []}})"), Json::Value());
    ASSERT_EQ(game.GetLevelMode(), Game::kModeEndless);
    ASSERT_TRUE(RunUntilState(Game::kStatePlaying, 600));
    PuzzleBoardModel& board = game.GetBoardManager()->GetModel();
    const auto bubbles = [&] {
        std::vector<Game::Cell> all;
        for (int16_t row = 0; row < kEndlessBoardRows; ++row) {
            for (int16_t column = 0; column < 13; ++column) {
                if (board.GetPackBubbleAt(Game::Cell(column, row)) != nullptr)
                    all.emplace_back(column, row);
            }
        }
        return all;
    };
    // The rows scrolled in as the level started: the shots land on them.
    ASSERT_FALSE(bubbles().empty()) << "no rows scrolled in";
    for (int32_t shot = 1; shot <= kEndlessTurnThreshold; ++shot) {
        ASSERT_TRUE(RunUntil([&] {
            return game.GetCurrentStateId() == Game::kStatePlaying && game.GetCannon()->GetLockMask() == 0;
        }, 1500)) << "before shot " << shot << ", states " << ::testing::PrintToString(m_states);
        EXPECT_EQ(std::count(m_states.begin(), m_states.end(), Game::kStateInfiniteLevelAI), 0) << "before shot " << shot;
        const auto now = bubbles();
        ASSERT_FALSE(now.empty()) << "before shot " << shot;
        // At the lowest bubble of the board.
        ShootAt(*std::max_element(now.begin(), now.end(), [](Game::Cell _a, Game::Cell _b) { return _a.y < _b.y; }));
    }
    // With every pig popped the opponent has no turn; with one left it takes its turn.
    game.GetStats().SetStat(kStatPigsAtStart, 1);
    game.GetStats().SetStat(kStatPigsPopped, 1);
    EXPECT_FALSE(RunUntilState(Game::kStateInfiniteLevelAI, 120)) << "a turn with no pig left";
    game.GetStats().SetStat(kStatPigsPopped, 0);
    ASSERT_TRUE(RunUntilState(Game::kStateInfiniteLevelAI, 600)) << ::testing::PrintToString(m_states);
    EXPECT_FALSE(bubbles().empty()) << "nothing on the board to throw at";
    ASSERT_TRUE(RunUntilState(Game::kStatePlaying, 1500)) << "the AI turn did not end";
    EXPECT_EQ(std::count(m_states.begin(), m_states.end(), Game::kStateInfiniteLevelAI), 1);
    // The mode's settings (divisor 10, multiplier 1) throw one bubble this early.
    EXPECT_EQ(game.GetStats().GetStat(kStatAILaunches), 1) << "the buckets threw nothing at the rows";
}

TEST_F(LevelPlayThroughTest, AGoalMetBeforeAnyShotIsDecidedOnlyAfterTheFirstShot)
{
    Game& game = Begin(kMetAtStartLevel);
    const std::string log = LogOf([&] { RunUntilState(Game::kStatePlaying, 600); });
    ASSERT_EQ(game.GetCurrentStateId(), Game::kStatePlaying) << log;
    EXPECT_NE(log.find(std::string(kMetAtStartLevel) + ": the goal is met before any shot"), std::string::npos)
        << log;
    // Nothing is decided, nor anything recorded, until the player shoots.
    EXPECT_FALSE(RunUntil([&] { return game.GetCurrentStateId() != Game::kStatePlaying; }, 200));

    ShootAt(Game::Cell(1, 0));
    ASSERT_TRUE(RunUntilState(Game::kStateEnded, 3000));
    EXPECT_TRUE(Entered({Game::kStatePlaying, Game::kStateCheckEnded, Game::kStateWon, Game::kStateEnded}));
    EXPECT_TRUE(game.IsFirstShotFired());
    ProgressLogic::GetInstance().ResetPlayer();
    ASSERT_NE(Progress(), nullptr);
    EXPECT_EQ(Progress()->numWins, 1u);
}

} // namespace
} // namespace Kelvane::Fizzgrove





namespace Kelvane::Fizzgrove {
namespace {

// Twenty shots of two colours: one shot leaves the level playing.
constexpr const char* kTwentyShotsLevel = "level_0901";

TEST_F(LevelPlayThroughTest, AfterAShotHomeAsksFirstBackPlaysOnAndQuitLosesTheLevelAsAQuit)
{
    Game& game = Begin(kTwentyShotsLevel);
    ASSERT_TRUE(RunUntilState(Game::kStatePlaying, 600));
    ShootAt(Game::Cell(6, 0));
    ASSERT_TRUE(RunUntil([&] { return game.GetCurrentStateId() == Game::kStatePlaying
                                      && game.GetCannon()->GetLockMask() == 0; }, 600));
    const int32_t lives = ProgressLogic::GetInstance().GetPlayer()->GetLivesInventory().GetLives();
    // The screens' common pack, as the game holds it, with the breaking heart.
    Content::Testing::LoadBundlePack("GUI");

    PressHome();
    auto* popup = WaitForScreen<QuitLevelScreen>();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->GetQuitType(), QuitLevelScreen::eQuitType_Life);
    // The breaking heart takes the plain heart's place, posed cracked and still seen.
    EXPECT_EQ(FindPanelWidget(*popup, "main", "heart_regular"), nullptr);
    Engine::FlashPlayerNode* heart = popup->GetHeartBreak();
    ASSERT_NE(heart, nullptr);
    ASSERT_NE(heart->GetPlayer(), nullptr);
    EXPECT_TRUE(heart->IsVisible());
    for (int frame = 0; frame < 30; ++frame)
        Frame();
    ASSERT_GT(heart->GetPlayer()->GetLayers().GetCount(), 0u);
    for (const Engine::FlashAnimationLayer* layer : heart->GetPlayer()->GetLayers()) {
        EXPECT_NEAR(layer->time, QuitLevelScreen::kHeartBreakPoseSeconds, 0.01f) << "it stays posed";
        EXPECT_GT(layer->alpha, 0.9f) << "the posed heart is seen";
    }
    EXPECT_FALSE(popup->GetLayout()->FindWidget("win_streak")->IsVisible());
    // The back key plays on, as the play-on button does.
    popup->HandleBack();
    ASSERT_TRUE(RunUntil([&] { return Hud::GetInstance().GetCurrentScreenId() == Hud::kGameScreenId
                                      && !m_window->IsTransitioning(); }, 120));
    EXPECT_FALSE(m_screen->IsPaused());
    EXPECT_EQ(game.GetCurrentStateId(), Game::kStatePlaying);
    EXPECT_TRUE(game.GetHud()->GetSettings()->IsShown());

    PressHome();
    popup = WaitForScreen<QuitLevelScreen>();
    ASSERT_NE(popup, nullptr);
    popup->OnQuitPressed();
    EXPECT_TRUE(m_screen->IsQuitRequested());
    ASSERT_TRUE(RunUntilState(Game::kStateEnded, 1200));
    EXPECT_TRUE(Entered({Game::kStatePlaying, Game::kStateLost, Game::kStateEnded}));
    auto* summary = WaitForScreen<GeneralLoseScreen>();
    ASSERT_NE(summary, nullptr);
    EXPECT_TRUE(summary->DidPlayerQuit());
    EXPECT_EQ(ProgressLogic::GetInstance().GetPlayer()->GetLivesInventory().GetLives(), lives)
        << "the quit takes no further life";
    ProgressLogic::GetInstance().ResetPlayer();
    ASSERT_NE(Progress(), nullptr);
    EXPECT_EQ(Progress()->numQuits, 1u);
    EXPECT_EQ(Progress()->numLosses, 0u);
}

TEST_F(LevelPlayThroughTest, BeforeAShotHomeEndsThePlainLevelAtOnceWithoutAPopupALifeOrALoss)
{
    ExpectHomeBeforeAShotEndsAtOnce(kWinLevel, 0);
}

TEST_F(LevelPlayThroughTest, BeforeAShotHomeEndsTheEndlessLevelAndGivesItsTicketBack)
{
    ExpectHomeBeforeAShotEndsAtOnce(kEndlessLevel, 1);
}

TEST_F(LevelPlayThroughTest, AQuitPopupShownAgainWithoutACallbackRunsNoneAndGuestBirdStarsPopInTurn)
{
    Game& game = Begin(kTwentyShotsLevel);
    ASSERT_TRUE(RunUntilState(Game::kStatePlaying, 600));
    struct Counter {
        int closed = 0;
        void OnClosed() { ++closed; }
    } counter;
    QuitLevelScreen* popup = ShowQuitLevelPopup(*m_screen->GetLevel());
    ASSERT_NE(popup, nullptr);
    popup->SetOnClosed({&counter, &Counter::OnClosed});
    ASSERT_EQ(WaitForScreen<QuitLevelScreen>(), popup);
    popup->HandleBack();
    popup->HandleBack();
    EXPECT_EQ(counter.closed, 1) << "one decision a showing";
    ASSERT_TRUE(RunUntil([&] { return Hud::GetInstance().GetTopScreen() != popup && !m_window->IsTransitioning(); },
                         120));
    ASSERT_EQ(ShowQuitLevelPopup(*m_screen->GetLevel()), popup);
    ASSERT_EQ(WaitForScreen<QuitLevelScreen>(), popup);
    popup->HandleBack();
    EXPECT_EQ(counter.closed, 1);
    ASSERT_TRUE(RunUntil([&] { return Hud::GetInstance().GetTopScreen() != popup && !m_window->IsTransitioning(); },
                         120));

    // Three stars earned: they start about 0, 250 and 500 ms after the content is built.
    game.GetScore()->Add(game.GetScore()->GetGold(), 1);
    auto* guest = Hud::GetInstance().ShowScreenByName<GuestBirdQuitScreen>(QuitLevelScreen::kGuestBirdVariant);
    ASSERT_NE(guest, nullptr);
    std::vector<int> startFrames;
    const int shown = m_frame;
    RunUntil([&] {
        if (guest->IsLayoutBound() && guest->GetStartedStarCount() > startFrames.size())
            startFrames.push_back(m_frame);
        return startFrames.size() == 3;
    }, 120);
    ASSERT_EQ(guest->GetStars().size(), 3u);
    ASSERT_EQ(startFrames.size(), 3u);
    EXPECT_NEAR((startFrames[1] - startFrames[0]) * int(kFrameMs), 250, 2 * int(kFrameMs));
    EXPECT_NEAR((startFrames[2] - startFrames[0]) * int(kFrameMs), 500, 2 * int(kFrameMs));
    EXPECT_LE(startFrames[0] - shown, 3);
}

TEST_F(LevelPlayThroughTest, TimeLeftBannersShowOnceEachUntilAContinueAddsTime)
{
    Game& game = Begin("level_0913");
    ASSERT_TRUE(RunUntilState(Game::kStatePlaying, 600));
    TimerCountDownView& banners = *game.GetTimerCountDown();
    for (const int32_t seconds : {90, 60, 45, 30, 10, 60, 30, 10})
        game.OnTimerSecondsChanged(seconds);
    EXPECT_EQ(banners.GetShownCount(), 3u);
    game.AddTime(50);
    game.OnTimerSecondsChanged(10);
    EXPECT_EQ(banners.GetShownCount(), 4u);
    EXPECT_EQ(game.GetHud()->GetTimerView()->GetShownSeconds(), game.GetTimeLeftForHud());
}

} // namespace
} // namespace Kelvane::Fizzgrove

namespace Kelvane::Fizzgrove {
namespace {

// Online, with the pause feed ready, and the remote settings' "news" block as given.
class PauseNewsTest : public LevelPlayThroughTest {
protected:
    void SetUp() override
    {
        LevelPlayThroughTest::SetUp();
        ::setenv("KELVANE_REACHABILITY", "wifi", 1);
        auto* services = Crosslane_Legacy::ServiceManager::GetInstance();
        if (services->GetService<Crosslane_Legacy::ConnectivityService>() == nullptr)
            services->AddService(new Crosslane_Legacy::ConnectivityServiceIOS());
        if (services->GetService<Crosslane_Legacy::RemoteSettingsService>() == nullptr)
            services->AddService(new Crosslane_Legacy::RemoteSettingsService("none.default", "none.dat"));
        m_adverts.SetPlacementReady(AdHelper::eNewsFeedPause, true);
    }
    void TearDown() override
    {
        SetNews("{\"pauseTimer\": null}");
        ::unsetenv("KELVANE_REACHABILITY");
        LevelPlayThroughTest::TearDown();
    }
    static void SetNews(const char* _news)
    {
        Json::Value block;
        ASSERT_TRUE(Json::Reader().parse(std::string("{\"settingsList\": [{\"news\": ") + _news + "}]}", block));
        Crosslane_Legacy::ServiceManager::GetInstance()->GetService<Crosslane_Legacy::RemoteSettingsService>()
            ->ApplyABSettings(block);
    }
    bool NewsInFront() const { return dynamic_cast<NewsScreen*>(Hud::GetInstance().GetTopScreen()) != nullptr; }
    // Frames until the menu can take the back key again.
    bool Settled()
    {
        GameScreenSettings& settings = *Level().GetHud()->GetSettings();
        return RunUntil([&] { return settings.IsIdle() && !m_window->IsTransitioning(); }, 120);
    }
    // The case's own, gone with it: later cases find no advert manager unless they make one.
    Engine::Adverts::AdManager m_adverts;
};

// The news covers the level's menu: a player without a back key closes it with a tap beside its
// panel (where the menu's buttons are), as the back key does; a tap on the page does not.
TEST_F(PauseNewsTest, ATapBesideTheNewsTakesItAwayAsTheBackKeyDoes)
{
    Game& game = Begin(kTwentyShotsLevel);
    ASSERT_TRUE(RunUntilState(Game::kStatePlaying, 600));
    GameScreenSettings& settings = *game.GetHud()->GetSettings();
    SetNews("{\"pauseTimer\": 0}");
    ASSERT_TRUE(m_screen->HandleBack());
    ASSERT_TRUE(RunUntil([&] { return settings.HasNewsPopup(); }, 30));
    ASSERT_TRUE(Settled());
    ASSERT_TRUE(NewsInFront());
    const int32_t shots = game.GetShotsLeft();

    Tap(Vec2(320.0f, 520.0f));
    ASSERT_TRUE(Settled());
    EXPECT_TRUE(NewsInFront()) << "a tap on the page";

    // Where the window shows the menu's pause button.
    Tap(Vec2(30.0f, 1000.0f));
    ASSERT_TRUE(Settled());
    EXPECT_FALSE(NewsInFront());
    EXPECT_TRUE(game.IsPaused());
    EXPECT_TRUE(settings.IsOpen());
    EXPECT_EQ(game.GetShotsLeft(), shots);

    // The level stays paused under its menu, dimmed again: a tap on the board is the dim's, which
    // resumes the level, and fires no shot.
    ASSERT_TRUE(RunUntil([&] { return settings.GetBackdropButton()->IsActive(); }, 120)) << "the dim comes back";
    Tap(Vec2(320.0f, 500.0f));
    ASSERT_TRUE(Settled());
    EXPECT_EQ(game.GetShotsLeft(), shots);
    EXPECT_FALSE(settings.IsOpen());
    EXPECT_FALSE(game.IsPaused());
}

TEST_F(PauseNewsTest, TheNewsComesAfterTheRemoteDelayNeverForANegativeOneAndAfterFiveSecondsWithoutOne)
{
    Game& game = Begin(kTwentyShotsLevel);
    ASSERT_TRUE(RunUntilState(Game::kStatePlaying, 600));
    GameScreenSettings& settings = *game.GetHud()->GetSettings();
    struct Case {
        const char* news;
        int quietMs;
        bool comes;
    };
    for (const Case& pause : {Case{"{\"pauseTimer\": -1}", 6000, false}, Case{"{\"pauseTimer\": null}", 4900, true},
                              Case{"{\"pauseTimer\": 0}", 0, true}}) {
        SCOPED_TRACE(pause.news);
        SetNews(pause.news);
        ASSERT_TRUE(m_screen->HandleBack());
        for (int ms = 0; ms < pause.quietMs; ms += int(kFrameMs))
            Frame();
        if (pause.quietMs > 0) {
            EXPECT_FALSE(settings.HasNewsPopup());
            EXPECT_FALSE(NewsInFront());
        }
        RunUntil([&] { return settings.HasNewsPopup(); }, 30);
        EXPECT_EQ(settings.HasNewsPopup(), pause.comes);
        if (!pause.comes) {
            ASSERT_TRUE(Settled());
            ASSERT_TRUE(m_screen->HandleBack());
            ASSERT_TRUE(Settled());
            continue;
        }
        ASSERT_TRUE(Settled());
        EXPECT_TRUE(NewsInFront());
        EXPECT_EQ(settings.GetNewsPopup()->GetSource(), Engine::String("game_paused"));
        EXPECT_FALSE(settings.GetNewsPopup()->IsClosable()) << "only the menu closes it";
        const auto* page = dynamic_cast<Dialog*>(settings.GetNewsPopup()->GetLayout()->FindWidget("PopUp"));
        ASSERT_NE(page, nullptr);
        for (const char* closer : {"back_button", "text_ok"}) {
            const Widget* widget = page->FindWidget(closer);
            EXPECT_TRUE(widget != nullptr && !widget->IsVisible()) << closer << " shows on the page";
        }

        // The first resume only takes the news away: the level stays paused with its menu open.
        ASSERT_TRUE(m_screen->HandleBack());
        ASSERT_TRUE(Settled());
        EXPECT_FALSE(settings.HasNewsPopup());
        EXPECT_FALSE(NewsInFront());
        EXPECT_TRUE(game.IsPaused());
        EXPECT_TRUE(settings.IsOpen());
        ASSERT_TRUE(m_screen->HandleBack());
        ASSERT_TRUE(Settled());
        EXPECT_FALSE(game.IsPaused());
        EXPECT_FALSE(settings.IsOpen());
    }
}

} // namespace
} // namespace Kelvane::Fizzgrove

namespace Kelvane::Fizzgrove {
namespace {

void StartLindrasGuestBirdEvent()
{
    InstallGuestBirdScreens();
    Engine::Application* application = Content::Testing::TestApplication();
    if (application->GetComponent<LocalGuestBirdManager>() == nullptr)
        application->AddComponent(new LocalGuestBirdManager());
    for (const char* pack : {"GUI", "GuestLindra"})
        Content::Testing::LoadBundlePack(pack);
    LocalEventService& local = *LocalEventService::Find();
    dynamic_cast<LocalEventGuestBirdProperties&>(*local.GetEventProperties("Local_Guest_Bird")).SetGuestBird(11);
    EventService::Find()->SetSaveData(&ProgressLogic::GetInstance().GetPlayer()->GetEventSaveDataService());
    local.StartOrExtendEvent("Local_Guest_Bird", 3600, 0);
    LocalGuestBirdManager::Find()->SetRewardSlots({{1, {"coins", 10, 0}}, {9, {"gem", 1, 0}}});
    GetAppToggles().localGuestBirds = true;
}

TEST_F(LevelPlayThroughTest, TheGuestBirdAndEndlessContinuesShowTheirOwnOffersAndPanels)
{
    // A timed level three stars deep, by a guest-bird player with nine stars of ten.
    StartLindrasGuestBirdEvent();
    Game& game = Begin(kTimedLevel);
    ASSERT_TRUE(RunUntilState(Game::kStatePlaying, 600));
    auto& record = dynamic_cast<LocalGuestBirdEventSaveData&>(
        *ProgressLogic::GetInstance().GetPlayer()->GetEventSaveDataService().FindEventSaveData("Local_Guest_Bird"));
    record.primary_collected = 9;
    game.GetScore()->Add(game.GetScore()->GetGold(), 1);
    ASSERT_EQ(game.GetScore()->GetStars(), 3);

    ASSERT_NE(Hud::GetInstance().ShowScreenByName<GuestBirdContinueScreen>(0, 0, false, false, false), nullptr);
    auto* guest = WaitForScreen<GuestBirdContinueScreen>();
    ASSERT_NE(guest, nullptr);
    ASSERT_EQ(guest->GetEarningStars().size(), 1u) << "only the tenth star is left to earn";
    const Engine::FlashPlayer* earning = guest->GetEarningStars()[0]->GetPlayer();
    ASSERT_NE(GetLoadedTimeline(GuestBirdContinueScreen::kEarnedStarAnimation), nullptr)
        << "the earned star has its art";
    EXPECT_TRUE(earning != nullptr
                && earning->GetData() == GetLoadedTimeline(GuestBirdContinueScreen::kEarnedStarAnimation));
    for (int32_t i = 1; i <= GuestBirdContinueScreen::kStarCount; ++i)
        EXPECT_EQ(FindPanelWidget(*guest, "gb_main", ("progressStar" + std::to_string(i)).c_str())->IsVisible(), i <= 9)
            << "star " << i;
    EXPECT_TRUE(guest->IsTimeContinue());
    EXPECT_TRUE(guest->GetOffer()->m_costsGold) << "never a video";
    // Above the star row the offer says what the level asks, as the plain offer does.
    auto* guestTitle = dynamic_cast<TextLabel*>(FindPanelWidget(*guest, "options", "text_top"));
    ASSERT_NE(guestTitle, nullptr);
    EXPECT_EQ(std::string(guestTitle->GetText().CStr()), "Beat the Clock");
    // The guest bird idles in the objective picture's place, never the player's own bird.
    Widget* picture = FindPanelWidget(*guest, "options", "image_top");
    ASSERT_NE(picture, nullptr);
    EXPECT_FALSE(picture->IsVisible());
    const auto* event
        = dynamic_cast<const LocalEventGuestBirdProperties*>(LocalEventService::Find()->GetEvent("Local_Guest_Bird"));
    ASSERT_NE(event, nullptr);
    bool guestShown = false;
    for (Engine::Node* child = picture->GetParent()->GetFirstChild(); child != nullptr; child = child->GetNextSibling())
        if (auto* bird = dynamic_cast<CharacterFlashPlayerNode*>(child);
            bird != nullptr && bird->GetPlayer() != nullptr)
            guestShown |= bird->GetPlayer()->GetData() == GetLoadedTimeline(event->GetIdleAnimationId());
    EXPECT_TRUE(guestShown);
    ASSERT_EQ(guest->GetBobbingCount(), 5u);
    // Over a whole period of 3.6 s the reward bobs 5 units either side of where it rests.
    Widget* reward = FindPanelWidget(*guest, "gb_main", "reward2");
    float lowest = reward->GetTransform()->GetPosition().y;
    float highest = lowest;
    for (int frame = 0; frame < 240; ++frame) {
        Frame();
        lowest = std::min(lowest, reward->GetTransform()->GetPosition().y);
        highest = std::max(highest, reward->GetTransform()->GetPosition().y);
    }
    EXPECT_NEAR(highest - lowest, 10.0f, 0.5f);
    GetAppToggles().localGuestBirds = false;
    LocalEventService::Find()->StopEvent("Local_Guest_Bird");
    LocalGuestBirdManager::Find()->SetRewardSlots({});
    Hud::GetInstance().PopScreen();
    ASSERT_TRUE(RunUntil([&] { return !m_window->IsTransitioning(); }, 120));

    // The endless continue: the count collected, even on a timed objective, for gold.
    ASSERT_NE(Hud::GetInstance().ShowScreenByName<InfiniteLevelContinueScreen>(0, 0, false, false, false), nullptr);
    auto* endless = WaitForScreen<InfiniteLevelContinueScreen>();
    ASSERT_NE(endless, nullptr);
    auto* count = dynamic_cast<TextLabel*>(FindPanelWidget(*endless, "options", "text_objective_count"));
    ASSERT_NE(count, nullptr);
    EXPECT_TRUE(count->IsVisible());
    EXPECT_EQ(std::string(count->GetText().CStr()), "x" + std::to_string(game.GetObjectiveProgress()));
    EXPECT_EQ(endless->GetOffer(), PlayOnOffers::GetInstance().GetInfiniteLevelOffer().Get());
    record.primary_collected = 0;
    Hud::GetInstance().PopScreen();
    ASSERT_TRUE(RunUntil([&] { return !m_window->IsTransitioning(); }, 120));

    // The win streak's continue: its own layout with the running streak and the tiers' icons.
    auto& streak = dynamic_cast<RemoteWinStreakEventSaveData&>(
        *ProgressLogic::GetInstance().GetPlayer()->GetEventSaveDataService().FindEventSaveData("Local_Win_Streak"));
    streak.primary_collected = 4;
    ASSERT_NE(Hud::GetInstance().ShowScreenByName<WinStreakContinueScreen>(WinStreakContinueScreen::kLayout, 0, false,
                                                                           false, false),
              nullptr);
    auto* streaked = WaitForScreen<WinStreakContinueScreen>();
    ASSERT_NE(streaked, nullptr);
    auto* streakCount = dynamic_cast<TextLabel*>(FindPanelWidget(*streaked, "options", "text_streak_count"));
    ASSERT_NE(streakCount, nullptr);
    EXPECT_EQ(std::string(streakCount->GetText().CStr()), "4");
    auto* title = dynamic_cast<TextLabel*>(FindPanelWidget(*streaked, "options", "text_top"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(std::string(title->GetText().CStr()), "Keep your streak!") << "the layout's own title stays";
    const WinStreakManager* manager = WinStreakManager::Find();
    const std::vector<uint32_t> icons = manager != nullptr ? manager->GetRewardTierIconIds() : std::vector<uint32_t>();
    for (int32_t i = 0; i < WinStreakContinueScreen::kTierIcons; ++i) {
        auto* icon = dynamic_cast<Image*>(FindPanelWidget(*streaked, "options", ("image_tier" + std::to_string(i + 1)).c_str()));
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->IsVisible(), size_t(i) < icons.size() && icons[size_t(i)] != 0) << i;
    }
    streak.primary_collected = 0;
}

} // namespace
} // namespace Kelvane::Fizzgrove

namespace Kelvane::Fizzgrove {
namespace {

// The local guest-bird event running with Lindra (guest 11), its packs loaded as the manager loads
// them for its period.

TEST_F(LevelPlayThroughTest, ALevelStartedWithTheGuestBirdChosenPlaysTheRunningEventsBird)
{
    StartLindrasGuestBirdEvent();
    const auto birdOf = [this](bool _guestChosen) {
        Game::SetPlayingWithGuestBird(_guestChosen);
        const int32_t bird = Begin(kWinLevel).GetCharacterManager()->GetCharacterNumber();
        Game::SetPlayingWithGuestBird(false);
        return bird;
    };
    EXPECT_EQ(birdOf(true), 4) << "guest 11 is Lindra";
    EXPECT_EQ(birdOf(false), BirdKinds::GetObjectiveBird(m_level->GetGameObjective()));
    GetAppToggles().localGuestBirds = false;
    LocalEventService::Find()->StopEvent("Local_Guest_Bird");
}

TEST_F(LevelPlayThroughTest, AGuestBirdChallengeWonWithTheBirdEndsOnTheGuestBirdWinScreen)
{
    StartLindrasGuestBirdEvent();

    // The challenge level set up as the info screen's play does; the bird joins once the
    // level plays, so the recorded winning shot stays the plain launcher's.
    Game& game = Begin(kWinLevel);
    m_level->SetGuestBirdChallenge(true);
    ASSERT_TRUE(RunUntilState(Game::kStatePlaying, 600));
    Game::SetPlayingWithGuestBird(true);
    ShootAt(Game::Cell(6, 0));
    ASSERT_TRUE(RunUntilState(Game::kStateEnded, 3000));
    const int32_t stars = game.GetScore()->GetStars();
    auto* win = WaitForScreen<GuestBirdWinScreen>();
    Game::SetPlayingWithGuestBird(false);
    GetAppToggles().localGuestBirds = false;
    ASSERT_NE(win, nullptr) << "the guest bird's own popup, not the plain one";
    EXPECT_EQ(LocalGuestBirdManager::Record()->primary_collected, uint32_t(stars)) << "the level's stars are tokens";
    Engine::Node* root = win->GetLayout();
    EXPECT_TRUE(root->FindDescendant("progressStar1")->IsVisible());
    EXPECT_FALSE(root->FindDescendant("progressStar10")->IsVisible());
    ASSERT_NE(win->GetBird().GetIdle(), nullptr);

    // The frame at rest: the bird over the panel, the first token's star in its row.
    RunUntil([win] { return win->GetCountUp().IsDone() && win->GetPendingReveals() == 0; }, 300);
    // The popup taken out of the window and drawn at a quarter of its size, the layout point
    // _x, _y on the view's centre, with _part shown and hidden.
    const float scale = GUIScreen::LayoutScale(Engine::GetScreenWidth(), Engine::GetScreenHeight());
    const Engine::Vec2 offset = GUIScreen::LayoutOffset(Engine::GetScreenWidth(), Engine::GetScreenHeight());
    const auto shows = [&](Engine::Node& _part, float _x, float _y) {
        constexpr float kQuarter = 0.25f;
        const Engine::SharedPtr<Engine::Node> held(win);
        Engine::Node* parent = win->GetParent();
        win->RemoveFromParent();
        Engine::SharedPtr<Engine::Node> root(new Engine::Node());
        Engine::SharedPtr<Engine::Node> frame(new Engine::Node());
        root->AddChild(frame.Get());
        frame->SetScale(kQuarter);
        frame->SetPosition(Vec2(Engine::Testing::kViewWidth / 2.0f, Engine::Testing::kViewHeight / 2.0f) -
                           (offset + Vec2(_x, _y) * scale) * kQuarter);
        frame->AddChild(win);
        const auto centre = [&] {
            Content::Testing::DrawFrame(*root);
            return Engine::Testing::ReadPixel(Engine::Testing::kViewWidth / 2, Engine::Testing::kViewHeight / 2);
        };
        const Engine::Colour with = centre();
        _part.SetVisible(false);
        const Engine::Colour without = centre();
        _part.SetVisible(true);
        win->RemoveFromParent();
        if (parent != nullptr)
            parent->AddChild(win);
        return !(with == without);
    };
    CharacterFlashPlayerNode* bird = win->GetBird().GetIdle()->IsVisible() ? win->GetBird().GetIdle()
                                                                           : win->GetBird().GetFirst();
    EXPECT_TRUE(shows(*bird, 320.0f, 230.0f)) << "the bird";
    EXPECT_TRUE(shows(*root->FindDescendant("progressStar1"), 118.0f, 650.0f)) << "the first token's star";

    // The challenge's quit popup shows the period's tokens as its row of stars, and the bird.
    LocalGuestBirdManager::Record()->primary_collected = 4;
    auto* quit = Hud::GetInstance().ShowScreenByName<GuestBirdQuitScreen>(QuitLevelScreen::kGuestBirdVariant);
    ASSERT_NE(quit, nullptr);
    ASSERT_TRUE(RunUntil([quit] { return quit->IsLayoutBound(); }, 120));
    for (int star = 1; star <= 10; ++star)
        EXPECT_EQ(quit->GetLayout()->FindDescendant(("progressStar" + std::to_string(star)).c_str())->IsVisible(),
                  star <= 4)
            << star;
    EXPECT_NE(quit->GetBird(), nullptr);
    EXPECT_FALSE(quit->GetLayout()->FindDescendant("image_guest")->IsVisible()) << "the bird in its place";
    LocalEventService::Find()->StopEvent("Local_Guest_Bird");
    LocalGuestBirdManager::Find()->SetRewardSlots({});
}

} // namespace
} // namespace Kelvane::Fizzgrove
