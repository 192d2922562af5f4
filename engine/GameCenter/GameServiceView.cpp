/*
 * Builds and runs a full-screen panel that lists names with values and has one close button. The
 * constructor does the whole layout once from the screen size: first the rectangles, then the
 * coloured quads, then the texts, each added as a child node. Texts measure themselves when made
 * but build their glyphs on a later draw. Touches are compared with the stored close rectangle,
 * and a completed tap calls the handler given by the owner.
 */
#include "engine/GameCenter/GameServiceView.h"

#include "engine/Application/TextDrawing.h"
#include "engine/Graphics/Font.h"
#include "engine/Graphics/FontRegistry.h"
#include "engine/Graphics/GlyphBuffer.h"
#include "engine/Graphics/TextLayout.h"
#include "engine/Localization/Localization.h"
#include "engine/Scenegraph/ColouredQuad.h"

#include <algorithm>
#include <memory>

namespace Kelvane::Engine::GameCenter {

namespace {

constexpr int32_t kRowFont = 0;
constexpr int32_t kTitleFont = 1;
constexpr float kMarginShare = 0.06f; // of the screen's width, around the panel
// Share of the screen's height, left free both above and below the panel.
constexpr float kPanelTopShare = 0.08f;
constexpr float kPadding = 16.0f;
constexpr float kButtonWidthShare = 0.4f; // of the panel's width
constexpr float kButtonHeight = 56.0f;

// The left and top edges count as inside, the right and bottom ones do not, so an empty rect
// contains no point.
bool Contains(const Rect& _rect, const Vec2& _point)
{
    return _point.x >= _rect.minX && _point.x < _rect.maxX && _point.y >= _rect.minY && _point.y < _rect.maxY;
}

// One line of text in one of the game's fonts, white, its ink's top left at its offset.
class GlyphText : public Node {
    KELVANE_CLASS(GlyphText, Node)

public:
    // The font must not be null, as the text is measured at once; the panel's constructor returns
    // before adding text if a font is missing. Subtracting topOffset puts the ink, not the top of
    // the line, at the given point.
    GlyphText(Font* _font, const String& _text, const Vec2& _at) : m_font(_font)
    {
        const TextMetrics metrics = MeasureText(*m_font, _text);
        m_shown = metrics.shown;
        m_size = metrics.size;
        m_offset = Vec2(_at.x, _at.y - float(metrics.topOffset));
    }
    Vec2 GetSize() const { return m_size; }
    void MoveBy(float _x) { m_offset.x += _x; }

