#pragma once
#include "engine/Collections/Array.h"
#include "engine/Collections/Map.h"
#include "engine/Core/Quaternion.h"
#include "engine/Core/Random.h"
#include "engine/Core/String.h"
#include "engine/Core/Vector.h"
#include "engine/Scenegraph/CountUpValue.h"
#include "source/game/base/Cannon.h"
#include "source/game/FingerBombTouch.h"
#include "source/common/GameProgressHelper.h"
#include "source/game/base/GameStats.h"
#include "source/game/IAIPlayerCB.h"
#include "source/sales/IAngerMeterDelegate.h"
#include "source/game/base/ICannonViewCB.h"
#include "source/game/IFireRemainingShotsCB.h"
#include "engine/Signals/SignalListener.h"
#include "source/game/base/IGameBottomHudSectionCB.h"
#include "source/game/IGameControlCB.h"
#include "source/game/IGameHudCB.h"
#include "source/game/IGameStartedStateCB.h"
#include "source/game/IInteractiveTutorialManagerCB.h"
#include "source/game/IPuzzleBoardCB.h"
#include "source/game/IPuzzleBoardRotationCB.h"
#include "source/game/IShotProcessorCB.h"
#include "source/game/ISwapTargetTouchCB.h"
#include "source/game/PackHitEvent.h"
#include "source/game/WantedPigEscapeHerald.h"
#include "source/game/actors/CharacterManager.h"
#include "source/game/actors/IFallingBubbleCollidedCB.h"
#include "source/game/actors/IPegDragonsCB.h"
#include "source/game/actors/IShotCollidedCB.h"
#include "source/game/MapDescriptionLevelDetails.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <unordered_set>

namespace Kelvane::Engine {
class AssetManager;
class ColouredQuad;
class Node;
} // namespace Kelvane::Engine

