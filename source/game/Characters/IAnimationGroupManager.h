#pragma once

#include "engine/Core/String.h"
#include "engine/Core/Vector.h"
#include "engine/Signals/Delegate.h"
#include "engine/Signals/Signal.h"
#include "engine/TimelineNodes/FlashPlayerNode.h"

#include <cstdint>

namespace Kelvane::Fizzgrove {

// Plays a character's animations by group: a group is the set of alternatives registered
// under one eAnimation value, and playing it picks one at random. Two implementations:
// timeline animations as scene nodes of type T, and numbered animations of one skeleton.
template <typename T>
class IAnimationGroupManager {
public:
    // Emitted with the node (null for a skeleton) and the group when an animation ends.
    using FinishedSignal = Crosslane_Legacy::Signal<T*, int32_t>;
    // Makes the node of one timeline animation, with its end listener.
    using NodeFactory =
        Crosslane_Legacy::Delegate<T*, Engine::FlashAnimationData*, Engine::FlashPlayerNode::IAnimationListener*>;

    virtual ~IAnimationGroupManager() = default;
    virtual void SetNodeFactory(const NodeFactory& _factory) = 0;
    virtual void SetSkin(const Engine::String& _name) = 0;
    virtual void Refresh() = 0;
    // A random entry of the group.
    virtual void PlayGroup(int32_t _group, int32_t _mode, int32_t _param) = 0;
    // _mode and _param: the timeline play mode and its parameter; a skeleton loops while
    // _param is not 1.
    virtual void PlayIndexInGroup(int32_t _group, int32_t _index, int32_t _mode, int32_t _param) = 0;
    virtual void Stop() = 0;
    // One more entry for the group: a timeline asset id, or a skeleton's animation index.
    virtual bool AddAnimation(int32_t _group, uint32_t _id, int32_t _soundId) = 0;
    virtual void SetCurrentAnimationPosition(const Engine::Vec2& _position) = 0;
    virtual void FlipCurrentAnimation() = 0;
    virtual void NotifyAnimationFinished(T* _node, int32_t _group) = 0;
    virtual void StopCurrentAnimation() = 0;
    virtual void RemoveAll() = 0;
    virtual bool HasGroup(int32_t _group) const = 0;
    virtual bool IsPlaying() const = 0;
    virtual bool IsGroupPlaying(int32_t _group) const = 0;
    virtual T* GetCurrentAnimation() const = 0;
    virtual int32_t GetCurrentGroup() const = 0;
    virtual int32_t GetCurrentIndex() const = 0;
    virtual FinishedSignal& GetAnimationFinishedSignal() = 0;
};

} // namespace Kelvane::Fizzgrove
