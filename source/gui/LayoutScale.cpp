#include "source/gui/LayoutScale.h"

#include <algorithm>
#include <cmath>

namespace Kelvane::Fizzgrove {

namespace {

LayoutScales s_scales;

} // namespace

float LayoutScales::ScaleFor(float _width, float _height, float _designHeight)
{
    const float scale = std::min(_width / kDesignWidth, _height / _designHeight);
    return float(std::trunc(double(scale) * 1e6) / 1e6);
}

int32_t LayoutScales::MarginFor(float _screen, float _design)
{
    return int32_t(std::max(_screen - _design, 0.0f) * 0.5f + 0.5f);
}

void LayoutScales::Compute(float _width, float _height, float _assetScale)
{
    screenWidth = _width;
    screenHeight = _height;
    // A screen of exactly the design size gets scale 1 too: a scale kept from an
    // earlier, larger size would leave the layout too big after a resize.
    tallScale = ScaleFor(_width, _height, kTallDesignHeight);
    designScale = ScaleFor(_width, _height, kDesignHeight);
    assetScaleHalf = _assetScale * 0.5f;
    designMarginX = MarginFor(_width, kDesignWidth * designScale);
    designMarginY = MarginFor(_height, kDesignHeight * designScale);
    tallMarginX = MarginFor(_width, kDesignWidth * tallScale);
    tallMarginY = MarginFor(_height, kTallDesignHeight * tallScale);
    designChanged = true;
    tallChanged = true;
}

LayoutScales& GetLayoutScales()
{
    return s_scales;
}

} // namespace Kelvane::Fizzgrove
