/*
 * Plays animations on the tracks of one animation state and turns play counts into stops and
 * callbacks. Init builds the state, the play methods put an entry on a track and register a
 * completion record for it, and Update advances time and poses the skeleton. The runtime's events
 * return through the static listener, which finds the animator through the state's rendererObject
 * and the record through the entry. The records sit in one map shared by all animators, so a
 * record has to be taken out before its entry's memory goes.
 */
#include "engine/Spine/SpineAnimator.h"

#include "engine/Core/Log.h"
#include "platform/skeletal/AnimationState.h"
#include "platform/skeletal/AnimationStateData.h"
#include "platform/skeletal/SkeletonData.h"

#include <algorithm>

namespace Kelvane::Engine {

namespace {
constexpr const char* kNoAnimation = "SpineAnimator::PlayAnimation - Animation didn't exist!";
}

// Owns the records, keyed by entry address.
std::map<spTrackEntry*, SpineAnimator::CompletionRecord*> SpineAnimator::s_completions;

SpineAnimator::~SpineAnimator()
{
    Shutdown();
}

void SpineAnimator::Shutdown()
{
    // ClearAll comes first because it walks the state's tracks, and the state goes before the mix
    // data it was created with. The pointers are reset, so the destructor's call after an owner's
    // earlier Shutdown does nothing.
    if (m_state != nullptr) {
        ClearAll();
        spAnimationState_dispose(m_state);
        m_state = nullptr;
    }
    if (m_stateData != nullptr) {
        spAnimationStateData_dispose(m_stateData);
        m_stateData = nullptr;
    }
    delete[] m_animationNames;
    m_animationNames = nullptr;
    m_animationCount = -1;
}

void SpineAnimator::Init(spSkeletonData* _data, float _timeScale)
{
    m_timeScale = _timeScale;
    m_animationCount = static_cast<int>(_data->animations.size());
    m_animationNames = new const char*[m_animationCount];
    // The names are borrowed from the strings inside _data, so they are valid only as long as the
    // skeleton data lives.
    for (int i = 0; i < m_animationCount; ++i)
        m_animationNames[i] = _data->animations[i].name.c_str();
    m_stateData = spAnimationStateData_create(_data);
    // Animation changes blend over 0.5, except walk to rotate, which takes 0.2.
    m_stateData->defaultMix = 0.5f;
    spAnimationStateData_setMixByName(m_stateData, "walk", "rotate", 0.2f);
    m_state = spAnimationState_create(m_stateData);
}

const char* SpineAnimator::GetAnimationName(int _number) const
{
    // Before Init the count is -1, so no number passes. With three animations, 0 to 2 are valid.
    if (_number < 0 || _number >= m_animationCount)
        FatalError(kNoAnimation);
    return m_animationNames[_number];
}

void SpineAnimator::PlayAnimation(int _number, int _plays, const Callback& _callback)
{
    // An object whose files failed to load has logged why already and plays nothing.
    if (m_state == nullptr)
        return;
    const char* name = GetAnimationName(_number);
    // With two tracks in use, stopping the current entry of track 1 lowers the count to 1, so the
    // new animation lands on track 1 again. The replaced animation's callback is not run, since
    // its record is gone.
    if (m_state->tracksCount > 0)
        StopEntry(spAnimationState_getCurrent(m_state, m_state->tracksCount - 1));
    SetAnimation(name, -1, _plays, _callback);
}

void SpineAnimator::PlayAnimationAdditive(int _number, int _plays, const Callback& _callback)
{
    if (m_state == nullptr)
        return;
    SetAnimation(GetAnimationName(_number), -1, _plays, _callback);
}

void SpineAnimator::SetAnimation(const char* _name, int _track, int _plays, const Callback& _callback)
{
    if (m_state == nullptr)
        return;
    const int track = _track == -1 ? m_state->tracksCount : _track;
    // The last argument is the loop flag: one play gives 0, a single pass, while three plays give
    // 2, which counts as true.
    spTrackEntry* entry = spAnimationState_setAnimationByName(m_state, track, _name, _plays - 1);
    if (entry == nullptr)
        FatalError(kNoAnimation);
    entry->listener = &SpineAnimator::OnAnimationStateEvent;
    m_state->rendererObject = this;
    // A new key starts with a null record, so the delete does nothing; a record left under a
    // reused entry address is freed here.
    CompletionRecord*& record = s_completions[entry];
    delete record;
    record = new CompletionRecord{_callback, _plays};
}

bool SpineAnimator::Unregister(spTrackEntry* _entry)
{
    const auto found = s_completions.find(_entry);
    if (found == s_completions.end())
        return false;
    // The callback dies with the record, so a caller that still needs it must copy it first.
    delete found->second;
    s_completions.erase(found);
    return true;
}

void SpineAnimator::StopEntry(spTrackEntry* _entry)
{
    if (_entry == nullptr)
        return;
    Unregister(_entry);
    // An entry that another has replaced on its track (or that is mixing out) no longer owns
    // the track: clearing by index would remove its successor.
    if (spAnimationState_getCurrent(m_state, _entry->trackIndex) != _entry)
        return;
    spAnimationState_clearTrack(m_state, _entry->trackIndex);
    m_state->tracksCount = std::max(m_state->tracksCount - 1, 0);
}

void SpineAnimator::OnAnimationStateEvent(spAnimationState* _state, spEventType _type, spTrackEntry* _entry,
                                          spEvent* /*_event*/)
{
    auto* animator = static_cast<SpineAnimator*>(_state->rendererObject);
    // An entry without a record is ignored, so events raised after StopEntry has unregistered it
    // have no effect.
    const auto found = s_completions.find(_entry);
    if (found == s_completions.end() || animator == nullptr)
        return;
    switch (_type) {
    case SP_ANIMATION_COMPLETE: {
        // For three plays the count goes 2, 1, 0, and only the third completion gets past this
        // line.
        if (--found->second->playsLeft > 0)
            return;
        // Copied because StopEntry deletes the record. The call comes last, when the track is
        // already free, so the callback can start another animation.
        const Callback callback = found->second->callback;
        animator->StopEntry(_entry);
        if (callback)
            callback();
        return;
    }
    case SP_ANIMATION_END:
    case SP_ANIMATION_INTERRUPT:
        // An entry that is cut short is forgotten without calling back.
        animator->StopEntry(_entry);
        return;
    case SP_ANIMATION_DISPOSE:
        // The entry's memory goes soon: no record may outlive it.
        Unregister(_entry);
        return;
    case SP_ANIMATION_START:
        return;
    }
}

void SpineAnimator::Update(spSkeleton* _skeleton, float _dt)
{
    if (m_state == nullptr)
        return;
    spAnimationState_update(m_state, m_timeScale * _dt);
    spAnimationState_apply(m_state, _skeleton);
}

bool SpineAnimator::IsPlaying() const
{
    if (m_state == nullptr)
        return false;
    const spTrackEntry* entry = spAnimationState_getCurrent(m_state, 0);
    // Track time keeps growing through loops, so a looping entry counts as playing only during its
    // first pass.
    return entry != nullptr && entry->trackTime < entry->animationEnd;
}

void SpineAnimator::SetProgress(float _t)
{
    if (m_state == nullptr)
        return;
    spTrackEntry* entry = spAnimationState_getCurrent(m_state, 0);
    // A fraction of 0.5 in an animation of 2 seconds sets the time to 1. The pose follows when
    // Update next applies the state.
    if (entry != nullptr)
        entry->trackTime = std::clamp(_t, 0.0f, 1.0f) * entry->animation->duration;
}

// Starts at each track's current entry and follows mixingFrom to those it is still blending out
// of.
void SpineAnimator::ForEachEntry(const std::function<void(spTrackEntry*)>& _visit) const
{
    // Every stored track, also those above the track count, which still hold their entries.
    for (spTrackEntry* current : m_state->tracks)
        for (spTrackEntry* entry = current; entry != nullptr; entry = entry->mixingFrom)
            _visit(entry);
}

void SpineAnimator::ClearAll()
{
    if (m_state == nullptr)
        return;
    // The records go before the tracks, so events raised by the clearing find none and call
    // nothing back.
    ForEachEntry([](spTrackEntry* _entry) { Unregister(_entry); });
    spAnimationState_clearTracks(m_state);
}

void SpineAnimator::ClearCallbacks()
{
    if (m_state == nullptr)
        return;
    // The records stay, because playsLeft is still needed to stop the tracks; the listener skips
    // an empty callback.
    ForEachEntry([](spTrackEntry* _entry) {
        const auto found = s_completions.find(_entry);
        if (found != s_completions.end())
            found->second->callback = nullptr;
    });
}

size_t SpineAnimator::GetRegisteredCount()
{
    return s_completions.size();
}

} // namespace Kelvane::Engine
