/*
 * Covers the level object's life outside set-up: construction, the layer nodes, teardown and
 * restart. The constructor creates no component, and both Restart and the destructor go through
 * Teardown, which must therefore cope with components that were never made or are already gone.
 * Teardown first disconnects signals and shuts the state machine down, then deletes components,
 * and removes the layers near the end. Pointers are nulled as they are released, because Setup
 * fills the same members again after a restart.
 */
#include "source/game/Game.h"

#include "engine/Scenegraph/ColouredQuad.h"
#include "engine/Scenegraph/NodeTransform.h"
#include "source/SpecialEvent/LocalEventService.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/audio/AudioManager.h"
#include "source/game/AIPlayer.h"
#include "source/game/BubbleAnimations.h"
#include "source/game/BucketRow.h"
#include "source/game/Characters/Furywing.h"
#include "source/game/FinalBubbleDrop.h"
#include "source/game/FireRemainingShots.h"
#include "source/game/GameScreen.h"
#include "source/game/GameStateMachine.h"
#include "source/game/GameTimer.h"
#include "source/game/HexGridMath.h"
#include "source/game/InteractiveTutorialManager.h"
#include "source/game/PigSoundBank.h"
#include "source/game/PuzzleBoardManager.h"
#include "source/game/SwapTargetTouch.h"
#include "source/game/actors/EntityManager.h"
#include "source/game/actors/FallingBubbleActorsManager.h"
#include "source/game/actors/FallingBubbleSpawner.h"
#include "source/game/actors/FallingBubbleSplitter.h"
#include "source/game/actors/PegDragonLauncher.h"
#include "source/game/actors/PlayAreaWalls.h"
#include "source/game/actors/ShotFactory.h"
#include "source/game/actors/pegdragons/PegDragonsManager.h"
#include "source/game/base/BoardGeometry.h"
#include "source/game/base/BubbleGraphicsNode.h"
#include "source/game/base/GameHelper.h"
#include "source/game/base/GameSimulationLayer.h"
#include "source/game/base/MaskedValue.h"
#include "source/game/base/Score.h"
#include "source/game/effects/GameParticleManager.h"
#include "source/game/hud/AngerMeter.h"
#include "source/game/hud/ArcadeTextView.h"
#include "source/game/hud/CannonView.h"
#include "source/game/hud/CollectionAnimationManager.h"
#include "source/game/hud/GameInfoView.h"
#include "source/game/hud/LevelHud.h"
#include "source/game/hud/LevelView.h"
#include "source/game/hud/ScoreAnimationList.h"
#include "source/game/hud/ShotsCountDownView.h"
#include "source/game/hud/ShotsLeftCounter.h"
#include "source/game/hud/TimerCountDownView.h"
#include "source/game/hud/TopLevelIndicatorView.h"
#include "source/infinite_level/InfiniteLevelManager.h"
#include "source/map/ProgressLogic.h"
#include "source/map/model/WorldDataModel.h"
#include "source/network/Leaderboards/LevelBalanceManager.h"

#include <algorithm>

