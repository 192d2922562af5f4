#pragma once
#include "engine/Core/Colour.h"
#include "engine/Core/String.h"
#include "engine/Core/Vector.h"
#include "source/gui/Widget.h"

#include <cstdint>

namespace Kelvane::Engine {
class Font;
class GlyphBuffer;
struct GlyphPage;
class Texture;
}

namespace Kelvane::Fizzgrove {

// A line or a few lines of localised text in a bitmap font, aligned on its
// anchor horizontally and centred on it vertically, with an optional drop
// shadow drawn behind it. The geometry is rebuilt only when the text, font,
// scale or direction change; a frame only transforms the corners.
class TextLabel : public Widget {
    KELVANE_CLASS(TextLabel, Widget)

public:
    enum eAlignment : int32_t { kCentre = 0, kLeft = 1, kRight = 2 };
    // The style of a label whose font is given by id.
    static constexpr int32_t kFontIdStyle = 2;

    // A font given by id; font style 2.
    TextLabel(const Engine::String& _name, const Engine::String& _text, uint32_t _fontId, int32_t _alignment);
    // The current language's font of the style (size index 0 to 3).
    TextLabel(const Engine::String& _name, const Engine::String& _text, int32_t _fontStyle, int32_t _alignment);
    // The text already localised from the key, which later re-localisations use.
    TextLabel(const Engine::String& _name, const Engine::String& _text, const Engine::String& _key,
              int32_t _fontStyle, int32_t _alignment);
    ~TextLabel() override;

    void Draw() override;
    // Re-localises the text from its key in the current language's font.
    void Prepare() override;
    void SetScale(float _scale) override;
    void SetScale(const Engine::Vec3& _scale) override;
    // Drawn at its own size, or shrunk to _width when its text is wider.
    void FitWidth(float _width);
    // Drawn at its own size, or shrunk evenly until its text fits the box.
    void FitInside(const Engine::Vec2& _box);
    // Sets the anchor; the node is placed from it.
    void SetPosition(const Engine::Vec2& _position) override;
    const Engine::Vec2& GetAnchor() const { return m_anchor; }
    // The alpha byte of every vertex and of both colours.
    void SetAlpha(float _alpha) override;

    void SetText(const Engine::String& _text, bool _useStyleFont);
    void SetFontStyle(int32_t _style);
    void SetFont(uint32_t _fontId);
    void SetColour(const Engine::Colour& _colour);
    const Engine::Colour& GetColour() const { return m_textColour; }
    void SetShadowColour(const Engine::Colour& _colour);
    void SetShadowOffset(const Engine::Vec2& _offset) { m_shadowOffset = _offset; }
    void SetTextDirection(int32_t _direction);

    // Width and height of the text; also refreshes the shown text and top offset.
    Engine::Vec2 MeasureText();
    // The measured size (the widget size of the base is not touched).
    const Engine::Vec2& GetSize() const { return m_textSize; }
    const Engine::Vec2& GetScaledSize() const { return m_scaledSize; }
    const Engine::String& GetText() const { return m_text; }
    const Engine::String& GetShownText() const { return m_shown; }
    const Engine::String& GetKey() const { return m_key; }
    uint32_t GetFontId() const { return m_fontId; }
    const Engine::GlyphBuffer* GetTextGeometry() const { return m_textGeometry; }
    const Engine::GlyphBuffer* GetShadowGeometry() const { return m_shadowGeometry; }

private:
    void Init(const Engine::String& _text, const Engine::String& _key, uint32_t _fontId, int32_t _alignment,
              int32_t _direction);
    // Both copies, then the position.
    void Rebuild();
    void Build(Engine::GlyphBuffer*& _slot, const Engine::Colour& _colour, bool _isText);
    // Where the font's page lies in its texture; false when the page is not loaded.
    void UpdatePosition();
    void DrawGeometry(Engine::GlyphBuffer* _geometry, Engine::Texture& _page, const Engine::Vec2& _offset);
    void StoreDirection(int32_t _requested);

    int32_t m_topOffset = 0;
    int32_t m_requestedDirection = 0;
    int32_t m_direction = 0;
    Engine::Font* m_font = nullptr;
    Engine::GlyphBuffer* m_textGeometry = nullptr;
    Engine::GlyphBuffer* m_shadowGeometry = nullptr;
    uint32_t m_textureInset = 0;
    int32_t m_alignment = kCentre;
    int32_t m_fontStyle = 2;
    uint32_t m_fontId = 0;
    Engine::Colour m_textColour{uint32_t(0xFFFFFFFF)};
    Engine::Colour m_shadowColour{uint32_t(0xFFFFFFFF)};
    Engine::Vec2 m_textSize{0.0f, 0.0f};
    Engine::Vec2 m_scaledSize{0.0f, 0.0f};
    Engine::Vec2 m_shadowOffset{0.0f, 0.0f};
    Engine::Vec2 m_anchor{0.0f, 0.0f};
    Engine::String m_key;
    Engine::String m_text;
    Engine::String m_shown;
};

// Sets the text of the label named _name under _root; a missing label changes nothing.
void SetLabelTextIn(Engine::Node* _root, const char* _name, const Engine::String& _text);

} // namespace Kelvane::Fizzgrove
