#pragma once
#include "engine/Sequences/SequenceSteps.h"

namespace Kelvane::Engine {
class SpineObject;
}

namespace Kelvane::UIFramework {

// A sequence step that waits until the skeleton's track 0 is idle, plays one animation once and
// is done when track 0 is idle again.
class KelvaneSpineAnimSequenceStep : public BaseSequenceStep {
public:
    KelvaneSpineAnimSequenceStep(const SequenceStepDesc& _desc, Engine::SpineObject* _target, int32_t _animation);

    void Update(float _dt) override;
    bool IsDone() const override;

private:
    Engine::SpineObject* m_target;
    int32_t m_animation;
    bool m_started = false;
    mutable bool m_done = false;
};

} // namespace Kelvane::UIFramework
