#pragma once
#include "engine/Core/Vector.h"
#include "source/game/levelfile/BubbleBase.h"

#include <cstdint>

namespace Kelvane::Engine {
class Node;
}

namespace Kelvane::Fizzgrove {

class ActorFallingBubble;
class PuzzleBoardBubble;
class GameSimulationLayer;
class IFallingBubbleBoard;
class IFallingBubbleCollidedCB;

// What a caller tells the spawner about a new falling bubble.
struct FallingBubbleSpawnInfo {
    BubbleBase::BubbleType type;
    float strength = 0.0f;
    float fullStrength = 1.0f;
    // The art variant.
    int32_t variant = 0;
};

// Makes every falling bubble of a level: the body of its kind (shape, mass,
// collision mask), its first push and spin, its view and model. Each operation
// returns a new actor for the caller to add to the falling-bubble manager.
// Positions are screen pixels; a bubble is pushed with an impulse of 50 away
// from the impulse source (none when the two coincide). Nothing is owned.
class FallingBubbleSpawner {
public:
    // Every falling bubble's fixtures are category 4.
    static constexpr uint16_t kOrdinaryMask = 0x0E95;
    // Pigs of kinds 32 and 66 and collection-event bubbles also meet the board and the shot.
    static constexpr uint16_t kWideMask = 0x3E9F;

    FallingBubbleSpawner(IFallingBubbleBoard* _board, IFallingBubbleCollidedCB* _callback,
                         GameSimulationLayer* _simulationLayer, Engine::Node* _layerB, Engine::Node* _layerA);

    // The common routine. _offset moves both points; the view stays where the
    // bubble was given. A bubble left of the screen (x < 0) or right of it
    // (x > 639) is put back at the edge and its impulse source moved with it.
    ActorFallingBubble* SpawnFallingBubble(const Engine::Vec2& _position, const Engine::Vec2& _impulseSource,
                                           const FallingBubbleSpawnInfo& _info, int32_t _a, int32_t _b, int32_t _c,
                                           const Engine::Vec2& _offset, float _angle, float _delayMs, float _radius,
                                           uint16_t _mask);
    // A board bubble that drops.
    ActorFallingBubble* SpawnDropped(const Engine::Vec2& _position, const Engine::Vec2& _impulseSource,
                                     const FallingBubbleSpawnInfo& _info, int32_t _a, const Engine::Vec2& _offset,
                                     float _angle, float _delayMs);
    // A piece the splitter makes.
    ActorFallingBubble* SpawnPiece(const Engine::Vec2& _position, const Engine::Vec2& _impulseSource,
                                   const FallingBubbleSpawnInfo& _info, int32_t _a, int32_t _b, int32_t _c,
                                   const Engine::Vec2& _offset, float _angle, float _delayMs);
    // A collection-event bubble (kind 50); null for any other kind.
    ActorFallingBubble* SpawnEventBubble(const Engine::Vec2& _position, const Engine::Vec2& _impulseSource,
                                         const FallingBubbleSpawnInfo& _info, int32_t _a, const Engine::Vec2& _offset,
                                         bool _ordinaryMask, float _angle, float _delayMs);
    // One of the shots fired at the end of a won level: it passes through the
    // other falling bubbles, trails fire for a second and its view moves to
    // layer B after 100 ms.
    ActorFallingBubble* LaunchRemainingShot(Engine::Node* _viewParent, const Engine::Vec2& _position,
                                            const BubbleBase::BubbleType& _type, int32_t _pointValue,
                                            const Engine::Vec2& _direction, float _speed);

private:
    // The board's cell object under the point when the cell is on the board and empty.
    PuzzleBoardBubble* FreeCellUnder(const Engine::Vec2& _position) const;
    static uint16_t MaskFor(int32_t _kind);

    IFallingBubbleCollidedCB* m_callback;
    GameSimulationLayer* m_simulationLayer;
    Engine::Node* m_layerA;
    Engine::Node* m_layerB;
    IFallingBubbleBoard* m_board;
};

} // namespace Kelvane::Fizzgrove
