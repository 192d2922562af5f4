#pragma once
#include "engine/Scenegraph/Node.h"

#include <cstdint>
#include <string>

namespace Kelvane::Engine {

class SpineGroup;
class SpineObject;

// A board bubble shown as a skeleton of a group, with a small play-state machine: -1 new, 0 idle,
// 1 looping, 2 asked to finish, 3 finished. The game's critter bubbles derive from it.
class SpineBubble : public Node {
    KELVANE_CLASS(SpineBubble, Node)

public:
    enum eState : int32_t { kNew = -1, kIdle = 0, kLooping = 1, kFinishing = 2, kFinished = 3 };

    // _group, made by the game's skeleton factory, holds the skeleton under _skeletonKey and
    // becomes the bubble's first child.
    SpineBubble(SpineGroup* _group, const std::string& _skeletonKey);

    bool Update() override;
    virtual void PlayAnimation(int32_t _number, int32_t _plays);
    virtual void OnLoopStarted() {}
    virtual void OnFinished() {}
    virtual void OnLooping() {}
    virtual int32_t GetLoopAnimationIndex() = 0;

    void SetState(int32_t _state);
    int32_t GetState() const { return m_state; }
    bool IsFinished() const { return m_state == kFinished; }
    SpineGroup* GetGroup() const { return m_group; }

private:
    // Null once the bubble has finished, or when the group lacks the key.
    SpineObject* GetSkeleton() const;
    void Finish();

    SpineGroup* m_group;
    std::string m_skeletonKey;
    int32_t m_state = kNew;
};

} // namespace Kelvane::Engine
