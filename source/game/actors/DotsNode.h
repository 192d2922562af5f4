#pragma once
#include "engine/Core/Colour.h"
#include "engine/Core/SharedPtr.h"
#include "engine/Core/Vector.h"
#include "engine/Scenegraph/ColouredQuad.h"
#include "engine/Scenegraph/Node.h"
#include "engine/Scenegraph/PositionTween.h"

#include <cstdint>
#include <vector>

namespace Kelvane::Fizzgrove {

// The aim line's row of dots: plain squares of one colour, each placed and
// turned by the line that owns the node. The node scrolls along the path by
// its tween. Dots past the last one placed are hidden, never deleted.
class DotsNode : public Engine::Node {
    KELVANE_CLASS(DotsNode, Node)

public:
    DotsNode();

    // 0 plain, 1 and 2 the long-aim looks.
    int32_t GetStyle() const { return m_style; }
    void SetStyle(int32_t _style) { m_style = _style; }
    void SetColour(const Engine::Colour& _colour);
    const Engine::Colour& GetColour() const { return m_colour; }

    // Dot _index (made when new) shows at the position, turned by _rotation radians.
    void SetDot(uint32_t _index, const Engine::Vec2& _position, float _rotation);
    // Hides every dot from _index on.
    void HideFrom(uint32_t _index);
    // The dots shown, and where dot _index stands.
    uint32_t GetDotCount() const { return m_shown; }
    Engine::Vec2 GetDotPosition(uint32_t _index) const;

    Engine::PositionTween& GetTween() { return m_tween; }

private:
    int32_t m_style = 0;
    Engine::Colour m_colour{uint8_t(255), uint8_t(255), uint8_t(255), uint8_t(255)};
    std::vector<Engine::SharedPtr<Engine::ColouredQuad>> m_dots;
    uint32_t m_shown = 0;
    Engine::PositionTween m_tween;
};

} // namespace Kelvane::Fizzgrove
