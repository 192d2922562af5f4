#include "engine/Spine/SpineAnimSequenceStep.h"

#include "engine/Spine/SpineObject.h"

namespace Kelvane::UIFramework {

KelvaneSpineAnimSequenceStep::KelvaneSpineAnimSequenceStep(const SequenceStepDesc& _desc,
                                                           Engine::SpineObject* _target, int32_t _animation)
    : BaseSequenceStep(_desc), m_target(_target), m_animation(_animation)
{
}

void KelvaneSpineAnimSequenceStep::Update(float /*_dt*/)
{
    if (m_started || m_target->IsPlaying())
        return;
    m_target->PlayAnimation(m_animation, 1, nullptr);
    m_started = true;
}

bool KelvaneSpineAnimSequenceStep::IsDone() const
{
    // Done only after its own animation has played: an animation that was already running when
    // the step began is waited out, not taken for this one.
    if (!m_done)
        m_done = m_started && !m_target->IsPlaying();
    return m_done;
}

} // namespace Kelvane::UIFramework
