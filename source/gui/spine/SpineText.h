#pragma once
#include "engine/Core/Colour.h"
#include "engine/Core/String.h"
#include "engine/Core/Vector.h"
#include "engine/Spine/SpineWidget.h"

#include <cstdint>
#include <vector>

namespace Kelvane::Fizzgrove {

class TextLabel;

// Lines of localised text stacked in a bone's slot and scaled to fit it. The slot only frames the
// text: the bone's own drawing is hidden.
class SpineText : public SpineWidget {
public:
    SpineText(Engine::SpineObject* _skeleton, spBone* _bone);
    ~SpineText() override;

    // Follows the bone's position only (the fit decides the scale); the lines fade with the slot.
    bool Update() override;

    // A line of the localised text of the id, its parameter filled in when given.
    void AddLine(const Engine::String& _textId);
    void AddLine(const Engine::String& _textId, const Engine::String& _parameter);
    void AddLine(const Engine::String& _textId, int32_t _parameter);

    // The measured heights with the spacing between lines; 0 without lines.
    float GetTotalHeight();
    // The widest measured line; 0 without lines.
    float GetMaxWidth();
    // Scales the content so the lines fit the slot's extents, then stacks them from its top edge.
    void Layout();

    void SetColour(uint8_t _r, uint8_t _g, uint8_t _b, uint8_t _a);
    void SetShadowColour(uint8_t _r, uint8_t _g, uint8_t _b, uint8_t _a);
    void SetShadowOffset(float _x, float _y);
    void SetFontSize(int32_t _sizeIndex);

    const std::vector<TextLabel*>& GetLines() const { return m_lines; }

private:
    void AddText(const Engine::String& _text);

    // Held by the content node's children.
    std::vector<TextLabel*> m_lines;
    int32_t m_fontSize = 2;
    Engine::Colour m_textColour{uint8_t(255), uint8_t(255), uint8_t(255), uint8_t(255)};
    Engine::Colour m_shadowColour{uint8_t(255), uint8_t(255), uint8_t(255), uint8_t(0)};
    Engine::Vec2 m_shadowOffset{0.0f, 0.0f};
    int32_t m_lineSpacing = 5;
};

} // namespace Kelvane::Fizzgrove
