/*
 * Plays animations on numbered tracks and cross-fades between them. Each track holds its newest
 * entry, and mixingFrom links lead from there to the older entries still fading out. Setting an
 * animation puts a new entry at the head of that chain, updating moves the times on and cuts off
 * finished mixes, and applying poses the skeleton from the chain without changing any entry.
 * Functions that change entries queue events as they go and deliver them as their last step, once
 * the tracks are consistent again.
 */
#include "platform/skeletal/AnimationState.h"

#include "platform/skeletal/AnimationStateData.h"
#include "platform/skeletal/ErrorLog.h"
#include "platform/skeletal/SkeletonData.h"

#include <algorithm>
#include <cmath>

namespace {

// The host can write tracksCount itself, so it is brought into the range of the list: 5 with three
// tracks gives 3, and -1 gives 0.
int LiveTracks(const spAnimationState& _state)
{
    return std::clamp(_state.tracksCount, 0, static_cast<int>(_state.tracks.size()));
}

// Ends an entry and every entry it mixes out of: each gets its end and dispose events once.
void EndChain(spAnimationState& _state, spTrackEntry* _entry)
{
    while (_entry != nullptr)
    {
        // Read before the link is cleared, or the rest of the chain would be lost.
        spTrackEntry* from = _entry->mixingFrom;
        _entry->mixingFrom = nullptr;
        // Entries are detached here but not deleted, because the queued events still point to
        // them.
        if (!_entry->ended)
        {
            _entry->ended = true;
            _state.events.Add(SP_ANIMATION_END, _entry);
            _state.events.Add(SP_ANIMATION_DISPOSE, _entry);
        }
        _entry = from;
    }
}

// Whether the step from _before to the entry's track time finished a play of its animation:
// a loop at each multiple of its end (every step when it lasts no time), otherwise once.
bool CompletedPlay(spTrackEntry& _entry, float _before)
{
    const float end = _entry.animationEnd;
    // With an end of 2, a step from 3.9 to 4.1 passes from play 1 to play 2 and counts. A long
    // step over several ends still reports one completion.
    if (_entry.loop)
        return end <= 0.0f || std::floor(_entry.trackTime / end) > std::floor(_before / end);
    if (_entry.completed || _entry.trackTime < end)
        return false;
    // Remembered so that later updates past the end, or the host moving trackTime back, do not
    // report completion again.
    _entry.completed = true;
    return true;
}

// Deletes the chain directly and queues nothing; the link has to be read before its entry is
// freed.
void DisposeChain(spTrackEntry* _entry)
{
    while (_entry != nullptr)
    {
        spTrackEntry* from = _entry->mixingFrom;
        delete _entry;
        _entry = from;
    }
}

} // namespace

spAnimationState* spAnimationState_create(spAnimationStateData* _data)
{
    auto* state = new spAnimationState();
    // The state only refers to this data and does not delete it, so it must stay alive as long as
    // animations are set.
    state->data = _data;
    return state;
}

void spAnimationState_dispose(spAnimationState* _state)
{
    if (_state == nullptr)
        return;
    // Goes over the whole list and not just the live tracks, so entries above a lowered
    // tracksCount are freed as well.
    for (spTrackEntry* entry : _state->tracks)
        DisposeChain(entry);
    delete _state;
}

void spAnimationState_update(spAnimationState* _state, float _deltaTime)
{
    const float step = std::isfinite(_deltaTime) && _deltaTime > 0.0f ? _deltaTime : 0.0f;
    // Comes before anything below can end an entry, so entries ended in this update are not yet
    // among those handled here.
    _state->events.FreeDisposed();
    const int count = LiveTracks(*_state);
    for (int i = 0; i < count; ++i)
    {
        spTrackEntry* current = _state->tracks[i];
        if (current == nullptr)
            continue;
        // An entry starts on its first update and not when it is set, which gives the caller time
        // to put a listener on it.
        if (!current->started)
        {
            current->started = true;
            _state->events.Add(SP_ANIMATION_START, current);
        }
        // Taken after any change the host made to trackTime, so a jump between updates is not
        // counted as time played through.
        const float before = current->trackTime;
        current->trackTime += step;
        if (CompletedPlay(*current, before))
            _state->events.Add(SP_ANIMATION_COMPLETE, current);
        for (spTrackEntry* entry = current; entry != nullptr; entry = entry->mixingFrom)
        {
            // The current entry has already moved on above. Older ones keep playing while they
            // fade, but report no completions.
            if (entry != current)
                entry->trackTime += step;
            if (entry->mixingFrom == nullptr)
                continue;
            entry->mixTime += step;
            // With a mixDuration of 0.25 and steps of 0.125, the second step finishes the mix.
            // Everything older then ends together, even entries whose own mix was not done.
            if (entry->mixTime >= entry->mixDuration)
            {
                EndChain(*_state, entry->mixingFrom);
                // Clearing the link also ends the walk, so it does not go on into entries that
                // have just ended.
                entry->mixingFrom = nullptr;
            }
        }
    }
    // Delivery waits until the loop is over, since a listener may set or clear tracks and so
    // change the list being walked.
    _state->events.Deliver(_state);
}

