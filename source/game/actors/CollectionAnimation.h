#pragma once
#include "engine/Core/Quaternion.h"
#include "engine/Core/SharedPtr.h"
#include "engine/Core/Vector.h"
#include "engine/Signals/Delegate.h"
#include "engine/Signals/Signal.h"
#include "engine/TimelineNodes/FlashPlayerNode.h"
#include "source/common/PositionTemplate.h"
#include "source/game/levelfile/BubbleBase.h"

#include <cstdint>

namespace Kelvane::Fizzgrove {

// How one collected item flies: its kind and value, the arrival sound, the wait and the
// four phase durations (pop in, move, shrink back, fade), scales, path and ends.
struct CollectionAnimationSettings {
    int32_t type = 0;
    int32_t value = 0;
    int32_t soundId = -1;
    uint32_t delay = 0;
    uint32_t phase1Duration = 0;
    uint32_t phase2Duration = 0;
    uint32_t phase3Duration = 0;
    uint32_t phase4Duration = 0;
    float rotation = 0.0f; // radians at the start of phase 2, decaying to 0
    float startScale = 1.0f;
    float peakScale = 1.0f;
    bool fadeOut = true;
    bool curvedPath = true;
    bool startOnBoard = false;
    bool endOnBoard = false;
    bool soundFlag = false;
    bool showTrail = true;
    Engine::Vec2 startPosition{0.0f, 0.0f};
    Engine::Vec2 endPosition{0.0f, 0.0f};
    PositionTemplate<short> startCell;
    PositionTemplate<short> endCell;
};

// Flies one collected item from where it was won to the counter that receives it: it
// waits, pops in on the spot, turns and moves along a curved path, shrinks back as it
// arrives and fades out, with a trail where it starts and a burst where it arrives. The
// base does the timing and the motion; subclasses hang their visual on the node. The
// owner updates it every frame and deletes it once it is no longer active.
class CollectionAnimation : public Engine::FlashPlayerNode::IAnimationListener {
public:
    // The owner's board cells: a cell to a position (and the item's rotation there).
    using CellConverter = Crosslane_Legacy::Delegate<void, PositionTemplate<short>, Engine::Vec2&, Engine::Quaternion&>;

    static constexpr uint32_t kTrailAnimation = 0x4EF1C602;
    static constexpr uint32_t kArrivalAnimation = 0x7EB9E393;

    CollectionAnimation(const CellConverter& _converter, Engine::Node* _parent,
                        const CollectionAnimationSettings& _settings);
    ~CollectionAnimation() override;
    CollectionAnimation(const CollectionAnimation&) = delete;
    CollectionAnimation& operator=(const CollectionAnimation&) = delete;

    void OnAnimationFinished(Engine::FlashPlayerNode* _node) override;
    virtual void SetVisual(uint32_t /*_assetId*/, bool /*_timeline*/) {}
    virtual void SetBubble(const BubbleBase::BubbleType& /*_type*/) {}
    virtual void OnPhase1Start() {}
    virtual void OnPhase2Start() {}
    virtual void OnPhase3Start() {}
    virtual void SetVisualScale(float /*_scale*/) {}
    // Each frame after the node is placed: the subclass shows its visual.
    virtual void UpdateVisual(const Engine::Vec2& /*_position*/, const Engine::Quaternion& /*_rotation*/,
                              float /*_scale*/, float /*_alpha*/)
    {
    }
    virtual void UpdateKind(uint32_t /*_dtMs*/) {}
    virtual void FlyPhase1(uint32_t _dtMs);
    virtual void FlyPhase2(uint32_t _dtMs);
    virtual void FlyPhase3(uint32_t _dtMs);

    // Nothing once the item has faded out, nor while paused.
    void Update(uint32_t _dtMs);
    // +1 pauses, -1 resumes: paused while more pauses than resumes were added.
    void AddPauseDelta(int32_t _delta) { m_pauseCount += _delta; }
    bool IsPaused() const { return m_pauseCount > 0; }
    bool IsActive() const { return m_active; }
    // Nothing when already in that phase.
    void SetPhase(int32_t _phase);
    Engine::Vec2 GetStartPosition() const;
    Engine::Vec2 GetEndPosition() const;
    // The path at t (capped at 1): straight, or bent per axis by the curve coefficients.
    Engine::Vec2 GetPathPoint(const Engine::Vec2& _start, const Engine::Vec2& _end, float _t) const;
    void ShiftRows(int16_t _rows);
    void SetNodePosition(const Engine::Vec2& _position);
    void SetNodeScale(float _scale);

    Crosslane_Legacy::Signal<int32_t>& GetStartedSignal() { return m_started; }
    // Emitted once, when the item reaches its end and its arrival plays.
    Crosslane_Legacy::Signal<CollectionAnimation*>& GetArrivedSignal() { return m_arrived; }
    Engine::Node* GetNode() const { return m_node.Get(); }
    Engine::Node* GetParent() const { return m_parent.Get(); }
    Engine::FlashPlayerNode* GetEffect() const { return m_effect.Get(); }
    const CollectionAnimationSettings& GetSettings() const { return m_settings; }
    int32_t GetPhase() const { return m_phase; }
    int32_t GetTimer() const { return m_timer; }
    uint32_t GetElapsed() const { return m_elapsed; }
    float GetScale() const { return m_scale; }
    float GetAlpha() const { return m_alpha; }

protected:
    // The item's path over phase 3 only (the critters time their own flight).
    void SetPhase3Timing(bool _on) { m_phase3Timing = _on; }
    // The current phase lasts that long from now (its settings' duration too).
    void SetPhaseDuration(uint32_t _ms);
    void ResetElapsed() { m_elapsed = 0; }

private:
    void StartTrail();
    void StartArrival();
    Engine::Vec2 ConvertCell(PositionTemplate<short> _cell, const Engine::Vec2& _initial) const;

    Engine::SharedPtr<Engine::Node> m_node;
    CollectionAnimationSettings m_settings;
    int32_t m_timer;
    uint32_t m_elapsed = 0;
    uint32_t m_totalDuration;
    float m_scale = 1.0f;
    float m_alpha = 0.0f;
    bool m_phase3Timing = false;
    Engine::SharedPtr<Engine::Node> m_parent;
    Engine::SharedPtr<Engine::FlashPlayerNode> m_effect;
    int32_t m_phase = -1;
    float m_currentRotation;
    float m_effectScale = 1.0f;
    float m_curve[2] = {0.0f, 0.0f};
    bool m_active = true;
    CellConverter m_converter;
    int32_t m_pauseCount = 0;
    Crosslane_Legacy::Signal<int32_t> m_started;
    Crosslane_Legacy::Signal<CollectionAnimation*> m_arrived;
};

} // namespace Kelvane::Fizzgrove
