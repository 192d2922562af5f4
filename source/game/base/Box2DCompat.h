#pragma once
#include <box2d/box2d.h>

#include <cstdint>

// The level code calls Box2D in its 2.x shape; the calls whose form changed in
// 2.4 (user data held as a pointer-sized number, two-sided edges set by name,
// bodies enabled rather than active)
// go through here, so that the rest of the game never spells them out.
namespace Kelvane::Fizzgrove::Box2DCompat {

inline void SetUserData(b2FixtureDef& _definition, void* _data)
{
    _definition.userData.pointer = reinterpret_cast<uintptr_t>(_data);
}

inline void* GetUserData(b2Fixture* _fixture)
{
    return reinterpret_cast<void*>(_fixture->GetUserData().pointer);
}

// A body that is off takes part in nothing (2.x called it active, 2.4 enabled).
inline void SetBodyActive(b2Body* _body, bool _active)
{
    _body->SetEnabled(_active);
}

inline bool IsBodyActive(const b2Body* _body)
{
    return _body->IsEnabled();
}

inline void SetEdge(b2EdgeShape& _shape, const b2Vec2& _v1, const b2Vec2& _v2)
{
    _shape.SetTwoSided(_v1, _v2);
}

} // namespace Kelvane::Fizzgrove::Box2DCompat
