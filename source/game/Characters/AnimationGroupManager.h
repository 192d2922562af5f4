#pragma once

#include "engine/Core/Assert.h"
#include "engine/Spine/SpineGroup.h"
#include "source/game/Characters/AnimationGroupManagerFlash.h"
#include "source/game/Characters/AnimationGroupManagerSpine.h"

#include <string>
#include <type_traits>

namespace Kelvane::Fizzgrove {

// Owns the implementation a character animates with, timeline or skeletal, on the parent
// node it is given, and forwards the play requests to it. Characters register their
// groups on the implementation and then only ask for a group.
template <typename T>
class AnimationGroupManager {
public:
    enum eMode : int32_t { kTimeline = 0, kSkeletal = 1 };

    // Timeline: the nodes hang under _parent, which takes the uniform scale. Skeletal:
    // _parent is a skeleton group, shown, whose skeleton _skeletonName is animated.
    AnimationGroupManager(Engine::Node* _parent, int32_t _mode, const std::string& _skeletonName, float _scale)
        : m_parent(_parent), m_mode(_mode)
    {
        KELVANE_ASSERT(_mode == kTimeline || _mode == kSkeletal, "game/Characters/AnimationGroupManager");
        if (_mode == kTimeline) {
            auto* flash = new AnimationGroupManagerFlash<T>(_parent);
            flash->SetNodeFactory({this, &AnimationGroupManager::CreateAnimationNode});
            m_implementation = flash;
            _parent->SetScale(_scale);
        } else {
            auto* group = static_cast<Engine::SpineGroup*>(_parent);
            group->SetVisible(true);
            m_implementation = new AnimationGroupManagerSpine<T>(group, _skeletonName);
        }
        m_implementation->GetAnimationFinishedSignal().Connect({this, &AnimationGroupManager::OnAnimationFinished});
    }

    virtual ~AnimationGroupManager()
    {
        m_implementation->GetAnimationFinishedSignal().Disconnect({this, &AnimationGroupManager::OnAnimationFinished});
        m_implementation->RemoveAll();
        delete m_implementation;
    }
    AnimationGroupManager(const AnimationGroupManager&) = delete;
    AnimationGroupManager& operator=(const AnimationGroupManager&) = delete;

    virtual void PlayGroup(int32_t _group, int32_t _mode, int32_t _param)
    {
        m_implementation->PlayGroup(_group, _mode, _param);
    }
    virtual void PlayIndexInGroup(int32_t _group, int32_t _index, int32_t _mode, int32_t _param)
    {
        m_implementation->PlayIndexInGroup(_group, _index, _mode, _param);
    }
    virtual void OnAnimationFinished(T* /*_node*/, int32_t /*_group*/) {}
    // A timeline node playing in mode 1 at once; managers of other node types make their own.
    virtual T* CreateAnimationNode(Engine::FlashAnimationData* _data, Engine::FlashPlayerNode::IAnimationListener* _listener)
    {
        if constexpr (std::is_same_v<T, Engine::FlashPlayerNode>) {
            return new Engine::FlashPlayerNode(_data, Engine::kFlashOnceLoopingLayers, _listener, true);
        } else {
            KELVANE_ASSERT(false, "game/Characters/AnimationGroupManager");
            return nullptr;
        }
    }

    IAnimationGroupManager<T>* GetImplementation() const { return m_implementation; }
    Engine::Node* GetParent() const { return m_parent.Get(); }
    int32_t GetMode() const { return m_mode; }

private:
    IAnimationGroupManager<T>* m_implementation = nullptr;
    Engine::SharedPtr<Engine::Node> m_parent;
    int32_t m_mode;
};

} // namespace Kelvane::Fizzgrove
