#pragma once
#include "engine/Core/SharedPtr.h"
#include "engine/Core/Vector.h"
#include "engine/Signals/Signal.h"
#include "source/game/levelfile/BubbleBase.h"

#include <cstdint>

namespace Kelvane::Engine {
class Node;
}

namespace Kelvane::Fizzgrove {

class ActorBucket;
class BubbleGraphicsNode;

// What a thrown bubble asks of the AI turn that threw it. A cell is one int32:
// the column in the low 16 bits, the row in the high 16 bits.
class IBossLaunchBubbleCB {
public:
    // The pixel centre of the cell in the turn's layer.
    virtual Engine::Vec2 GetCellPosition(int32_t _cell) = 0;
    // The bubble arrived: the cell's bubble is converted (or left, when it changed meanwhile).
    virtual void OnBossLaunchBubble(int32_t _cell, const BubbleBase::BubbleType& _bubble) = 0;

protected:
    ~IBossLaunchBubbleCB() = default;
};

// One bubble an AI turn throws: the interface the turn drives each frame.
class AILaunchBubbleBase {
public:
    explicit AILaunchBubbleBase(IBossLaunchBubbleCB* _callback) : m_callback(_callback) {}
    virtual ~AILaunchBubbleBase() = default;
    AILaunchBubbleBase(const AILaunchBubbleBase&) = delete;
    AILaunchBubbleBase& operator=(const AILaunchBubbleBase&) = delete;

    virtual void Update(uint32_t _dtMs) = 0;
    // True until the bubble has landed.
    virtual bool IsRunning() = 0;

protected:
    IBossLaunchBubbleCB* m_callback;
};

// A bubble thrown from a bucket: waits delay1, the bucket plays 10 (wind-up),
// waits delay2, the bucket plays 12 with the bubble in its hand, then the
// bubble flies in a straight line at 1 px per ms to the cell's centre while
// the bucket plays 13. Phases 1 to 7; the subclasses decide whether phases 2
// and 4 wait for the bucket's events 10 and 12 (an event that never comes is
// given up after kEventWaitMs, logged). The bucket and the layer outlive it.
class BucketLaunchBubble : public AILaunchBubbleBase, public Crosslane_Legacy::SignalListener {
public:
    // How long a phase waits for a bucket's event before going on without it.
    static constexpr uint32_t kEventWaitMs = 10000;

    BucketLaunchBubble(IBossLaunchBubbleCB* _callback, ActorBucket* _bucket, Engine::Node* _layer,
                       const BubbleBase::BubbleType& _bubble, const Engine::Vec2& _bucketPosition, int32_t _targetCell,
                       uint32_t _delay1, uint32_t _delay2);
    ~BucketLaunchBubble() override;

    void Update(uint32_t _dtMs) override;
    bool IsRunning() override { return m_running; }

    int32_t GetPhase() const { return m_phase; }
    ActorBucket* GetBucket() const { return m_bucket; }
    int32_t GetTargetCell() const { return m_targetCell; }
    float GetFlightTime() const { return m_flightTime; }
    BubbleGraphicsNode* GetNode() const { return m_node.Get(); }
    const Engine::Vec2& GetStart() const { return m_start; }
    const Engine::Vec2& GetEnd() const { return m_end; }

protected:
    // Whether phases 2 and 4 last until the bucket's events.
    virtual bool WaitsForBucket() const = 0;
    // Whether phase 1 also waits for the bucket to finish what it plays.
    virtual bool WaitsForIdleBucket() const = 0;

private:
    void NextPhase();
    void OnBucketEvent(int32_t _event);

    ActorBucket* m_bucket;
    Engine::Node* m_layer;
    Engine::SharedPtr<BubbleGraphicsNode> m_node;
    int32_t m_phase = 0;
    uint32_t m_phaseTime = 0;
    float m_flightTime = 0.0f;
    uint32_t m_delay1;
    uint32_t m_delay2;
    bool m_running = true;
    BubbleBase::BubbleType m_bubble;
    Engine::Vec2 m_start{0.0f, 0.0f};
    Engine::Vec2 m_end{0.0f, 0.0f};
    Engine::Vec3 m_holdPoint{0.0f, 0.0f, 0.0f};
    int32_t m_targetCell;
};

// Boss levels: follows the bucket's animation closely.
class BossLaunchBubble final : public BucketLaunchBubble {
public:
    using BucketLaunchBubble::BucketLaunchBubble;

protected:
    bool WaitsForBucket() const override { return true; }
    bool WaitsForIdleBucket() const override { return true; }
};

// The endless level: plays the bucket's animations without waiting for them.
class InfiniteLevelLaunchBubble final : public BucketLaunchBubble {
public:
    using BucketLaunchBubble::BucketLaunchBubble;

protected:
    bool WaitsForBucket() const override { return false; }
    bool WaitsForIdleBucket() const override { return false; }
};

} // namespace Kelvane::Fizzgrove
