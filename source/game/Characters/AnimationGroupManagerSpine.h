/*
 * Plays numbered animations of a single skeleton, choosing among the entries registered under a
 * group id. AddAnimation only records numbers and sounds; PlayGroup draws an index, and
 * PlayIndexInGroup records it as current and starts the skeleton with a callback that emits the
 * finished signal. There is no node per entry, so listeners receive null for the node. The current
 * group, index and sound describe the last request, not what the skeleton is doing, because
 * stopping clears them without touching the skeleton.
 */
#pragma once

#include "engine/Core/Log.h"
#include "engine/Core/Random.h"
#include "engine/Spine/SpineGroup.h"
#include "engine/Spine/SpineObject.h"
#include "source/audio/AudioManager.h"
#include "source/game/Characters/IAnimationGroupManager.h"

#include <map>
#include <string>
#include <vector>

namespace Kelvane::Fizzgrove {

// The skeletal implementation: the entries are animation numbers of one skeleton that a
// skeleton group holds. A group or an index that does not exist, and the timeline-only
// operations, are programming errors.
template <typename T>
class AnimationGroupManagerSpine : public IAnimationGroupManager<T> {
public:
    using typename IAnimationGroupManager<T>::FinishedSignal;
    using typename IAnimationGroupManager<T>::NodeFactory;

    static constexpr const char* kNoGroup = "AnimationGroupManagerSpine<T>::PlayGroup - Group didn't exist!";
    static constexpr const char* kNoIndex =
        "AnimationGroupManagerSpine<T>::PlayIndexInGroup - Index didn't exist for Group!";
    static constexpr const char* kNoPosition =
        "AnimationGroupManagerSpine<T>::SetCurrentAnimationPosition(const Vec2& _position) - Not Supported Method!";
    static constexpr const char* kNoNode = "AnimationGroupManagerSpine<T>::GetCurrentAnimation() - Not Supported Method!";

    // The skeleton is the one _parent holds under _skeletonName.
    AnimationGroupManagerSpine(Engine::SpineGroup* _parent, const std::string& _skeletonName)
        : m_parent(_parent), m_skeleton(_parent->GetSkeleton(_skeletonName))
    {
    }
    ~AnimationGroupManagerSpine() override { RemoveAll(); }

    void SetNodeFactory(const NodeFactory&) override {}

    void SetSkin(const Engine::String& _name) override
    {
        if (m_skeleton != nullptr)
            m_skeleton->SetSkin(_name.CStr());
    }

    void Refresh() override {}

    void PlayGroup(int32_t _group, int32_t _mode, int32_t _param) override
    {
        // The code after this check dereferences the iterator, so it relies on FatalError not
        // returning. A registered group has at least one entry, which keeps the draw's range from
        // being empty.
        const auto found = m_groups.find(_group);
        if (found == m_groups.end())
            Engine::FatalError(kNoGroup);
        // Which of the group plays is looks only: off the rules' stream.
        const int32_t position = Engine::CosmeticRandomRange(0, int32_t(found->second.size()));
        PlayIndexInGroup(_group, position, _mode, _param);
    }

    void PlayIndexInGroup(int32_t _group, int32_t _index, int32_t /*_mode*/, int32_t _param) override
    {
        const auto found = m_groups.find(_group);
        // Unlike PlayGroup, an unregistered group is ignored here and the current record stays as
        // it was.
        if (found == m_groups.end())
            return;
        if (_index < 0 || size_t(_index) >= found->second.size())
            Engine::FatalError(kNoIndex);
        StopCurrentAnimation();
        const Entry& entry = found->second[size_t(_index)];
        m_currentIndex = _index;
        m_currentGroup = _group;
        m_currentSoundId = entry.soundId;
        // The callback holds this and reads m_currentGroup when it fires, not when the animation
        // starts, so the id reported is the one current at that moment. Without a skeleton nothing
        // plays and no end is reported, though the request is still recorded and its sound may
        // play.
        if (m_skeleton != nullptr)
            m_skeleton->PlayAnimation(entry.animation, _param, [this] { NotifyAnimationFinished(nullptr, m_currentGroup); });
        if (m_currentSoundId != -1 && m_parent->GetWorldTransform().GetTranslation().y > 0.0f)
            AudioManager::GetInstance().PlaySound(m_currentSoundId, false, 0, 1);
    }

    void Stop() override { StopCurrentAnimation(); }

    bool AddAnimation(int32_t _group, uint32_t _id, int32_t _soundId) override
    {
        // The first entry for an id creates its group. Entries keep the order of registration, and
        // that order is the index PlayIndexInGroup takes; duplicates are kept as separate entries.
        m_groups[_group].push_back(Entry{int32_t(_id), _soundId});
        return true;
    }

    void SetCurrentAnimationPosition(const Engine::Vec2&) override { Engine::FatalError(kNoPosition); }
    void FlipCurrentAnimation() override { Engine::FatalError(kNoPosition); }
    void NotifyAnimationFinished(T* _node, int32_t _group) override { m_finishedSignal.Emit(_node, _group); }

    // The skeleton plays on; only the record of what was asked for goes.
    void StopCurrentAnimation() override
    {
        m_currentIndex = -1;
        m_currentGroup = -1;
        m_currentSoundId = -1;
    }

    void RemoveAll() override
    {
        StopCurrentAnimation();
        m_groups.clear();
        // The callbacks given to PlayAnimation hold this, and the skeleton belongs to the parent
        // group, which may outlive this object; they have to go before it does.
        if (m_skeleton != nullptr)
            m_skeleton->ClearCallbacks();
    }

    bool HasGroup(int32_t _group) const override { return m_groups.count(_group) != 0; }
    // Asks the skeleton itself, so this can still be true after Stop, while GetCurrentGroup
    // already gives -1. IsGroupPlaying compares the group as well, so a stopped group 3 no longer
    // counts as playing.
    bool IsPlaying() const override { return m_skeleton != nullptr && m_skeleton->IsPlaying(); }
    bool IsGroupPlaying(int32_t _group) const override { return GetCurrentGroup() == _group && IsPlaying(); }
    T* GetCurrentAnimation() const override { Engine::FatalError(kNoNode); }
    int32_t GetCurrentGroup() const override { return m_currentGroup; }
    // Gives -1 when nothing is current, where the timeline implementation gives 0.
    int32_t GetCurrentIndex() const override { return m_currentIndex; }
    FinishedSignal& GetAnimationFinishedSignal() override { return m_finishedSignal; }

    Engine::SpineObject* GetSkeleton() const { return m_skeleton; }
    // The entries registered for the group.
    uint32_t GetEntryCount(int32_t _group) const
    {
        const auto found = m_groups.find(_group);
        return found != m_groups.end() ? uint32_t(found->second.size()) : 0;
    }

private:
    struct Entry {
        // The number handed to the skeleton's PlayAnimation, converted from the unsigned id given
        // at registration.
        int32_t animation;
        // Played when the entry starts; -1 for none.
        int32_t soundId;
    };

    Engine::SharedPtr<Engine::SpineGroup> m_parent;
    // Borrowed from the parent group and may be null, so each use tests it; m_parent holds the
    // group.
    Engine::SpineObject* m_skeleton;
    int32_t m_currentIndex = -1;
    int32_t m_currentGroup = -1;
    int32_t m_currentSoundId = -1;
    std::map<int32_t, std::vector<Entry>> m_groups;
    FinishedSignal m_finishedSignal;
};

} // namespace Kelvane::Fizzgrove
