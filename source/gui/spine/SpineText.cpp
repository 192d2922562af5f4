/*
 * Looks up localised strings, makes one TextLabel for each added line under the content node and
 * keeps the column fitted to the slot's extents. Adding a line or changing the font size ends in
 * Layout, which measures the labels, scales the content node and places the labels around its
 * origin. Colour and shadow setters restyle the existing labels and store the value for later
 * ones. Update works apart from that: it moves the content node to the bone and passes the slot's
 * alpha on.
 */
#include "source/gui/spine/SpineText.h"

#include "engine/Localization/Localization.h"
#include "engine/Localization/LocalizationHelper.h"
#include "engine/Scenegraph/NodeExtents.h"
#include "platform/skeletal/Skeletal.h"
#include "source/gui/TextLabel.h"

#include <algorithm>

namespace Kelvane::Fizzgrove {

using Engine::Localization;
using Engine::String;
using Engine::Vec2;

SpineText::SpineText(Engine::SpineObject* _skeleton, spBone* _bone) : SpineWidget(_skeleton, _bone)
{
    // This hides the picture but leaves the slot's own colour alone, whose alpha Update still
    // reads for the fade.
    _skeleton->SetBoneAlpha(_bone, 0.0f);
}

// Drops the pointers only; the labels belong to the content node.
SpineText::~SpineText() { m_lines.clear(); }

void SpineText::AddLine(const String& _textId) { AddText(Localization::GetText(_textId)); }

void SpineText::AddLine(const String& _textId, const String& _parameter)
{
    AddText(Engine::ApplyParameters(Localization::GetText(_textId), _parameter));
}

void SpineText::AddLine(const String& _textId, int32_t _parameter)
{
    AddText(Engine::ApplyParameters(Localization::GetText(_textId), _parameter));
}

void SpineText::AddText(const String& _text)
{
    TextLabel* line = new TextLabel(String(), _text, m_fontSize, TextLabel::kCentre);
    line->SetColour(m_textColour);
    line->SetShadowColour(m_shadowColour);
    line->SetShadowOffset(m_shadowOffset);
    m_lines.push_back(line);
    GetContent()->AddChild(line);
    // Each new line changes the total height, so all lines are fitted and placed again. The label
    // must already be in m_lines, which is what Layout walks.
    Layout();
}

float SpineText::GetTotalHeight()
{
    // Without this, size() - 1 would wrap around for an empty list. Otherwise n lines have n - 1
    // gaps.
    if (m_lines.empty())
        return 0.0f;
    float height = float(m_lineSpacing) * float(m_lines.size() - 1);
    for (TextLabel* line : m_lines)
        height += line->MeasureText().y;
    return height;
}

float SpineText::GetMaxWidth()
{
    float width = 0.0f;
    for (TextLabel* line : m_lines)
        width = std::max(width, line->MeasureText().x);
    return width;
}

void SpineText::Layout()
{
    const float height = GetTotalHeight();
    const Engine::Rect* box = Engine::RectOf(GetExtents());
    // Nothing to fit, or nothing to fit into (a slot without a picture): the scale stays.
    if (height > 0.0f && box != nullptr) {
        const Engine::Rect& rect = *box;
        const float width = rect.maxX - rect.minX;
        const float maxWidth = GetMaxWidth();
        // Fits the height first, then gives way to the width. A 400 x 40 text in a 200 x 100 box
        // starts at 100 / 40 = 2.5, would be 1000 wide, and so ends at 200 / 400 = 0.5.
        float scale = (rect.maxY - rect.minY) / height;
        if (maxWidth * scale > width)
            scale = width / maxWidth;
        GetContent()->SetScale(scale);
    }
    // A label stands centred on its anchor: each line's anchor is its own middle.
    float y = -height / 2.0f;
    for (TextLabel* line : m_lines) {
        // y is the top of the current line in unscaled units. Two lines of 10 with a gap of 5
        // start at -12.5 and get the anchors -7.5 and 7.5.
        line->SetPosition(Vec2(0.0f, y + line->GetSize().y / 2.0f));
        y += line->GetSize().y + float(m_lineSpacing);
    }
}

void SpineText::SetColour(uint8_t _r, uint8_t _g, uint8_t _b, uint8_t _a)
{
    m_textColour = Engine::Colour(_r, _g, _b, _a);
    for (TextLabel* line : m_lines)
        line->SetColour(m_textColour);
}

void SpineText::SetShadowColour(uint8_t _r, uint8_t _g, uint8_t _b, uint8_t _a)
{
    m_shadowColour = Engine::Colour(_r, _g, _b, _a);
    for (TextLabel* line : m_lines)
        line->SetShadowColour(m_shadowColour);
}

void SpineText::SetShadowOffset(float _x, float _y)
{
    m_shadowOffset = Vec2(_x, _y);
    for (TextLabel* line : m_lines)
        line->SetShadowOffset(m_shadowOffset);
}

void SpineText::SetFontSize(int32_t _sizeIndex)
{
    // The labels take the new size before Layout measures them.
    for (TextLabel* line : m_lines)
        line->SetFontStyle(_sizeIndex);
    m_fontSize = _sizeIndex;
    Layout();
}

bool SpineText::Update()
{
    // The bone's y is negated, so a bone at (12, 30) puts the content at (12, -30).
    if (const spBone* bone = GetBone())
        GetContent()->SetPosition(Vec2(bone->x, -bone->y));
    // A line added between two updates gets the slot's alpha at the next one.
    if (const spSlot* slot = GetSlot()) {
        for (TextLabel* line : m_lines)
            line->SetAlpha(slot->colour.a);
    }
    return true;
}

} // namespace Kelvane::Fizzgrove
