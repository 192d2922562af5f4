/*
 * Implements the steps that play a child sequence and those that scale or move a node. A transform
 * step gives its base class a graph built from the description's ease, duration and end values.
 * Each update advances that graph and then calls Apply, which writes the current value to the node
 * without a null check.
 */
#include "engine/Sequences/SequenceSteps.h"

#include "engine/Scenegraph/Node.h"
#include "engine/Sequences/Sequence.h"

namespace Kelvane::UIFramework {

NestedSequenceStep::NestedSequenceStep(const SequenceStepDesc& _desc, Sequence* _child)
    : BaseSequenceStep(_desc), m_child(_child)
{
}

NestedSequenceStep::~NestedSequenceStep()
{
    // The child's destructor deletes its own steps, so nested sequences are freed level by level.
    delete m_child;
}

void NestedSequenceStep::Update(float _dt)
{
    // The first update starts the child and already spends this frame's time on it. Updating again
    // after the child is done would replay it, so the caller must stop at IsDone, as Sequence does
    // by dropping the step.
    if (!m_child->IsPlaying())
        m_child->Play();
    m_child->Update(_dt);
}

bool NestedSequenceStep::IsDone() const
{
    return !m_child->IsPlaying();
}

KelvaneScaleSequenceStep::KelvaneScaleSequenceStep(const TransformStepDesc& _desc, Engine::Node* _target)
    : TransformSequenceStep(_desc, FloatGraph(_desc.easeId, _desc.duration, _desc.from, _desc.to)), m_target(_target)
{
}

void KelvaneScaleSequenceStep::Apply()
{
    m_target->SetScale(Value());
}

KelvaneTranslationSequenceStep::KelvaneTranslationSequenceStep(const Vec2TransformStepDesc& _desc,
                                                               Engine::Node* _target)
    : TransformSequenceStep(_desc, Vector2Graph(_desc.easeId, _desc.duration, _desc.from, _desc.to))
    , m_target(_target)
{
}

void KelvaneTranslationSequenceStep::Apply()
{
    m_target->SetPosition(Value());
}

KelvaneBezierTranslationSequenceStep::KelvaneBezierTranslationSequenceStep(const Vec2TransformStepDesc& _desc,
                                                                           Engine::Node* _target)
    : TransformSequenceStep(_desc, KelvaneVec2BezierGraph(_desc.easeId, _desc.duration, _desc.from, _desc.to))
    , m_target(_target)
{
}

void KelvaneBezierTranslationSequenceStep::Apply()
{
    m_target->SetPosition(Value());
}

} // namespace Kelvane::UIFramework
