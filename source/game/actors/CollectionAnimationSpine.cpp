/*
 * Shows a flying item as a skeleton group that the factory builds for the requesting class and
 * variant. The constructor hangs the group at the centre of the animation's node, so UpdateVisual
 * needs to pass on just the alpha.
 */
#include "source/game/actors/CollectionAnimationSpine.h"

#include "engine/Spine/SpineGroup.h"
#include "source/game/Characters/SpineObjectFactory.h"

namespace Kelvane::Fizzgrove {

CollectionAnimationSpine::CollectionAnimationSpine(const CellConverter& _converter, Engine::Node* _parent,
                                                   const CollectionAnimationSettings& _settings,
                                                   const Engine::Class* _requester, int32_t _variant)
    : CollectionAnimation(_converter, _parent, _settings), m_group(SpineGroupFactoryMethod(_requester, _variant))
{
    GetNode()->AddChild(m_group.Get());
    m_group->SetVisible(true);
    m_group->SetPosition(Engine::Vec3(0.0f, 0.0f, 0.0f));
}

CollectionAnimationSpine::~CollectionAnimationSpine()
{
    // Runs before the base destructor, so the node is still there to give up the group.
    if (m_group)
        GetNode()->RemoveChild(m_group.Get());
}

void CollectionAnimationSpine::UpdateVisual(const Engine::Vec2& /*_position*/, const Engine::Quaternion& /*_rotation*/,
                                            float /*_scale*/, float _alpha)
{
    m_group->SetVisible(true);
    m_group->SetAlpha(_alpha);
}

} // namespace Kelvane::Fizzgrove
