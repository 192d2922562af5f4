/*
 * Builds one level in a single pass: clears the run's state, picks the level mode, enters the
 * initialisation state, makes the board, launcher, views and touch handlers, then calls StartLevel
 * and enters kStateStarted. The parts are made in order of need, since later ones take earlier
 * ones as constructor arguments: the simulation layer comes before the walls, both come before the
 * board manager, and the score before the HUD. Parts talk back to the Game through signals
 * connected as each is made. The methods after Setup are steps it calls or questions answered from
 * the state it shares with them.
 */
#include "engine/Application/Application.h"
#include "engine/Core/Log.h"
#include "engine/Scenegraph/ColouredQuad.h"
#include "source/SpecialEvent/CollectionRewardTier.h"
#include "source/SpecialEvent/EventService.h"
#include "source/SpecialEvent/EventWantedPigsProperties.h"
#include "source/SpecialEvent/GuestBirds.h"
#include "source/SpecialEvent/LocalEventService.h"
#include "source/SpecialEvent/WinStreakManager.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/audio/AudioManager.h"
#include "source/audio/SoundTables.h"
#include "source/game/AIPlayer.h"
#include "source/game/BubbleAnimations.h"
#include "source/game/BucketRow.h"
#include "source/game/Characters/BirdKinds.h"
#include "source/game/Characters/CharacterHelper.h"
#include "source/game/FinalBubbleDrop.h"
#include "source/game/FireRemainingShots.h"
#include "source/game/Game.h"
#include "source/game/GameScreen.h"
#include "source/game/GameStartedState.h"
#include "source/game/GameStateMachine.h"
#include "source/game/GameStateTable.h"
#include "source/game/GameTimer.h"
#include "source/game/HexGridMath.h"
#include "source/game/InteractiveTutorialManager.h"
#include "source/game/PuzzleBoardManager.h"
#include "source/game/SwapTargetTouch.h"
#include "source/game/actors/CharacterManager.h"
#include "source/game/actors/EntityManager.h"
#include "source/game/actors/FallingBubbleActorsManager.h"
#include "source/game/actors/FallingBubbleSpawner.h"
#include "source/game/actors/FallingBubbleSplitter.h"
#include "source/game/actors/PegDragonLauncher.h"
#include "source/game/actors/PlayAreaWalls.h"
#include "source/game/actors/ShotFactory.h"
#include "source/game/actors/pegdragons/PegDragonsManager.h"
#include "source/game/base/BoardGeometry.h"
#include "source/game/base/BubbleSpawner.h"
#include "source/game/base/GameSimulationLayer.h"
#include "source/game/base/MaskedValue.h"
#include "source/game/base/Score.h"
#include "source/game/effects/GameParticleManager.h"
#include "source/game/hud/AngerMeter.h"
#include "source/game/hud/ArcadeTextView.h"
#include "source/game/hud/CannonView.h"
#include "source/game/hud/CollectionAnimationManager.h"
#include "source/game/hud/GameBottomHudSection.h"
#include "source/game/hud/GameInfoView.h"
#include "source/game/hud/GameTopHudSection.h"
#include "source/game/hud/LevelHud.h"
#include "source/game/hud/LevelView.h"
#include "source/game/hud/ScoreAnimationList.h"
#include "source/game/hud/ScoreMeter.h"
#include "source/game/hud/ShotsCountDownView.h"
#include "source/game/hud/ShotsLeftCounter.h"
#include "source/game/hud/TimerCountDownView.h"
#include "source/game/hud/TopLevelIndicatorView.h"
#include "source/gui/LayoutMargins.h"
#include "source/gui/TouchInputManager.h"
#include "source/infinite_level/InfiniteLevelManager.h"
#include "source/map/ProgressLogic.h"
#include "source/map/model/WorldDataModel.h"
#include "source/map/model/WorldProgress.h"
#include "source/maphud/LevelObjectiveText.h"
#include "source/tutorials/Tutorials.h"