namespace Kelvane::Fizzgrove {

namespace Testing {
struct LevelRulesRig;
}

class AIPlayer;
class ActorBucket;
class ActorsManager;
class AngerMeter;
class ArcadeTextView;
class BoardGeometry;
class BubbleAnimations;
class BucketRow;
class CannonView;
class FallingBubbleActorsManager;
class FallingBubbleSpawner;
class FallingBubbleSplitter;
class FinalBubbleDrop;
class FireRemainingShots;
class GameInfoView;
class GameParticleManager;
class GameScreen;
class GameSimulationLayer;
class GameStateMachine;
class GameStateTable;
class GameTimer;
class HexGridMath;
class InfiniteLevelManager;
class InteractiveTutorialManager;
class LevelHud;
class CollectionAnimation;
class CollectionAnimationManager;
class LevelView;
class MapDescriptionLevel;
class PegDragonLauncher;
class PegDragonsManager;
class PlayAreaWalls;
class PuzzleBoardManager;
class Score;
class ScoreAnimationList;
class ScoreMeterView;
class ShotFactory;
class ShotsCountDownView;
class SwapTargetTouch;
class TimerCountDownView;
class TopLevelIndicatorView;
class TQNPlayer;

// The level being played: owns every component of one level (board manager,
// launcher, score, clocks, physics layer, actors, characters, views, HUD and
// the level state machine), which report back through the callback interfaces
// below. The game screen creates one Game, calls Setup, drives it once a
// frame and deletes it; Restart tears the level down and sets it up again on
// the same object. Owned components live from set-up to teardown only. Main
// thread only.
//
// Sections, one source file each: the object, layers, teardown and restart
// (Game.cpp); level set-up and start (GameSetup.cpp, GameLevelStart.cpp); the
// frame, states, darkening, shake and level result (GameFrame.cpp); shots,
// time and continues (GameShotsAndTime.cpp); launching and the launcher's
// callbacks (GameLaunching.cpp); objectives (GameObjectives.cpp); shot
// contacts (GameShotContacts.cpp); matches and scoring (GameMatches.cpp);
// board events and rotation (GameBoardEvents.cpp); next shot, AI turns and
// level end (GameTurns.cpp); boosts and HUD callbacks (GameBoosts.cpp).
class Game final : public IShotCollidedCB,
                   public IFallingBubbleCollidedCB,
                   public IPuzzleBoardCB,
                   public ICannonCB,
                   public ICannonViewCB,
                   public ISwapTargetTouchCB,
                   public IFireRemainingShotsCB,
                   public IGameBottomHudSectionCB,
                   public IPegDragonsCB,
                   public IGameControlCB,
                   public IShotProcessorCB,
                   public IGameStartedStateCB,
                   public IInteractiveTutorialManagerCB,
                   public IFingerBombTouchCB,
                   public IPuzzleBoardRotationCB,
                   public IAIPlayerCB,
                   public ICharacterManagerCB,
                   public IGameHudCB,
                   public IAngerMeterDelegate,
                   public Crosslane_Legacy::SignalListener {
public:
    using Cell = PositionTemplate<short>;
    using BubbleType = BubbleBase::BubbleType;

    // State ids of the level state machine.
    static constexpr int32_t kStateInitialisation = -1;
    static constexpr int32_t kStateStarted = 0;
    static constexpr int32_t kStatePlaying = 2;
    static constexpr int32_t kStateBossTurn = 3;
    static constexpr int32_t kStateInfiniteLevelAI = 4;
    static constexpr int32_t kStateInteractiveTutorial = 5;
    static constexpr int32_t kStateCheckEnded = 6;
    static constexpr int32_t kStateCheckContinue = 7;
    static constexpr int32_t kStateLost = 8;
    static constexpr int32_t kStateWon = 9;
    static constexpr int32_t kStateEnded = 10;
    // What GetCurrentStateId answers before the first state and after shutdown.
    static constexpr int32_t kNoState = -2;

    // Objective types of the level file with a rule of their own here; the
    // rotating board's is PuzzleBoardManager::kRotatingObjective.
    static constexpr int32_t kTimedObjective = 1;
    static constexpr int32_t kBossObjective = 3;

    // Level modes.
    static constexpr int32_t kModeShotLimited = 0;
    static constexpr int32_t kModeTimed = 1;
    static constexpr int32_t kModeEndless = 2;
    static constexpr int32_t kModeRotating = 3;

    // Builds no component: the screen calls Setup next. _gridSize is columns
    // and rows; _viewSize the design view in pixels; _details the level's
    // file, copied (set-up may change its shots on endless levels).
    Game(Engine::AssetManager* _assets, const int16_t _gridSize[2], const Engine::Vec2& _viewSize,
         MapDescriptionLevel* _level, const MapDescriptionLevelDetails& _details, GameScreen* _screen);
    // Teardown, then the embedded members.
    ~Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    // --- Object, layers, teardown and restart (Game.cpp) ---

    // The shots left become 0 and the level is set up.
    void Setup();
    // Tears the level down and sets it up again for the same level.
    void Restart();
    // The remote balance of the main map's levels was applied (true) or taken back: the level's
    // details take its values or their file's again, for the next start of this level.
    void OnLevelBalanceChanged(bool _applied);

    // --- Level set-up and start (GameSetup.cpp, GameLevelStart.cpp) ---

    // Loads the level into the components; called by Setup only.
    void StartLevel();
    // The state table and machine; the first frame after it runs no state.
    void CreateStateMachine();
    // Called by the started state until it answers by setting m_startTutorialsChecked.
    void CheckStartTutorials();
    bool ShowPowerUpTutorial(int32_t _powerUpId);
    // Once per profile, while the collection event's items are on the level: the tutorial
    // of its theme (summer or regular); false when none is due.
    bool ShowEventThemeTutorial();
    bool AreStartTutorialsChecked() const { return m_startTutorialsChecked; }
    // A level-lifetime event (a reward of the win streak) for this level; once per name.
    void AddLevelLifetimeEvent(const std::string& _name);
    bool HasLevelLifetimeEvent(const std::string& _name) const { return m_levelLifetimeEvents.contains(_name); }
    // The local "Double_Points" event runs, or the level has its lifetime bonus.
    bool IsDoublePointsLevel() const;
    // The cell's screen position (board rotation applied) and rotation.
    void GetCellScreenTransform(Cell _cell, Engine::Vec2& _position, Engine::Quaternion& _rotation);
    // The bubble animations' pop-started listener: nothing to do.
    void OnBubbleAnimationDone(const Cell* _cell, const BubbleType* _type);

    // --- Frame, states and level result (GameFrame.cpp) ---

    void Update(uint32_t _dtMs);
    // Ids outside -1..10 are refused with a logged error.
    void ChangeState(int32_t _id);
    void SetOverrideState(int32_t _id);
    void ShutdownStateMachine();
    // kNoState without a current state.
    int32_t GetCurrentStateId() const;
    void Pause(bool _keepHud);
    void Resume();
    bool IsPaused() const { return m_paused; }
    void UpdatePauseHandling(uint32_t _dtMs);
    void ClearLauncherPressed();
    // The launcher forgets a touch in progress.
    void OnResignActive() { ClearLauncherPressed(); }
    void SetScreenDarken(bool _on, float _holdMs);
    void ShowFlash(bool _visible);
    void StartShake();
    void SetResultMood(bool _won);
    // The bird stops (its spawner with it), a boss's character ends and the loaded bubble goes.
    void OnWinSequenceStart() { SetResultMood(true); }
    void UpdateActors(uint32_t _dtMs);
    // The playing frame's effects step: the level's particle sets.
    void UpdateParticles(uint32_t _dtMs);
    // The playing frame's view step, in its fixed order: level view, launcher view, HUD, score
    // pop-ups, arcade text, collection flights, information panel.
    void UpdateViews(uint32_t _dtMs);
    // Whether the level costs a life: taken at its first shot, given back by a win. Endless and
    // guest-bird-challenge levels cost none; event levels only where their event says so. The
    // guest bird chosen on an ordinary level still costs one.
    bool LevelTakesALife() const;
    // The profile's part of the level's result (wins, stars and score, the life given back),
    // saved at once, when the level is won or lost and before its celebration or reaction
    // plays; once per level.
    void RecordDecidedResult(bool _won);
    // The whole result when the level ends: the best stars and score, its statistics.
    void RecordLevelResult(bool _won);
    // What the level has already put into the collection, the guest-bird challenge and the
    // endless run's counts, so the level's end adds only what came after the result was decided.
    struct EventShares {
        uint32_t collectionItems = 0;
        uint32_t guestTokens = 0;
        uint32_t guestFeathers = 0;
        // The guest-bird reward slots queued as the profile's pending rewards.
        size_t guestSlotsQueued = 0;
        bool endlessRunRecorded = false;
        uint32_t endlessPigs = 0;
    };
    EventShares& GetRecordedEventShares() { return m_recordedEventShares; }
    // The bird earns feathers and the score has reached its feather score.
    bool IsFeatherEarned() const;
    void AddToStat(uint32_t _id, int32_t _delta);

    // The level was opened with the free-boost offer on screen; reported in its statistics.
    static bool IsBoostOfferShown() { return s_boostOfferShown; }
    static void SetBoostOfferShown(bool _shown) { s_boostOfferShown = _shown; }
    // The sound a shot of that bubble plays when launched, when it bounces and when it
    // reaches the board, and the one a popped bubble plays: tables by bubble kind.
    static int32_t GetShootSound(const BubbleBase::BubbleType& _type);
    static int32_t GetBounceSound(const BubbleBase::BubbleType& _type);
    static int32_t GetHitSound(const BubbleBase::BubbleType& _type);
    static int32_t GetPopSound(const BubbleBase::BubbleType& _type);
    static bool IsPlayingWithGuestBird() { return s_playingWithGuestBird; }
    static void SetPlayingWithGuestBird(bool _on) { s_playingWithGuestBird = _on; }
    // The level played is the "Wanted_Pigs" event's selected level.
    static bool IsWantedPigLevel() { return s_wantedPigLevel; }
    static void SetWantedPigLevel(bool _on) { s_wantedPigLevel = _on; }
    static const Engine::String& GetOriginScreenName() { return s_originScreenName; }
    static void SetOriginScreenName(const Engine::String& _name) { s_originScreenName = _name; }
    // First in, first out. Popping an empty list gives 0 and a log line.
    static void PushPendingBoost(uint32_t _id);
    static uint32_t PopPendingBoost();
    static bool HasPendingBoosts() { return !s_pendingBoostIds.empty(); }
    static void PushTutorialGift(uint32_t _id);
    static uint32_t PopTutorialGift();
    static bool HasTutorialGifts() { return !s_tutorialGiftIds.empty(); }
    // The first entry without taking it; 0 for an empty list.
    static uint32_t PeekPendingBoost() { return s_pendingBoostIds.empty() ? 0 : s_pendingBoostIds.front(); }
    static uint32_t PeekTutorialGift() { return s_tutorialGiftIds.empty() ? 0 : s_tutorialGiftIds.front(); }

    // --- Shots, time and continues (GameShotsAndTime.cpp) ---

    int32_t GetShotsLeft();
    int32_t GetShotsForDisplay();
    int32_t GetTimeForDisplay();
    int32_t GetTimeLeftForHud();
    // A timed level's time display shows GetTimeLeftForHud; other levels have none.
    void ShowTimeLeft();
    // Penalty flights in the air less bonus flights: what the HUD waits to show.
    int32_t PendingFlightBalance() const;
    int32_t GetTotalShotsAvailable();
    void SetShotsLeft(int32_t _shots, bool _fromBoost);
    void AddShots(int32_t _shots, bool _fromBoost);
    void AddTime(int32_t _seconds);
    void CheckOutOfShots();
    void EndPlayForCheck();
    // Decides the level won and asks for the end check, as the end of play does.
    void MarkWonAndCheck();
    void OnTimerSecondsChanged(int32_t _seconds);
    void OnInfoViewEvent(int32_t _event);
    // A power-up animator item of _kind reached its target; _value is its own
    // (a power-up announced unless it is set).
    void OnPowerUpDelivered(int32_t _kind, int32_t _value);
    // On an endless run, the banner of a progress toast the pig counter has just reached.
    void ShowEndlessProgressToast();
    void OnPowerUpEventSimple(int32_t _event);
    // A power-up animator item is over: it is delivered by its kind and value.
    void OnCollectionAnimationFinished(CollectionAnimation* _animation);
    // The score meter passed a star (_star) or the feather at _position: its item flies there.
    void OnScoreMarkerReached(Engine::Vec2 _position, bool _star);
    // The timed level's clock ran out (the playing state connects it).
    void OnLevelTimerExpired(uint32_t _dtMs);
    // The shots counter's count-up ended: the "Bonus_Bubbles_Mini" flight or the launcher's release.
    void OnBottomSectionEvent(int32_t _shown);
    bool IsBonusBubblesMiniRunning();
    // How often the power-up was used in this level.
    uint32_t GetPowerUpUses(int32_t _powerUpId) const;

    // --- Launching, bird power and launcher callbacks (GameLaunching.cpp) ---

    void ActivateBirdPower(bool _fromCharge);
    void RemoveBirdBubblesOnMiss();
    void LoadBoostBubble(const BubbleType& _bubble, int32_t _soundId);
    void ApplyBoost(int32_t _powerUpId, int32_t _source, int32_t _button, int32_t _extra);

    // --- Objectives (GameObjectives.cpp) ---

    bool IsObjectiveComplete();
    bool IsTimedObjective();
    bool IsBossObjective();
    bool UsesLevelKindSounds();
    bool IsObjectiveTwoDone();
    bool IsObjectiveTypeZero();
    void SetupObjectiveDisplay(int32_t _objectiveType);
    int32_t GetObjectiveTarget();
    // Bubbles popped or dropped since the level started.
    int32_t GetBubblesCleared() const { return m_timedProgress; }
    int32_t GetObjectiveProgress();
    // The objective counter the HUD shows; a new value is shown at once, with its sound.
    int32_t GetObjectiveCounter() const { return m_objectiveCounter; }
    void SetObjectiveCounter(int32_t _value);

    // --- Shot contacts and the hit queue (GameShotContacts.cpp) ---

    void PlayBlockerHitEffect(ActorPackBubble* _bubble, const Engine::Vec2& _position);
    void PlayPowerShotEndEffect(ActorShot* _shot);
    // False when the shot touched the cell before, or its list is full.
    bool RecordTouchedCell(ActorShot* _shot, Cell _cell);
    // Free, and its bubble lies wholly between the walls.
    bool IsOpenCell(Cell _cell);
    // The first open cell from _from towards _to; false when only the cell
    // under _to was left and it is not open.
    bool FindFreeCellAlong(const Engine::Vec2& _from, const Engine::Vec2& _to, Cell& _cell);
    bool ProcessPackHitEvent(const PackHitEvent& _event);
    // True when no contact is pending afterwards.
    bool ProcessPackHitEvents();
    void ResolveBossLevelHits();

    // --- Matches, pops and scoring (GameMatches.cpp) ---

    void SpawnFallingBubble(const Engine::Vec2& _position, const Engine::Vec2& _velocity, const BubbleType& _type,
                            int32_t _points, ActorFallingBubble** _actor, float _angle);
    void OnShotWithoutMatch(bool _resolved);
    // The pop effect and sound, the sound after _delaySeconds.
    void PlayBubblePopEffect(const Engine::Vec2& _position, const BubbleType& _type, float _delaySeconds);

    // --- Board events (GameBoardEvents.cpp) ---

    void OnTopRowCellCleared(Cell _cell, uint32_t _delay);

    // --- Next shot, AI turns and level end (GameTurns.cpp) ---

    void PrepareNextShot();
    void LoadNextBubble(bool _swap);
    void EndLevel(bool _objectiveMet);
    void QuitLevel();
    int32_t GetLevelNumber();
    // The wanted pig escaping from a lost "Wanted_Pigs" level; _onFinished runs once when
    // it ends, at once when there is none to show.
    void ShowWantedPigEscapedHerald(std::function<void()> _onFinished);
    // The next advert type of the rotation, which advances; when none is
    // available, the free-lives video after a level that was not lost, else
    // the portfolio promotion.
    int32_t PickSummaryAdType(int32_t _levelNumber);
    // On the endless level, once the player has fired the mode's threshold of
    // shots since the last opponent's turn, the next turn starts.
    void StartInfiniteLevelAITurnIfDue();

    // --- Boosts and HUD callbacks (GameBoosts.cpp) ---

    // A boost reached the launcher and loads (animation types 6 to 9); _paid: its shot is
    // taken from the player's stock when fired, otherwise it was given.
    void DeliverBoost(int32_t _animationType, bool _paid);
    // A boost bubble that was given: its shot is not taken from the player's stock.
    static bool IsFreeBoost(const BubbleType& _bubble);
    // A power-up the player brought into the level, delivered as animation type _kind (6 to 9).
    void ApplyStartPowerUp(int32_t _kind, bool _paid);
    // The level's track, by its objective.
    void StartLevelMusic();
    // The boost flies from _item (null: the screen's middle) to the launcher, which
    // waits for it with the boost bar.
    void FlyBoostToLauncher(int32_t _powerUpId, Engine::Node* _item, bool _free = false, uint32_t _delayMs = 0);
    // The bird's power bubble is loaded or waits in the launcher queue.
    bool IsBirdPowerQueued() const;

    // --- Callback interfaces ---

    // IShotCollidedCB (GameShotContacts.cpp).
    bool IsCellFreeAt(const Engine::Vec2& _pixels) override;
    bool CanAttachAt(ActorShot* _shot) override;
    void OnShotLanded(ActorShot* _shot, IActor* _other, bool _attach) override;
    bool OnShotBounced(ActorShot* _shot, IActor* _other) override;
    bool OnShotHitWall(ActorShot* _shot, ActorWall* _wall) override;
    bool OnShotHitBubble(ActorShot* _shot, ActorPackBubble* _bubble, const b2Vec2* _point,
                         const b2Vec2* _normal) override;
    void OnShotDone(ActorShot* _shot) override;
    void OnShotDeflected(ActorShot* _shot, ActorPackBubble* _bubble) override;
    bool FindFreeCellOnSegment(const Engine::Vec2& _fromPixels, const Engine::Vec2& _toPixels,
                               int32_t* _cell) override;
    void OnShotHitPiece(ActorShot* _shot, ActorPackBubble* _bubble, const b2Vec2* _point,
                        const b2Vec2* _normal) override;
    bool IsSpinLevel() override;
    int32_t GetBoardMode() override;

    // IFallingBubbleCollidedCB (GameShotContacts.cpp).
    void OnHitBucket(ActorFallingBubble* _bubble, ActorBucket* _bucket) override;
    void OnHitPegDragon(ActorFallingBubble* _bubble, ActorPegDragon* _dragon) override;
    void OnDestroyed(const Engine::Vec2& _position, const BubbleType& _type, float _angle, float _delay) override;
    void OnCollected(ActorFallingBubble* _bubble) override;
    void OnViewEvent(ActorFallingBubble* _bubble) override;

    // IPuzzleBoardCB: matches and pops (GameMatches.cpp).
    void OnBubblePopped(const BubblePopInfo& _info) override;
    void OnMatch(const Engine::Vec2& _position, const BubbleType& _shot, int32_t _count, int32_t _bounces,
                 int32_t _info) override;
    void OnNoMatch(const BubbleType& _shot, Cell _cell, bool _quiet) override;
    void OnBoardChange(const BubbleType& _type, Cell _cell, int32_t _value, int32_t _colour) override;
    void OnAreaCellHit(Cell _cell, Cell _centre, int32_t _distance) override;
    void PlayBubblePopEffect(const Engine::Vec2& _position, const BubbleType& _type) override;
    void OnBlastCentre(const Engine::Vec2& _position, const BubbleType& _type, uint32_t _effectId) override;
    void OnBubbleReleased(Cell _cell, const Engine::Vec2& _position, const Engine::Vec2& _velocity,
                          const ReleasedBubble& _bubble) override;
    void OnSpawnFallingBubble(const Engine::Vec2& _position, const BubbleType& _type, const Engine::Vec2& _offset,
                              float _angle) override;
    void OnBubblesDropped(int32_t _count, const Engine::Vec2& _position) override;
    void OnBubbleTransferred(const Engine::Vec2& _from, const Engine::Vec2& _to, int32_t _order,
                             const BubbleType& _type) override;
    // IPuzzleBoardCB: next shot (GameTurns.cpp).
    bool OnBoardSettled() override;
    // IPuzzleBoardCB: board events (GameBoardEvents.cpp).
    void OnScrollDownStarted(bool _atLimit) override;
    void OnScrollUpStarted(bool _atLimit) override;
    void OnRowsScrolled(int32_t _rows, bool _downward) override;
    void OnScrollFinished() override;
    void OnForecastingChanged() override;
    void OnBossCellFound(Cell _cell) override;
    void OnBubbleStruck(ActorPackBubble* _bubble, Cell _cell, float _strength) override;
    void OnLinkedBubbleRemoved(ActorPackBubble* _bubble) override;
    void OnShotQueueChanged() override;
    void OnTimeBonus(Cell _cell, int32_t _step) override;
    void OnConversionLaunched(ActorPackBubble* _source, const BubbleType& _type, Cell _sourceCell, Cell _target,
                              uint32_t _delay) override;
    void OnCollectEffectA(ActorPackBubble* _bubble, uint32_t _delay) override;
    void OnCollectEffectB(ActorPackBubble* _bubble, uint32_t _delay) override;
    void OnSpecialBubbleTriggered(ActorPackBubble* _bubble, int32_t _data) override;
    void OnBubbleSet(ActorPackBubble* _bubble) override;
    int32_t GetNextForecastPage() override;
    // IPuzzleBoardCB: objectives (GameObjectives.cpp); GetObjectiveType is statistic 0.
    int32_t GetObjectiveType() override;
    void OnCollectiblePopped(Cell _cell, int32_t _amount) override;
    void UpdateEmptyTopCellsDisplay() override;
    // IPuzzleBoardCB: time (GameShotsAndTime.cpp).
    void OnClockBubblePopped(const BubbleType& _type, IActor* _contact) override;
    // IPuzzleBoardCB: falling bubbles (GameLaunching.cpp).
    bool CollectFallingBubblesAt(Cell _cell, Engine::Array<IActor*>& _actors) override;
    bool HasFallingBubbleAt(Cell _cell) override;
    // IPuzzleBoardCB: the level itself (GameFrame.cpp, Game.cpp).
    PhysicsWorld* GetPhysicsWorld() override;
    void SetBoardIdle(bool _idle) override { m_boardIdle = _idle; }
    // IPuzzleBoardCB 37 (GameBoosts.cpp).
    bool IsAngerMeterCharged() override;

    // ICannonCB (GameLaunching.cpp).
    void OnCannonFired(ShotDescription& _shot) override;

    // ICannonViewCB (GameLaunching.cpp; IsRotatingBoard and GetAimCell GameShotContacts.cpp).
    bool IsCellOccupiedAt(const Engine::Vec2& _pixel) override;
    void CellAt(const Engine::Vec2& _pixel, Cell& _cell) override;
    void CellCentre(Cell _cell, Engine::Vec2& _pixel) override;
    void SnapToCell(const Engine::Vec2& _pixel, Engine::Vec2& _centre) override;
    bool HasAttachedNeighbour(Cell _cell) override;
    bool IsRotatingBoard() override;
    Engine::Vec2 GetBoardOrigin() override;
    int32_t GetTopRowIndicator() override;
    bool GetAimCell(const Engine::Vec2& _from, const Engine::Vec2& _to, Cell& _cell) override;

    // ISwapTargetTouchCB (GameTurns.cpp).
    void OnSwapTouched(bool _force) override;

    // IFireRemainingShotsCB (GameLaunching.cpp).
    void FireRemainingShot(float _angleDegrees) override;
    void FireRemainingShotWith(RemainingShot& _shot) override;
    void AimRemainingShot(int32_t _total, int32_t _index, float _fromDegrees, float _toDegrees) override;

    // IGameBottomHudSectionCB (GameBoosts.cpp; CanUseBoost GameLaunching.cpp;
    // CloseSettingsPanel, which also answers IAngerMeterDelegate, GameFrame.cpp).
    bool CanUseBoost() override;
    void UseFireball(bool _free) override;
    void UseCrusher(bool _free) override;
    void UseRainbow(bool _free) override;
    void UseTalonarEye(bool _free, bool _fromButton) override;
    void OnBoostChosen(int32_t _boost, int32_t _button) override;
    int32_t GetLoadedKind() override;
    int32_t GetNextKind() override;
    bool IsKindQueued(int32_t _kind) override;
    bool HasFreeQueuedBubble() override;
    bool IsTalonarEyeFree() override;
    bool IsLoadedBubbleFree() override;
    bool CheckSpawnerBubbles() override;
    int32_t GetReservedBoostState() override;
    void RestoreReplacedBubble() override;
    void RemoveQueuedBoost(int32_t _kind) override;
    void CloseSettingsPanel() override;
    bool IsTalonarEyeActive() override;
    void OnTalonarEyeUsed() override;
    bool IsLauncherUnlocked() override;
    bool IsBossTurn() override;
    void OnBoostBought(int32_t _powerUpId, Engine::Node* _item) override;

    // IPegDragonsCB (GameMatches.cpp).
    void OnPegDragonAdded(int32_t _level) override;
    void OnPegDragonRemoved(int32_t _level) override;
    void AddPegDragonScore(int32_t _points) override;
    ScoreAnimation* ShowPegDragonScore(const Engine::Vec2& _position, int32_t _points) override;
    // A plain score pop-up of the points at the pixel position; null without the pop-up layer.
    ScoreAnimation* ShowScore(const Engine::Vec2& _position, int32_t _points);

    // IGameControlCB (GameShotsAndTime.cpp).
    bool ContinueWithShots(int32_t _shots, int32_t _powerUpId, bool _fromBoost) override;
    bool ContinueWithTime(int32_t _seconds, int32_t _powerUpId) override;
    void OnContinueDeclined() override;
    bool CompleteWithMinimumScore() override;

    // IShotProcessorCB (GameLaunching.cpp).
    void LaunchShot(const ShotDescription& _shot, const Engine::Vec2& _position, const Engine::Vec2& _direction,
                    bool _playerShot, float _speed) override;

    // IGameStartedStateCB (GameTurns.cpp; RefillLauncher GameBoardEvents.cpp).
    void ShowStartTime() override;
    void GrantStartShots() override;
    void GrantStartTime() override;
    void RefillLauncher() override;

    // IInteractiveTutorialManagerCB (GameTurns.cpp).
    void OnPullBackStarted() override;
    void OnPullBackFinished() override;
    void OnSwapStarted() override;
    void OnSwapFinished() override;
    void OnCannonStarted() override;
    void OnCannonFinished() override;

    // IFingerBombTouchCB (GameBoosts.cpp).
    void OnFingerBomb(const Engine::Vec2& _position) override;

    // IPuzzleBoardRotationCB (GameBoardEvents.cpp).
    void SpinBoard(const Engine::Vec2& _lever, const Engine::Vec2& _direction, float _impulse, float _scale,
                   float _centreY, float _hitY) override;
    float GetBoardAngle() override;

    // IAIPlayerCB (GameTurns.cpp).
    void OnAITurnPending() override;
    void OnAITurnFinished() override;
    void StartBossTurn() override;

    // ICharacterManagerCB (GameLaunching.cpp): the bird loaded the launcher, the bird
    // idles, the launcher is pressed, the meter is charged.
    void OnBubbleArrived() override;
    void OnQueueSettled() override;
    bool IsPlayerAiming() override;
    bool IsAngerMeterFull() override;

    // IGameHudCB (GameTurns.cpp).
    int32_t GetBoardRowCount() override;

    // IAngerMeterDelegate (GameBoosts.cpp; CloseSettingsPanel above).
    void OnMeterFull(float _value, float _maximum) override;
    void FireBirdPower() override;
    void OpenSettingsPanel() override;
    Crosslane_Legacy::Signal2<bool, uint32_t>& GetLauncherStateSignal() override;
    bool IsGamePaused() override { return m_paused; }

    // --- Readers for the states and tests ---

    const MapDescriptionLevelDetails& GetLevelDetails() const { return m_levelDetails; }
    MapDescriptionLevel* GetLevel() const { return m_level; }
    GameScreen* GetScreen() const { return m_screen; }
    int32_t GetLevelMode() const { return m_levelMode; }
    PuzzleBoardManager* GetBoardManager() const { return m_boardManager; }
    Cannon* GetCannon() const { return m_cannon; }
    SwapTargetTouch* GetSwapTargetTouch() const { return m_swapTargetTouch; }
    Score* GetScore() const { return m_score; }
    GameTimer* GetLevelTimer() const { return m_levelTimer; }
    GameTimer* GetPlayTimer() const { return m_playTimer; }
    GameStats& GetStats() { return m_stats; }
    CharacterManager* GetCharacterManager() const { return m_characterManager; }
    AIPlayer* GetAIPlayer() const { return m_aiPlayer; }
    PegDragonsManager* GetPegDragonsManager() const { return m_pegDragonsManager; }
    GameStateMachine* GetStateMachine() const { return m_stateMachine; }
    GameStateTable* GetStateTable() const { return m_states; }
    GameSimulationLayer* GetSimulationLayer() const { return m_simulationLayer; }
    ActorsManager* GetActors() const { return m_actors; }
    FallingBubbleActorsManager* GetFallingBubbles() const { return m_fallingBubbles; }
    LevelHud* GetHud() const { return m_hud; }
    TimerCountDownView* GetTimerCountDown() const { return m_timerCountDown; }
    CollectionAnimationManager* GetCollectionAnimations() const { return m_collectionAnimations; }
    CannonView* GetCannonView() const { return m_cannonView; }
    GameInfoView* GetInfoView() const { return m_gameInfoView; }
    Cell GetRotationCentreCell() const { return m_rotationCentreCell; }
    ArcadeTextView* GetArcadeText() const { return m_arcadeText; }
    ScoreAnimationList* GetScoreAnimations() const { return m_scoreAnimations; }
    bool IsLevelEnding() const { return m_levelEnding; }
    bool IsBoardIdle() const { return m_boardIdle; }
    TouchInputManager* GetTouchInputManager() const { return m_touchInputManager; }
    BucketRow* GetBucketRow() const { return m_bucketRow; }
    Engine::ColouredQuad* GetDarkenQuad() const { return m_darkenQuad; }
    Engine::ColouredQuad* GetFlashQuad() const { return m_flashQuad; }
    Engine::Node* GetFlashGroup() const { return m_flashGroup; }
    Engine::Node* GetFrontNode() const { return m_frontNode; }
    // Where the level states add animations of their own, over the board and the HUD.
    Engine::Node* GetSceneLayer() const { return m_foregroundNode; }
    LevelView* GetLevelView() const { return m_levelView; }
    InteractiveTutorialManager* GetInteractiveTutorialManager() const { return m_tutorialManager; }
    // The aiming hint is shown on this level (the very first one) while hints are on.
    bool IsPullBackTutorialLevel() const;
    // Set when the first level is played again on this object: the playing state shows the
    // aiming hint again once the cannon is free, then clears it.
    bool IsRetryFlagSet() const { return m_retryFlag; }
    void ClearRetryFlag() { m_retryFlag = false; }
    AngerMeter* GetAngerMeter() const { return m_angerMeter; }
    BubbleAnimations* GetBubbleAnimations() const { return m_bubbleAnimations; }
    TopLevelIndicatorView* GetTopLevelIndicator() const { return m_topLevelIndicator; }
    BoardGeometry* GetBoardGeometry() const { return m_boardGeometry; }
    GameParticleManager* GetParticles() const { return m_particles; }
    InfiniteLevelManager* GetInfiniteLevelManager() const { return m_infiniteLevelManager; }
    float GetDarkenAlpha() const { return m_darkenAlpha.current; }

    // --- Marks the level states read and set ---

    // 0 none, or one of these.
    static constexpr int32_t kEndOutOfShots = 2;
    static constexpr int32_t kEndByBubble = 3;
    static constexpr int32_t kEndOutOfTime = 4;
    static constexpr int32_t kEndWithoutContinue = 5;
    int32_t GetEndReason() const { return m_lossReason; }
    void SetEndReason(int32_t _reason) { m_lossReason = _reason; }
    // The level is won (its objective met), whatever the state.
    bool IsWon() const { return m_objectiveReached; }
    void SetWon(bool _won) { m_objectiveReached = _won; }
    bool IsFirstShotFired() const { return m_firstShotFired; }
    // A power-up a continue grants, delivered when play resumes (0 none).
    int32_t GetPendingPowerUp() const { return m_pendingBoost; }
    void SetPendingPowerUp(int32_t _powerUpId) { m_pendingBoost = _powerUpId; }
    FireRemainingShots* GetFireRemainingShots() const { return m_fireRemainingShots; }
    FinalBubbleDrop* GetFinalBubbleDrop() const { return m_finalBubbleDrop; }

private:
    // Launcher lock bits of the shot cycle, held from a shot, swap or reload
    // until the bird brings the next bubble (GameLaunching.cpp, GameTurns.cpp).
    static constexpr uint32_t kLockSwap = 4;
    static constexpr uint32_t kLockShotInFlight = 128;
    static constexpr uint32_t kLockReload = 16384;
    // Held while a bought or granted boost flies to the launcher (GameBoosts.cpp).
    static constexpr uint32_t kLockBoostArrived = 16 | 1024;
    // One frame of the level (GameFrame.cpp).
    void StepLevel(uint32_t _dtMs);
    // The launcher view's modes and its fade between them.
    static constexpr int32_t kViewNormal = 0;
    static constexpr int32_t kViewPower = 1;
    static constexpr uint32_t kViewFadeMs = 100;
    // Half the board cell's width; the board is 13 cells wide.
    static constexpr float kHalfCellWidth = 29.0f;

    // Fits real components into a Game for the level-rule tests.
    friend struct Testing::LevelRulesRig;

    // A level of a map whose win is the map's progress (not level blast, the tower, an
    // endless run or a guest-bird challenge).
    bool IsMapLevelResult() const;
    // The map's progress for the win at the score and stars now; what it improved.
    uint32_t RecordMapProgressWin();

    // The top bar's score meter; null without one.
    ScoreMeterView* GetScoreMeterView() const;

    // --- Object (Game.cpp) ---

    void BuildLayers();
    void RemoveLayers();
    void Teardown();
    // The one-level double points brought their own pack; it goes with the level.
    void UnloadLevelLifetimeDoublePointsPack();

    // --- Set-up steps (GameSetup.cpp, GameLevelStart.cpp) ---

    void GrantWinStreakRewards();

    // --- Shots, launching and bird power helpers (GameShotsAndTime.cpp, GameLaunching.cpp) ---

    void CountPowerUpUse(int32_t _powerUpId);
    // The bird's power bubble as the launcher queue holds it.
    BubbleType BirdPowerBubble() const;
    // The game info view's end of the bird power presentation.
    void EndBirdPowerHerald();
    // One shot of those left after a win, thrown as a falling bubble.
    void LaunchRemainingShot(const BubbleType& _bubble, float _angleDegrees, float _speed);
    // The interactive tutorial's override state ends (GameTurns.cpp).
    void EndTutorialOverride();
    // The first shot of the pull-back tutorial ends it.
    void OnPullBackShotFired();
    // A swap ends the swap tutorial; a shot the launcher tutorial.
    void OnSwapTutorialTouched();
    void OnCannonShotFired();
    // The launcher view's normal (0) or power (1) look, faded over _fadeMs (0: at once).
    void SetLauncherViewMode(int32_t _mode, uint32_t _fadeMs);
    void SetRotationDriverDensity(float _density);
    // A delivered item of the kind steps the objective counter (GameObjectives.cpp).
    void AdvanceObjectiveCounter(int32_t _kind);
    void CreateLevelView();
    void LoadLevelIntoComponents();
    // The cell's pixel position on the board, for the particles.
    Engine::Vec2 ProvideCellPosition(Cell _cell);

    // --- Shot resolution helpers (GameShotContacts.cpp, GameMatches.cpp, GameBoardEvents.cpp) ---

    // The level's player profile: the one set-up gave, else the running one's.
    TQNPlayer& Player();
    // A power shot ends: the super fireball's blast, a type-4 hit, the end effect.
    void EndPowerShot(ActorShot* _shot);
    PackHitEvent MakeHitEvent(ActorShot* _shot, int32_t _type, Cell _target, Cell _touched) const;
    // The bird's power bubble goes behind the loaded one when the queue has room
    // and holds none yet; false when it did not.
    bool InsertBirdPowerBubble();
    // L of a pop's (10 + 5L) points.
    int32_t GetPopLevel();
    // A pop's floating score above its cell, with the badge when it counted double.
    void ShowPopScore(Cell _cell, int32_t _points, bool _doubled, float _delayMs);
    // What a pop plays by its style: a trail, a sparkle, or its burst and sound.
    void PlayPopStyle(const BubblePopInfo& _info, float _delaySeconds);
    // Three plain bubbles of the popped one's colour fall from its cell.
    void ReleaseCritters(Cell _cell, const BubbleType& _type);
    void PlayFlowerBurst(const Engine::Vec2& _position);
    void PlayCascadeBurst(const Engine::Vec2& _position);
    // The meter's streak banner for its new level, and the match's colour flying into it.
    void ShowStreakBanner(const Engine::Vec2& _matchPosition, const BubbleType& _type);
    void EndPlayOnFatalBubble();
    // A popped kind-13 bubble breaks in two halves along its line, with a burst between them.
    void PlayOrchelFragments(const ActorPackBubble* _bubble);
    // The delay and the four phases of a conversion's flight, in milliseconds.
    struct ConversionPhases {
        uint32_t delayMs;
        uint32_t phase1Ms;
        uint32_t phase2Ms;
        uint32_t phase3Ms;
        uint32_t phase4Ms;
    };
    // One flight of a converted bubble between two board cells, growing from _fromScale to _toScale.
    void LaunchConversionFlight(const BubbleType& _type, Cell _from, Cell _to, const ConversionPhases& _phases,
                                float _fromScale, float _toScale);
    // The shots change at once; tokens fly between the bubble's _cell and the swap point.
    void GrantBonusShots(Cell _cell, int32_t _data);
    void TakeShotsAway(Cell _cell);

    static inline bool s_boostOfferShown = false;
    static inline bool s_playingWithGuestBird = false;
    static inline bool s_wantedPigLevel = false;
    static inline Engine::String s_originScreenName;
    static inline std::deque<uint32_t> s_pendingBoostIds;
    static inline std::deque<uint32_t> s_tutorialGiftIds;

    AIPlayer* m_aiPlayer = nullptr;
    TQNPlayer* m_player = nullptr;
    std::unordered_set<std::string> m_levelLifetimeEvents;
    Engine::AssetManager* m_assetManager;
    AngerMeter* m_angerMeter = nullptr;
    GameTimer* m_levelTimer = nullptr;
    GameTimer* m_playTimer = nullptr;
    ShotFactory* m_shotFactory = nullptr;
    FireRemainingShots* m_fireRemainingShots = nullptr;
    FinalBubbleDrop* m_finalBubbleDrop = nullptr;
    TouchInputManager* m_touchInputManager = nullptr;
    PuzzleBoardManager* m_boardManager = nullptr;
    InfiniteLevelManager* m_infiniteLevelManager = nullptr;
    Score* m_score = nullptr;
    GameSimulationLayer* m_simulationLayer = nullptr;
    Cannon* m_cannon = nullptr;
    BubbleAnimations* m_bubbleAnimations = nullptr;
    BucketRow* m_bucketRow = nullptr;
    PegDragonsManager* m_pegDragonsManager = nullptr;
    SwapTargetTouch* m_swapTargetTouch = nullptr;
    GameStateTable* m_states = nullptr;
    GameStateMachine* m_stateMachine = nullptr;
    CharacterManager* m_characterManager = nullptr;
    InteractiveTutorialManager* m_tutorialManager = nullptr;
    LevelView* m_levelView = nullptr;
    ScoreAnimationList* m_scoreAnimations = nullptr;
    ArcadeTextView* m_arcadeText = nullptr;
    CollectionAnimationManager* m_collectionAnimations = nullptr;
    GameInfoView* m_gameInfoView = nullptr;
    HexGridMath* m_hexGridMath = nullptr;
    CannonView* m_cannonView = nullptr;
    ShotsCountDownView* m_shotsCountDown = nullptr;
    TimerCountDownView* m_timerCountDown = nullptr;
    TopLevelIndicatorView* m_topLevelIndicator = nullptr;
    LevelHud* m_hud = nullptr;
    GameScreen* m_screen;
    Engine::Node* m_frontNodeGroup = nullptr;
    Engine::Node* m_backgroundNode = nullptr;
    Engine::Node* m_birdLayer = nullptr;
    Engine::Node* m_backNode = nullptr;
    Engine::Node* m_backMiddleNode = nullptr;
    Engine::Node* m_middleNode = nullptr;
    Engine::Node* m_frontNode = nullptr;
    Engine::Node* m_frontNode2 = nullptr;
    Engine::Node* m_frontNode3 = nullptr;
    Engine::Node* m_screenDarkenNode = nullptr;
    Engine::Node* m_foregroundNode = nullptr;
    Engine::Node* m_darkenGroup = nullptr;
    Engine::Node* m_wantedPigNode = nullptr;
    WantedPigEscapeHerald m_wantedPigHerald;
    Engine::ColouredQuad* m_darkenQuad = nullptr;
    Engine::Node* m_flashGroup = nullptr;
    Engine::ColouredQuad* m_flashQuad = nullptr;
    BoardGeometry* m_boardGeometry = nullptr;
    MapDescriptionLevel* m_level;
    MapDescriptionLevelDetails m_levelDetails;
    PegDragonLauncher* m_pegDragonLauncher = nullptr;
    FallingBubbleActorsManager* m_fallingBubbles = nullptr;
    ActorsManager* m_actors = nullptr;
    FallingBubbleSpawner* m_fallingBubbleSpawner = nullptr;
    FallingBubbleSplitter* m_fallingBubbleSplitter = nullptr;
    PlayAreaWalls* m_ceiling = nullptr;
    FingerBombTouch* m_fingerBombTouch = nullptr;
    GameParticleManager* m_particles = nullptr;
    int32_t m_pendingBoost = 0;
    int32_t m_levelMode = kModeShotLimited;
    int32_t m_lossReason = 0;
    uint32_t m_shotsLeftMasked = 0;
    int32_t m_bucketCatchCount = 0;
    int32_t m_bigDropCount = 0;
    int32_t m_matchCounters[2] = {};
    int32_t m_levelReached = 0;
    int32_t m_msSinceLastShot = 0;
    int32_t m_shotsInFlight = 0;
    uint32_t m_shotsSinceAITurn = 0;
    int32_t m_timedProgress = 0;
    // Looks-only draws of this level (particles, idle animations), seeded with the level's seed and
    // bound for the Game's life, so they never move the rules' draws.
    Engine::RandomGenerator m_cosmeticRandom{1};
    int32_t m_birdShotsPerPower = 1;
    int32_t m_birdShotsFired = 0;
    // The HUD's objective counter and target, kept here until the HUD's top section holds them.
    int32_t m_objectiveCounter = 0;
    int32_t m_objectiveTarget = 0;
    float m_darkenHoldMs = 0.0f;
    bool m_objectiveReached = false;
    bool m_boardIdle = false;
    bool m_paused = true;
    bool m_layersBuilt = false;
    bool m_levelEnding = false;
    bool m_resultRecorded = false;
    bool m_resultDecided = false;
    // What the decided win improved (1 best score, 2 more stars).
    uint32_t m_decidedProgress = 0;
    EventShares m_recordedEventShares;
    bool m_birdReady = false;
    bool m_waitingForBird = true;
    bool m_firstLevelTutorialChecked = false;
    bool m_retryFlag = false;
    bool m_firstUpdateDone = false;
    // Frame time the win sequence has not stepped yet (GameFrame.cpp).
    uint32_t m_winStepCarryMs = 0;
    bool m_shotsDisabled = false;
    bool m_powerUpTutorialShown = false;
    bool m_startTutorialsChecked = false;
    bool m_birdPowerTutorialSeen = false;
    bool m_birdPowerHeraldShowing = false;
    bool m_birdPowerCounted = false;
    bool m_shaking = false;
    bool m_firstShotFired = false;
    bool m_bonusBubblesLock = false;
    Engine::Vec3 m_screenRestPosition;
    int16_t m_gridSize[2];
    Engine::Vec2 m_viewSize;
    Engine::Vec2 m_swapTouchPosition{0.0f, 0.0f};
    Cell m_rotationCentreCell{5, 5};
    Engine::Vec2 m_boardOrigin;
    Engine::CountUpValue m_darkenAlpha;
    Engine::CountUpValue m_shake;
    Engine::Array<PackHitEvent> m_packHitEvents;
    Engine::Array<ActorBucket*> m_buckets;
    Engine::Map<GameProgressHelper::ePowerUpId, unsigned int> m_powerUpsUsed;
    GameStats m_stats;
    BubbleType m_lastShotBubble{};
};

} // namespace Kelvane::Fizzgrove
