#pragma once
#include "engine/Core/Colour.h"
#include "engine/Core/String.h"
#include "engine/Core/Vector.h"
#include "engine/Scenegraph/Node.h"

#include <functional>
#include <vector>

namespace Kelvane::Engine::GameCenter {

// The game service's own screen drawn over the game: a dimmed screen, a panel with a
// title and one row per entry (a name on the left, its value on the right), and a
// close button. It takes every touch while it is up; a tap that begins and ends on
// the close button calls the close handler. Laid out in screen pixels.
class GameServiceView : public Node {
    KELVANE_CLASS(GameServiceView, Node)

public:
    struct Row {
        String name;
        String value;
    };

    static constexpr Colour kDimColour = Colour(uint8_t(0), uint8_t(0), uint8_t(0), uint8_t(160));
    static constexpr Colour kPanelColour = Colour(uint8_t(32), uint8_t(48), uint8_t(96));
    static constexpr Colour kButtonColour = Colour(uint8_t(208), uint8_t(72), uint8_t(56));

    // Rows past the panel's height are left out. The fonts are the game's by size
    // index (0 the rows', 1 the title's).
    GameServiceView(const String& _title, const std::vector<Row>& _rows, const String& _emptyText,
                    const Vec2& _screenSize, std::function<void()> _onClose);

    // The panel, its rows' band and the close button, in screen pixels.
    Rect GetPanelRect() const { return m_panel; }
    Rect GetRowRect(uint32_t _row) const;
    Rect GetCloseRect() const { return m_close; }
    uint32_t GetShownRowCount() const { return m_shownRows; }

    bool HitTest(const Vec2& /*_local*/) override { return true; }
    bool OnTouchBegin(const Vec2& _touch, const Vec2& _local) override;
    void OnTouchEnd(const Vec2& _touch, const Vec2& _local, bool _cancelled) override;

private:
    void AddQuad(const Rect& _rect, const Colour& _colour);
    // A text with its top left at the point; right-aligned at the point's x when asked.
    void AddText(const String& _text, int32_t _fontSize, const Vec2& _at, bool _rightAligned);

    Rect m_panel{};
    Rect m_close{};
    float m_rowTop = 0.0f;
    float m_rowHeight = 0.0f;
    uint32_t m_shownRows = 0;
    bool m_pressedClose = false;
    std::function<void()> m_onClose;
};

} // namespace Kelvane::Engine::GameCenter
