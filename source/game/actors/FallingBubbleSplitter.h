#pragma once
#include "engine/Core/Vector.h"
#include "source/game/levelfile/BubbleBase.h"
#include "source/game/actors/EntityManager.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Kelvane::Engine {
class FlashAnimationData;
class Node;
}

namespace Kelvane::Fizzgrove {

class ActorFallingBubble;
class FallingBubbleSpawner;

// Makes new falling bubbles out of existing ones, one frame late: the copy a
// level-2 peg dragon knocks off a plain bubble, and the inner piece a kind-10 or
// kind-3 bubble releases when its art's timeline ends. Requests queue until the
// next Update, which creates each piece with a short appear animation. Pieces
// and copies are marked so that nothing is split twice.
class FallingBubbleSplitter {
public:
    // Where and what a queued piece is.
    struct PendingPiece {
        Engine::Vec2 position;
        // The piece is pushed from here towards its position.
        Engine::Vec2 impulseSource;
        // Radians.
        float angle;
        int32_t numbers[3];
        BubbleBase::BubbleType type;
    };

    FallingBubbleSplitter(FallingBubbleSpawner* _spawner, EntityManager<ActorFallingBubble>* _fallingBubbles,
                          Engine::Node* _layer);
    ~FallingBubbleSplitter();
    FallingBubbleSplitter(const FallingBubbleSplitter&) = delete;
    FallingBubbleSplitter& operator=(const FallingBubbleSplitter&) = delete;

    // Drops every queued request.
    void Clear();
    // Queues a copy pushed away from _from; refused (false) for a bubble split
    // before, of a kind other than 1, or flagged 0x1000.
    bool QueueSplit(ActorFallingBubble* _bubble, const Engine::Vec2& _from);
    // Queues the inner piece (kind 35, 20 pixels right of centre) and fades the shell.
    void SplitKind10(ActorFallingBubble* _bubble);
    // Queues the inner piece (kind 39, at the centre) and fades the shell.
    void SplitKind3(ActorFallingBubble* _bubble);
    // Creates every queued piece, in order.
    void Update(float _dtMs);

    const std::vector<std::unique_ptr<PendingPiece>>& GetQueue() const { return m_queue; }

private:
    void ReleaseInnerPiece(ActorFallingBubble* _bubble, const Engine::Vec2& _offset, float _angle, int32_t _kind);

    std::vector<std::unique_ptr<PendingPiece>> m_queue;
    EntityManager<ActorFallingBubble>* m_fallingBubbles;
    FallingBubbleSpawner* m_spawner;
    Engine::Node* m_layer;
    Engine::FlashAnimationData* m_appearAnimation;
};

} // namespace Kelvane::Fizzgrove
