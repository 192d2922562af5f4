#pragma once

#include "platform/skeletal/EventQueue.h"

#include <vector>

struct spAnimation;
struct spAnimationStateData;
struct spEvent; // key-frame events: this runtime has none, listeners always receive null
struct spSkeleton;

using spAnimationStateListener = void (*)(spAnimationState* _state, spEventType _type, spTrackEntry* _entry,
                                          spEvent* _event);

// One animation playing on a track.
struct spTrackEntry
{
    spAnimation* animation = nullptr;
    int trackIndex = 0;
    bool loop = false;
    float trackTime = 0.0f;    // seconds played; the host may move it
    float animationEnd = 0.0f; // the animation's duration
    spTrackEntry* mixingFrom = nullptr; // the entry this one blends out of, or null
    float mixTime = 0.0f;
    float mixDuration = 0.0f;
    spAnimationStateListener listener = nullptr;
    void* rendererObject = nullptr; // free for the host

    // Kept by the runtime so each event reaches the entry once.
    bool started = false;
    bool completed = false; // a non-looping entry has had its complete event
    bool ended = false;
};

// Tracks of entries applied in index order, higher tracks over lower ones.
struct spAnimationState
{
    spAnimationState() = default;
    spAnimationState(const spAnimationState&) = delete;
    spAnimationState& operator=(const spAnimationState&) = delete;

    spAnimationStateData* data = nullptr;
    // Tracks [0, tracksCount) are updated and applied; the host may lower tracksCount, the runtime
    // raises it when an entry is set above it. tracks.size() is never below tracksCount.
    std::vector<spTrackEntry*> tracks;
    int tracksCount = 0;
    void* rendererObject = nullptr; // free for the host
    skeletal::EventQueue events;
};

inline constexpr int kSpMaxTracks = 1024;

spAnimationState* spAnimationState_create(spAnimationStateData* _data);
// Frees the state and every entry without events; never call it from a listener.
void spAnimationState_dispose(spAnimationState* _state);
// Advances every track by _deltaTime seconds (negative or not finite counts as 0): completions,
// finished mixes and their events.
void spAnimationState_update(spAnimationState* _state, float _deltaTime);
// Poses the skeleton from the tracks, lowest first; an entry mixing out of another blends over it
// by mixTime / mixDuration.
void spAnimationState_apply(spAnimationState* _state, spSkeleton* _skeleton);
// Sets an animation on a track (0 to kSpMaxTracks - 1), replacing its entry: the old entry is
// interrupted and mixes out over the state data's mix duration (ends at once when that is 0).
// Null, with an error logged for an unknown name, when the animation or track is not valid.
spTrackEntry* spAnimationState_setAnimationByName(spAnimationState* _state, int _trackIndex,
                                                  const char* _animationName, int _loop);
spTrackEntry* spAnimationState_setAnimation(spAnimationState* _state, int _trackIndex, spAnimation* _animation,
                                            int _loop);
// Ends a track's entry and everything it mixes out of; tracksCount stays.
void spAnimationState_clearTrack(spAnimationState* _state, int _trackIndex);
// Ends every entry and sets tracksCount to 0.
void spAnimationState_clearTracks(spAnimationState* _state);
spTrackEntry* spAnimationState_getCurrent(spAnimationState* _state, int _trackIndex);
