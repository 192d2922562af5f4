/*
 * Keeps a drawer child, a content rectangle and the node's extents in step for one texture region.
 * The constructors take the size from the drawer's local rectangle unless one is given, and
 * cropping is added on first use through four shared inset values.
 */
#include "source/gui/Image.h"

#include "engine/Animation/ValueGenerator.h"
#include "engine/Drawers/TextureDrawer.h"
#include "engine/Drawers/UVCropper.h"
#include "engine/Graphics/Texture.h"
#include "engine/Graphics/TextureRegion.h"
#include "engine/Drawers/WidgetDrawer.h"

namespace Kelvane::Fizzgrove {

using Engine::Rect;
using Engine::TextureDrawer;
using Engine::Vec2;

namespace {

TextureDrawer* MakeDrawer(uint32_t _textureId, bool _stretch)
{
    if (_stretch)
        return TextureDrawer::Create(_textureId);
    return TextureDrawer::CreateFitted(_textureId, 2.0f);
}

// Only the width and height survive: a rectangle from 10 to 50 across gives a centred box 40 wide.
Rect CentredBox(const Rect& _rect)
{
    return CentredRect(_rect.maxX - _rect.minX, _rect.maxY - _rect.minY);
}

} // namespace

Image::Image(uint32_t _textureId) : Widget(Engine::String()), m_drawer(MakeDrawer(_textureId, false))
{
    AddChildFirst(m_drawer);
    SetRectAndExtents(TextureDrawer::GetLocalRect(m_drawer));
    m_drawer->SetRect(m_rect);
}

Image::Image(const Engine::String& _name, const Vec2& _position, const Vec2& _scale, uint32_t _textureId,
             const Vec2& _size, bool _flipV, bool _flipH, bool _stretch)
    : Widget(_name), m_drawer(MakeDrawer(_textureId, _stretch))
{
    AddChildFirst(m_drawer);
    SetPosition(_position);
    // Mirroring is a negative node scale. The rectangle below uses the unsigned scale, so its
    // minimum stays below its maximum: -50 to 50 at scale 2, flipped, gives a node scale of -2 and
    // a rectangle from -100 to 100.
    SetScale(Engine::Vec3(_flipH ? -_scale.x : _scale.x, _flipV ? -_scale.y : _scale.y, 1.0f));
    const Rect local = TextureDrawer::GetLocalRect(m_drawer);
    m_rect = Rect{local.minX * _scale.x, local.minY * _scale.y, local.maxX * _scale.x, local.maxY * _scale.y};
    Node::SetExtents(CentredBox(m_rect));
    // One non-zero component is enough to replace both, so a size of (50, 0) has no height.
    if (_size.x != 0.0f || _size.y != 0.0f) {
        Widget::SetSize(_size);
        m_rect = CentredRect(_size.x, _size.y);
        m_drawer->SetRect(m_rect);
    }
}

// Leaves the drawer alone; callers that need it to follow set its rectangle afterwards.
void Image::SetRectAndExtents(const Rect& _rect)
{
    m_rect = _rect;
    Node::SetExtents(CentredBox(_rect));
}

void Image::SetRect(const Rect& _rect)
{
    m_rect = _rect;
    m_drawer->SetRect(_rect);
}

void Image::SetTexture(uint32_t _textureId, bool _resize)
{
    m_drawer->SetTextureId(_textureId);
    // Without a resize the content rectangle and extents stay those of the earlier texture.
    if (!_resize)
        return;
    SetRectAndExtents(TextureDrawer::GetLocalRect(m_drawer));
    m_drawer->SetRect(m_rect);
}

void Image::SetSize(const Vec2& _size)
{
    Widget::SetSize(_size);
    m_drawer->SetRect(CentredRect(_size.x, _size.y));
}

void Image::EnableCropping()
{
    // Values of mode From, advanced every frame, from 0.
    m_cropMinX = new Engine::ValueF32();
    m_cropMinY = new Engine::ValueF32();
    m_cropMaxX = new Engine::ValueF32();
    m_cropMaxY = new Engine::ValueF32();
    Engine::UVCropper::Attach(m_drawer, m_cropMinX.Get(), m_cropMinY.Get(), m_cropMaxX.Get(), m_cropMaxY.Get());
}

void Image::SetCropRight(float _pixels)
{
    if (!IsCropping())
        EnableCropping();
    Engine::TextureRegion* region = m_drawer->GetRegion();
    Engine::Texture* texture = region ? region->GetTexture() : nullptr;
    if (!texture)
        return; // nothing drawn to crop yet
    // In a turned region the image's right edge lies along the texture's vertical axis, so both
    // the shift and the inset come from Y.
    const bool turned = region->m_rotated;
    // Each shift step doubles the inset: 10 pixels at a shift of 1 become 20.
    const int shift = turned ? texture->GetUVShiftY() : texture->GetUVShiftX();
    (turned ? m_cropMaxY : m_cropMaxX)->m_from = _pixels * float(1 << shift);
    // Shown at once, not only from the cropper's next update.
    m_drawer->SetUVInsetMax(Vec2(m_cropMaxX->m_from, m_cropMaxY->m_from));
    m_drawer->UpdateUVs(true);
}

} // namespace Kelvane::Fizzgrove
