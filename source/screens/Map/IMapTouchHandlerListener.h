#pragma once
#include "engine/Core/Vector.h"

namespace Kelvane::Fizzgrove {

// Who takes the map's touches; each answer says whether the touch was consumed.
// Positions are screen points.
class IMapTouchHandlerListener {
public:
    virtual ~IMapTouchHandlerListener() = default;
    virtual bool OnTouchBegin(const Engine::Vec2& _position) = 0;
    virtual bool OnTouchMove(const Engine::Vec2& _position) = 0;
    virtual bool OnTouchEnd(const Engine::Vec2& _position) = 0;
    virtual bool OnTwoTouchBegin(const Engine::Vec2& _first, const Engine::Vec2& _second) = 0;
    virtual bool OnTwoTouchMove(const Engine::Vec2& _first, const Engine::Vec2& _second) = 0;
    virtual bool OnTwoTouchEnd() = 0;
};

} // namespace Kelvane::Fizzgrove
