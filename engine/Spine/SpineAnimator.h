#pragma once
#include "platform/skeletal/EventQueue.h"

#include <functional>
#include <map>

struct spAnimationStateData;
struct spEvent;
struct spSkeleton;
struct spSkeletonData;
struct spTrackEntry;

namespace Kelvane::Engine {

// The animation half of a skeleton: plays animations by number (their order in the skeleton
// data) on tracks with a play count, and calls back once the plays have run out.
class SpineAnimator {
public:
    using Callback = std::function<void()>;

    struct CompletionRecord {
        Callback callback;
        int playsLeft;
    };

    SpineAnimator() = default;
    virtual ~SpineAnimator();
    SpineAnimator(const SpineAnimator&) = delete;
    SpineAnimator& operator=(const SpineAnimator&) = delete;

    void Init(spSkeletonData* _data, float _timeScale);

    // Replaces the animation of the highest track. Plays other than 1 loop; the callback runs
    // after the plays-th completion (the first one for plays of 0 or below) and the track stops.
    void PlayAnimation(int _number, int _plays, const Callback& _callback);
    // Layers the animation on a further track above the others.
    void PlayAnimationAdditive(int _number, int _plays, const Callback& _callback);
    // Track -1 is the next free track.
    void SetAnimation(const char* _name, int _track, int _plays, const Callback& _callback);
    // Forgets the entry's record; when it is still its track's current entry, clears that track
    // and lowers the track count.
    void StopEntry(spTrackEntry* _entry);

    void Update(spSkeleton* _skeleton, float _dt);
    // Track 0 is still inside its animation.
    bool IsPlaying() const;
    // Puts track 0 at the fraction _t (clamped to [0, 1]) of its animation.
    void SetProgress(float _t);
    void ClearAll();
    // Nothing is called back any more; the tracks play on and still stop when their plays run out.
    void ClearCallbacks();

    static void OnAnimationStateEvent(spAnimationState* _state, spEventType _type, spTrackEntry* _entry, spEvent* _event);

    int GetAnimationCount() const { return m_animationCount; }
    spAnimationState* GetState() const { return m_state; }
    // Records still waiting for their entries, over every animator.
    static size_t GetRegisteredCount();

protected:
    // Stops everything and frees the state; the owner of the skeleton data calls it before
    // letting the data go, since the state refers to its animations.
    void Shutdown();

private:
    // A valid number's name; a wrong number is a programming error and ends the process.
    const char* GetAnimationName(int _number) const;
    // Calls _visit on every entry this animator's state holds, mixing ones included.
    void ForEachEntry(const std::function<void(spTrackEntry*)>& _visit) const;
    static bool Unregister(spTrackEntry* _entry);

    spAnimationState* m_state = nullptr;
    spAnimationStateData* m_stateData = nullptr;
    int m_animationCount = -1;
    const char** m_animationNames = nullptr;
    float m_timeScale = 1.0f;

    static std::map<spTrackEntry*, CompletionRecord*> s_completions;
};

} // namespace Kelvane::Engine
