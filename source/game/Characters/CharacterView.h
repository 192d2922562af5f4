#pragma once

#include "engine/Core/Class.h"
#include "engine/Core/SharedPtr.h"
#include "engine/Core/String.h"
#include "engine/Core/Vector.h"
#include "engine/Scenegraph/Node.h"
#include "engine/Signals/Signal.h"

#include <cstdint>

namespace Kelvane::Fizzgrove {

class BubbleSpawner;
class CharacterAnimationManager;
class CharacterAudio;
class CharacterFlashPlayerNode;

// The base of the bird views: a root node at the bird's place under the level's parent
// node, the animation group manager that animates the bird (timelines, or a skeleton where
// the bird has one and "show_spine_birds" is on), its skins, and the idle time that makes
// a bird left alone for 5 s play Bored. A subclass constructor ends with Init.
class CharacterView : public Engine::Object {
    KELVANE_CLASS(CharacterView, Engine::Object)

public:
    // Bored follows an animation that ends after this long without another group.
    static constexpr uint32_t kBoredAfterMs = 5000;

    CharacterView(Engine::Node* _parent, const Engine::Vec2& _position);
    ~CharacterView() override;
    CharacterView(const CharacterView&) = delete;
    CharacterView& operator=(const CharacterView&) = delete;

    // Plays a random entry of the group unless that group is playing already; SuckInAir
    // and HoldAir take the entry of the current index. Any group but Idle restarts the
    // idle time.
    virtual void PlayAnimation(int32_t _group, int32_t _mode, int32_t _parameter);
    virtual void ApplyFurywingSkin() {}
    virtual void SetUpAccessories(int32_t /*_background*/) {}
    virtual void RegisterAnimations() = 0;
    virtual void SpareHook() {}
    virtual void OnAnimationPlayed(int32_t /*_group*/) {}
    // The default: a timeline manager on the root node.
    virtual CharacterAnimationManager* CreateAnimationManager();
    // New objects the caller owns; a view may make no spawner.
    virtual BubbleSpawner* CreateBubbleSpawner() = 0;
    virtual CharacterAudio* CreateCharacterAudio() = 0;

    void Init(int32_t _background);
    void Update(uint32_t _dtMs) { m_idleTime += _dtMs; }
    // Skeletons only: the skin becomes current, the old one previous.
    void SetSkin(const Engine::String& _name);
    // Swaps back to the previous skin, when there is one.
    void RestorePreviousSkin();
    void Detach();
    Engine::Vec2 GetWorldPosition();
    bool HasGroup(int32_t _group) const;

    CharacterAnimationManager* GetAnimationManager() const { return m_manager; }
    Engine::Node* GetRoot() const { return m_root.Get(); }
    Engine::Node* GetParent() const { return m_parent; }
    bool UsesTimelineAnimations() const { return m_useTimelineAnimations; }
    const Engine::String& GetSkin() const { return m_skin; }
    uint32_t GetIdleTime() const { return m_idleTime; }

    // Emitted with the animation's node when a ScrollComplete ends.
    Crosslane_Legacy::Signal<CharacterFlashPlayerNode*> m_scrollCompleteSignal;
    // Emitted with the group of every animation that ends.
    Crosslane_Legacy::Signal<int32_t> m_animationFinishedSignal;

protected:
    void OnAnimationFinished(CharacterFlashPlayerNode* _node, int32_t _group);

    Engine::Node* m_parent;
    Engine::SharedPtr<Engine::Node> m_root;
    CharacterAnimationManager* m_manager = nullptr;
    Engine::String m_skin;
    Engine::String m_previousSkin;
    uint32_t m_idleTime = 0;
    bool m_useTimelineAnimations;
};

} // namespace Kelvane::Fizzgrove
