#pragma once
#include "engine/Core/Platform.h"
#include "source/gui/GUIScreen.h"

namespace Kelvane::Fizzgrove {

// The size a page of the tab menu is built at: the design's width at the layout
// scale, the screen's full height.
struct TabFormSize {
    float width;
    float height;
    float scale;

    static TabFormSize Current()
    {
        const float screenWidth = float(Engine::GetScreenWidth());
        const float screenHeight = float(Engine::GetScreenHeight());
        const float scale = GUIScreen::LayoutScale(screenWidth, screenHeight);
        return {640.0f * scale, screenHeight, scale};
    }
};

} // namespace Kelvane::Fizzgrove
