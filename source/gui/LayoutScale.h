#pragma once
#include <cstdint>

namespace Kelvane::Fizzgrove {

// The scale of the 640 x 1040 design canvas on this screen, truncated to six
// decimals; set at start-up and again when the game window takes a new size.
inline float LayoutScale = 1.0f;

// The game's two design canvases, 640 x 960 and the taller 640 x 1040, fitted to
// the screen: each scale is the smaller of the two ratios truncated to six
// decimals, and each margin centres its canvas (half the gap, rounded, never
// below 0). The game window computes them from the screen size.
struct LayoutScales {
    static constexpr float kDesignWidth = 640.0f;
    static constexpr float kDesignHeight = 960.0f;
    static constexpr float kTallDesignHeight = 1040.0f;

    float screenWidth = 0.0f;
    float screenHeight = 0.0f;
    float designScale = 1.0f;
    float tallScale = 1.0f;
    // The engine's asset scale (2 or 4) halved.
    float assetScaleHalf = 1.0f;
    int32_t designMarginX = 0;
    int32_t designMarginY = 0;
    int32_t tallMarginX = 0;
    int32_t tallMarginY = 0;
    bool designChanged = false;
    bool tallChanged = false;

    void Compute(float _width, float _height, float _assetScale);

    // min(W / 640, H / design height) truncated to six decimals.
    static float ScaleFor(float _width, float _height, float _designHeight);
    // round(max(_screen - _design, 0) / 2).
    static int32_t MarginFor(float _screen, float _design);
};

// The values of this process, as last computed.
LayoutScales& GetLayoutScales();

} // namespace Kelvane::Fizzgrove
