#pragma once

#include "engine/Core/SharedPtr.h"
#include "source/game/actors/CollectionAnimation.h"

namespace Kelvane::Engine {
class Class;
class SpineGroup;
}

namespace Kelvane::Fizzgrove {

// A collection animation whose flying item is a skeleton group the skeleton factory builds
// for the requesting class (critters, birds, pigs); the group rides on the animation's node
// and takes its alpha.
class CollectionAnimationSpine : public CollectionAnimation {
public:
    CollectionAnimationSpine(const CellConverter& _converter, Engine::Node* _parent,
                             const CollectionAnimationSettings& _settings, const Engine::Class* _requester,
                             int32_t _variant);
    ~CollectionAnimationSpine() override;

    void UpdateVisual(const Engine::Vec2& _position, const Engine::Quaternion& _rotation, float _scale,
                      float _alpha) override;

    Engine::SpineGroup* GetGroup() const { return m_group.Get(); }

private:
    Engine::SharedPtr<Engine::SpineGroup> m_group;
};

} // namespace Kelvane::Fizzgrove
