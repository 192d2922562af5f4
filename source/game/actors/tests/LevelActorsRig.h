#pragma once
#include "assets/tests/BundleApplication.h"
#include "engine/Scenegraph/Node.h"
#include "source/game/base/BoardGeometry.h"
#include "source/game/base/GameSimulationLayer.h"
#include "source/game/base/PhysicsWorld.h"
#include "source/game/base/PuzzleBoardBubble.h"
#include "source/game/actors/ActorFallingBubble.h"
#include "source/game/base/ActorPackBubble.h"
#include "source/game/actors/ActorShot.h"
#include "source/game/actors/EntityManager.h"
#include "source/game/actors/FallingBubbleActorsManager.h"
#include "source/game/actors/FallingBubbleSpawner.h"
#include "source/game/actors/IShotCollidedCB.h"
#include "source/game/actors/PackBubblePool.h"
#include "source/game/actors/PlayAreaWalls.h"
#include "source/game/actors/tests/BubbleTypeTesting.h"
#include "source/game/base/ScoreAnimation.h"

#include <map>
#include <memory>
#include <vector>

namespace Kelvane::Fizzgrove::Testing {

using Cell = PositionTemplate<short>;
using BubbleType = BubbleBase::BubbleType;

using Tests::Bubble;

// A board of 13 x 22 cells over pooled colliders, answering falling bubbles
// as the board manager does and counting their removal reports.
class TestBoard : public IFallingBubbleBoard {
public:
    static constexpr short kWidth = 13;
    static constexpr short kHeight = 22;

    explicit TestBoard(GameSimulationLayer* _layer);
    ~TestBoard();

    // A bubble in the cell with its collider on, as the board shows it.
    ActorPackBubble* Place(Cell _cell, const BubbleType& _type);
    // The bubble leaves the board and its collider goes.
    void Remove(Cell _cell);

    bool IsValidCell(Cell _cell) const override;
    PuzzleBoardBubble* GetBubbleAt(Cell _cell) const override;
    bool IsCellOccupied(Cell _cell) override { return m_bubbles.contains(_cell.Pack()); }
    Cell WorldToGrid(const Engine::Vec2& _pixel) const override { return geometry.WorldToGrid(_pixel); }
    Engine::Vec2 GridToWorld(Cell _cell) const override { return geometry.GridToWorld(_cell, true); }
    void OnFallingBubbleRemoved(const BubbleType& _type, ActorBucket* _lastBucket) override;

    PackBubblePool pool;
    BoardGeometry geometry;
    std::vector<std::pair<BubbleType, ActorBucket*>> removed;

private:
    std::map<uint32_t, ActorPackBubble*> m_bubbles;
    // Cell objects of empty cells.
    mutable std::map<uint32_t, std::unique_ptr<PuzzleBoardBubble>> m_empty;
};

// Counts what falling bubbles report to the game.
struct FallingRecorder : IFallingBubbleCollidedCB {
    void OnHitBucket(ActorFallingBubble* _bubble, ActorBucket* _bucket) override;
    void OnHitPegDragon(ActorFallingBubble*, ActorPegDragon*) override {}
    void OnDestroyed(const Engine::Vec2& _position, const BubbleType& _type, float, float) override
    {
        destroyed.push_back({_position, _type});
    }
    void OnCollected(ActorFallingBubble* _bubble) override { collected.push_back(_bubble->GetType()); }
    void OnViewEvent(ActorFallingBubble* _bubble) override { viewEvents.push_back(_bubble); }

    // Scores as the game does: the bucket's points, growing its pop-up or making one.
    int32_t score = 0;
    std::vector<ActorBucket*> hits;
    std::vector<std::pair<Engine::Vec2, BubbleType>> destroyed;
    std::vector<BubbleType> collected;
    std::vector<ActorFallingBubble*> viewEvents;
    std::vector<std::unique_ptr<ScoreAnimation>> popups;
    Engine::Node* popupLayer = nullptr;
};

// The game's side of a flying shot, as the level plays it.
struct ShotGame : IShotCollidedCB {
    explicit ShotGame(TestBoard* _board) : board(_board) {}

    bool IsCellFreeAt(const Engine::Vec2& _pixels) override;
    bool CanAttachAt(ActorShot*) override { return true; }
    void OnShotLanded(ActorShot* _shot, IActor*, bool _attach) override;
    bool OnShotBounced(ActorShot*, IActor*) override
    {
        ++bounced;
        return true;
    }
    bool OnShotHitWall(ActorShot*, ActorWall*) override
    {
        ++wallHits;
        return true;
    }
    bool OnShotHitBubble(ActorShot* _shot, ActorPackBubble* _bubble, const b2Vec2*, const b2Vec2*) override;
    void OnShotDone(ActorShot* _shot) override;
    void OnShotDeflected(ActorShot*, ActorPackBubble*) override { ++deflected; }
    bool FindFreeCellOnSegment(const Engine::Vec2& _from, const Engine::Vec2& _to, int32_t* _cell) override;
    void OnShotHitPiece(ActorShot*, ActorPackBubble*, const b2Vec2*, const b2Vec2*) override { ++pieceHits; }
    bool IsSpinLevel() override { return spin; }
    int32_t GetBoardMode() override { return 0; }

    TestBoard* board;
    bool spin = false;
    bool finishWhenDone = true;
    int32_t bounced = 0;
    int32_t wallHits = 0;
    int32_t done = 0;
    int32_t deflected = 0;
    int32_t pieceHits = 0;
    int32_t landed = 0;
    bool lastAttach = false;
    std::vector<ActorPackBubble*> bubbleHits;
};

// 16 ms frames of the rig's Step until the condition holds; false after _frames.
template <typename Rig, typename Condition>
bool StepRigUntil(Rig& _rig, Condition _condition, int32_t _frames)
{
    for (int32_t i = 0; i < _frames; ++i) {
        if (_condition())
            return true;
        _rig.Step(16);
    }
    return _condition();
}

// One level's physics and actors: walls with the ceiling at y 50, the board,
// the falling bubbles and the shots, stepped as the playing state does.
struct LevelRig {
    explicit LevelRig(bool _spin = false);
    ~LevelRig();

    // One frame: physics, shots, falling bubbles.
    void Step(uint32_t _ms);
    // 16 ms frames until the condition holds; false after _frames.
    template <typename Condition>
    bool StepUntil(Condition _condition, int32_t _frames = 2000)
    {
        return StepRigUntil(*this, _condition, _frames);
    }
    ActorFallingBubble* Drop(const Engine::Vec2& _position, const BubbleType& _type,
                             const Engine::Vec2& _impulseSource);

    Engine::SharedPtr<Engine::Node> scene;
    GameSimulationLayer layer;
    PlayAreaWalls walls;
    TestBoard board;
    FallingRecorder falling;
    ShotGame game;
    FallingBubbleSpawner spawner;
    FallingBubbleActorsManager fallingBubbles;
    ActorsManager actors;
};

} // namespace Kelvane::Fizzgrove::Testing
