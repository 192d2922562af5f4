/*
 * Plays a list of steps by moving a cursor along it. An update first starts the steps whose turn
 * has come, then advances the running ones and drops those that are done. The step list owns the
 * steps and the active list only borrows them, so Clear empties both together.
 */
#include "engine/Sequences/Sequence.h"

#include "engine/Sequences/SequenceSteps.h"

namespace Kelvane::UIFramework {

Sequence::~Sequence()
{
    Clear();
}

void Sequence::AddStep(BaseSequenceStep* _step)
{
    m_steps.Add(_step);
}

void Sequence::Activate(uint32_t _index)
{
    m_active.Add(m_steps[_index]);
    m_cursor = _index;
}

void Sequence::SetState(int32_t _state)
{
    // Play on a sequence that is already playing ends here, so it does not restart.
    if (_state == m_state)
        return;
    m_state = _state;
    if (_state != kSequencePlaying)
        return;
    m_active.Clear();
    if (m_steps.GetCount() == 0)
        m_state = kSequenceDone;
    else
        Activate(0);
}

void Sequence::Update(float _dt)
{
    if (m_state != kSequencePlaying)
        return;
    for (uint32_t i = m_cursor + 1; i < m_steps.GetCount(); ++i) {
        const int32_t start = m_steps[i]->GetStart();
        // Only the step directly before is asked, even while earlier ones still run.
        if (start == kStepWithPrevious || (start == kStepAfterPrevious && m_steps[i - 1]->IsDone()))
            Activate(i);
        else
            break;
    }
    for (uint32_t i = 0; i < m_active.GetCount();) {
        BaseSequenceStep* step = m_active[i];
        step->Update(_dt);
        // After a removal index i holds another step, so i must not advance.
        if (step->IsDone())
            m_active.RemoveAt(i);
        else
            ++i;
    }
    // A step held back keeps the cursor short of the end, so the sequence goes on playing with
    // nothing active.
    if (m_active.GetCount() == 0 && m_cursor + 1 >= m_steps.GetCount())
        m_state = kSequenceDone;
}

void Sequence::Clear()
{
    m_state = kSequenceDone;
    for (BaseSequenceStep* step : m_steps)
        delete step;
    m_steps.Clear();
    m_active.Clear();
    m_cursor = 0;
}

} // namespace Kelvane::UIFramework
