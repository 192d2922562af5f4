/*
 * Plays a short two-phase animation on one clock and tells its owner through Update's result
 * whether it is still alive. The outer node carries the cell's position and rotation, the inner
 * animation the slide and the scale, so the slide follows the turned axis.
 */
#include "source/game/LavaTriggerEffect.h"

#include "engine/Timeline/FlashPlayer.h"
#include "engine/TimelineNodes/FlashPlayerNode.h"
#include "source/game/base/GameHelper.h"
#include "source/game/Characters/LoadedTimeline.h"

#include <algorithm>

namespace Kelvane::Fizzgrove {

namespace {

constexpr int32_t kSlideMs = 200;
constexpr int32_t kShrinkMs = 400;
constexpr float kSlidePerMs = 0.5f;

} // namespace

LavaTriggerEffect::LavaTriggerEffect(PositionTemplate<short> _cell, uint32_t _waitMs, Engine::Node* _container,
                                     float _baseRotation)
    : PuzzleBoardEffect(_cell, _waitMs)
    , m_container(_container)
    , m_node(new Engine::Node())
    , m_animation(new Engine::FlashPlayerNode(FindTimeline(kAnimationId, "LavaTriggerEffect"), Engine::kFlashLoop,
                                              nullptr, true))
    , m_baseRotation(_baseRotation)
{
    m_node->AddChild(m_animation.Get());
    SetRotation(0.0f);
}

LavaTriggerEffect::~LavaTriggerEffect()
{
    m_animation->SetRemoveAfterUpdate(true);
    m_node->SetRemoveAfterUpdate(true);
}

bool LavaTriggerEffect::Update(uint32_t _dtMs)
{
    // The clock stands still while the base class returns true, so the slide starts from 0 and
    // nothing joins the scene before then.
    if (PuzzleBoardEffect::Update(_dtMs))
        return true;
    if (!m_started) {
        m_started = true;
        m_container->AddChild(m_node.Get());
        m_animation->Play(Engine::kFlashLoopForever, 0, 0.0f);
    }
    // Uses the time before this frame's step, so the first frame sits at 0. The offset keeps
    // growing during the shrink: 100 at 200 ms, 200 at 400 ms.
    if (m_phase < 2)
        m_animation->SetPosition(Engine::Vec2(float(m_elapsed) * kSlidePerMs, 0.0f));
    m_elapsed += int32_t(_dtMs);
    if (m_phase == 0 && m_elapsed >= kSlideMs)
        m_phase = 1;
    // Not an else branch: the frame that reaches 200 ms already enters the shrink. At 300 ms f is
    // 0.25 and the scale 0.75; the cap at 1 keeps a long frame from making the scale negative.
    if (m_phase == 1) {
        const float f = std::min(float(m_elapsed - kSlideMs) / float(kShrinkMs), 1.0f);
        m_animation->SetScale(1.0f - f);
        if (f >= 1.0f) {
            m_phase = 2;
            m_alive = false;
        }
    }
    return m_alive;
}

void LavaTriggerEffect::SetPosition(const Engine::Vec2& _position)
{
    m_node->SetPosition(_position);
}

void LavaTriggerEffect::SetRotation(float _angle)
{
    m_node->SetRotation(GameHelper::RotationFromAngle(m_baseRotation + _angle));
}

} // namespace Kelvane::Fizzgrove
