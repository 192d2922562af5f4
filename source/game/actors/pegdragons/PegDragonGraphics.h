#pragma once
#include "engine/Core/SharedPtr.h"
#include "engine/Core/Vector.h"
#include "engine/TimelineNodes/FlashPlayerNode.h"
#include "source/game/Characters/AnimationGroupManager.h"

#include <cstdint>

namespace Kelvane::Engine {
class Node;
class ParticleEffectSet;
}

namespace Kelvane::Fizzgrove {

// Draws one peg dragon: a timeline animation per dragon level with an idle
// loop, a bonk when a bubble bounces off its head (with a burst of head
// particles), a turn when it changes direction and a level change. Every other
// animation falls back to the idle loop when it ends. The mirroring follows the
// facing only when a turn ends (or a bonk cuts one short). The graphics hang
// under their parent layer only while shown.
class PegDragonGraphics {
public:
    enum eGroup : int32_t { kIdle = 0, kBonk = 1, kTurn = 2, kLevelChange = 3 };

    // Hidden and not yet attached; mode is the dragon's level, 0 to 2.
    PegDragonGraphics(Engine::Node* _parent, int32_t _mode);
    ~PegDragonGraphics();
    PegDragonGraphics(const PegDragonGraphics&) = delete;
    PegDragonGraphics& operator=(const PegDragonGraphics&) = delete;

    // Rebuilds the animations for the level look; plays the level change when it differs.
    void SetMode(int32_t _mode, bool _force);
    void SetVisible(bool _visible);
    // Moves shown graphics to the new layer, appended last.
    void SetParent(Engine::Node* _node);
    void SetPosition(const Engine::Vec2& _position);
    // 0 and the current facing change nothing; another value starts a turn.
    void SetFacing(float _x);
    void Bonk();
    // The nodes advance with the scene's own update.
    void Update(float /*_dtMs*/) {}

    int32_t GetMode() const { return m_mode; }
    int32_t GetCurrentGroup() const;
    bool IsAttached() const { return m_attached; }
    Engine::Node* GetRoot() const { return m_root.Get(); }
    Engine::Node* GetAnimationNode() const { return m_animationNode.Get(); }
    Engine::ParticleEffectSet* GetHeadBonk() const { return m_headBonk.Get(); }
    AnimationGroupManager<Engine::FlashPlayerNode>* GetAnimations() const { return m_animations; }

private:
    void PlayGroup(int32_t _group);
    void DeleteAnimations();
    void OnAnimationFinished(Engine::FlashPlayerNode* _node, int32_t _group);

    Engine::SharedPtr<Engine::ParticleEffectSet> m_headBonk;
    Engine::SharedPtr<Engine::Node> m_animationNode;
    Engine::Node* m_parent;
    AnimationGroupManager<Engine::FlashPlayerNode>* m_animations = nullptr;
    Engine::SharedPtr<Engine::Node> m_root;
    int32_t m_mode = 0;
    float m_facing = 1.0f;
    bool m_attached = false;
};

} // namespace Kelvane::Fizzgrove
