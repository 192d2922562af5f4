/*
 * Mirrors the card reported by AdNetwork::ShownCard() onto the screen and turns a touch that ends
 * on the close control into AdNetwork::CloseCard(). The node keeps no card state of its own:
 * Update and the touch handlers ask the network each time, and Update lays everything out again
 * from the current screen. Drawing and touch testing share closeRect, so the control reacts where
 * it is drawn.
 */
#include "zcs/ads/AdCardNode.h"

#include "engine/Core/Colour.h"
#include "engine/Scenegraph/ColouredQuad.h"
#include "platform/ads/AdNetwork.h"
#include "platform/device/Device.h"
#include "zcs/ads/OverlayImage.h"

#include <functional>

namespace zcs::ads {

namespace {

using Kelvane::Engine::Colour;
using Kelvane::Engine::Rect;
using Kelvane::Engine::Vec2;
using Kelvane::Platform::AdNetwork;

const Colour kCloseColour(uint8_t(255), uint8_t(255), uint8_t(255), uint8_t(255));
const Colour kCrossColour(uint8_t(30), uint8_t(30), uint8_t(30), uint8_t(255));
constexpr int32_t kNameSize = 3; // the largest

// Each network's card has a colour of its own, so a player can tell them apart.
Colour networkColour(const std::string& _network)
{
    // The remainders keep red in 40 to 99, green in 70 to 189 and blue in 120 to 239, so no
    // channel wraps and the card stays darker than the white close control. std::hash promises
    // equal results only within one run, so a colour may differ in the next.
    const std::size_t hash = std::hash<std::string>()(_network);
    return Colour(uint8_t(40 + hash % 60), uint8_t(70 + (hash >> 8) % 120), uint8_t(120 + (hash >> 16) % 120),
                  uint8_t(255));
}

struct Screen {
    float width;
    float height;
    float scale;
};

Screen screenPixels()
{
    const Kelvane::Platform::ScreenBounds bounds = Kelvane::Platform::GetMainScreen();
    // A scale of zero or less counts as 1, which keeps the card from shrinking to nothing. Bounds
    // of 390 by 844 at scale 3 give 1170 by 2532 pixels.
    const float scale = bounds.scale > 0.0f ? bounds.scale : 1.0f;
    return {bounds.width * scale, bounds.height * scale, scale};
}

} // namespace

AdCardNode::AdCardNode()
    : m_card(new Kelvane::Engine::ColouredQuad()),
      m_close(new Kelvane::Engine::ColouredQuad(kCloseColour)),
      m_cross(new Kelvane::Engine::ColouredQuad(kCrossColour)),
      m_name(new OverlayText(kNameSize))
{
    SetName("AdCard");
    // Back to front: the card fills the screen, and the cross lies inside the close square.
    AddChild(m_card);
    AddChild(m_close);
    AddChild(m_cross);
    AddChild(m_name);
}

// For a width of 1170 at scale 3 the size is 132 and the margin 24, so the control spans x 1014 to
// 1146 and y 24 to 156. The height is not needed, as the control hangs from the top.
Rect AdCardNode::closeRect(float _width, float /*_height*/, float _scale)
{
    const float size = kCloseSize * _scale;
    const float margin = kCloseMargin * _scale;
    return Rect{_width - margin - size, margin, _width - margin, margin + size};
}

bool AdCardNode::Update()
{
    const AdNetwork::Card* card = AdNetwork::ShownCard();
    SetVisible(card != nullptr);
    if (card != nullptr) {
        const Screen screen = screenPixels();
        SetExtents(Rect{0.0f, 0.0f, screen.width, screen.height});
        m_card->SetColour(networkColour(card->network));
        m_card->SetRect(0.0f, 0.0f, screen.width, screen.height);
        const Rect close = closeRect(screen.width, screen.height, screen.scale);
        m_close->SetRect(close.minX, close.minY, close.maxX, close.maxY);
        // The cross takes the middle third each way: a control 132 wide has an inset of 44.
        const float inset = (close.maxX - close.minX) / 3.0f;
        m_cross->SetRect(close.minX + inset, close.minY + inset, close.maxX - inset, close.maxY - inset);
        m_name->setText(card->network);
        m_name->setCentre(Vec2(screen.width / 2.0f, screen.height / 2.0f));
    }
    return Node::Update();
}

bool AdCardNode::HitTest(const Vec2& /*_local*/)
{
    return AdNetwork::ShownCard() != nullptr;
}

bool AdCardNode::OnTouchBegin(const Vec2& /*_touch*/, const Vec2& /*_local*/)
{
    return AdNetwork::ShownCard() != nullptr;
}

void AdCardNode::OnTouchEnd(const Vec2& _touch, const Vec2& /*_local*/, bool _cancelled)
{
    // The card may have gone since the touch began, so it is asked for again.
    if (_cancelled || AdNetwork::ShownCard() == nullptr)
        return;
    const Screen screen = screenPixels();
    const Rect close = closeRect(screen.width, screen.height, screen.scale);
    // Tested in screen pixels with _touch, not _local. The left and top edges count as inside, the
    // right and bottom ones do not.
    if (_touch.x >= close.minX && _touch.x < close.maxX && _touch.y >= close.minY && _touch.y < close.maxY)
        AdNetwork::CloseCard();
}

} // namespace zcs::ads