// Level set-up: every component of the level in its order, the state machine and the
// start-of-level tutorials. The level start (StartLevel) is in GameLevelStart.cpp.

namespace Kelvane::Fizzgrove {

namespace {

// Put on the cannon as soon as it is made, before the board or any touch handler exists.
constexpr uint32_t kSetupLauncherLock = 256;
// The rotating board's shift uses the separate kHalfCellWidth, which does not follow a change made
// here.
constexpr int32_t kCellWidth = 58;
// The anger meter keeps to the screen's left edge.
constexpr float kAngerMeterX = 35.0f;
constexpr float kAngerMeterY = 700.0f;
constexpr int32_t kActiveEventState = 5;
// An x of 320 is the middle of the screen's 640 width.
const Engine::Vec2 kLauncherPosition(320.0f, 760.0f);
// With the radius of 50 below, the touch area spans x 175 to 275 and y 805 to 905, left of the
// launcher's x of 320.
const Engine::Vec2 kSwapTouchPosition(225.0f, 855.0f);
constexpr float kSwapTouchRadius = 50.0f;
constexpr int32_t kLauncherQueueSize = 2;

// The gaps leave room for another handler between two of these without renumbering the rest.
constexpr int32_t kLauncherPriority = 100;
constexpr int32_t kSwapPriority = 400;
constexpr int32_t kFingerBombPriority = 500;

// Statistic ids set here.
constexpr uint32_t kStatMapProgress = 47;
// Goes through SetStringStat, while its two neighbours number integer statistics set with SetStat.
constexpr uint32_t kStatOriginScreen = 0;
constexpr uint32_t kStatLaunches = 61;

// A node holding one full-view quad of the colour, added to _parent.
Engine::Node* AddScreenQuad(Engine::Node* _parent, const Engine::Vec2& _viewSize, const Engine::Colour& _colour,
                            Engine::ColouredQuad*& _quad)
{
    auto* holder = new Engine::Node();
    // Written straight into the caller's pointer through the reference, so the caller gets both
    // handles: the quad to change its alpha and the returned holder to show or hide it.
    _quad = new Engine::ColouredQuad(_colour);
    _quad->SetRect(0.0f, 0.0f, _viewSize.x, _viewSize.y);
    holder->AddChild(_quad);
    _parent->AddChild(holder);
    return holder;
}

// Null when there is no current application, so a caller needs one null test and no check of the
// application first.
template <typename T>
T* FindComponent()
{
    Engine::Application* application = Engine::Application::s_current;
    return application != nullptr ? application->GetComponent<T>() : nullptr;
}

} // namespace

// The level, its details and the screen have to be set before this runs. When adding a part, place
// it after everything its constructor takes and before the first step that uses it; StartLevel and
// the change to kStateStarted are the two points by which most parts must exist.
void Game::Setup()
{
    // The count is held in masked form, so even zero goes in through MaskValue.
    m_shotsLeftMasked = MaskValue(0);
    // Comes before the first use of a layer node: the quads just below are added to
    // m_screenDarkenNode.
    BuildLayers();

    m_darkenGroup = AddScreenQuad(m_screenDarkenNode, m_viewSize, Engine::Colour(0.0f, 0.0f, 0.0f, 1.0f), m_darkenQuad);
    // The darkening stays visible in the scene and is hidden by zero alpha, so a fade needs just
    // the alpha changed. The flash below works the other way: it keeps its full white and is
    // hidden through its node.
    m_darkenQuad->SetColourAlpha(0.0f);
    m_darkenAlpha.Reset();
    m_flashGroup = AddScreenQuad(m_screenDarkenNode, m_viewSize, Engine::Colour(1.0f, 1.0f, 1.0f, 1.0f), m_flashQuad);
    m_flashGroup->SetVisible(false);

    m_resultRecorded = false;
    m_resultDecided = false;
    m_recordedEventShares = {};
    m_objectiveReached = false;
    m_boardIdle = false;
    m_levelEnding = false;
    m_shotsDisabled = false;
    m_birdPowerHeraldShowing = false;
    m_firstShotFired = false;
    m_birdPowerCounted = false;
    m_shaking = false;
    m_powerUpTutorialShown = false;
    // These two start true, unlike the flags above: the level begins with the bird awaited and the
    // bonus bubbles locked.
    m_waitingForBird = true;
    m_bonusBubblesLock = true;
    // The empty type stands for no shot so far.
    m_lastShotBubble = BubbleBase::kEmptyType;
    m_shotsInFlight = 0;
    m_shotsSinceAITurn = 0;
    m_timedProgress = 0;
    m_pendingBoost = 0;

    // A reference and not a copy: the shot count that an endless run writes into m_levelDetails
    // below is what the statistics and the HUD then read through it.
    const MapDescriptionLevelDetails& details = m_levelDetails;
    // The first match wins. A timed objective in a level also marked infinite gives kModeTimed, so
    // the endless manager is not looked up for it; an infinite level with the rotating objective
    // gives kModeEndless.
    if (details.gameObjective == kTimedObjective)
        m_levelMode = kModeTimed;
    else if (details.isInfiniteLevel)
        m_levelMode = kModeEndless;
    else if (details.gameObjective == PuzzleBoardManager::kRotatingObjective)
        m_levelMode = kModeRotating;
    else
        m_levelMode = kModeShotLimited;

    if (m_levelMode == kModeEndless && m_infiniteLevelManager == nullptr) {
        m_infiniteLevelManager = FindComponent<InfiniteLevelManager>();
        // The level still goes on without the manager, with the shots its file gives.
        if (m_infiniteLevelManager == nullptr) {
            Engine::LogError(("level " + details.levelName + ": endless, but the endless-level mode is missing").c_str());
        } else {
            // The run is started before its shot count is asked for. A count of 0 means no
            // override: with 30 shots in the file, a manager's 45 gives 45, while 0 leaves 30.
            m_infiniteLevelManager->StartLevelRun();
            if (m_infiniteLevelManager->GetShotCount() != 0)
                m_levelDetails.shots = m_infiniteLevelManager->GetShotCount();
        }
    }

    // Made early and without handlers; the cannon, swap and finger bomb targets are added further
    // down, once all three exist.
    m_touchInputManager = new TouchInputManager();
    m_screen->AddChildFirst(m_touchInputManager);

    // Needed from here on: the map progress statistic, the level reached and the level bonus are
    // all read through it.
    m_player = ProgressLogic::GetInstance().GetPlayer();

    // The reset has to come first, or it would wipe the values set below.
    m_stats.Reset(nullptr);
    m_stats.SetStat(GameStats::kObjectiveType, details.gameObjective);
    m_stats.SetStat(GameStats::kShots, details.shots);
    m_stats.SetStat(kStatMapProgress,
                    int32_t(m_player->GetWorldProgress().GetStars(m_level->GetMapId(), m_level->GetNumber())));
    m_stats.SetStringStat(kStatOriginScreen, s_originScreenName);
    m_stats.SetStat(kStatLaunches, 0);

    // Enters the initialisation state while the board, cannon and HUD are still to be made, so
    // whatever that state does on entry must manage without them.
    CreateStateMachine();

    // Done well before the cannon view asks IsDoublePointsLevel, so that an event a reward adds
    // for this level can already count. Endless levels and levels played with a guest bird get no
    // such rewards.
    if (m_levelMode != kModeEndless && !s_playingWithGuestBird)
        GrantWinStreakRewards();

    AudioManager& audio = AudioManager::GetInstance();
    const int32_t ambience = SoundTables::AmbienceForBackground(details.background);
    // For -1 the audio manager is not called, so this step leaves the current ambience as it is.
    if (ambience != -1)
        audio.SetAmbience(ambience);

    m_powerUpsUsed.Clear();
    WorldProgress& progress = m_player->GetWorldProgress();
    // On the main map this is the number of the level being played, not the player's furthest:
    // replaying level 3 after reaching 40 gives 3. On another map it is the progress on the main
    // map. The anger meter's availability below depends on it.
    m_levelReached = m_level->GetMapId() == kMainMapId ? int32_t(m_level->GetNumber())
                                                       : int32_t(progress.GetLevelReached(kMainMapId));

    // The callback is handed over before the board exists; ProvideCellPosition answers with a
    // default vector until then.
    m_particles = new GameParticleManager(m_frontNode, {this, &Game::ProvideCellPosition});
    m_actors = new ActorsManager();
    m_fallingBubbles = new FallingBubbleActorsManager();

    m_swapTouchPosition = kSwapTouchPosition;
    m_cannon = new Cannon(this, kLauncherPosition);
    m_cannon->AddLock(kSetupLauncherLock);

    const bool rotating = IsRotatingBoard();
    // Both the walls and the board manager take this layer or its physics world, so it has to be
    // made before them.
    m_simulationLayer = new GameSimulationLayer(rotating, m_screen);
    m_ceiling = new PlayAreaWalls(m_simulationLayer->GetPhysicsWorld(), m_viewSize, m_boardOrigin.y);

    // A copy, so the half-cell shift of a rotating board goes to the board manager alone and
    // m_boardOrigin keeps its value. The walls above use just the y, which the shift does not
    // touch.
    Engine::Vec2 origin = m_boardOrigin;
    if (rotating)
        origin.x += kHalfCellWidth;
    m_boardManager = new PuzzleBoardManager(m_simulationLayer, this, this, m_ceiling, {m_gridSize[0], m_gridSize[1]},
                                            kCellWidth, origin, GetObjectiveType(), m_levelMode, m_rotationCentreCell,
                                            m_middleNode, m_frontNode2, m_foregroundNode);
    // Points into the board manager, so it is valid no longer than that object; the top-level
    // indicator and HexGridMath are given this same pointer.
    m_boardGeometry = &m_boardManager->GetGeometry();

    m_score = new Score();

    m_bubbleAnimations = new BubbleAnimations(&m_boardManager->GetGeometry(), m_frontNode, m_frontNode2);
    m_bubbleAnimations->m_popStarted.Connect({m_boardManager, &PuzzleBoardManager::OnBubbleAnimationDone});
    m_bubbleAnimations->m_popStarted.Connect({this, &Game::OnBubbleAnimationDone});

    m_levelTimer = new GameTimer(GameTimer::kCountDown);
    // Paused at once so that the countdown does not run during set-up. The count-up timer below is
    // not paused here.
    m_levelTimer->Pause();
    m_playTimer = new GameTimer(GameTimer::kCountUp);

    m_shotFactory = new ShotFactory(this, m_simulationLayer, m_frontNode);
    m_fireRemainingShots = new FireRemainingShots(this);
    m_finalBubbleDrop = new FinalBubbleDrop(&m_boardManager->GetModel());
    m_swapTargetTouch = new SwapTargetTouch(this, m_swapTouchPosition, kSwapTouchRadius);

    // The running guest-bird event's bird (none without one) plays when the player chose it.
    const int32_t birdKind = BirdKinds::SelectLevelBird(GetObjectiveType(), int32_t(GuestBirds::GetActiveGuestBird()),
                                                        s_playingWithGuestBird, details.isInfiniteLevel);
    // The same birdKind goes to the HUD, the anger meter and the arcade text, which keeps them all
    // on the bird chosen here.
    m_characterManager = new CharacterManager(m_birdLayer, this, birdKind, details.background);

    // Static, so it outlives a Game: without this reset, a level played after a wanted-pig level
    // would still count as one.
    s_wantedPigLevel = false;
    if (auto* wanted = GetCurrentEventAs<EventWantedPigsProperties>("Wanted_Pigs");
        wanted != nullptr && wanted->GetStateIndex() == kActiveEventState) {
        // The answer is taken before the escape mark is cleared, because the search depends on
        // that mark.
        const bool pigLevel = wanted->SelectWantedPigLevel() == int32_t(m_level->GetNumber());
        // An escape widens only the search that follows it.
        wanted->SetEscaped(false);
        // The selection is used up when its level is played. If level 12 is selected and level 9
        // starts, the selection stays in place for 12.
        if (pigLevel) {
            s_wantedPigLevel = true;
            wanted->ClearWantedPigLevelSelection();
        }
    }

    // The opponent needs the cannon, so it comes after it. For other objectives none is made here.
    if (details.gameObjective == kBossObjective)
        m_aiPlayer = new AIPlayer(this, m_cannon, details.gameBossBehaviour, m_birdLayer, details.background);

    m_tutorialManager = new InteractiveTutorialManager(m_foregroundNode, this);
    SetBoardIdle(true);

    m_fingerBombTouch = new FingerBombTouch(this, int32_t(m_viewSize.x), int32_t(m_viewSize.y));

    CreateLevelView();
    // Zero is what the meter receives if the helper sets no texture for this bird.
    uint32_t meterFill = 0;
    CharacterHelper::GetAngerMeterFillTexture(birdKind, meterFill);
    // The margin is taken off x and not y: a margin of 10 puts the meter at 25 instead of 35,
    // still at y 700.
    m_angerMeter = new AngerMeter(m_foregroundNode, BirdKinds::GetBirdPowerKind(birdKind),
                                  Engine::Vec2(kAngerMeterX - LayoutMargins(1040.0f).x, kAngerMeterY), birdKind,
                                  meterFill);
    m_angerMeter->SetDelegate(this);
    // An endless level has the meter whatever the progress. Otherwise level 1 of the main map goes
    // without it, even on a replay, and level 2 has it.
    m_angerMeter->SetAvailable(m_levelMode == kModeEndless || m_levelReached >= 2);
    const TQNPlayer::LevelBonus balance = m_player->GetLevelBonus(details.levelNumber);
    // The amount is in seconds for a timed objective and in shots otherwise, each with its own
    // bonus: 60 seconds and a time bonus of 5 give 65, 25 shots and 3 bonus bubbles give 28.
    const int64_t startAmount = details.gameObjective == kTimedObjective
                                    ? int64_t(details.timeSeconds) + balance.time
                                    : int64_t(details.shots) + balance.bubbles;
    m_hud = new LevelHud(m_foregroundNode, m_backNode, m_score, this, GetObjectiveType(), birdKind,
                         LevelHud::PackStart(startAmount, BirdKinds::BirdEarnsFeathers(birdKind),
                                             details.hasInfiniteShotsOrTime));
    m_hud->SetCollectionCount(0);
    m_hud->SetUpCollectionCounter(details.isInfiniteLevel, m_player->GetLevelReachedOnCurrentMap());
    // The section may be absent. It gets the address of m_stats, so it can read later changes, and
    // it must not use that address after the Game is gone.
    if (m_hud->GetBottomSection() != nullptr)
        m_hud->GetBottomSection()->SetLevelStats(&m_stats);
    if (ShotsLeftCounter* counter = m_hud->GetShotsCounter())
        counter->m_countFinished.Connect({this, &Game::OnBottomSectionEvent});
    // Goes by the level file's flag and not by m_levelMode, so a timed level marked infinite has
    // no streak counter either.
    m_hud->SetUpWinStreakCounter(!details.isInfiniteLevel && !(m_level != nullptr && m_level->IsGuestBirdChallenge()));
    // The bird's coming bubbles wait on the bottom bar, where a tap swaps them in: they draw
    // over the bar rather than behind it with the bird.
    if (BubbleSpawner* spawner = m_characterManager->GetSpawner()) {
        // The node is detached from its old parent before it joins the foreground layer; the count
        // and the loaded bubble are moved the same way below.
        Engine::Node* held = spawner->GetContainer();
        held->RemoveFromParent();
        m_foregroundNode->AddChild(held);
    }
    // The next bubble's lower edge reaches the shots left below it: the count stays readable on top.
    if (ShotsLeftCounter* shots = m_hud->GetShotsCounter()) {
        Engine::Node* count = shots->GetNode();
        count->RemoveFromParent();
        m_foregroundNode->AddChild(count);
    }
    // The launcher's loaded bubble, which a pull draws down onto the bar, draws over it too; the
    // launcher view is made later, and its bubble takes this place, under the announcements made after.
    Engine::Node* loadedBubbleLayer = new Engine::Node();
    loadedBubbleLayer->SetName("Game_loadedBubbleLayer");
    m_foregroundNode->AddChild(loadedBubbleLayer);

    m_topLevelIndicator = new TopLevelIndicatorView(m_viewSize, m_boardGeometry, m_backNode, GetObjectiveType());
    m_scoreAnimations = new ScoreAnimationList(m_frontNode2);
    m_arcadeText = new ArcadeTextView(m_foregroundNode, birdKind);
    // Without a top section the animations are placed in the foreground layer instead.
    m_collectionAnimations = new CollectionAnimationManager(
        m_hud->GetTopSection() != nullptr ? m_hud->GetTopSection()->GetNode() : m_foregroundNode,
        {this, &Game::GetCellScreenTransform}, m_hud->GetObjectiveIconPosition(), m_hud->GetObjectiveIconWorldPosition());
    m_collectionAnimations->GetFinishedSignal().Connect({this, &Game::OnCollectionAnimationFinished});
    m_collectionAnimations->GetArrivedSignal().Connect({this, &Game::OnPowerUpEventSimple});
    if (ScoreMeterView* meter = GetScoreMeterView())
        meter->GetMarkerSignal().Connect({this, &Game::OnScoreMarkerReached});

    m_bucketRow = new BucketRow(m_viewSize, m_simulationLayer, m_backMiddleNode, m_frontNode,
                                BucketRow::GetSetFor(GetObjectiveType(), m_levelMode == kModeRotating,
                                                     m_levelMode == kModeEndless),
                                GetObjectiveType());

    // Registration waits until here because the three targets are made at different points above.
    m_touchInputManager->AddTouchHandler(m_cannon, kLauncherPriority);
    m_touchInputManager->AddTouchHandler(m_swapTargetTouch, kSwapPriority);
    m_touchInputManager->AddTouchHandler(m_fingerBombTouch, kFingerBombPriority);

    m_fallingBubbleSpawner = new FallingBubbleSpawner(m_boardManager, this, m_simulationLayer, m_middleNode,
                                                      m_frontNode);
    m_pegDragonLauncher = new PegDragonLauncher();
    // Takes the spawner and the falling bubbles, and is itself passed to the peg dragons below,
    // which fixes the order of these steps.
    m_fallingBubbleSplitter = new FallingBubbleSplitter(m_fallingBubbleSpawner, m_fallingBubbles, m_frontNode);
    // Endless levels get no manager here, so code using m_pegDragonsManager has to allow for that.
    if (m_levelMode != kModeEndless)
        m_pegDragonsManager = new PegDragonsManager(m_simulationLayer->GetPhysicsWorld(), m_frontNode, m_middleNode,
                                                    m_simulationLayer, m_fallingBubbles, m_fallingBubbleSplitter, this);

    m_shotsCountDown = new ShotsCountDownView(m_viewSize, m_foregroundNode);
    m_timerCountDown = new TimerCountDownView(m_viewSize, m_foregroundNode);

    // The board, HUD, touch handlers and falling-bubble parts are ready by now, but the info view,
    // HexGridMath and the cannon view are made after this call, so StartLevel must not count on
    // them.
    StartLevel();

    m_gameInfoView = new GameInfoView(m_viewSize, m_foregroundNode);
    m_gameInfoView->SetCardWords(LevelObjectiveText::GetTitle(m_levelDetails.gameObjective));
    // Its announcements' ends release what they held: the clock bubble's and the bird power's locks.
    m_gameInfoView->GetFinishedSignal().Connect({this, &Game::OnInfoViewEvent});
    // Has to happen before the change to kStateStarted below, so that the state is entered with
    // all four boosts unchosen. The cast skips the step if the table holds another type there.
    if (auto* started = dynamic_cast<GameStartedState*>(m_states->Get(kStateStarted)))
        started->SetChosenBoosts({false, false, false, false});
    m_hexGridMath = new HexGridMath(m_boardGeometry);

    // The double-points answer is taken now and handed over as a plain value; an event added later
    // does not change what was passed.
    m_cannonView = new CannonView(GetPhysicsWorld(), this, m_cannon, m_backNode, m_backMiddleNode,
                                  IsDoublePointsLevel());
    Engine::Node* loadedBubble = m_cannonView->GetBallContainer();
    loadedBubble->RemoveFromParent();
    loadedBubbleLayer->AddChild(loadedBubble);

    // The board's colliders are placed once the level's set-up is over.
    m_boardManager->OnBoardChanged(false);
    m_startTutorialsChecked = false;

    // Comes after every part is made, since the started state may use any of them.
    ChangeState(kStateStarted);

    m_birdPowerTutorialSeen
        = m_player->IsOneTimeTutorialSeen(GetPowerTutorialForBird(BirdKinds::GetBirdPowerKind(birdKind)));
}

// Either source is enough: a running local event, or an event held for this level. With no local
// event service, the second alone decides.
bool Game::IsDoublePointsLevel() const
{
    const LocalEventService* localEvents = LocalEventService::Find();
    return (localEvents != nullptr && localEvents->HasEvent("Double_Points")) ||
           HasLevelLifetimeEvent("Level_Lifetime_Double_Points");
}

void Game::CreateStateMachine()
{
    // The machine goes before the table whose states it works with. Deleting null does nothing, so
    // the first call needs no test.
    delete m_stateMachine;
    delete m_states;
    m_states = new GameStateTable(this);
    m_stateMachine = new GameStateMachine(this);
    m_firstUpdateDone = false;
    // Last, because the change of state needs both new objects in place.
    ChangeState(kStateInitialisation);
}

void Game::AddLevelLifetimeEvent(const std::string& _name)
{
    // Held in a member, so a name added for one level goes when this Game is deleted.
    m_levelLifetimeEvents.insert(_name);
}

// Grants nothing unless both services exist, the streak is above 0 and the win-streak event is
// running. Of the tiers earned, the cast picks those of the level-lifetime kind and passes over
// the rest, so they are not granted a second time with each level.
void Game::GrantWinStreakRewards()
{
    WinStreakManager* winStreak = WinStreakManager::Find();
    EventService* events = EventService::Find();
    if (winStreak == nullptr || winStreak->GetStreakCount() <= 0 || events == nullptr ||
        !events->IsEventRunning("Local_Win_Streak"))
        return;
    // The other rewards were granted when the streak reached them; these last one level.
    for (ICollectionRewardTier* tier : winStreak->GetEarnedRewardTiers())
        if (auto* levelLifetime = dynamic_cast<LevelLifetimeEventRewardTier*>(tier))
            levelLifetime->Grant(Engine::String());
}

void Game::CreateLevelView()
{
    m_levelView = new LevelView(m_backgroundNode, m_frontNode3, m_viewSize);
    m_levelView->SetBackground(m_levelDetails.background);
}

// Serves as the particle manager's callback, which is made before the board; the null test covers
// calls in that gap.
Engine::Vec2 Game::ProvideCellPosition(Cell _cell)
{
    return m_boardManager != nullptr ? m_boardManager->GetGeometry().GridToWorld(_cell, true) : Engine::Vec2();
}

} // namespace Kelvane::Fizzgrove
