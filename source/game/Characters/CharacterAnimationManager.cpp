/*
 * Gathers the accessory layer names without repeats and passes the whole list to each timeline
 * node as it is made, together with the listener for its animation.
 */
#include "source/game/Characters/CharacterAnimationManager.h"

namespace Kelvane::Fizzgrove {

void CharacterAnimationManager::AddHiddenLayer(const Engine::String& _name)
{
    if (!m_hiddenLayers.Contains(_name))
        m_hiddenLayers.Add(_name);
}

CharacterFlashPlayerNode* CharacterAnimationManager::CreateAnimationNode(
    Engine::FlashAnimationData* _data, Engine::FlashPlayerNode::IAnimationListener* _listener)
{
    return new CharacterFlashPlayerNode(_data, m_hiddenLayers, Engine::kFlashOnceLoopingLayers, _listener);
}

} // namespace Kelvane::Fizzgrove
