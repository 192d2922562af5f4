#pragma once
#include "engine/Core/String.h"
#include "engine/Drawers/TextureDrawer.h"

#include <cstdint>

namespace Kelvane::Engine {

// A texture drawer that stretches nine-slice pictures: a region with borders is
// cut into a 3 x 3 grid whose corners keep their border size while the middle
// row and column stretch; the grid is snapped to whole pixels so no seam shows.
// A region without borders draws as a plain texture drawer.
class WidgetDrawer : public TextureDrawer {
    KELVANE_CLASS(WidgetDrawer, TextureDrawer)

public:
    static constexpr int kSliceVertices = 36;

    WidgetDrawer(uint32_t _regionId, const Rect& _rect, int16_t _edgeInsetX, int16_t _edgeInsetY, float _cullX,
                 float _cullY, float _cullWidth, float _cullHeight);

    // The quad colours and every slice colour.
    void SetColour(const Colour& _colour) override;
    // The quad's alpha step, then every slice in the first corner's colour.
    void SetColourAlpha(float _alpha) override;
    void Draw() override;
    const String& GetName() const override { return m_widgetName; }
    void SetWidgetName(const String& _name) { m_widgetName = _name; }
    const Colour& GetSliceColour(int _index) const { return m_sliceColours[_index]; }

    // How far the grid's outer edge reaches past the rectangle.
    int8_t m_outsetLeft = 0;
    int8_t m_outsetRight = 0;
    int8_t m_outsetTop = 0;
    int8_t m_outsetBottom = 0;

private:
    void DrawNineSlice(Texture* _texture);

    Colour m_sliceColours[kSliceVertices];
    String m_widgetName;
};

} // namespace Kelvane::Engine
