#pragma once

#include "engine/Collections/ObjectArray.h"
#include "source/game/Characters/AnimationGroupManager.h"
#include "source/game/Characters/CharacterFlashPlayerNode.h"

namespace Kelvane::Fizzgrove {

// The animation group manager of a bird: its timeline nodes leave out the accessory layers
// listed here.
class CharacterAnimationManager : public AnimationGroupManager<CharacterFlashPlayerNode> {
public:
    CharacterAnimationManager(Engine::Node* _parent, int32_t _mode, const std::string& _skeletonName)
        : AnimationGroupManager(_parent, _mode, _skeletonName, 1.0f)
    {
    }

    // Listed once; only nodes made afterwards leave it out.
    void AddHiddenLayer(const Engine::String& _name);
    const Engine::ObjectArray<Engine::String>& GetHiddenLayers() const { return m_hiddenLayers; }

    CharacterFlashPlayerNode* CreateAnimationNode(Engine::FlashAnimationData* _data,
                                                  Engine::FlashPlayerNode::IAnimationListener* _listener) override;

private:
    Engine::ObjectArray<Engine::String> m_hiddenLayers;
};

} // namespace Kelvane::Fizzgrove
