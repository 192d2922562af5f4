/*
 * Keeps a growing pool of dot drawers and hands out their looks from a repeating list of colours.
 * SetBubble fills that list and repaints the existing dots, ShiftDots moves the looks one dot
 * along, and SetDot places a dot with the look its caller supplies. A look is a texture and a
 * tint, taken by calling NextTexture and NextTint once each per dot. The two share one position in
 * the colour list, and the mode decides which of them advances it.
 */
#include "source/game/base/DotsNode.h"

#include "engine/Core/Random.h"
#include "engine/Drawers/TextureDrawer.h"
#include "source/common/ArtScale.h"

namespace Kelvane::Fizzgrove {

namespace {

// Each first-frame id starts a run of this many consecutive texture ids, so a frame from 0 to 3 is
// simply added to it.
constexpr uint32_t kFramesPerColour = 4;
constexpr uint32_t kOtherColourFrames = 0x32119383;

struct ColourLook {
    int32_t colour;
    uint32_t nextFrameFirst;
    uint32_t randomFrameFirst;
    Engine::Colour tint;
};

const ColourLook kLooks[] = {
    {2, 0x6E6CB8F9, 0x6F140786, Engine::Colour(0.0f, 0.533f, 0.8f)},
    {3, 0xBE2E81B2, 0x7BABFD7F, Engine::Colour(0.353f, 0.702f, 0.0f)},
    {6, 0x5EAB2637, 0xA8DDA1C4, Engine::Colour(0.702f, 0.071f, 0.702f)},
    {7, 0xB6BF77A4, 0x1C356E71, Engine::Colour(1.0f, 0.2f, 0.266f)},
    {8, 0x8156DEBF, 0x7D80A64C, Engine::Colour(1.0f, 0.749f, 0.0f)},
};

const Engine::Colour kNoTint(uint8_t(255), uint8_t(255), uint8_t(255), uint8_t(255));

const ColourLook* FindLook(int32_t _colour)
{
    for (const ColourLook& look : kLooks) {
        if (look.colour == _colour)
            return &look;
    }
    return nullptr;
}

} // namespace

DotsNode::DotsNode() : m_tween(std::make_unique<Engine::PositionTween>(nullptr)) {}

DotsNode::~DotsNode()
{
    // Detaches the drawers while the dot list still exists, so none is left naming this node as
    // its parent.
    HideFrom(0);
}

void DotsNode::SetDot(uint32_t _index, const Engine::Vec2& _position, uint32_t _textureId,
                      const Engine::Colour& _colour, const Engine::Quaternion& _rotation, float _scale)
{
    // The pool grows only at its end, so it has no gaps and every entry below its size has a
    // drawer.
    if (_index > m_dots.size())
        return;
    if (_index == m_dots.size()) {
        auto dot = std::make_unique<SingleDot>();
        dot->textureId = _textureId;
        dot->drawer = Engine::SharedPtr<Engine::TextureDrawer>(
            Engine::TextureDrawer::Create(_textureId, kArtScale, 0, -1, false));
        m_dots.push_back(std::move(dot));
    }
    SingleDot& dot = *m_dots[_index];
    // Covers both a new dot and one that HideFrom detached; a dot already attached must not be
    // added as a child twice.
    if (!dot.attached) {
        dot.owner = this;
        dot.attached = true;
        AddChild(dot.drawer.Get());
    }
    dot.position = _position;
    dot.drawer->SetPosition(_position);
    dot.drawer->SetScale(_scale);
    SetDotLook(_index, _textureId, _colour);
    dot.rotation = _rotation;
    dot.drawer->SetRotation(_rotation);
}

void DotsNode::HideFrom(uint32_t _count)
{
    for (size_t i = _count; i < m_dots.size(); ++i) {
        SingleDot& dot = *m_dots[i];
        if (!dot.attached)
            continue;
        dot.drawer->RemoveFromParent();
        dot.attached = false;
        dot.owner = nullptr;
    }
}

DotsNode::SingleDot* DotsNode::GetDot(uint32_t _index)
{
    return _index < m_dots.size() ? m_dots[_index].get() : nullptr;
}

void DotsNode::SetDotLook(uint32_t _index, uint32_t _textureId, const Engine::Colour& _colour)
{
    SingleDot* dot = GetDot(_index);
    if (dot == nullptr)
        return;
    // The texture is exchanged only when it differs, so a dot that keeps its picture just takes
    // the new colour.
    if (dot->textureId != _textureId) {
        dot->textureId = _textureId;
        Engine::TextureDrawer::SetScaledTexture(dot->drawer.Get(), _textureId, kArtScale);
    }
    dot->colour = _colour;
    dot->drawer->SetColour(_colour);
}

void DotsNode::SetBubble(const BubbleBase::BubbleType& _bubble)
{
    switch (_bubble.kind) {
    case 6:
    case 7:
        // Colour 4 has no entry in kLooks, so every third dot of this cycle uses the
        // kOtherColourFrames pictures, or plain white in tinted mode.
        m_colours = {7, 8, 4};
        break;
    case 9:
    case 69:
        m_colours = {7, 8, 2, 6, 3};
        break;
    default:
        m_colours = {_bubble.colour};
        break;
    }
    m_colourIndex = 0;
    for (uint32_t i = 0; i < m_dots.size(); ++i) {
        const uint32_t texture = NextTexture();
        SetDotLook(i, texture, NextTint());
    }
}

void DotsNode::ShiftDots()
{
    // Runs from the last dot down so each look is copied before it is overwritten: with three
    // dots, 2 takes from 1, then 1 from 0. An empty or single-dot row skips the loop.
    for (size_t i = m_dots.size(); i-- > 1;)
        SetDotLook(uint32_t(i), m_dots[i - 1]->textureId, m_dots[i - 1]->colour);
    if (m_dots.empty())
        return;
    const uint32_t texture = NextTexture();
    SetDotLook(0, texture, NextTint());
}

int32_t DotsNode::NextColour()
{
    // The list must not be empty, which both callers check first. For {7, 8, 4} the results run 7,
    // 8, 4, 7 and so on.
    const int32_t colour = m_colours[m_colourIndex];
    m_colourIndex = (m_colourIndex + 1) % uint32_t(m_colours.size());
    return colour;
}

uint32_t DotsNode::NextTexture()
{
    // Before the first bubble there is no cycle: no picture rather than an index into nothing.
    if (m_colours.empty())
        return kNoTexture;
    // Returns without taking a colour, leaving that step to NextTint; in the other modes the step
    // is taken here and NextTint leaves the position alone.
    if (m_mode == eMode_Tinted)
        return kTintedTexture;
    const ColourLook* look = FindLook(NextColour());
    // The counter advances before use and SetBubble does not reset it, so the first frame in
    // next-frame mode is 1, followed by 2, 3 and 0.
    m_frameCounter = (m_frameCounter + 1) % int32_t(kFramesPerColour);
    const int32_t frame = m_mode == eMode_NextFrame ? m_frameCounter : Engine::CosmeticRandomRange(0, kFramesPerColour);
    if (look == nullptr)
        return kOtherColourFrames + uint32_t(frame);
    return (m_mode == eMode_NextFrame ? look->nextFrameFirst : look->randomFrameFirst) + uint32_t(frame);
}

Engine::Colour DotsNode::NextTint()
{
    if (m_mode != eMode_Tinted || m_colours.empty())
        return kNoTint;
    return TintOf(NextColour());
}

Engine::Colour DotsNode::TintOf(int32_t _colour)
{
    const ColourLook* look = FindLook(_colour);
    return look != nullptr ? look->tint : kNoTint;
}

} // namespace Kelvane::Fizzgrove
