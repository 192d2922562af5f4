/*
 * Lays out localised text as two glyph buffers, one for the text and one for its shadow, and draws
 * them from the font's page texture. Changes to text, font, scale or direction go through Rebuild,
 * which measures, replaces both buffers and then places the node from the anchor. Colour and alpha
 * changes edit the existing buffers and are also stored for the next rebuild. Prepare repeats the
 * setup from the key and puts back what Init resets.
 */
#include "source/gui/TextLabel.h"

#include "engine/Application/TextDrawing.h"
#include "engine/Graphics/Font.h"
#include "engine/Graphics/FontRegistry.h"
#include "engine/Graphics/GlyphBuffer.h"
#include "engine/Graphics/TextLayout.h"
#include "engine/Localization/Localization.h"
#include "engine/Scenegraph/NodeTransform.h"
#include "source/gui/LayoutScale.h"

#include <algorithm>
#include <limits>

namespace Kelvane::Fizzgrove {

using Engine::Colour;
using Engine::GlyphBuffer;
using Engine::Localization;
using Engine::String;
using Engine::Vec2;
using Engine::Vec3;

TextLabel::TextLabel(const String& _name, const String& _text, uint32_t _fontId, int32_t _alignment)
    : Widget(_name)
{
    m_fontStyle = kFontIdStyle;
    // The text doubles as the key, so Prepare looks it up again.
    Init(_text, _text, _fontId, _alignment, 0);
}

TextLabel::TextLabel(const String& _name, const String& _text, int32_t _fontStyle, int32_t _alignment)
    : TextLabel(_name, _text, _text, _fontStyle, _alignment)
{
}

TextLabel::TextLabel(const String& _name, const String& _text, const String& _key, int32_t _fontStyle,
                     int32_t _alignment)
    : Widget(_name)
{
    m_fontStyle = _fontStyle;
    Init(_text, _key, Localization::GetFontAssetId(_fontStyle), _alignment, 0);
}

TextLabel::~TextLabel()
{
    delete m_textGeometry;
    delete m_shadowGeometry;
}

void TextLabel::StoreDirection(int32_t _requested)
{
    // A request of 1 is resolved to 1 or 0 from the current language; other values are taken as
    // they stand. The request itself is kept so that Prepare can resolve it again after a language
    // change.
    m_requestedDirection = _requested;
    m_direction = _requested == 1 ? int32_t(Localization::IsRightToLeft()) : _requested;
}

void TextLabel::Init(const String& _text, const String& _key, uint32_t _fontId, int32_t _alignment, int32_t _direction)
{
    m_fontId = _fontId;
    m_text = _text;
    m_key = _key;
    m_alignment = _alignment;
    m_shadowOffset = Vec2(0.0f, 0.0f);
    m_anchor = Vec2(0.0f, 0.0f);
    delete m_textGeometry;
    delete m_shadowGeometry;
    m_textGeometry = m_shadowGeometry = nullptr;
    StoreDirection(_direction);
    m_font = Engine::FindFont(_fontId);
    m_textColour = m_shadowColour = Colour(uint32_t(0xFFFFFFFF));
    m_textureInset = LayoutScale > 1.0f ? uint32_t(LayoutScale) : 0;
    Rebuild();
}

Vec2 TextLabel::MeasureText()
{
    // A label whose font is not registered shows nothing.
    if (!m_font) {
        m_shown = String();
        return Vec2(0.0f, 0.0f);
    }
    const Engine::TextMetrics metrics = Engine::MeasureText(*m_font, m_text);
    m_shown = metrics.shown;
    // Empty text leaves the offset of the last non-empty text in place.
    if (!m_text.IsEmpty())
        m_topOffset = metrics.topOffset;
    return metrics.size;
}

void TextLabel::Build(GlyphBuffer*& _slot, const Colour& _colour, bool _isText)
{
    const Vec2 size = MeasureText();
    if (_isText) {
        m_textSize = size;
        const Engine::NodeTransform* transform = GetTransform();
        const Vec3 scale = transform ? transform->GetScale() : Vec3(1.0f, 1.0f, 1.0f);
        m_scaledSize = Vec2(size.x * scale.x, size.y * scale.y);
    }
    // An empty shown text leaves the slot null, which is why the other methods test the buffers
    // before use.
    delete _slot;
    _slot = nullptr;
    if (m_shown.IsEmpty())
        return;
    _slot = new GlyphBuffer(uint32_t(m_shown.NumChars()), _colour);
    Engine::GlyphPage page;
    Engine::FindGlyphPage(m_font, m_textureInset, page);
    _slot->LayOut(*m_font, m_shown, page);
}

void TextLabel::Rebuild()
{
    // The position comes last because it needs the m_scaledSize that the text pass has just
    // stored.
    Build(m_textGeometry, m_textColour, true);
    Build(m_shadowGeometry, m_shadowColour, false);
    UpdatePosition();
}

void TextLabel::UpdatePosition()
{
    // With an anchor at (200, 100), a scaled size of 80 by 40 and a top offset of 4, a centred
    // label goes to (160, 76) and a right-aligned one to (120, 76).
    float x = m_anchor.x;
    if (m_alignment == kCentre)
        x -= m_scaledSize.x / 2.0f;
    else if (m_alignment == kRight)
        x -= m_scaledSize.x;
    const float y = m_anchor.y - m_scaledSize.y / 2.0f - float(m_topOffset);
    Node::SetPosition(Vec2(x, y));
}

void TextLabel::SetText(const String& _text, bool _useStyleFont)
{
    if (_text != m_text) {
        m_text = _text;
        // The new text also replaces the key, so a later Prepare looks up this text and not the
        // earlier key.
        m_key = _text;
        Rebuild();
    }
    if (_useStyleFont)
        SetFont(Localization::GetFontAssetId(m_fontStyle));
}

void TextLabel::SetFontStyle(int32_t _style)
{
    m_fontStyle = _style;
    SetText(m_text, true);
}

void TextLabel::SetFont(uint32_t _fontId)
{
    Engine::Font* font = Engine::FindFont(_fontId);
    if (m_font && m_font == font)
        return;
    m_fontId = _fontId;
    m_font = font;
    Rebuild();
}

void TextLabel::SetColour(const Colour& _colour)
{
    if (m_textGeometry)
        m_textGeometry->SetColour(_colour, s_drawAlpha);
    m_textColour = _colour;
}

void TextLabel::SetShadowColour(const Colour& _colour)
{
    if (m_shadowGeometry)
        m_shadowGeometry->SetColour(_colour, s_drawAlpha);
    m_shadowColour = _colour;
}

void TextLabel::SetAlpha(float _alpha)
{
    // Expects 0 to 1; the cast truncates, so 0.5 gives 127.
    const uint8_t a = uint8_t(int32_t(_alpha * 255.0f));
    if (m_textGeometry)
        m_textGeometry->SetAlpha(_alpha);
    if (m_shadowGeometry)
        m_shadowGeometry->SetAlpha(_alpha);
    m_textColour.a = a;
    m_shadowColour.a = a;
}

void TextLabel::SetTextDirection(int32_t _direction)
{
    const int32_t before = m_direction;
    StoreDirection(_direction);
    if (m_direction != before)
        Rebuild();
}

void TextLabel::SetPosition(const Vec2& _position)
{
    m_anchor = _position;
    UpdatePosition();
}

void TextLabel::SetScale(float _scale) { SetScale(Vec3(_scale, _scale, _scale)); }

void TextLabel::FitWidth(float _width)
{
    if (_width > 0.0f)
        FitInside(Vec2(_width, std::numeric_limits<float>::max()));
    else
        SetScale(1.0f);
}

void TextLabel::FitInside(const Vec2& _box)
{
    // The unscaled size is used, so repeated calls do not compound. Text of 200 by 50 in a box of
    // 150 by 40 gives 0.75 and 0.8, and the smaller is set. A zero text side is skipped to avoid
    // dividing by it, and a negative box side counts as 0.
    const Vec2 natural = m_textSize;
    float scale = 1.0f;
    if (natural.x > 0.0f)
        scale = std::min(scale, std::max(_box.x, 0.0f) / natural.x);
    if (natural.y > 0.0f)
        scale = std::min(scale, std::max(_box.y, 0.0f) / natural.y);
    SetScale(scale);
}

void TextLabel::SetScale(const Vec3& _scale)
{
    // The node's scale must be set first, because Rebuild reads it back for m_scaledSize.
    Node::SetScale(_scale);
    Rebuild();
}

void TextLabel::Prepare()
{
    // Init resets the anchor, colours, shadow offset and inset, so they are saved here and put
    // back afterwards. The scale and font style need no copy because Init leaves them alone.
    const Vec2 shadowOffset = m_shadowOffset;
    const uint32_t inset = m_textureInset;
    const Vec2 anchor = m_anchor;
    const uint32_t fontId = m_fontId;
    const Colour textColour = m_textColour;
    const Colour shadowColour = m_shadowColour;
    Init(Localization::GetText(m_key), m_key, Localization::GetFontAssetId(m_fontStyle), m_alignment,
         m_requestedDirection);
    // A font chosen by id stays when it is still registered.
    if (Engine::FindFont(fontId))
        SetFont(fontId);
    SetPosition(anchor);
    SetColour(textColour);
    SetShadowColour(shadowColour);
    m_textureInset = inset;
    m_shadowOffset = shadowOffset;
}

void TextLabel::Draw()
{
    if (m_shown.IsEmpty())
        return;
    // Looked up once for both copies: the page is found by id in the asset manager.
    Engine::Texture* texture = Engine::GetFontPageTexture(m_font);
    if (!texture)
        return;
    // The shadow goes first so that the text lands on top; with a zero offset it would lie right
    // behind the text and is skipped.
    if (m_shadowOffset.x != 0.0f || m_shadowOffset.y != 0.0f)
        DrawGeometry(m_shadowGeometry, *texture, m_shadowOffset);
    DrawGeometry(m_textGeometry, *texture, Vec2(0.0f, 0.0f));
}

void TextLabel::DrawGeometry(GlyphBuffer* _geometry, Engine::Texture& _page, const Vec2& _offset)
{
    if (!_geometry)
        return;
    if (_geometry->GetAlpha() != s_drawAlpha) {
        _geometry->SetStoredAlpha(s_drawAlpha);
        _geometry->SetAlpha(s_drawAlpha);
    }
    Engine::DrawGlyphs(*_geometry, _page, GetWorldTransform(), _offset);
}

void SetLabelTextIn(Engine::Node* _root, const char* _name, const Engine::String& _text)
{
    // A node of another type is ignored, and the label keeps its present font.
    if (auto* label = dynamic_cast<TextLabel*>(_root != nullptr ? _root->FindDescendant(_name) : nullptr))
        label->SetText(_text, false);
}

} // namespace Kelvane::Fizzgrove
