/*
 * Plays pre-built timeline nodes by group, keeping at most one entry current under the parent
 * node. AddAnimation builds each node through the factory with its group as listener, so an ended
 * timeline travels from node to group, through NotifyAnimationFinished, and out by the finished
 * signal. PlayGroup draws an entry and hands it to PlayIndexInGroup, which first takes the
 * previous node off the parent. The node factory must be set before the first AddAnimation unless
 * a subclass overrides CreateAnimationNode.
 */
#pragma once

#include "engine/Collections/Map.h"
#include "engine/Core/Log.h"
#include "engine/Core/Random.h"
#include "engine/Scenegraph/Node.h"
#include "engine/Timeline/FlashAnimationData.h"
#include "engine/Timeline/FlashPlayer.h"
#include "source/audio/AudioManager.h"
#include "source/game/Characters/AnimationGroup.h"
#include "source/game/Characters/IAnimationGroupManager.h"
#include "source/game/Characters/LoadedTimeline.h"
#include "source/state/PlayerActivityLog.h"

#include <string>

namespace Kelvane::Fizzgrove {

// The timeline implementation: every entry is a node made at registration (playing, in no
// scene); playing an entry hangs its node last under the parent and restarts it, and the
// entry stays current after its timeline has ended.
template <typename T>
class AnimationGroupManagerFlash : public IAnimationGroupManager<T> {
public:
    using typename IAnimationGroupManager<T>::FinishedSignal;
    using typename IAnimationGroupManager<T>::NodeFactory;
    using Animation = typename AnimationGroup<T>::Animation;

    static constexpr const char* kNotLoaded = "ANIMATION NOT LOADED CANNOT PROCEED";

    explicit AnimationGroupManagerFlash(Engine::Node* _parent) : m_parent(_parent) {}
    // An earlier RemoveAll by the owner does no harm: the second run finds nothing current and no
    // groups.
    ~AnimationGroupManagerFlash() override { RemoveAll(); }

    void SetNodeFactory(const NodeFactory& _factory) override { m_nodeFactory = _factory; }
    void SetSkin(const Engine::String&) override {}
    void Refresh() override {}

    void PlayGroup(int32_t _group, int32_t _mode, int32_t _param) override
    {
        AnimationGroup<T>* group = FindGroup(_group);
        // An unknown or empty group is ignored before the draw, so the random range is never
        // empty, and what was playing goes on.
        if (group == nullptr || group->GetCount() == 0)
            return;
        // Which of the group plays is looks only: its draw stays off the rules' stream, whose
        // draws must not hang on how many frames an animation takes.
        const int32_t position = Engine::CosmeticRandomRange(0, int32_t(group->GetCount()));
        PlayIndexInGroup(_group, group->GetAnimation(uint32_t(position))->m_index, _mode, _param);
    }

    void PlayIndexInGroup(int32_t _group, int32_t _index, int32_t _mode, int32_t _param) override
    {
        AnimationGroup<T>* group = FindGroup(_group);
        if (group == nullptr)
            return;
        // Both checks come before the stop, so a bad request leaves the current animation
        // untouched. In a group of 3 the valid indices are 0 to 2.
        if (_index < 0 || uint32_t(_index) >= group->GetCount()) {
            const std::string text = "animation group " + std::to_string(_group) + " has no entry " +
                                     std::to_string(_index) + "; nothing is played";
            Engine::LogError(text.c_str());
            return;
        }
        StopCurrentAnimation();
        m_current = group->GetAnimation(uint32_t(_index));
        m_currentGroup = _group;
        m_currentSoundId = m_current->m_soundId;
        T* node = m_current->m_node.Get();
        // An entry without a node still becomes current and may still sound, but IsPlaying then
        // reports false.
        if (node != nullptr) {
            m_parent->AddChild(node);
            node->Play(_mode, _param, 0.0f);
        }
        // A character above the top of the screen stays quiet.
        if (m_currentSoundId != -1 && m_parent->GetWorldTransform().GetTranslation().y > 0.0f)
            AudioManager::GetInstance().PlaySound(m_currentSoundId, false, 0, 1);
    }

    void Stop() override { StopCurrentAnimation(); }

