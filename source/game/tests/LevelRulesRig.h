#pragma once
#include "engine/Scenegraph/Node.h"
#include "source/game/Game.h"
#include "source/game/actors/FallingBubbleActorsManager.h"
#include "source/game/tests/BoardTesting.h"
#include "source/game/GameScreen.h"

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Kelvane::Fizzgrove {

namespace Testing {

// The level's rules as tests reach them. Either a Game of its own holding
// the real components its rules use (the board manager over the level's
// physics layer, the walls, launcher, score, anger meter, HUD, falling
// bubbles and the shot factory), frames stepped by the test; or a view of a
// Game that set a level up itself.
struct LevelRulesRig {
    static constexpr int16_t kGrid[2] = {13, 22};

    explicit LevelRulesRig(int32_t _objective = 0);
    explicit LevelRulesRig(Game& _game) : game(&_game) {}

    // The cells written as the level's set-up writes them, then shown (a Game of the rig's own).
    void Load(const std::vector<std::pair<Cell, BubbleType>>& _cells);

    // A shot launched by the player, counted in flight.
    ActorShot* Fire(const BubbleType& _type, const Engine::Vec2& _from, const Engine::Vec2& _direction);
    // One frame as the playing state runs it: physics and actors, then the
    // hits queued (kept in handed) resolved.
    void Step();
    // The playing state's frame after physics: the board's pending pops, the
    // pass over the queued hits, the scroll, the board's update and its drop.
    void ResolveFrame();
    // A contact queued by a shot in flight.
    void QueueHit(const PackHitEvent& _hit);
    void ClearFallingBubbles();

    template <typename Condition>
    bool StepUntil(Condition _condition, int32_t _frames = 2000)
    {
        for (int32_t i = 0; i < _frames && !_condition(); ++i)
            Step();
        return _condition();
    }

    PuzzleBoardManager& Board() { return *game->m_boardManager; }
    Score& GetScore() { return *game->m_score; }
    AngerMeter& Meter() { return *game->m_angerMeter; }
    Cannon& Launcher() { return *game->m_cannon; }
    LevelHud& Hud() { return *game->m_hud; }
    ScoreAnimationList& ScorePopUps() { return *game->m_scoreAnimations; }
    GameStats& Stats() { return game->m_stats; }
    std::vector<ActorFallingBubble*>& Falling() { return game->m_fallingBubbles->GetEntities(); }
    GameParticleManager& Particles() { return *game->m_particles; }
    BubbleAnimations& Animations() { return *game->m_bubbleAnimations; }
    // Where the arcade texts' banners go.
    Engine::Node& Foreground() { return *game->m_foregroundNode; }
    int32_t ShotsInFlight() const { return game->m_shotsInFlight; }
    int32_t MatchCounter(int32_t _index) const { return game->m_matchCounters[_index]; }
    bool IsLevelEnding() const { return game->m_levelEnding; }
    bool AreShotsDisabled() const { return game->m_shotsDisabled; }
    int32_t GetLossReason() const { return game->m_lossReason; }
    int32_t GetBigCatches() const { return game->m_bucketCatchCount; }
    uint32_t ShotsLeftWord() const { return game->m_shotsLeftMasked; }
    // The shot actors the actors manager holds.
    size_t ShotActors() const;

    void SetLossReason(int32_t _reason) { game->m_lossReason = _reason; }
    void SetBoardIdle(bool _idle) { game->m_boardIdle = _idle; }
    void SetLevelEnding(bool _ending) { game->m_levelEnding = _ending; }
    void SetObjectiveReached(bool _reached) { game->m_objectiveReached = _reached; }
    void SetLevelMode(int32_t _mode) { game->m_levelMode = _mode; }

    // What a Game of the rig's own stands on.
    struct OwnLevel {
        WindowlessApplication app;
        BundleFolders folders{KELVANE_BUNDLE};
        Engine::SharedPtr<Engine::Node> scene{new Engine::Node()};
        Engine::SharedPtr<GameScreen> screen{new GameScreen()};
        MapDescriptionLevelDetails details;
        std::unique_ptr<Game> game;
    };

    std::unique_ptr<OwnLevel> own;
    Game* game = nullptr;
    std::vector<PackHitEvent> handed;
};

} // namespace Testing

} // namespace Kelvane::Fizzgrove
