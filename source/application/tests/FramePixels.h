#pragma once
// What a headless frame of the game shows where a layout puts something.
#include "engine/Core/Platform.h"
#include "engine/Graphics/tests/HeadlessGraphics.h"
#include "engine/Scenegraph/Node.h"
#include "platform/device/Device.h"
#include "source/application/FGApplication.h"
#include "source/gui/GUIScreen.h"

#include <array>
#include <vector>

namespace Kelvane::Fizzgrove::Testing {

// The device's screen is a phone's in points whose pixels are the headless view's, as a window
// reports its own, while this lives: what lays itself out on the device's screen (adverts, video)
// then fills the frame read back.
struct MainScreenIsTheView {
    MainScreenIsTheView()
    {
        Kelvane::Platform::SetMainScreen({float(Engine::Testing::kViewWidth) / kScale,
                                          float(Engine::Testing::kViewHeight) / kScale, kScale});
    }
    ~MainScreenIsTheView() { Kelvane::Platform::SetMainScreen(m_before); }
    MainScreenIsTheView(const MainScreenIsTheView&) = delete;
    MainScreenIsTheView& operator=(const MainScreenIsTheView&) = delete;

    static constexpr float kScale = 0.25f;
    const Kelvane::Platform::ScreenBounds m_before = Kelvane::Platform::GetMainScreen();
};

// The frame now, one pixel of the headless view per entry.
inline std::vector<Engine::Colour> Frame(FGApplication& _app)
{
    _app.Render();
    std::vector<Engine::Colour> pixels;
    for (int y = 0; y < Engine::Testing::kViewHeight; ++y)
        for (int x = 0; x < Engine::Testing::kViewWidth; ++x)
            pixels.push_back(Engine::Testing::ReadPixel(x, y));
    return pixels;
}

// The view pixel a layout point lands on: the canvas fitted to the screen, drawn onto the view.
inline std::array<int, 2> ViewPixel(float _x, float _y)
{
    const float width = Engine::GetScreenWidth();
    const float height = Engine::GetScreenHeight();
    const float scale = GUIScreen::LayoutScale(width, height);
    const Engine::Vec2 offset = GUIScreen::LayoutOffset(width, height);
    return {int((offset.x + _x * scale) * Engine::Testing::kViewWidth / width),
            int((offset.y + _y * scale) * Engine::Testing::kViewHeight / height)};
}

// Whether hiding _node changes the frame at the view pixel of layout point (_x, _y).
inline bool DrawnAt(FGApplication& _app, Engine::Node* _node, float _x, float _y)
{
    const auto [px, py] = ViewPixel(_x, _y);
    const size_t at = size_t(py * Engine::Testing::kViewWidth + px);
    const std::vector<Engine::Colour> shown = Frame(_app);
    const bool visible = _node->IsVisible();
    _node->SetVisible(false);
    const std::vector<Engine::Colour> hidden = Frame(_app);
    _node->SetVisible(visible);
    return !(shown[at] == hidden[at]);
}

// How many pixels of the frame hiding _node changes: a node that moves, such as a row of a
// scrolled pane, is found wherever it is.
inline int PixelsDrawnBy(FGApplication& _app, Engine::Node* _node)
{
    const std::vector<Engine::Colour> shown = Frame(_app);
    const bool visible = _node->IsVisible();
    _node->SetVisible(false);
    const std::vector<Engine::Colour> hidden = Frame(_app);
    _node->SetVisible(visible);
    int changed = 0;
    for (size_t at = 0; at < shown.size(); ++at)
        changed += shown[at] == hidden[at] ? 0 : 1;
    return changed;
}

} // namespace Kelvane::Fizzgrove::Testing