    bool AddAnimation(int32_t _group, uint32_t _id, int32_t _soundId) override
    {
        AnimationGroup<T>* group = FindGroup(_group);
        if (group == nullptr) {
            group = new AnimationGroup<T>(_group);
            m_groups.Insert(uint32_t(_group), group);
            // Connected only when the group is created; connecting for each entry would report one
            // end several times.
            group->m_finishedSignal.Connect({this, &AnimationGroupManagerFlash::NotifyAnimationFinished});
        }
        // Logged before the lookup, so the id is already on record if the missing timeline raises
        // the fatal error.
        LogActivity(("Anim Load - Anim Asset ID: " + std::to_string(_id)).c_str());
        Engine::FlashAnimationData* data = GetLoadedTimeline(_id);
        if (data == nullptr)
            Engine::FatalError(kNotLoaded);
        return group->AddAnimation(CreateAnimationNode(data, group), _soundId);
    }

    void SetCurrentAnimationPosition(const Engine::Vec2& _position) override
    {
        if (T* node = GetCurrentAnimation())
            node->SetPosition(_position);
    }

    void FlipCurrentAnimation() override
    {
        // Sets the mirrored scale rather than toggling it: a second call leaves the node mirrored,
        // and any other scale on the node is replaced. Nothing in this class restores it, so the
        // entry is still mirrored when played again.
        if (T* node = GetCurrentAnimation())
            node->SetScale(Engine::Vec3(-1.0f, 1.0f, 1.0f));
    }

    void NotifyAnimationFinished(T* _node, int32_t _group) override { m_finishedSignal.Emit(_node, _group); }

    void StopCurrentAnimation() override
    {
        if (m_current == nullptr)
            return;
        // The node is removed only while it hangs under this parent; one that has been moved
        // elsewhere is left there.
        if (T* node = m_current->m_node.Get(); node != nullptr && node->GetParent() == m_parent.Get())
            m_parent->RemoveChild(node);
        m_current = nullptr;
        m_currentGroup = -1;
        m_currentSoundId = -1;
    }

    void RemoveAll() override
    {
        // Must come first: m_current points at an entry that its group deletes, so deleting the
        // groups before this would leave it dangling.
        StopCurrentAnimation();
        m_groups.DeleteAll();
    }

    bool HasGroup(int32_t _group) const override { return m_groups.ContainsKey(uint32_t(_group)); }

    bool IsPlaying() const override
    {
        const T* node = GetCurrentAnimation();
        // An ended entry stays current, so having a current group is not enough; the node's player
        // has to be asked.
        return m_currentGroup != -1 && node != nullptr && node->GetPlayer() != nullptr && node->GetPlayer()->IsPlaying();
    }

    bool IsGroupPlaying(int32_t _group) const override { return GetCurrentGroup() == _group && IsPlaying(); }
    T* GetCurrentAnimation() const override { return m_current != nullptr ? m_current->m_node.Get() : nullptr; }
    int32_t GetCurrentGroup() const override { return m_currentGroup; }
    // Gives 0 when nothing is current, which is also the first entry's index; GetCurrentGroup
    // tells the two apart with -1.
    int32_t GetCurrentIndex() const override { return m_current != nullptr ? m_current->m_index : 0; }
    FinishedSignal& GetAnimationFinishedSignal() override { return m_finishedSignal; }
    // The entries registered for the group.
    uint32_t GetEntryCount(int32_t _group) const
    {
        const AnimationGroup<T>* group = FindGroup(_group);
        return group != nullptr ? group->GetCount() : 0;
    }

    // The node for one animation, through the factory.
    virtual T* CreateAnimationNode(Engine::FlashAnimationData* _data, Engine::FlashPlayerNode::IAnimationListener* _listener)
    {
        return m_nodeFactory(_data, _listener);
    }

private:
    AnimationGroup<T>* FindGroup(int32_t _group) const
    {
        // Null stands for a group that was never registered; callers test for it. The key is cast
        // here just as AddAnimation casts it, so both reach the same slot.
        AnimationGroup<T>* group = nullptr;
        m_groups.TryGetValue(uint32_t(_group), group);
        return group;
    }

    Engine::SharedPtr<Engine::Node> m_parent;
    // Borrowed from the group that owns the entry. Entries are allocated singly, so adding more to
    // the group does not move this one.
    Animation* m_current = nullptr;
    NodeFactory m_nodeFactory;
    int32_t m_currentGroup = -1;
    int32_t m_currentSoundId = -1;
    Engine::Map<uint32_t, AnimationGroup<T>*> m_groups;
    FinishedSignal m_finishedSignal;
};

} // namespace Kelvane::Fizzgrove