namespace Kelvane::Fizzgrove {

namespace {

// With a half cell of 29 pixels the board is 13 * 58 = 754 pixels wide, so a view 800 wide puts
// its left edge at (800 - 754) / 2 = 23.
constexpr float kBoardColumns = 13.0f;
constexpr float kBoardTop = 50.0f;

// Deletes an owned component and forgets it.
template <typename T>
void DeleteOwned(T*& _component)
{
    // Deleting null does nothing, so this works for components that were never created and for a
    // second teardown.
    delete _component;
    _component = nullptr;
}

Engine::Node* NewLayer(const char* _name)
{
    auto* node = new Engine::Node();
    node->SetName(_name);
    return node;
}

} // namespace

Game::Game(Engine::AssetManager* _assets, const int16_t _gridSize[2], const Engine::Vec2& _viewSize,
           MapDescriptionLevel* _level, const MapDescriptionLevelDetails& _details, GameScreen* _screen)
    : m_assetManager(_assets)
    , m_screen(_screen)
    , m_level(_level)
    , m_levelDetails(_details)
    , m_gridSize{_gridSize[0], _gridSize[1]}
    , m_viewSize(_viewSize)
    , m_boardOrigin((_viewSize.x - kBoardColumns * 2.0f * kHalfCellWidth) / 2.0f, kBoardTop)
    , m_stats(*ProgressLogic::GetInstance().GetPlayer())
{
    m_cosmeticRandom.Seed(int32_t(Engine::GetRandomSeed()));
    Engine::BindCosmeticRandom(&m_cosmeticRandom);
    m_levelLifetimeEvents.max_load_factor(1.0f);
    const Engine::NodeTransform* transform = _screen->GetTransform();
    m_screenRestPosition = transform != nullptr ? transform->GetPosition() : Engine::Vec3(0.0f, 0.0f, 0.0f);
    // As a signal listener the level leaves the balance's signal when it goes.
    if (LevelBalanceManager* balance = LevelBalanceManager::Find())
        balance->m_balanceChanged.Connect({this, &Game::OnLevelBalanceChanged});
    // The Furywing event's two-shot powers and looks unlock by the player's level on the current map.
    SetLevelReachedSource([]() -> uint32_t {
        // The lambda captures nothing and looks the player up on each call, so it does not depend
        // on this Game still existing. Without a player it answers 0.
        const TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer();
        return player != nullptr ? player->GetLevelReachedOnCurrentMap() : 0;
    });
}

Game::~Game()
{
    // Teardown cannot fail; anything thrown from it ends the process.
    Teardown();
    // Unbound after Teardown, so components being destroyed still find the generator, and before
    // the member itself is destroyed, so no binding to it is left behind.
    Engine::UnbindCosmeticRandom(&m_cosmeticRandom);
}

void Game::OnLevelBalanceChanged(bool _applied)
{
    // Balance entries are looked up by level number alone, so a level of another map must be
    // turned away here or it could take the values of the main map's level with the same number.
    if (m_level == nullptr || m_level->GetMapId() != kMainMapId)
        return;
    const LevelBalanceManager* balance = LevelBalanceManager::Find();
    const LevelBalance* retuned = balance != nullptr ? balance->GetLevelBalance(int32_t(m_level->GetNumber())) : nullptr;
    // When a balance is applied but has no entry for this level, neither branch runs and the
    // details keep their present values.
    if (_applied && retuned != nullptr)
        m_levelDetails.ApplyLevelBalance(*retuned);
    else if (!_applied)
        m_levelDetails.RestoreLevelBalance();
}

void Game::Restart()
{
    Teardown();
    // The screen is told between the two halves, when the old components are gone and the new ones
    // do not exist yet. Its handler must not rely on this level's components.
    m_screen->OnLevelRestarted(m_level, m_levelDetails.gameObjective);
    // The count is stored masked, so even zero goes through MaskValue.
    m_shotsLeftMasked = MaskValue(0);
    Setup();
    // The object saw its first start already: the hint comes back through the playing state.
    m_retryFlag = IsPullBackTutorialLevel();
}

void Game::BuildLayers()
{
    // Makes a repeated build replace the old layers instead of adding a second set to the screen.
    RemoveLayers();
    m_foregroundNode = NewLayer("foregroundNode");
    m_screenDarkenNode = NewLayer("screenDarkenNode");
    m_frontNode3 = NewLayer("frontNode3");
    m_frontNode2 = NewLayer("frontNode2");
    m_frontNode = NewLayer("frontNode");
    m_middleNode = NewLayer("middleNode");
    m_backMiddleNode = NewLayer("backMiddleNode");
    m_backNode = NewLayer("backNode");
    m_birdLayer = NewLayer("birdLayer");
    m_backgroundNode = NewLayer("backgroundNode");
    m_frontNodeGroup = NewLayer("frontNodeGroup");
    // Each goes in front of the ones before: the bird layer ends up first
    // (drawn first) and the foreground last.
    for (Engine::Node* layer : {m_foregroundNode, m_screenDarkenNode, m_frontNode3, m_frontNode2, m_frontNode,
                                m_middleNode, m_backMiddleNode, m_backNode, m_birdLayer})
        m_frontNodeGroup->AddChildFirst(layer);
    m_screen->AddChildFirst(m_frontNodeGroup);
    // Added first after the group, the background lands in front of it in the child list and is
    // drawn before it. Both come before whatever children the screen already had.
    m_screen->AddChildFirst(m_backgroundNode);
    m_layersBuilt = true;
}

void Game::RemoveLayers()
{
    if (!m_layersBuilt)
        return;
    // The list holds the addresses of the members, so the loop clears the members themselves and
    // not copies of them.
    for (Engine::Node** layer : {&m_birdLayer, &m_backNode, &m_backMiddleNode, &m_middleNode, &m_frontNode,
                                 &m_frontNode2, &m_frontNode3, &m_screenDarkenNode, &m_foregroundNode}) {
        m_frontNodeGroup->RemoveChild(*layer);
        *layer = nullptr;
    }
    m_screen->RemoveChild(m_frontNodeGroup);
    m_screen->RemoveChild(m_backgroundNode);
    m_frontNodeGroup = nullptr;
    m_backgroundNode = nullptr;
    // The quads and the wanted-pig display went with their layers.
    m_darkenGroup = nullptr;
    m_darkenQuad = nullptr;
    m_flashGroup = nullptr;
    m_flashQuad = nullptr;
    m_wantedPigNode = nullptr;
    m_layersBuilt = false;
}

// The order matters throughout: links between components are cut while both ends exist, and users
// go before what they use. Each step tests its pointer or accepts null.
void Game::Teardown()
{
    // Must come before the set of events is cleared, since the check reads that set.
    if (HasLevelLifetimeEvent("Level_Lifetime_Double_Points"))
        UnloadLevelLifetimeDoublePointsPack();
    m_levelLifetimeEvents.clear();
    // This list is static and outlives the Game, so boosts left in it would otherwise reach the
    // next level. The tutorial gifts are left alone.
    s_pendingBoostIds.clear();
    AudioManager& audio = AudioManager::GetInstance();
    audio.StopAmbience();
    audio.ClearAmbience();

    if (m_bubbleAnimations != nullptr) {
        m_bubbleAnimations->m_popStarted.Disconnect({this, &Game::OnBubbleAnimationDone});
        // The board manager is deleted before the animations further down, so its slot has to
        // leave the signal here, while both are alive.
        if (m_boardManager != nullptr)
            m_bubbleAnimations->m_popStarted.Disconnect({m_boardManager, &PuzzleBoardManager::OnBubbleAnimationDone});
    }
    // The counter is reached through the HUD, so this has to happen before the HUD is deleted.
    if (ShotsLeftCounter* counter = m_hud != nullptr ? m_hud->GetShotsCounter() : nullptr)
        counter->m_countFinished.Disconnect({this, &Game::OnBottomSectionEvent});
    m_buckets.Clear();

    // Runs ahead of the deletions so that whatever the shutdown triggers still finds the level's
    // components.
    if (m_stateMachine != nullptr)
        ShutdownStateMachine();

    if (m_infiniteLevelManager != nullptr) {
        // The run is ended, but the manager is not deleted: this pointer is only borrowed.
        m_infiniteLevelManager->EndLevelRun();
        m_infiniteLevelManager = nullptr;
    }

    DeleteOwned(m_cannonView);
    DeleteOwned(m_hexGridMath);
    DeleteOwned(m_gameInfoView);
    DeleteOwned(m_shotsCountDown);
    DeleteOwned(m_timerCountDown);
    DeleteOwned(m_pegDragonsManager);
    DeleteOwned(m_pegDragonLauncher);
    DeleteOwned(m_fallingBubbleSplitter);
    DeleteOwned(m_fallingBubbleSpawner);
    DeleteOwned(m_bucketRow);
    DeleteOwned(m_scoreAnimations);
    DeleteOwned(m_collectionAnimations);
    DeleteOwned(m_arcadeText);
    DeleteOwned(m_topLevelIndicator);
    DeleteOwned(m_hud);
    DeleteOwned(m_levelView);
    DeleteOwned(m_tutorialManager);
    DeleteOwned(m_fingerBombTouch);
    DeleteOwned(m_aiPlayer);
    DeleteOwned(m_characterManager);
    DeleteOwned(m_swapTargetTouch);

    // Detached from the screen as a child node, not deleted through this pointer.
    if (m_touchInputManager != nullptr) {
        m_screen->RemoveChild(m_touchInputManager);
        m_touchInputManager = nullptr;
    }

    // Both actor lists are emptied before either is deleted, while the board manager and the
    // simulation layer still exist for the actors' clean-up.
    if (m_actors != nullptr)
        m_actors->Clear();
    if (m_fallingBubbles != nullptr)
        m_fallingBubbles->Clear();
    DeleteOwned(m_actors);
    DeleteOwned(m_fallingBubbles);

    DeleteOwned(m_cannon);
    DeleteOwned(m_ceiling);
    DeleteOwned(m_boardManager);
    // Only the pointer is dropped; the geometry is not deleted here.
    m_boardGeometry = nullptr;
    DeleteOwned(m_score);
    DeleteOwned(m_bubbleAnimations);
    DeleteOwned(m_levelTimer);
    DeleteOwned(m_playTimer);
    DeleteOwned(m_shotFactory);
    DeleteOwned(m_fireRemainingShots);
    DeleteOwned(m_finalBubbleDrop);
    DeleteOwned(m_simulationLayer);
    DeleteOwned(m_particles);

    // The views and the HUD are already gone, so the layers are removed after the components that
    // may have drawn in them.
    RemoveLayers();
    DeleteOwned(m_angerMeter);

    // By now the components are deleted and their pointers null, so UsesLevelKindSounds must be
    // able to answer without them.
    if (UsesLevelKindSounds())
        PigSoundBank::Unload(audio);
}

void Game::UnloadLevelLifetimeDoublePointsPack()
{
    // A running "Double_Points" event brings the same pack to every level and keeps it.
    const LocalEventService* localEvents = LocalEventService::Find();
    // Without the event service the list is empty, so the pack counts as unused by events and is
    // unloaded.
    const std::vector<int32_t> eventPacks
        = localEvents != nullptr ? localEvents->GetLevelPackIds() : std::vector<int32_t>();
    if (std::find(eventPacks.begin(), eventPacks.end(), LocalEventService::kLevelPack) == eventPacks.end())
        GameHelper::UnloadResourcePack(LocalEventService::kLevelPack);
}

void Game::GetCellScreenTransform(Cell _cell, Engine::Vec2& _position, Engine::Quaternion& _rotation)
{
    // Needs a live board manager, so this may be called only between set-up and teardown.
    _position = m_boardManager->GetGeometry().GridToWorld(_cell, true);
    // The identity rotation is the answer for a still board, and also for a turning one whose
    // centre bubble or its transform is absent.
    _rotation = Engine::Quaternion(0.0f, 0.0f, 0.0f, 1.0f);
    // A turning board's effects turn with its centre bubble.
    if (!IsRotatingBoard())
        return;
    const Engine::Node* centre = m_boardManager->GetForecastBubble();
    const Engine::NodeTransform* transform = centre != nullptr ? centre->GetTransform() : nullptr;
    if (transform != nullptr)
        _rotation = transform->GetRotation();
}

// Teardown disconnects this listener by the same object and method pair, so the method is needed
// although its body is empty.
void Game::OnBubbleAnimationDone(const Cell* /*_cell*/, const BubbleType* /*_type*/) {}

} // namespace Kelvane::Fizzgrove
