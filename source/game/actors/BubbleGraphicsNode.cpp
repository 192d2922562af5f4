/*
 * Draws a bubble as one disc hung from an inner root node. The outer node carries the position
 * plus the offset, the root carries the scale and the visibility callers ask for, and the disc has
 * a visibility of its own that follows the descriptor. SetBubble places the node, then hands over
 * to RebuildGraphics, which stores the gauge ratio and repaints when the descriptor has changed.
 */
#include "source/game/actors/BubbleGraphicsNode.h"

#include "engine/Drawers/TextureDrawer.h"
#include "engine/Scenegraph/ColouredPoly.h"
#include "source/game/PhysicsWorld.h"

#include <cmath>
#include <iterator>

namespace Kelvane::Fizzgrove {

using Engine::Colour;
using Engine::Vec2;

namespace {

constexpr int32_t kDiscPoints = 24;

constexpr Colour Rgb(uint8_t _r, uint8_t _g, uint8_t _b)
{
    return Colour(_r, _g, _b, uint8_t(255));
}

// Aqua, blue, green, orange, pink, purple, dud, yellow.
constexpr Colour kColours[] = {
    Rgb(0, 200, 210),   Rgb(40, 90, 230),  Rgb(60, 190, 60), Rgb(245, 140, 20),
    Rgb(240, 110, 190), Rgb(140, 60, 200), Rgb(215, 35, 35), Rgb(245, 220, 40),
};
constexpr Colour kSpecialColour = Rgb(150, 150, 150);

Colour ColourOf(const BubbleBase::BubbleType& _type)
{
    // Colours count from 1: colour 1 reads entry 0 (aqua) and colour 8 reads entry 7 (yellow),
    // while 0, 9 or a kind other than 1 falls through to grey.
    if (_type.kind == 1 && _type.colour >= 1 && _type.colour <= int32_t(std::size(kColours)))
        return kColours[_type.colour - 1];
    return kSpecialColour;
}

} // namespace

BubbleGraphicsNode::BubbleGraphicsNode(bool _useUIScale)
    : m_root(new Engine::Node())
    , m_disc(new Engine::ColouredPoly(kSpecialColour))
{
    for (int32_t i = 0; i < kDiscPoints; ++i) {
        const float angle = 6.2831853f * float(i) / float(kDiscPoints);
        m_disc->AddPoint(Vec2(std::cos(angle), std::sin(angle)) * kBubbleSizes[0]);
    }
    m_disc->SetVisible(false);
    m_root->AddChild(m_disc);
    m_root->SetScale(_useUIScale ? Engine::TextureDrawer::GetUIScale() : 1.0f);
    AddChild(m_root);
}

void BubbleGraphicsNode::SetBubble(const Vec2& _position, const BubbleBase::BubbleType& _type, bool /*_playAppear*/,
                                   float _strength, float _fullStrength)
{
    SetPosition(_position);
    // An empty descriptor moves the node but keeps the earlier picture, type and ratio. To blank
    // the disc, call RebuildGraphics with the empty type directly.
    if (!(_type == BubbleBase::kEmptyType))
        RebuildGraphics(_type, _strength, _fullStrength);
}

void BubbleGraphicsNode::RebuildGraphics(const BubbleBase::BubbleType& _type, float _strength, float _fullStrength)
{
    SetStrength(_strength, _fullStrength);
    // The gauge is stored before this test, so a strength change on the same bubble still counts
    // although the repaint is skipped.
    if (_type == m_type)
        return;
    m_type = _type;
    m_disc->SetColour(ColourOf(_type));
    m_disc->SetVisible(!(_type == BubbleBase::kEmptyType) && !BubbleBase::IsChildCellKind(_type));
}

void BubbleGraphicsNode::SetStrength(float _strength, float _fullStrength)
{
    // A full strength of zero gives 0 instead of a division by zero. The ratio is not clamped: 3
    // of 4 gives 0.75, 5 of 4 gives 1.25.
    m_strengthRatio = _fullStrength != 0.0f ? _strength / _fullStrength : 0.0f;
}

void BubbleGraphicsNode::SetPosition(const Vec2& _position)
{
    m_position = _position;
    // The base version is called by name because this class's own override would store the sum as
    // the new base position. With position (100, 50) and offset (0, -4) the node stands at (100,
    // 46), and GetBasePosition still returns (100, 50).
    Node::SetPosition(m_position + m_offset);
}

void BubbleGraphicsNode::SetVisible(bool _visible)
{
    // The root is switched, not the disc, so showing the node again does not reveal a disc that
    // its descriptor keeps hidden.
    m_root->SetVisible(_visible);
}

void BubbleGraphicsNode::SetOffset(const Vec2& _offset)
{
    m_offset = _offset;
    Node::SetPosition(m_position + m_offset);
}

void BubbleGraphicsNode::ResetOffset()
{
    SetOffset(Vec2(0.0f, 0.0f));
}

} // namespace Kelvane::Fizzgrove