    void Draw() override
    {
        Texture* page = GetFontPageTexture(m_font);
        if (m_shown.IsEmpty() || !page)
            return;
        // Laid out once, on the first draw that finds the font's page texture; until then each
        // draw returns early and the next one looks again.
        if (!m_glyphs) {
            GlyphPage where;
            FindGlyphPage(m_font, 0, where);
            m_glyphs = std::make_unique<GlyphBuffer>(uint32_t(m_shown.NumChars()), Colour::White());
            m_glyphs->LayOut(*m_font, m_shown, where);
        }
        if (m_glyphs->GetAlpha() != s_drawAlpha) {
            m_glyphs->SetStoredAlpha(s_drawAlpha);
            m_glyphs->SetAlpha(s_drawAlpha);
        }
        DrawGlyphs(*m_glyphs, *page, GetWorldTransform(), m_offset);
    }

private:
    Font* m_font;
    String m_shown;
    Vec2 m_size{0.0f, 0.0f};
    Vec2 m_offset{0.0f, 0.0f};
    std::unique_ptr<GlyphBuffer> m_glyphs;
};

} // namespace

GameServiceView::GameServiceView(const String& _title, const std::vector<Row>& _rows, const String& _emptyText,
                                 const Vec2& _screenSize, std::function<void()> _onClose)
    : m_onClose(std::move(_onClose))
{
    const float margin = _screenSize.x * kMarginShare;
    // On a 1000 x 2000 screen the panel spans 60 to 940 across and 160 to 1840 down. The button is
    // then 880 * 0.4 = 352 wide, from 324 to 676, and spans 1768 to 1824 down.
    m_panel = Rect{margin, _screenSize.y * kPanelTopShare, _screenSize.x - margin,
                   _screenSize.y * (1.0f - kPanelTopShare)};
    const float buttonWidth = (m_panel.maxX - m_panel.minX) * kButtonWidthShare;
    const float centre = (m_panel.minX + m_panel.maxX) / 2.0f;
    m_close = Rect{centre - buttonWidth / 2.0f, m_panel.maxY - kPadding - kButtonHeight, centre + buttonWidth / 2.0f,
                   m_panel.maxY - kPadding};

    // Added from back to front, with the texts following, so the dimming lies behind everything
    // else.
    AddQuad(Rect{0.0f, 0.0f, _screenSize.x, _screenSize.y}, kDimColour);
    AddQuad(m_panel, kPanelColour);
    AddQuad(m_close, kButtonColour);

    Font* rowFont = FindFont(Localization::GetFontAssetId(kRowFont));
    Font* titleFont = FindFont(Localization::GetFontAssetId(kTitleFont));
    const float titleHeight = titleFont ? float(LineAdvance(*titleFont)) : 0.0f;
    // Without a font the height is 1, not 0, because the row count below divides by it.
    m_rowHeight = rowFont ? float(LineAdvance(*rowFont)) : 1.0f;
    m_rowTop = m_panel.minY + kPadding + titleHeight + kPadding;
    const float rowsBottom = m_close.minY - kPadding;
    // The cast drops a row that would fit in part: 1520 pixels at 30 a row give 50.67, so 50 rows.
    // The clamp gives 0 when the title and button leave no room, and stops at the rows there are.
    m_shownRows = uint32_t(std::clamp((rowsBottom - m_rowTop) / m_rowHeight, 0.0f, float(_rows.size())));
    if (!rowFont || !titleFont)
        return; // the fonts are not loaded: the panel alone
    AddText(_title, kTitleFont, Vec2(m_panel.minX + kPadding, m_panel.minY + kPadding), false);
    if (_rows.empty())
        AddText(_emptyText, kRowFont, Vec2(m_panel.minX + kPadding, m_rowTop), false);
    for (uint32_t i = 0; i < m_shownRows; ++i) {
        const Rect row = GetRowRect(i);
        AddText(_rows[i].name, kRowFont, Vec2(row.minX, row.minY), false);
        AddText(_rows[i].value, kRowFont, Vec2(row.maxX, row.minY), true);
    }
    const Vec2 label = MeasureText(*rowFont, "Close").size;
    AddText("Close", kRowFont,
            Vec2(centre - label.x / 2.0f, (m_close.minY + m_close.maxY) / 2.0f - label.y / 2.0f), false);
}

Rect GameServiceView::GetRowRect(uint32_t _row) const
{
    const float top = m_rowTop + float(_row) * m_rowHeight;
    return Rect{m_panel.minX + kPadding, top, m_panel.maxX - kPadding, top + m_rowHeight};
}

bool GameServiceView::OnTouchBegin(const Vec2&, const Vec2& _local)
{
    m_pressedClose = Contains(m_close, _local);
    return true;
}

void GameServiceView::OnTouchEnd(const Vec2&, const Vec2& _local, bool _cancelled)
{
    const bool tapped = m_pressedClose && !_cancelled && Contains(m_close, _local);
    // Cleared before the handler runs, so a press never carries over to the next touch and no
    // member is used after the call. An empty handler is skipped, since calling one would throw.
    m_pressedClose = false;
    if (tapped && m_onClose)
        m_onClose();
}

void GameServiceView::AddQuad(const Rect& _rect, const Colour& _colour)
{
    auto* quad = new ColouredQuad(_colour);
    quad->SetRect(_rect.minX, _rect.minY, _rect.maxX, _rect.maxY);
    AddChild(quad);
}

void GameServiceView::AddText(const String& _text, int32_t _fontSize, const Vec2& _at, bool _rightAligned)
{
    auto* text = new GlyphText(FindFont(Localization::GetFontAssetId(_fontSize)), _text, _at);
    // The width is known once the text is made, so it is placed first and then moved: at x 924 a
    // text 50 wide starts at 874.
    if (_rightAligned)
        text->MoveBy(-text->GetSize().x);
    AddChild(text);
}

} // namespace Kelvane::Engine::GameCenter