void spAnimationState_apply(spAnimationState* _state, spSkeleton* _skeleton)
{
    const int count = LiveTracks(*_state);
    std::vector<spTrackEntry*> chain;
    for (int i = 0; i < count; ++i)
    {
        chain.clear();
        for (spTrackEntry* entry = _state->tracks[i]; entry != nullptr; entry = entry->mixingFrom)
            chain.push_back(entry);
        // Oldest first: each newer entry blends over what the older ones posed.
        for (auto entry = chain.rbegin(); entry != chain.rend(); ++entry)
        {
            const spTrackEntry& e = **entry;
            // An entry with nothing to mix out of poses at full strength; a mixTime of 0.05 in a
            // mixDuration of 0.2 gives 0.25.
            float alpha = 1.0f;
            if (e.mixingFrom != nullptr && e.mixDuration > 0.0f)
                alpha = std::min(1.0f, e.mixTime / e.mixDuration);
            spAnimation_apply(e.animation, _skeleton, e.trackTime, e.loop, alpha);
        }
    }
}

spTrackEntry* spAnimationState_setAnimationByName(spAnimationState* _state, int _trackIndex,
                                                  const char* _animationName, int _loop)
{
    spAnimation* animation = spSkeletonData_findAnimation(_state->data->skeletonData, _animationName);
    if (animation == nullptr)
    {
        // A null name is shown as empty text, because a null pointer cannot be appended to a
        // string.
        skeletal::LogError("animation state",
                           std::string("no animation named \"") + (_animationName ? _animationName : "") + "\"");
        return nullptr;
    }
    return spAnimationState_setAnimation(_state, _trackIndex, animation, _loop);
}

spTrackEntry* spAnimationState_setAnimation(spAnimationState* _state, int _trackIndex, spAnimation* _animation,
                                            int _loop)
{
    if (_animation == nullptr || _trackIndex < 0 || _trackIndex >= kSpMaxTracks)
        return nullptr;
    // The count only grows here. If the host lowered it from 5 to 1, setting track 2 makes it 3,
    // and track 1 is live again with whatever entry it kept.
    const std::size_t needed = static_cast<std::size_t>(std::max(_trackIndex + 1, _state->tracksCount));
    if (_state->tracks.size() < needed)
        _state->tracks.resize(needed, nullptr);
    _state->tracksCount = static_cast<int>(needed);

    auto* entry = new spTrackEntry();
    entry->animation = _animation;
    entry->trackIndex = _trackIndex;
    entry->loop = _loop != 0;
    entry->animationEnd = _animation->duration;

    spTrackEntry* old = _state->tracks[_trackIndex];
    if (old != nullptr)
    {
        // Queued ahead of a possible end, so the old entry's events read interrupt, end, dispose.
        _state->events.Add(SP_ANIMATION_INTERRUPT, old);
        entry->mixDuration = spAnimationStateData_getMix(_state->data, old->animation, _animation);
        // The old entry keeps its own mixingFrom, so a fade cut short goes on underneath the new
        // one.
        if (entry->mixDuration > 0.0f)
            entry->mixingFrom = old;
        else
            EndChain(*_state, old);
    }
    // Stored before delivery, so a listener asking for the current entry gets the new one.
    _state->tracks[_trackIndex] = entry;
    _state->events.Deliver(_state);
    return entry;
}

void spAnimationState_clearTrack(spAnimationState* _state, int _trackIndex)
{
    // Checked against the list and not tracksCount, so a track above a lowered count can still be
    // cleared.
    if (_trackIndex < 0 || _trackIndex >= static_cast<int>(_state->tracks.size()))
        return;
    spTrackEntry* entry = _state->tracks[_trackIndex];
    _state->tracks[_trackIndex] = nullptr;
    EndChain(*_state, entry);
    _state->events.Deliver(_state);
}

void spAnimationState_clearTracks(spAnimationState* _state)
{
    std::vector<spTrackEntry*> tracks;
    // The state's list is emptied before any event goes out, so an animation set by a listener
    // lands in a fresh list and is not cleared with the old ones.
    tracks.swap(_state->tracks);
    _state->tracksCount = 0;
    for (spTrackEntry* entry : tracks)
        EndChain(*_state, entry);
    _state->events.Deliver(_state);
}

spTrackEntry* spAnimationState_getCurrent(spAnimationState* _state, int _trackIndex)
{
    if (_trackIndex < 0 || _trackIndex >= static_cast<int>(_state->tracks.size()))
        return nullptr;
    // Null for a track that has no entry.
    return _state->tracks[_trackIndex];
}
