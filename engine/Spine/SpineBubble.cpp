/*
 * Runs a bubble's skeleton through its play states. SetState acts on a requested state at once,
 * while Update moves a new bubble to idle, starts the loop at random, replays it when it is no
 * longer playing and completes a finishing bubble once its animation is over.
 */
#include "engine/Spine/SpineBubble.h"

#include "engine/Core/Random.h"
#include "engine/Spine/SpineGroup.h"
#include "engine/Spine/SpineObject.h"


namespace Kelvane::Engine {

SpineBubble::SpineBubble(SpineGroup* _group, const std::string& _skeletonKey)
    : m_group(_group), m_skeletonKey(_skeletonKey)
{
    AddChildFirst(m_group);
    m_group->SetVisible(true);
}

SpineObject* SpineBubble::GetSkeleton() const
{
    return m_group != nullptr ? m_group->GetSkeleton(m_skeletonKey) : nullptr;
}

void SpineBubble::PlayAnimation(int32_t _number, int32_t _plays)
{
    if (SpineObject* skeleton = GetSkeleton())
        skeleton->PlayAnimation(_number, _plays, nullptr);
}

void SpineBubble::Finish()
{
    // Set before the hook, so OnFinished sees a finished bubble that still has its group.
    m_state = kFinished;
    OnFinished();
    // The group stays a child; the bubble only stops driving it.
    m_group = nullptr;
    m_skeletonKey.clear();
}

void SpineBubble::SetState(int32_t _state)
{
    // Asking for the current state again does not restart the loop.
    if (_state == m_state)
        return;
    m_state = _state;
    if (_state == kFinished) {
        Finish();
    } else if (_state == kLooping) {
        PlayAnimation(GetLoopAnimationIndex(), 2);
        OnLoopStarted();
    }
}

bool SpineBubble::Update()
{
    switch (m_state) {
    case kNew:
        m_state = kIdle;
        break;
    case kIdle:
        if (CosmeticRandomRange(0, 5) == 0)
            SetState(kLooping);
        break;
    case kLooping:
        OnLooping();
        if (GetSkeleton() != nullptr && !GetSkeleton()->IsPlaying())
            PlayAnimation(GetLoopAnimationIndex(), 2);
        break;
    case kFinishing:
        // Without a skeleton there is nothing to wait for, so the bubble finishes at once.
        if (GetSkeleton() == nullptr || !GetSkeleton()->IsPlaying())
            Finish();
        break;
    default:
        break;
    }
    return true;
}

} // namespace Kelvane::Engine
