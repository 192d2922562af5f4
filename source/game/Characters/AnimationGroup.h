#pragma once

#include "engine/Collections/Array.h"
#include "engine/Core/SharedPtr.h"
#include "engine/Signals/Signal.h"
#include "engine/TimelineNodes/FlashPlayerNode.h"

#include <cstdint>

namespace Kelvane::Fizzgrove {

// The alternative timeline animations registered under one group id (one eAnimation value
// of a character); the manager plays one of them at random. The group is the listener of
// its nodes and reports each end with its id.
template <typename T>
class AnimationGroup : public Engine::FlashPlayerNode::IAnimationListener {
public:
    struct Animation {
        // The entry holds one reference.
        Engine::SharedPtr<T> m_node;
        // Played when the entry starts; -1 for none.
        int32_t m_soundId;
        // The entry's place in the group.
        int32_t m_index;
    };

    explicit AnimationGroup(int32_t _groupId) : m_groupId(_groupId) {}
    ~AnimationGroup() override
    {
        for (Animation* entry : m_animations)
            delete entry;
    }
    AnimationGroup(const AnimationGroup&) = delete;
    AnimationGroup& operator=(const AnimationGroup&) = delete;

    // Appends an entry for the node (which may be null); always true.
    bool AddAnimation(T* _node, int32_t _soundId)
    {
        return m_animations.Add(new Animation{Engine::SharedPtr<T>(_node), _soundId, int32_t(m_animations.GetCount())});
    }

    void OnAnimationFinished(Engine::FlashPlayerNode* _node) override
    {
        m_finishedSignal.Emit(static_cast<T*>(_node), m_groupId);
    }

    int32_t GetGroupId() const { return m_groupId; }
    uint32_t GetCount() const { return m_animations.GetCount(); }
    Animation* GetAnimation(uint32_t _index) const { return m_animations[_index]; }

    Crosslane_Legacy::Signal<T*, int32_t> m_finishedSignal;

private:
    Engine::Array<Animation*> m_animations;
    int32_t m_groupId;
};

} // namespace Kelvane::Fizzgrove
