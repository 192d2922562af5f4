/*
 * Runs two motions side by side: the loaded bubble's flight and the slot-by-slot reveal of the
 * preview queue. The update drives the flight and starts the reveals, but the queue's end comes
 * from the appear animations, which report back to this listener. Each motion clears its own flag
 * and emits its own arrival signal, and the spawner is finished once both flags are down.
 */
#include "source/game/actors/QuillaBubbleSpawner.h"

#include "engine/Core/Math.h"
#include "engine/Scenegraph/NodeTransform.h"
#include "source/game/actors/FlashPlayerNodeBubbleAppear.h"
#include "source/game/base/GameHelper.h"

#include <cmath>

namespace Kelvane::Fizzgrove {

namespace {

const Engine::Vec2 kStart(225.0f, 855.0f);
const Engine::Vec2 kEnd(320.0f, 810.0f);
const Engine::Vec2 kSlotStep(30.0f, 10.0f);
constexpr float kSlotScaleStep = 0.9f;
// The appear animation plays about 1.54 times as fast as drawn.
constexpr float kAppearSpeed = 1.0f / 0.65f;

} // namespace

QuillaBubbleSpawner::QuillaBubbleSpawner(Engine::Node* _parent) : BubbleSpawner(_parent, kStart, kEnd)
{
    SetDurations(kMoveMs, kMoveMs);
    // The swap queue size must be at least 1, since 0 would wrap to a huge unsigned count.
    const uint32_t slots = uint32_t(GameHelper::GetSwapQueueSize() - 1);
    float scale = 1.0f;
    // Slots shrink with distance: 1, 0.9, 0.81 and so on.
    for (uint32_t i = 0; i < slots; ++i, scale *= kSlotScaleStep) {
        auto* appear = new FlashPlayerNodeBubbleAppear(this);
        appear->SetVisible(false);
        appear->Stop();
        appear->SetPosition(GetSlotPosition(i));
        appear->SetSpeed(kAppearSpeed);
        appear->SetScale(scale);
        m_appearAnimations.Add(appear);
    }
    // Slot 0 drawn on top.
    for (uint32_t i = slots; i-- > 0;)
        m_container->AddChild(m_appearAnimations[i]);
    BuildQueueNodes();
    for (uint32_t i = 0; i < m_queueNodes.GetCount(); ++i)
        m_queueNodes[i]->SetPosition(GetSlotPosition(i));
}

QuillaBubbleSpawner::~QuillaBubbleSpawner()
{
    m_appearAnimations.Clear();
}

Engine::Vec2 QuillaBubbleSpawner::GetSlotPosition(uint32_t _slot)
{
    // Slot 2, for example, sits at (165, 835).
    return kStart - kSlotStep * float(_slot);
}

void QuillaBubbleSpawner::Update(uint32_t _dtMs)
{
    // The timer also runs while nothing moves, so after 250 idle milliseconds the first slot of a
    // queue change appears in the first active update.
    m_revealTimerMs += _dtMs;
    if (!m_active || m_finished)
        return;
    if (m_revealTimerMs >= m_revealIntervalMs) {
        RevealNext();
        // The surplus is dropped, so a long frame reveals one slot and never several at once.
        m_revealTimerMs = 0.0;
    }
    if (m_loadedMoving) {
        m_loadedTime += int32_t(_dtMs);
        float f = Progress(m_loadedTime, m_loadedDuration);
        if (float(m_loadedTime) >= m_loadedDuration) {
            m_loadedMoving = false;
            m_loadedNode->SetVisible(false);
            m_loadedArrived.Emit();
            // Pins the last step to the end point even when the frame overshoots the duration.
            f = 1.0f;
        }
        // The sine lifts the straight path: nothing at f = 0, 50 pixels up at f = 0.5, and back on
        // the line at f = 1.
        m_loadedNode->SetPosition(m_startPosition + (m_endPosition - m_startPosition) * f +
                                  Engine::Vec2(0.0f, -kArcHeight * std::sin(Engine::Math::kPi * f)));
    }
    if (!m_queueMoving && !m_loadedMoving)
        m_finished = true;
}

void QuillaBubbleSpawner::RevealNext()
{
    if (!m_queueMoving || !m_moreToReveal)
        return;
    const uint32_t slot = m_nextSlot;
    if (slot < m_queueNodes.GetCount() && slot < m_appearAnimations.GetCount()) {
        BubbleGraphicsNode* graphic = m_queueNodes[slot];
        FlashPlayerNodeBubbleAppear* appear = m_appearAnimations[slot];
        // The still graphic makes way for the animation, which takes over its bubble type and
        // scale; a graphic without a transform counts as unscaled.
        graphic->SetVisible(false);
        appear->SetBubble(graphic->GetBubbleType());
        appear->SetVisible(true);
        appear->Play(Engine::kFlashOnceLoopingLayers, 0, 0.0f);
        const Engine::NodeTransform* transform = graphic->GetTransform();
        appear->SetScale(transform != nullptr ? transform->GetScale() : Engine::Vec3(1.0f, 1.0f, 1.0f));
    }
    if (slot + 1 >= m_appearAnimations.GetCount())
        m_moreToReveal = false;
    m_nextSlot = slot + 1;
}

void QuillaBubbleSpawner::Hide()
{
    BubbleSpawner::Hide();
    for (FlashPlayerNodeBubbleAppear* appear : m_appearAnimations) {
        appear->Stop();
        appear->SetVisible(false);
    }
    m_moreToReveal = true;
}

void QuillaBubbleSpawner::OnAnimationFinished(Engine::FlashPlayerNode* _node)
{
    if (!m_active || !m_queueMoving)
        return;
    for (uint32_t i = 0; i < m_appearAnimations.GetCount(); ++i) {
        if (m_appearAnimations[i] != _node)
            continue;
        if (i < m_queueNodes.GetCount()) {
            m_queueNodes[i]->SetVisible(true);
            m_queueNodes[i]->SetPosition(GetSlotPosition(i));
        }
        m_appearAnimations[i]->SetVisible(false);
    }
    // The queue has arrived as soon as no appear animation is playing. This relies on the slots
    // overlapping: each must start before the one ahead of it ends, or the arrival would be
    // signalled with slots still to come.
    for (const FlashPlayerNodeBubbleAppear* appear : m_appearAnimations) {
        if (appear->GetPlayer() != nullptr && appear->GetPlayer()->IsPlaying())
            return;
    }
    m_queueMoving = false;
    m_nextSlot = 0;
    m_moreToReveal = true;
    m_queueArrived.Emit();
}

} // namespace Kelvane::Fizzgrove
