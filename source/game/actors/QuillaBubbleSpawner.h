#pragma once
#include "engine/Collections/SharedArray.h"
#include "engine/TimelineNodes/FlashPlayerNode.h"
#include "source/game/base/BubbleSpawner.h"
#include "source/game/actors/FlashPlayerNodeBubbleAppear.h"

namespace Kelvane::Fizzgrove {

// The spawner every bird brings: the loaded bubble flies from the bird to the launcher on
// an arc 50 pixels high in 325 ms, and a queue change does not slide: each preview slot in
// turn, one every 250 ms, plays a bubble appearing with the slot's new bubble, then shows
// the slot's still graphic again.
class QuillaBubbleSpawner : public BubbleSpawner, public Engine::FlashPlayerNode::IAnimationListener {
public:
    static constexpr float kMoveMs = 325.0f;
    static constexpr double kRevealIntervalMs = 250.0;
    static constexpr float kArcHeight = 50.0f;

    explicit QuillaBubbleSpawner(Engine::Node* _parent);
    ~QuillaBubbleSpawner() override;

    void Update(uint32_t _dtMs) override;
    // Also stops and hides the appear animations; the next queue change starts at slot 0.
    void Hide() override;
    void OnAnimationFinished(Engine::FlashPlayerNode* _node) override;

    // Where preview slot i sits: the start point moved 30 left and 10 up per slot.
    static Engine::Vec2 GetSlotPosition(uint32_t _slot);
    const Engine::SharedArray<FlashPlayerNodeBubbleAppear>& GetAppearAnimations() const { return m_appearAnimations; }

private:
    void RevealNext();

    Engine::SharedArray<FlashPlayerNodeBubbleAppear> m_appearAnimations;
    double m_revealIntervalMs = kRevealIntervalMs;
    double m_revealTimerMs = 0.0;
    uint32_t m_nextSlot = 0;
    bool m_moreToReveal = true;
};

} // namespace Kelvane::Fizzgrove
