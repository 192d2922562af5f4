/*
 * Turns touches into a pressed look and a click, for a button drawn by two textures or by a
 * composite dialog. Both constructors measure the face and pass it to FitFace, which settles the
 * rectangle that HitTest and the extents use. A touch then runs through begin, move and end,
 * sharing the pressed flag: sliding off clears it, and an end without it does nothing. Image
 * buttons have both drawers and no face, composite ones the reverse, and several methods tell the
 * kinds apart by that.
 */
#include "source/gui/Button.h"

#include "engine/Animation/ValueDrivers.h"
#include "engine/Animation/ValueGenerator.h"
#include "engine/Core/Assert.h"
#include "engine/Drawers/TextureDrawer.h"
#include "source/gui/Dialog.h"
#include "source/gui/TextLabel.h"

namespace Kelvane::Fizzgrove {

using Engine::Rect;
using Engine::TextureDrawer;
using Engine::Vec2;
using Engine::Vec3;

// Null until set, which OnTouchEnd checks, so clicks work silently without an audio hook.
void (*Button::s_playSound)(int32_t) = nullptr;

namespace {

// The first child of _parent that is a T; null when none is.
template <typename T>
T* FirstChildOf(Engine::Node* _parent)
{
    for (Engine::Node* child = _parent->GetFirstChild(); child; child = child->GetNextSibling()) {
        if (Engine::IsInstanceOf<T>(child))
            return static_cast<T*>(child);
    }
    return nullptr;
}

// Gives the same rectangle to the texture drawers at every depth below the node, not just to its
// direct children.
void SetDrawerRects(Engine::Node* _node, const Rect& _rect)
{
    for (Engine::Node* child = _node->GetFirstChild(); child; child = child->GetNextSibling()) {
        if (Engine::IsInstanceOf<TextureDrawer>(child))
            static_cast<TextureDrawer*>(child)->SetRect(_rect);
        SetDrawerRects(child, _rect);
    }
}

TextureDrawer* MakeFaceDrawer(uint32_t _texture, const Vec2& _faceScale)
{
    TextureDrawer* drawer = TextureDrawer::CreateFitted(_texture, 2.0f);
    drawer->SetScale(Engine::Vec3(_faceScale.x, _faceScale.y, 1.0f));
    return drawer;
}

} // namespace

Button::Button(const Engine::String& _name, const Vec2& _position, uint32_t _upTexture, uint32_t _downTexture,
               const Vec2& _size, const Vec2& _faceScale, int32_t _soundType)
    : Widget(_name), m_upTexture(_upTexture), m_downTexture(_downTexture != 0 ? _downTexture : _upTexture),
      m_soundType(_soundType)
{
    m_upDrawer = MakeFaceDrawer(m_upTexture, _faceScale);
    AddChildFirst(m_upDrawer);
    m_downDrawer = MakeFaceDrawer(m_downTexture, _faceScale);
    m_downDrawer->SetVisible(false);
    AddChildFirst(m_downDrawer); // behind the up face
    SetPosition(_position);
    // The up texture alone is measured, so a pressed texture of another size does not change the
    // touch area.
    FitFace(TextureDrawer::GetLocalRect(m_upDrawer), _size);
}

Button::Button(const Engine::String& _name, const Vec2& _position, Dialog* _face, const Vec2& _size,
               int32_t _soundType)
    : Widget(_name), m_face(_face), m_soundType(_soundType)
{
    SetPosition(_position);
    AddChildFirst(_face);
    _face->SetVisible(true);
    const Rect content = _face->GetContentRect();
    float width = content.maxX - content.minX;
    float height = content.maxY - content.minY;
    // A face of texts only (a countdown's digits) has no pictures to measure: the layout places
    // them in the button's own box.
    if (width <= 0.0f && height <= 0.0f) {
        width = _size.x;
        height = _size.y;
    }
    // Content of 120 by 40 puts the face at (-60, -20) and gives a natural box from -60 to 60 and
    // from -20 to 20 around the button's origin.
    _face->SetPosition(Vec2(-width / 2.0f, -height / 2.0f));
    FitFace(CentredRect(width, height), _size);
}

void Button::FitFace(const Rect& _natural, const Vec2& _size)
{
    m_faceRect = _natural;
    // One nonzero component is enough for the size to count as given; it then replaces the natural
    // rectangle. The size must be set before RefreshExtents, which reads it back to fit the
    // drawers.
    if (_size.x != 0.0f || _size.y != 0.0f) {
        Widget::SetSize(_size);
        m_faceRect = CentredRect(_size.x, _size.y);
    }
    RefreshExtents();
}

// The padding widens the face on both sides and the edges count as inside: a face from -50 to 50
// with a padding of 10 accepts x from -60 to 60. Without extents nothing is hit.
bool Button::HitTest(const Vec2& _local)
{
    if (GetExtents() == nullptr)
        return false;
    return m_faceRect.minX - m_touchPadding.x <= _local.x && _local.x <= m_faceRect.maxX + m_touchPadding.x &&
           m_faceRect.minY - m_touchPadding.y <= _local.y && _local.y <= m_faceRect.maxY + m_touchPadding.y;
}

void Button::ShowPressed(bool _pressed)
{
    if (!m_upDrawer)
        return; // a composite face keeps its look
    m_upDrawer->SetVisible(!_pressed);
    m_downDrawer->SetVisible(_pressed);
}

// A pulsing button (one with a scaler) pulses smaller while held; any other
// shrinks a little.
void Button::ScaleForPress(bool _pressed)
{
    if (!m_pressScaling)
        return;
    // The pulse's bounds are changed and the button's own scale is left alone. Release writes the
    // fixed resting bounds, not those found before the press.
    if (Engine::ValueVec3* pulse = PulseValue()) {
        pulse->m_from = _pressed ? Vec3(0.9f, 0.9f, 1.0f) : Vec3(1.0f, 1.0f, 1.0f);
        pulse->m_to = _pressed ? Vec3(0.95f, 0.75f, 1.0f) : Vec3(1.05f, 0.85f, 1.0f);
        return;
    }
    SetScale(_pressed ? 0.95f : 1.0f);
}

bool Button::OnTouchBegin(const Vec2& /*_touch*/, const Vec2& /*_local*/)
{
    if (!IsActive() || !m_touchEnabled)
        return false;
    ShowPressed(true);
    m_pressed = true;
    ScaleForPress(true);
    return true;
}

void Button::OnTouchMove(const Vec2& /*_touch*/, const Vec2& _local)
{
    // A move inside the button changes nothing, so a touch that slid off and came back stays
    // cancelled: the pressed flag is set only by a new touch.
    if (!IsActive() || !m_touchEnabled || HitTest(_local))
        return;
    ShowPressed(false);
    m_pressed = false;
    ScaleForPress(false);
}

void Button::OnTouchEnd(const Vec2& /*_touch*/, const Vec2& /*_local*/, bool _cancelled)
{
    if (!IsActive() || !m_touchEnabled || !m_pressed)
        return;
    // Look, flag and scale are restored before the signal goes out, so a listener finds the button
    // released. A cancelled touch gets the same reset but no click.
    ShowPressed(false);
    m_pressed = false;
    ScaleForPress(false);
    if (_cancelled)
        return;
    // A listener may drop the last reference to this button.
    Engine::SharedPtr<Button> keep(this);
    m_clickSignal.Emit(GetName());
    // Read after the listeners have run, so a listener that changes the sound type or the own
    // sound affects this very click.
    const int32_t sound = ClickSound(m_soundType, m_buttonSoundFx);
    if (sound != kSoundNone && s_playSound)
        s_playSound(sound);
}

// With an own sound of 42, type 3 gives 42, while types 0 and 1 ignore it and type 2 gives none.
int32_t Button::ClickSound(int32_t _soundType, int32_t _ownSound)
{
    switch (_soundType) {
    case 0:
        return 173;
    case 1:
        return 172;
    case 3:
        KELVANE_ASSERT(_ownSound != kSoundNone, "source/gui/Button");
        return _ownSound;
    default:
        return kSoundNone;
    }
}

void Button::SetVisible(bool _visible)
{
    Widget::SetVisible(_visible, false);
    // Activity follows visibility, and the touch handlers test it. Showing the button therefore
    // also reactivates one that was deactivated separately, but leaves the touch-enabled flag as
    // it was.
    SetActive(_visible);
}

void Button::SetTextures(uint32_t _upTexture, uint32_t _downTexture)
{
    if (!m_upDrawer)
        return;
    m_upTexture = _upTexture;
    m_downTexture = _downTexture != 0 ? _downTexture : _upTexture;
    TextureDrawer::SetScaledTexture(m_upDrawer, m_upTexture, 2.0f);
    TextureDrawer::SetScaledTexture(m_downDrawer, m_downTexture, 2.0f);
    // Fits the drawers to the button's size again after the texture change. The face rectangle is
    // not remeasured, so without a given size the touch area stays that of the first up texture.
    RefreshExtents();
}

Engine::ValueVec3* Button::PulseValue()
{
    Engine::NodeScalerVec* scaler = FirstChildOf<Engine::NodeScalerVec>(this);
    return scaler ? FirstChildOf<Engine::ValueVec3>(scaler) : nullptr;
}

void Button::RefreshExtents()
{
    Node::SetExtents(m_faceRect);
    const Vec2& size = GetSize();
    // Without a size the drawers keep the rectangles of their own textures.
    if (size.x == 0.0f && size.y == 0.0f)
        return;
    // A composite face keeps the sizes its layout gives its pictures: fitting each one to the
    // button would pile a row of icons into one stretched picture.
    if (m_face == nullptr)
        SetDrawerRects(this, CentredRect(size.x, size.y));
}

Widget* Button::FindWidget(const Engine::String& _name, bool _recursive) const
{
    return m_face ? m_face->FindWidget(_name, _recursive) : nullptr;
}

TextLabel* Button::GetTextLabel(const Engine::String& _name) const
{
    Widget* widget = FindWidget(_name);
    return Engine::IsInstanceOf<TextLabel>(widget) ? static_cast<TextLabel*>(widget) : nullptr;
}

} // namespace Kelvane::Fizzgrove
